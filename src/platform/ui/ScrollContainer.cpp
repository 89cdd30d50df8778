/*
 * Moves a content group inside a clipped view by drag, wheel or call. m_h and m_v hold the scroll
 * position; applyPosition() turns them into the content's negative offset, the bars' values and a
 * SCROLL event. validate() measures the content, and the limits, the Auto policies and the page
 * counts rest on that measurement, so the input handlers run it before they use them. A drag ends
 * in endDrag(), which settles at once or hands over to animateTo(), where wheel steps and timed
 * calls also arrive. m_tween holds the one running move.
 */
#include "platform/ui/ScrollContainer.h"

#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/display/Touch.h"
#include "platform/display/Transitions.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/LayoutBuilder.h"

#include <algorithm>
#include <cmath>

namespace platform {

ScrollContainer::ScrollContainer()
{
    m_content = std::make_shared<LayoutGroup>();
    addChild(m_content);
    // Added after the content, so the bars are drawn over it. They stay hidden until validate() or
    // a drag shows them.
    m_hBar = std::make_shared<ScrollBar>(ScrollBar::Direction::Horizontal);
    m_vBar = std::make_shared<ScrollBar>(ScrollBar::Direction::Vertical);
    m_hBar->setVisible(false);
    m_vBar->setVisible(false);
    addChild(m_hBar);
    addChild(m_vBar);
    setClipContent(true);
    addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(static_cast<TouchEvent&>(e)); });
    addEventListener(WheelEvent::WHEEL, [this](Event& e) { onWheel(static_cast<WheelEvent&>(e)); });
}

void ScrollContainer::onWheel(WheelEvent& e)
{
    // A finger on the view wins: a tween started here would write the same m_h and m_v as the
    // drag.
    if (m_dragging)
        return;
    validate();
    const bool h = canScrollH(), v = canScrollV();
    // Stage pixels to this view's own (it may be scaled).
    const QTransform toLocal = getTransformationMatrix(nullptr).inverted();
    // Mapping the origin as well and subtracting it removes the matrix's translation, since a
    // delta is a distance and not a point. In a view scaled by 2, a delta of 40 becomes 20.
    QPointF d = toLocal.map(e.delta()) - toLocal.map(QPointF());
    // A view that scrolls only sideways takes the wheel's up and down.
    if (h && !v && d.x() == 0)
        d = QPointF(d.y(), 0);
    if (!h)
        d.setX(0);
    if (!v)
        d.setY(0);
    if (d.isNull())
        return;
    const double maxH = maxHorizontalScrollPosition(), maxV = maxVerticalScrollPosition();
    // Successive notches add up while the view is still on its way.
    const QPointF from = m_wheeling && m_tween ? m_wheelTarget : QPointF(std::clamp(m_h, 0.0, maxH), std::clamp(m_v, 0.0, maxV));
    QPointF to;
    if (m_snap) {
        auto page = [](double pos, double delta, double size, double max) {
            if (size <= 0 || delta == 0)
                return pos;
            // One notch is one page, however large its delta: from 130 with pages of 100,
            // round(1.3) + 1 gives page 2, so 200. The clamp then holds a last, partial page to
            // the limit.
            const double p = std::round(pos / size) + (delta > 0 ? 1 : -1);
            return std::clamp(p * size, 0.0, max);
        };
        to = QPointF(page(from.x(), d.x(), pageW(), maxH), page(from.y(), d.y(), pageH(), maxV));
    } else {
        to = QPointF(std::clamp(from.x() + d.x(), 0.0, maxH), std::clamp(from.y() + d.y(), 0.0, maxV));
    }
    // At the edge: the view around this one may move instead.
    if (std::abs(to.x() - from.x()) < 0.5 && std::abs(to.y() - from.y()) < 0.5)
        return;
    e.stopPropagation();
    // A run of notches that extends one move reports a single SCROLL_START.
    if (!m_wheeling || !m_tween)
        dispatchEventWith(SCROLL_START);
    animateTo(to.x(), to.y(), m_snap ? m_pageThrowDuration : 0.2, Transitions::EASE_OUT);
    // Set after animateTo(), which clears m_wheeling for every new move.
    m_wheelTarget = to;
    m_wheeling = true;
}

QSizeF ScrollContainer::measureContent(QSizeF view)
{
    // Content is laid out at the view's size along an axis that does not scroll.
    const bool h = m_hPolicy != ScrollPolicy::Off, v = m_vPolicy != ScrollPolicy::Off;
    // A scrolling axis is passed as 0 instead of the view's size, so the content's own extent
    // along it comes back as the measurement.
    const QSizeF measured = m_content->layout().arrange(m_content->children(), {h ? 0 : view.width(), v ? 0 : view.height()});
    return {std::max(measured.width(), 0.0), std::max(measured.height(), 0.0)};
}

// Brings everything that depends on sizes up to date. m_contentSize must be set first, because the
// bar ranges and canScrollH()/canScrollV() below are computed from it. The scroll position itself
// is not clamped here, so a view held past an elastic edge stays there.
void ScrollContainer::validate()
{
    const QSizeF view(viewWidth(), viewHeight());
    m_contentSize = measureContent(view);
    // At least as large as the view, so content shorter than the view still fills it.
    m_content->setSize(std::max(m_contentSize.width(), view.width()), std::max(m_contentSize.height(), view.height()));
    m_content->setPosition(-m_h, -m_v);
    if (auto skin = backgroundSkin())
        skin->changeAsOne([&] {
            skin->setPosition(0, 0);
            skin->setScale(1);
            skin->setWidth(view.width());
            skin->setHeight(view.height());
        });
    const bool showBars = m_barMode == ScrollBarDisplayMode::Fixed || (m_barMode == ScrollBarDisplayMode::Float && isScrolling());
    m_vBar->setTrackLength(view.height());
    m_vBar->setRange(0, maxVerticalScrollPosition(), view.height());
    m_vBar->setValue(m_v);
    m_vBar->setPosition(view.width() - m_vBar->width() - 2, 0);
    m_vBar->setVisible(showBars && canScrollV());
    m_hBar->setTrackLength(view.width());
    m_hBar->setRange(0, maxHorizontalScrollPosition(), view.width());
    m_hBar->setValue(m_h);
    m_hBar->setPosition(0, view.height() - m_hBar->height() - 2);
    m_hBar->setVisible(showBars && canScrollH());
}

double ScrollContainer::maxHorizontalScrollPosition()
{
    // Uses the size from the last validate(); content changed since then does not count yet.
    // Content no wider than the view gives 0, never a negative limit.
    return std::max(0.0, m_contentSize.width() - viewWidth());
}

double ScrollContainer::maxVerticalScrollPosition()
{
    return std::max(0.0, m_contentSize.height() - viewHeight());
}

bool ScrollContainer::canScrollH()
{
    // On allows dragging even when the content fits, where the limit is 0 and only an elastic edge
    // gives way; Auto needs content that overflows.
    return m_hPolicy == ScrollPolicy::On || (m_hPolicy == ScrollPolicy::Auto && maxHorizontalScrollPosition() > 0);
}

bool ScrollContainer::canScrollV()
{
    return m_vPolicy == ScrollPolicy::On || (m_vPolicy == ScrollPolicy::Auto && maxVerticalScrollPosition() > 0);
}

int ScrollContainer::horizontalPageIndex()
{
    // The nearest page, so it changes halfway through a drag: with pages of 100, 149 is page 1 and
    // 150 is page 2.
    return pageW() > 0 ? int(std::lround(m_h / pageW())) : 0;
}

int ScrollContainer::verticalPageIndex()
{
    return pageH() > 0 ? int(std::lround(m_v / pageH())) : 0;
}

int ScrollContainer::horizontalPageCount()
{
    // A partial last page counts: a limit of 250 with pages of 100 gives 1 + 3 = 4. The small
    // subtraction keeps a rounding error just above a whole ratio, such as 2.0000000001, from
    // adding a page.
    return pageW() > 0 ? 1 + int(std::ceil(maxHorizontalScrollPosition() / pageW() - 1e-9)) : 1;
}

int ScrollContainer::verticalPageCount()
{
    return pageH() > 0 ? 1 + int(std::ceil(maxVerticalScrollPosition() / pageH() - 1e-9)) : 1;
}

// The value is taken as it is, without a clamp, and SCROLL is sent even if it did not change.
void ScrollContainer::setHorizontalScrollPosition(double v)
{
    m_h = v;
    applyPosition(true);
}

void ScrollContainer::setVerticalScrollPosition(double v)
{
    m_v = v;
    applyPosition(true);
}

// The cheap path for every step of a move: it shifts the content and the bars without measuring or
// laying out again. scrollPositionChanged() runs before SCROLL, so listeners see its effects.
void ScrollContainer::applyPosition(bool notify)
{
    m_content->setPosition(-m_h, -m_v);
    scrollPositionChanged();
    m_vBar->setValue(m_v);
    m_hBar->setValue(m_h);
    if (notify)
        dispatchEventWith(SCROLL);
}

// Within 0 to max the value passes unchanged. Past an edge only a share of the excess counts: with
// max 300 and an elasticity of 0.5, 340 becomes 320 and -40 becomes -20. Without elastic edges it
// stops at the edge.
double ScrollContainer::elasticClamp(double v, double max) const
{
    if (v < 0)
        return m_elastic ? v * m_elasticity : 0;
    if (v > max)
        return m_elastic ? max + (v - max) * m_elasticity : max;
    return v;
}

void ScrollContainer::onTouch(TouchEvent& e)
{
    // A negative id means that no finger is followed. Once one is, further fingers are ignored
    // until it ends or stopScrolling() lets it go.
    if (m_touchId < 0) {
        const Touch* t = e.getTouch(this, TouchPhase::Began);
        if (!t)
            return;
        validate();
        if (m_tween) {
            // A touch catches a moving view where it is.
            Juggler::main().remove(m_tween.get());
            m_tween.reset();
        }
        m_touchId = t->id;
        m_touchStart = t->getLocation(this);
        // Read after the tween is removed, so the drag starts from where the view was caught.
        m_startH = m_h;
        m_startV = m_v;
        m_dragging = false;
        m_lastWasDrag = false;
        m_samples.clear();
        return;
    }
    const Touch* t = nullptr;
    for (const Touch& c : e.touches())
        if (c.id == m_touchId)
            t = &c;
    if (!t)
        return;
    const QPointF d = t->getLocation(this) - m_touchStart;
    if (t->phase == TouchPhase::Moved) {
        const bool h = canScrollH(), v = canScrollV();
        if (!m_dragging) {
            // Only an axis that can scroll may start the drag, so a sideways swipe over a vertical
            // list is left to others. Below the threshold the press can still be a tap.
            if ((h && std::abs(d.x()) >= m_minDrag) || (v && std::abs(d.y()) >= m_minDrag)) {
                m_dragging = true;
                m_lastWasDrag = true;
                claim(*t);
                dispatchEventWith(SCROLL_START);
            } else {
                return;
            }
        }
        // Computed from the start position and the whole distance, not step by step; otherwise the
        // elastic reduction would be applied again on each move. A finger moving right lowers the
        // position.
        if (h)
            m_h = elasticClamp(m_startH - d.x(), maxHorizontalScrollPosition());
        if (v)
            m_v = elasticClamp(m_startV - d.y(), maxVerticalScrollPosition());
        m_samples.push_back({Clock::instance().now(), m_h, m_v});
        // The last six positions are enough for endDrag() to take the release speed from, and
        // older ones would blur it.
        while (m_samples.size() > 6)
            m_samples.pop_front();
        // Set directly, because moves do not run validate(), which otherwise decides the bars'
        // visibility.
        m_vBar->setVisible(m_barMode != ScrollBarDisplayMode::None && v);
        m_hBar->setVisible(m_barMode != ScrollBarDisplayMode::None && h);
        applyPosition(true);
    } else if (t->phase == TouchPhase::Ended || (t->phase == TouchPhase::Cancelled && !m_claiming)) {
        // A cancel is someone else's claim (an inner container's) or the
        // system's: let go, and settle a drag where it can rest.
        m_touchId = -1;
        if (m_dragging)
            endDrag();
    }
}

void ScrollContainer::claim(const Touch& t)
{
    // A press that became a drag is no tap: whatever the finger pressed gets
    // the cancel, and the touch's later phases come here.
    m_claiming = true;
    Stage* s = stage();
    // The direct cancel is for a touch the stage did not hand over. This view is skipped as
    // target, since it goes on handling the touch.
    if (!s || !s->claimTouch(t.id, this)) {
        // Taken off the stage mid-touch: tell the target chain directly.
        if (auto target = t.target.lock(); target && target.get() != this) {
            Touch cancel = t;
            cancel.phase = TouchPhase::Cancelled;
            TouchEvent e({cancel});
            target->dispatchEvent(e);
        }
    }
    m_claiming = false;
}

void ScrollContainer::endDrag()
{
    m_dragging = false;
    const double maxH = maxHorizontalScrollPosition(), maxV = maxVerticalScrollPosition();
    double th = std::clamp(m_h, 0.0, maxH), tv = std::clamp(m_v, 0.0, maxV);
    if (m_snap) {
        // The nearest page, or the next one in the drag's direction once the
        // drag has left the start page by a tenth of a page.
        auto pick = [](double pos, double start, double page, int count) {
            if (page <= 0)
                return 0.0;
            // With pages of 100 and a start at 100, a release at 112 still rounds to page 1 but is
            // 12 away, at least a tenth, so it goes on to page 2; at 105 it falls back to page 1.
            const int startPage = int(std::lround(start / page));
            int p = int(std::lround(pos / page));
            if (p == startPage && std::abs(pos - start) >= page * 0.1)
                p += pos > start ? 1 : -1;
            return std::clamp(p, 0, std::max(0, count - 1)) * page;
        };
        if (canScrollH())
            th = std::min(maxH, pick(m_h, m_startH, pageW(), horizontalPageCount()));
        if (canScrollV())
            tv = std::min(maxV, pick(m_v, m_startV, pageH(), verticalPageCount()));
        animateTo(th, tv, m_pageThrowDuration, Transitions::EASE_OUT);
        return;
    }
    // Throw on by the speed of the last moves.
    if (m_samples.size() >= 2 && th == m_h && tv == m_v) {
        const Sample& a = m_samples.front();
        const Sample& b = m_samples.back();
        const double dt = (b.t - a.t) / 1000.0;
        // Moves are sampled only while the finger moves, so an old last sample means it rested
        // before release. A dt of 0 would divide by zero.
        if (dt > 0 && Clock::instance().now() - b.t < 100) {
            const double k = m_throwDuration / 2;
            // 50 units in 0.1 s is a speed of 500; with a throw duration of 1 s, k is 0.5 and the
            // view travels 250 further, or up to the limit.
            th = std::clamp(m_h + (b.h - a.h) / dt * k, 0.0, maxH);
            tv = std::clamp(m_v + (b.v - a.v) / dt * k, 0.0, maxV);
        }
    }
    // Already at rest: no tween is started, so SCROLL_END has to be sent here.
    if (std::abs(th - m_h) < 0.5 && std::abs(tv - m_v) < 0.5) {
        m_h = th;
        m_v = tv;
        applyPosition(true);
        validate();
        dispatchEventWith(SCROLL_END);
        return;
    }
    animateTo(th, tv, m_throwDuration, Transitions::EASE_OUT);
}

// Replaces any running move, as two tweens would both write m_h and m_v. shared_from_this() needs
// the container to be owned by a shared_ptr. Callers send SCROLL_START themselves; the completion
// sends SCROLL_END.
void ScrollContainer::animateTo(double h, double v, double duration, const QString& transition)
{
    if (m_tween) {
        Juggler::main().remove(m_tween.get());
        m_tween.reset();
    }
    m_wheeling = false;
    auto self = std::static_pointer_cast<DisplayObject>(shared_from_this());
    auto tween = std::make_shared<Tween>(self, std::max(0.001, duration), transition);
    tween->animateCustom(QStringLiteral("scrollH"), [this] { return m_h; }, [this](double x) { m_h = x; }, h);
    tween->animateCustom(QStringLiteral("scrollV"), [this] { return m_v; }, [this](double x) { m_v = x; }, v);
    tween->onUpdate = [this] { applyPosition(true); };
    // A strong pointer in the tween's own callback would be a cycle that keeps it alive.
    std::weak_ptr<Tween> weak = tween;
    tween->onComplete = [this, weak] {
        if (m_tween == weak.lock()) {
            // Cleared before SCROLL_END, so a listener that starts a new scroll does not have its
            // tween dropped here.
            m_tween.reset();
            m_wheeling = false;
        }
        validate();
        dispatchEventWith(SCROLL_END);
    };
    m_tween = tween;
    Juggler::main().add(tween);
}

void ScrollContainer::scrollToPosition(double h, double v, double duration)
{
    validate();
    // An immediate jump sends SCROLL but neither SCROLL_START nor SCROLL_END. The running move is
    // stopped first, or its next step would overwrite the new position. The target is not clamped.
    if (duration <= 0) {
        stopScrolling();
        m_h = h;
        m_v = v;
        applyPosition(true);
        return;
    }
    dispatchEventWith(SCROLL_START);
    animateTo(h, v, duration, Transitions::EASE_OUT);
}

void ScrollContainer::scrollToPageIndex(int h, int v, double duration)
{
    validate();
    // An index out of range ends at the nearest limit: page 9 of 100 with a limit of 250 goes to
    // 250.
    scrollToPosition(std::clamp(h * pageW(), 0.0, maxHorizontalScrollPosition()),
                     std::clamp(v * pageH(), 0.0, maxVerticalScrollPosition()), duration);
}

// Leaves the view where it is, even between pages or past an edge, and sends no SCROLL_END. A
// finger still down is ignored until a new press begins.
void ScrollContainer::stopScrolling()
{
    if (m_tween) {
        Juggler::main().remove(m_tween.get());
        m_tween.reset();
    }
    m_wheeling = false;
    m_dragging = false;
    m_touchId = -1;
}

DisplayObject* ScrollContainer::hitTest(const QPointF& p)
{
    // The whole view takes touches, so a drag may start between items.
    if (!visible() || !touchable() || !QRectF(0, 0, viewWidth(), viewHeight()).contains(p))
        return nullptr;
    // Children come first, so items stay pressable; the view itself answers only where none is hit
    // and its mask allows it.
    if (DisplayObject* hit = LayoutGroup::hitTest(p))
        return hit;
    return hitTestMask(p) ? this : nullptr;
}

void ScrollContainer::dispose()
{
    // The tween's callbacks use this container through a raw pointer, so it leaves the juggler
    // before the rest is torn down.
    stopScrolling();
    LayoutGroup::dispose();
}

namespace {

ScrollContainer::ScrollPolicy policy(const QJsonValue& v)
{
    const QString s = v.toString();
    if (s == QLatin1String("on"))
        return ScrollContainer::ScrollPolicy::On;
    if (s == QLatin1String("off"))
        return ScrollContainer::ScrollPolicy::Off;
    return ScrollContainer::ScrollPolicy::Auto;
}

} // namespace

// Returns false for a key it does not handle. A value of the wrong type falls back to a default:
// elastic edges to on, snapping to off, the bar mode to Float.
bool ScrollContainer::applyLayoutParameter(ScrollContainer& s, const QString& key, const QJsonValue& v, LayoutBuilder& b)
{
    if (key == QLatin1String("layout"))
        s.setContentLayout(LayoutSpec::fromJson(v.toObject()));
    else if (key == QLatin1String("backgroundSkin"))
        s.setBackgroundSkin(b.skin(v));
    else if (key == QLatin1String("horizontalScrollPolicy"))
        s.setHorizontalScrollPolicy(policy(v));
    else if (key == QLatin1String("verticalScrollPolicy"))
        s.setVerticalScrollPolicy(policy(v));
    else if (key == QLatin1String("snapToPages"))
        s.setSnapToPages(v.toBool());
    else if (key == QLatin1String("pageWidth"))
        s.setPageWidth(v.toDouble());
    else if (key == QLatin1String("pageHeight"))
        s.setPageHeight(v.toDouble());
    else if (key == QLatin1String("hasElasticEdges"))
        s.setHasElasticEdges(v.toBool(true));
    else if (key == QLatin1String("scrollBarDisplayMode"))
        s.setScrollBarDisplayMode(v.toString() == QLatin1String("none")    ? ScrollBarDisplayMode::None
                                  : v.toString() == QLatin1String("fixed") ? ScrollBarDisplayMode::Fixed
                                                                           : ScrollBarDisplayMode::Float);
    else if (key == QLatin1String("scrollBarStyle")) {
        // {"thickness": 6, "color": "#80000000"}
        const QJsonObject o = v.toObject();
        // A missing colour and one that cannot be read end in the same white, as A0 is 160.
        const QColor c = b.color(o.value(QLatin1String("color")).isUndefined() ? QJsonValue(QStringLiteral("#A0FFFFFF"))
                                                                                : o.value(QLatin1String("color")))
                             .value_or(QColor(255, 255, 255, 160));
        const double t = o.value(QLatin1String("thickness")).toDouble(6);
        s.verticalScrollBar()->setThumbStyle(t, c);
        s.horizontalScrollBar()->setThumbStyle(t, c);
    } else
        return false;
    return true;
}

void ScrollContainer::registerLayoutBindings(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("ScrollContainer"),
        [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<ScrollContainer>(); },
        LayoutBuilder::typed<ScrollContainer>(applyLayoutParameter),
        [](DisplayObject& parent, DisplayObjectPtr child) {
            // A description's children are the scrolled content.
            auto* s = dynamic_cast<ScrollContainer*>(&parent);
            if (!s)
                return false;
            // Through addContent(), not addChild(), which would place the child beside the content
            // group, where it would not scroll.
            s->addContent(std::move(child));
            return true;
        });
}

} // namespace platform
