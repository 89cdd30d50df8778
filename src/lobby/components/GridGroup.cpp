/*
 * Serves a long list by working on just the run of children near a band. A binary search over the
 * children's y, taken into the band's space, yields a half-open index range; drawing and hit
 * testing ask for it afresh at each call, so a scroll needs no notice. visitNear does the same for
 * the owner's own window and also remembers its last range. Until drawNear supplies a band,
 * everything falls back to the plain layout group.
 */
#include "lobby/components/GridGroup.h"

#include "platform/display/RenderSupport.h"

#include <algorithm>

namespace mirvo::lobby {

void GridGroup::drawNear(const std::shared_ptr<platform::LayoutGroup>& band, double reach)
{
    m_band = band;
    m_reach = reach;
    m_near = band != nullptr;
}

void GridGroup::passOn(const QString& type)
{
    // A second listener for the same type would hand every child the notice twice.
    if (m_passOn.contains(type))
        return;
    m_passOn << type;
    addEventListener(type, [this](platform::Event& e) {
        if (!m_near)
            return; // the broadcast reaches the children itself
        // Fixed first, as a broadcast fixes its receivers.
        const std::vector<platform::DisplayObjectPtr> receivers = children();
        platform::Event notice(e.type(), false, e.data());
        for (const auto& child : receivers)
            child->dispatchEvent(notice);
    });
}

GridGroup::Range GridGroup::childrenWithin(const platform::DisplayObject* space, double top, double bottom) const
{
    const auto& all = children();
    const Range every{0, all.size()};
    QTransform toSpace;
    const platform::DisplayObject* o = this;
    for (; o && o != space; o = o->parent())
        toSpace = toSpace * o->transformationMatrix();
    // Not inside `space`, or turned in it: the children's order says nothing.
    if (!o || toSpace.m12() != 0 || toSpace.m21() != 0 || toSpace.m22() <= 0)
        return every;
    // With no turn in the matrix, x has no part in the result: scale 2 and offset -300 put a child
    // at y 200 on 100.
    auto yOf = [&](const platform::DisplayObjectPtr& c) { return toSpace.m22() * c->y() + toSpace.dy(); };
    // Both searches rely on y never falling from child to child. Children at 0, 100, 200 and 300
    // with top 50 and bottom 200 give {1, 3}.
    const auto first = std::partition_point(all.begin(), all.end(), [&](const auto& c) { return yOf(c) < top; });
    const auto last = std::partition_point(first, all.end(), [&](const auto& c) { return yOf(c) <= bottom; });
    return {std::size_t(first - all.begin()), std::size_t(last - all.begin())};
}

void GridGroup::visitNear(const platform::DisplayObject* space, double top, double bottom,
                          const std::function<void(platform::DisplayObject&)>& visit)
{
    const std::size_t n = children().size();
    const Range now = childrenWithin(space, top, bottom);
    // Children may have gone since the last call; the clamp also turns the "everything" mark into
    // the full list.
    const Range last{std::min(m_lastNear.first, n), std::min(m_lastNear.second, n)};
    m_lastNear = now;
    auto run = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < children().size(); ++i)
            visit(*children()[i]);
    };
    if (last.first >= last.second) {
        run(now.first, now.second);
    } else if (now.first >= now.second) {
        run(last.first, last.second);
    } else if (std::max(now.first, last.first) <= std::min(now.second, last.second)) {
        // Overlapping or touching runs merge, so no child is visited twice: {2, 6} and {5, 9}
        // become 2 to 8.
        run(std::min(now.first, last.first), std::max(now.second, last.second));
    } else {
        const Range& a = now.first < last.first ? now : last;
        const Range& b = now.first < last.first ? last : now;
        // Runs apart, such as {2, 4} and {8, 10}, leave the children between them alone.
        run(a.first, a.second);
        run(b.first, b.second);
    }
}

GridGroup::Range GridGroup::drawnRange() const
{
    auto band = m_band.lock();
    if (!m_near || !band)
        return {0, children().size()};
    return childrenWithin(band.get(), -m_reach, band->groupHeight() + m_reach);
}

void GridGroup::render(platform::RenderSupport& support)
{
    if (!m_near) {
        LayoutGroup::render(support);
        return;
    }
    const Range r = drawnRange();
    renderChildren(support, r.first, r.second);
}

platform::DisplayObject* GridGroup::hitTest(const QPointF& p)
{
    if (!m_near)
        return LayoutGroup::hitTest(p);
    if (!visible() || !touchable() || !hitTestMask(p))
        return nullptr;
    const Range r = drawnRange();
    // Backwards, because later children are drawn over earlier ones and the topmost must win.
    for (std::size_t i = std::min(r.second, children().size()); i-- > r.first;) {
        platform::DisplayObject* c = children()[i].get();
        if (!c->visible() || !c->touchable())
            continue;
        if (platform::DisplayObject* hit = c->hitTest(c->transformationMatrix().inverted().map(p)))
            return touchGroup() ? this : hit;
    }
    return nullptr;
}

void GridGroup::collectBroadcastTargets(std::vector<platform::DisplayObjectPtr>& out, const QString& type)
{
    if (m_near)
        DisplayObject::collectBroadcastTargets(out, type);
    else
        LayoutGroup::collectBroadcastTargets(out, type);
}

} // namespace mirvo::lobby
