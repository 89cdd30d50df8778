/*
 * Implements a page indicator and a progress bar on top of the group layout. The indicator holds
 * one Image child per page: rebuild remakes them when the count or a texture changes, refresh only
 * assigns textures, and both finish with a layout. The bar keeps its fill outside the child list,
 * so it has to measure, size and draw the fill itself next to the base's work. Both clamp their
 * state when it is set, so the drawing code can rely on an index or value within range.
 */
#include "platform/ui/PageIndicator.h"

#include "platform/display/Touch.h"
#include "platform/ui/LayoutBuilder.h"

#include <algorithm>

namespace platform {

PageIndicator::PageIndicator()
{
    LayoutSpec l;
    l.type = LayoutSpec::Type::Horizontal;
    l.gap = m_gap;
    l.verticalAlign = QStringLiteral("middle");
    setLayout(l);
    addEventListener(TouchEvent::TOUCH, [this](Event& e) {
        const Touch* t = static_cast<TouchEvent&>(e).getTouch(this, TouchPhase::Ended);
        if (!t || m_count <= 0)
            return;
        // The tap is compared with the selected symbol's bounds, which must come from a current
        // layout.
        validate();
        const QPointF p = t->getLocation(this);
        const QRectF sel = getChildAt(m_selected) ? getChildAt(m_selected)->bounds() : QRectF();
        // The dividing line is the symbol's center. For a symbol from 40 to 50, a tap at 30 goes
        // back and one at 47 goes forward. At either end setSelectedIndex clamps the step, so
        // nothing changes.
        const bool before = m_horizontal ? p.x() < sel.center().x() : p.y() < sel.center().y();
        setSelectedIndex(m_selected + (before ? -1 : 1));
    });
}

void PageIndicator::setNormalSymbol(TexturePtr t) { m_normal = std::move(t); rebuild(); }
void PageIndicator::setSelectedSymbol(TexturePtr t) { m_selectedTex = std::move(t); rebuild(); }

void PageIndicator::setDirection(bool horizontal)
{
    m_horizontal = horizontal;
    // Changing a copy of the current layout keeps the gap.
    LayoutSpec l = layout();
    l.type = horizontal ? LayoutSpec::Type::Horizontal : LayoutSpec::Type::Vertical;
    l.verticalAlign = QStringLiteral("middle");
    l.horizontalAlign = QStringLiteral("center");
    setLayout(l);
}

void PageIndicator::setGap(double gap)
{
    m_gap = gap;
    LayoutSpec l = layout();
    l.gap = gap;
    setLayout(l);
}

void PageIndicator::setPageCount(int n)
{
    m_count = std::max(0, n);
    // The selection is corrected before rebuild, whose refresh reads it. Going from five pages to
    // three turns index 4 into 2, and zero pages give 0; no CHANGE is dispatched here.
    m_selected = std::clamp(m_selected, 0, std::max(0, m_count - 1));
    rebuild();
}

void PageIndicator::setSelectedIndex(int i)
{
    // While there are no pages an index of 3 becomes 0, so the page count has to be set before the
    // index.
    i = std::clamp(i, 0, std::max(0, m_count - 1));
    if (i == m_selected)
        return;
    m_selected = i;
    refresh();
    // Dispatched last, so listeners find the new index, textures and layout in place.
    dispatchEventWith(Event::CHANGE, false, i);
}

void PageIndicator::rebuild()
{
    removeChildren(0, -1, true);
    for (int i = 0; i < m_count; ++i)
        addChild(std::make_shared<Image>(m_normal));
    refresh();
}

void PageIndicator::refresh()
{
    for (int i = 0; i < numChildren(); ++i)
        if (auto img = std::dynamic_pointer_cast<Image>(getChildAt(i))) {
            // Without a selected texture the selected page shows the normal one.
            const TexturePtr& t = i == m_selected && m_selectedTex ? m_selectedTex : m_normal;
            img->setTexture(t);
            if (t)
                img->readjustSize();
        }
    // The two textures may differ in size, so the symbols are laid out again after a swap.
    validate();
}

DisplayObject* PageIndicator::hitTest(const QPointF& p)
{
    if (!visible() || !touchable())
        return nullptr;
    // The box may follow the measured content, so it is brought up to date before the test. The
    // gaps between symbols count as hits, and the indicator itself is the target, not a symbol.
    validate();
    return QRectF(0, 0, groupWidth(), groupHeight()).contains(p) ? this : nullptr;
}

ProgressBar::ProgressBar() = default;

void ProgressBar::setFillSkin(DisplayObjectPtr fill)
{
    // Needs the old and the new fill together, so it comes before the move below empties the
    // parameter.
    drawsObject(m_fill.get(), fill.get());
    m_fill = std::move(fill);
}

void ProgressBar::setRange(double minimum, double maximum)
{
    m_min = minimum;
    // A maximum below the minimum is raised to it: 5 and 2 give the empty range 5 to 5, for which
    // fillWidth returns 0.
    m_max = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_min, m_max);
    markChanged();
}

void ProgressBar::setValue(double v)
{
    v = std::clamp(v, m_min, m_max);
    if (v == m_value)
        return;
    m_value = v;
    markChanged();
}

void ProgressBar::setPadding(double p)
{
    if (p == m_pad)
        return;
    m_pad = p;
    markChanged();
}

QRectF ProgressBar::drawnBounds() const
{
    // The base knows nothing of the fill, which is not a child, so its area is added here.
    QRectF r = LayoutGroup::drawnBounds();
    if (m_fill) {
        const QRectF f = m_fill->drawnArea();
        if (!f.isEmpty())
            r = r.isEmpty() ? f : r.united(f);
    }
    return r;
}

double ProgressBar::fillWidth() const
{
    // A width of 204 with a padding of 2 leaves 200; the value 2.5 in a range of 0 to 10 then
    // gives 50. Paddings wider than the bar leave 0, not a negative width.
    const double room = std::max(0.0, groupWidth() - 2 * m_pad);
    return m_max > m_min ? room * (m_value - m_min) / (m_max - m_min) : 0;
}

void ProgressBar::validate()
{
    // The base runs first because the group's size may come from what it measures.
    LayoutGroup::validate();
    if (!m_fill)
        return;
    const double w = fillWidth();
    // An empty bar hides the fill, and its width is not set to 0.
    m_fill->setVisible(w > 0);
    m_fill->changeAsOne([&] {
        m_fill->setPosition(m_pad, m_pad);
        m_fill->setScale(1);
        if (w > 0)
            m_fill->setWidth(w);
        m_fill->setHeight(std::max(0.0, groupHeight() - 2 * m_pad));
    });
}

void ProgressBar::render(RenderSupport& support)
{
    LayoutGroup::render(support); // lays out, draws the background and children
    if (m_fill)
        renderChild(support, *m_fill);
}

void PageIndicator::registerLayoutBindings(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("PageIndicator"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<PageIndicator>(); },
        LayoutBuilder::typed<PageIndicator>([](PageIndicator& p, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("normalSymbol"))
                p.setNormalSymbol(b.texture(v));
            else if (k == QLatin1String("selectedSymbol"))
                p.setSelectedSymbol(b.texture(v));
            else if (k == QLatin1String("direction"))
                p.setDirection(v.toString() != QLatin1String("vertical"));
            else if (k == QLatin1String("gap"))
                p.setGap(v.toDouble());
            else if (k == QLatin1String("pageCount"))
                p.setPageCount(v.toInt());
            else if (k == QLatin1String("selectedIndex"))
                p.setSelectedIndex(v.toInt());
            else
                return false;
            return true;
        }));
}

void ProgressBar::registerLayoutBindings(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("ProgressBar"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<ProgressBar>(); },
        LayoutBuilder::typed<ProgressBar>([](ProgressBar& p, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            // Each bound is applied with the other's current value, and the value is clamped to
            // the range of that moment, so it belongs after both bounds.
            if (k == QLatin1String("backgroundSkin"))
                p.setBackgroundSkin(b.skin(v));
            else if (k == QLatin1String("fillSkin"))
                p.setFillSkin(b.skin(v));
            else if (k == QLatin1String("minimum"))
                p.setRange(v.toDouble(), p.maximum());
            else if (k == QLatin1String("maximum"))
                p.setRange(p.minimum(), v.toDouble(1));
            else if (k == QLatin1String("value"))
                p.setValue(v.toDouble());
            else if (k == QLatin1String("padding"))
                p.setPadding(v.toDouble());
            else
                return false;
            return true;
        }));
}

} // namespace platform
