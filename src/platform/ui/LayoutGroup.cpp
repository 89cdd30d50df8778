/*
 * Arranges a container's children in a row, a column or tiles and derives the container's size
 * from them. LayoutSpec holds the rules and does the arithmetic in arrange(); LayoutGroup supplies
 * the items and any explicit size, and keeps the measured size for the sides left open. Setters
 * only store values and mark a change. The work happens in validate(), which rendering and hit
 * testing call first, so sizes read in between are those of the last pass. The background skin is
 * held apart from the children and stretched to the group's size on each pass.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/display/RenderSupport.h"
#include "platform/ui/LayoutBuilder.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

LayoutSpec LayoutSpec::fromJson(const QJsonObject& o)
{
    LayoutSpec s;
    // An unknown or missing type leaves the spec's default in place.
    const QString type = o.value(QLatin1String("type")).toString();
    if (type == QLatin1String("horizontal"))
        s.type = Type::Horizontal;
    else if (type == QLatin1String("vertical"))
        s.type = Type::Vertical;
    else if (type == QLatin1String("tiledRows"))
        s.type = Type::TiledRows;
    else if (type == QLatin1String("tiledColumns"))
        s.type = Type::TiledColumns;
    s.gap = o.value(QLatin1String("gap")).toDouble(0);
    // Set only when present, so that an explicit 0 differs from a missing value, for which
    // arrange() falls back to gap.
    if (o.contains(QLatin1String("horizontalGap")))
        s.horizontalGap = o.value(QLatin1String("horizontalGap")).toDouble();
    if (o.contains(QLatin1String("verticalGap")))
        s.verticalGap = o.value(QLatin1String("verticalGap")).toDouble();
    // The general padding goes first because each side below uses it as its default: padding 10
    // with paddingLeft 4 ends with 4 on the left.
    s.setPadding(o.value(QLatin1String("padding")).toDouble(0));
    s.paddingTop = o.value(QLatin1String("paddingTop")).toDouble(s.paddingTop);
    s.paddingRight = o.value(QLatin1String("paddingRight")).toDouble(s.paddingRight);
    s.paddingBottom = o.value(QLatin1String("paddingBottom")).toDouble(s.paddingBottom);
    s.paddingLeft = o.value(QLatin1String("paddingLeft")).toDouble(s.paddingLeft);
    s.horizontalAlign = o.value(QLatin1String("horizontalAlign")).toString(s.horizontalAlign);
    s.verticalAlign = o.value(QLatin1String("verticalAlign")).toString(s.verticalAlign);
    s.requestedColumnCount = o.value(QLatin1String("requestedColumnCount")).toInt(0);
    s.requestedRowCount = o.value(QLatin1String("requestedRowCount")).toInt(0);
    return s;
}

// Moves the item by the distance its bounds are off, so pivot and scale need no separate handling.
// An item at x 50 whose bounds start at 30, placed at 0, ends at x 20.
void placeBoundsAt(DisplayObject& item, double x, double y)
{
    const QRectF b = item.bounds();
    item.setPosition(item.x() + (x - b.x()), item.y() + (y - b.y()));
}

namespace {

double alignOffset(const QString& align, double room, bool horizontal)
{
    // Content larger than its room stays at the start edge instead of being pushed out past it.
    if (room <= 0)
        return 0;
    if (align == QLatin1String("center") || align == QLatin1String("middle"))
        return room / 2;
    if (align == (horizontal ? QLatin1String("right") : QLatin1String("bottom")))
        return room;
    return 0;
}

} // namespace

// Returns the size the content needs, padding included, which can be larger than the view. A view
// side of 0 or less means that side is open.
QSizeF LayoutSpec::arrange(const std::vector<DisplayObjectPtr>& all, QSizeF view) const
{
    std::vector<DisplayObject*> items;
    for (const auto& i : all)
        if (i && i->visible())
            items.push_back(i.get());
    // -1 marks an open side, while 0 is a real side that the padding has used up; the tests below
    // depend on the difference.
    const double innerW = view.width() > 0 ? std::max(0.0, view.width() - paddingLeft - paddingRight) : -1;
    const double innerH = view.height() > 0 ? std::max(0.0, view.height() - paddingTop - paddingBottom) : -1;

    // Items stay where they are and only the far edges count: one at x 10, 50 wide, with
    // paddingRight 5 gives a width of 65.
    if (type == Type::None) {
        QRectF r;
        for (auto* i : items)
            r = r.united(i->bounds());
        return {r.right() + paddingRight, r.bottom() + paddingBottom};
    }
    if (type == Type::Horizontal || type == Type::Vertical) {
        const bool h = type == Type::Horizontal;
        double along = 0, across = 0;
        for (auto* i : items) {
            const QRectF b = i->bounds();
            along += h ? b.width() : b.height();
            across = std::max(across, h ? b.height() : b.width());
        }
        // Gaps lie only between items. Widths 30 and 50 with gap 10 make 90; centred in an inner
        // width of 200 the row starts 55 past the left padding.
        if (!items.empty())
            along += gap * double(items.size() - 1);
        const double innerAlong = h ? innerW : innerH;
        const double innerAcross = h ? innerH : innerW;
        // With the cross side open, the largest item sets the room, so the smaller ones align
        // against it.
        const double acrossRoom = innerAcross >= 0 ? innerAcross : across;
        double pos = (h ? paddingLeft : paddingTop) +
                     alignOffset(h ? horizontalAlign : verticalAlign, innerAlong >= 0 ? innerAlong - along : 0, h);
        for (auto* i : items) {
            const QRectF b = i->bounds();
            const double size = h ? b.height() : b.width();
            const double off = alignOffset(h ? verticalAlign : horizontalAlign, acrossRoom - size, !h);
            if (h)
                placeBoundsAt(*i, pos, paddingTop + off);
            else
                placeBoundsAt(*i, paddingLeft + off, pos);
            pos += (h ? b.width() : b.height()) + gap;
        }
        return h ? QSizeF(paddingLeft + along + paddingRight, paddingTop + across + paddingBottom)
                 : QSizeF(paddingLeft + across + paddingRight, paddingTop + along + paddingBottom);
    }
    // Tiles: every tile has the size of the largest item; items are centred in them.
    double tw = 0, th = 0;
    for (auto* i : items) {
        const QRectF b = i->bounds();
        tw = std::max(tw, b.width());
        th = std::max(th, b.height());
    }
    const double hg = horizontalGap.value_or(gap), vg = verticalGap.value_or(gap);
    const int n = int(items.size());
    int cols = 1, rows = 1;
    if (type == Type::TiledRows) {
        // The last tile needs no gap after it, hence the gap added on both sides of the division:
        // width 320, tiles of 100 and gap 10 give 330 / 110 = 3 columns. Without a width or a
        // requested count everything goes in one row. The count is at least 1, which keeps the
        // divisions below valid.
        cols = requestedColumnCount > 0 ? requestedColumnCount
                                        : (innerW > 0 && tw > 0 ? std::max(1, int(std::floor((innerW + hg) / (tw + hg)))) : std::max(1, n));
        // Rounds up, so 7 items in 3 columns take 3 rows.
        rows = n > 0 ? (n + cols - 1) / cols : 0;
    } else {
        rows = requestedRowCount > 0 ? requestedRowCount
                                     : (innerH > 0 && th > 0 ? std::max(1, int(std::floor((innerH + vg) / (th + vg)))) : std::max(1, n));
        cols = n > 0 ? (n + rows - 1) / rows : 0;
    }
    const double contentW = cols > 0 ? cols * tw + (cols - 1) * hg : 0;
    const double contentH = rows > 0 ? rows * th + (rows - 1) * vg : 0;
    const double ox = paddingLeft + alignOffset(horizontalAlign, innerW >= 0 ? innerW - contentW : 0, true);
    const double oy = paddingTop + alignOffset(verticalAlign, innerH >= 0 ? innerH - contentH : 0, false);
    for (int k = 0; k < n; ++k) {
        // Rows fill across first, columns fill down first. Item 5 lands in column 2, row 1 with
        // three columns, but in column 1, row 2 with three rows.
        const int c = type == Type::TiledRows ? k % cols : k / rows;
        const int r = type == Type::TiledRows ? k / cols : k % rows;
        const QRectF b = items[size_t(k)]->bounds();
        placeBoundsAt(*items[size_t(k)], ox + c * (tw + hg) + (tw - b.width()) / 2, oy + r * (th + vg) + (th - b.height()) / 2);
    }
    return {paddingLeft + contentW + paddingRight, paddingTop + contentH + paddingBottom};
}

LayoutGroup::LayoutGroup() = default;

void LayoutGroup::setLayout(const LayoutSpec& spec)
{
    m_layout = spec;
    markChanged();
}

void LayoutGroup::setBackgroundSkin(DisplayObjectPtr skin)
{
    // Must come before the move, while both pointers are still valid. The new skin is sized at the
    // next validate().
    drawsObject(m_skin.get(), skin.get());
    m_skin = std::move(skin);
}

void LayoutGroup::setClipContent(bool on)
{
    if (on == m_clip)
        return;
    m_clip = on;
    markChanged();
}

void LayoutGroup::setWidth(double w)
{
    // Negative widths become 0. A stored 0 is still explicit for groupWidth(), although arrange()
    // treats it as open.
    const double v = std::max(0.0, w);
    if (m_explicitW == v)
        return;
    m_explicitW = v;
    markChanged();
}

void LayoutGroup::setHeight(double h)
{
    const double v = std::max(0.0, h);
    if (m_explicitH == v)
        return;
    m_explicitH = v;
    markChanged();
}

QRectF LayoutGroup::drawnBounds() const
{
    return m_skin ? m_skin->drawnArea() : QRectF();
}

std::optional<QRectF> LayoutGroup::drawClip() const
{
    if (m_clip)
        return QRectF(0, 0, groupWidth(), groupHeight());
    return DisplayObjectContainer::drawClip();
}

void LayoutGroup::setSize(double w, double h)
{
    setWidth(w);
    setHeight(h);
}

double LayoutGroup::groupWidth() const
{
    return m_explicitW ? *m_explicitW : m_measured.width();
}

double LayoutGroup::groupHeight() const
{
    return m_explicitH ? *m_explicitH : m_measured.height();
}

void LayoutGroup::validate()
{
    const QSizeF measured = m_layout.arrange(layoutItems(), {m_explicitW.value_or(0), m_explicitH.value_or(0)});
    // Marks a change only when the size differs, so repeated passes over a settled layout don't
    // keep marking the group.
    if (measured != m_measured) {
        m_measured = measured;
        markChanged(); // its size: the skin, the clip
    }
    // A position or scale the skin was given in its own record is overwritten here.
    if (m_skin)
        m_skin->changeAsOne([&] {
            m_skin->setPosition(0, 0);
            m_skin->setScale(1);
            m_skin->setWidth(groupWidth());
            m_skin->setHeight(groupHeight());
        });
}

QRectF LayoutGroup::getBounds(const DisplayObject* targetSpace) const
{
    QRectF own(0, 0, groupWidth(), groupHeight());
    QRectF r = getTransformationMatrix(targetSpace).mapRect(own);
    // With both sides explicit, children that stick out don't enlarge the bounds. With a side open
    // they do, which also covers children moved since the last pass.
    if (!m_explicitW || !m_explicitH) {
        const QRectF c = DisplayObjectContainer::getBounds(targetSpace);
        if (numChildren() > 0)
            r = r.united(c);
    }
    return r;
}

DisplayObject* LayoutGroup::hitTest(const QPointF& p)
{
    if (!visible() || !touchable())
        return nullptr;
    validate(); // touches see the layout the next frame will draw
    if (m_clip && !QRectF(0, 0, groupWidth(), groupHeight()).contains(p))
        return nullptr;
    // Children come before the skin because they lie over it.
    if (DisplayObject* hit = DisplayObjectContainer::hitTest(p))
        return hit;
    // The group itself is hit only through a visible skin; without one, touches in the gaps
    // between children pass through.
    if (m_skin && m_skin->visible() && QRectF(0, 0, groupWidth(), groupHeight()).contains(p) && hitTestMask(p))
        return this;
    return nullptr;
}

void LayoutGroup::render(RenderSupport& support)
{
    // Skips the pass when the group was already laid out for this frame.
    if (!laidOutForFrame())
        validate();
    QPainter* painter = support.painter();
    if (m_clip && painter) {
        // QPainter reads a clip rectangle in its current coordinates, so the transformation has to
        // be in place first. Intersecting keeps the clip of an enclosing group in force.
        support.apply();
        painter->save();
        painter->setClipRect(QRectF(0, 0, groupWidth(), groupHeight()), Qt::IntersectClip);
    }
    // The skin lies under every child: a drawing that starts at one of them
    // (over what it covers, or over a kept picture of what lies before it)
    // leaves it out.
    const bool fromInside = support.cover().reaches(this) && support.cover().index() < children().size();
    if (m_skin && !fromInside)
        renderChild(support, *m_skin);
    DisplayObjectContainer::render(support);
    if (m_clip && painter) {
        // restore() puts back the painter state saved before the children drew, so the support is
        // told that what it last applied no longer holds.
        painter->restore();
        support.invalidate();
    }
}

void LayoutGroup::dispose()
{
    // The skin isn't in the child list, so it has to be disposed of here.
    if (m_skin)
        m_skin->dispose();
    m_skin.reset();
    DisplayObjectContainer::dispose();
}

void LayoutGroup::registerLayoutBindings(LayoutBuilder& builder)
{
    // No child adder is given, so buildNode() adds children through addChild(). Returning false
    // for an unknown key is what makes the builder warn.
    builder.registerClass(
        QStringLiteral("LayoutGroup"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<LayoutGroup>(); },
        LayoutBuilder::typed<LayoutGroup>([](LayoutGroup& g, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("layout"))
                g.setLayout(LayoutSpec::fromJson(v.toObject()));
            else if (k == QLatin1String("backgroundSkin"))
                g.setBackgroundSkin(b.skin(v));
            else if (k == QLatin1String("clipContent"))
                g.setClipContent(v.toBool());
            else
                return false;
            return true;
        }));
}

} // namespace platform
