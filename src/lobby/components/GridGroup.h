#pragma once

#include "platform/ui/LayoutGroup.h"

#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace mirvo::lobby {

// A container of the game grid's band (a group view, a group's tile grid or
// its row numbers). The grid places its children by hand and sizes it, so it
// measures nothing before a draw.
//
// Given the band, it serves lists longer than the band at the cost of what the
// band shows: its children stand top to bottom (each child's y at least the
// one before), so the few near the band's view are found by their y, and
// only they are drawn or hit (the band clips the others away). Broadcasts
// stop here then: the children listen to none but the notices named by
// passOn, which go on to every child, in order.
class GridGroup : public platform::LayoutGroup {
public:
    using Range = std::pair<std::size_t, std::size_t>; // [first, last)

    // `reach`: how far, along y, a child may draw from its y.
    void drawNear(const std::shared_ptr<platform::LayoutGroup>& band, double reach);
    double reach() const { return m_reach; }
    void passOn(const QString& type);

    // The children whose y, in `space` (an ancestor), lies within [top,
    // bottom]; all of them when the group does not stand straight in it.
    Range childrenWithin(const platform::DisplayObject* space, double top, double bottom) const;
    // Calls `visit` for the children within [top, bottom] of `space` and for
    // those the last call found (a child that showed then may hide now), in
    // order. Before the first call, and after everyMayShow, that is every child.
    void visitNear(const platform::DisplayObject* space, double top, double bottom,
                   const std::function<void(platform::DisplayObject&)>& visit);
    // The owner showed children wholesale: the next visit looks at all.
    void everyMayShow() { m_lastNear = {0, static_cast<std::size_t>(-1)}; }

    void validate() override {}
    void render(platform::RenderSupport& support) override;
    bool drawsChildrenPlainly() const override { return false; }
    // Near its band, the run of children near it and no skin; otherwise
    // what a layout group draws.
    bool drawsOnlyItsChildren() const override { return true; }
    platform::DisplayObject* hitTest(const QPointF& localPoint) override;

protected:
    void collectBroadcastTargets(std::vector<platform::DisplayObjectPtr>& out, const QString& type) override;

private:
    Range drawnRange() const;

    std::weak_ptr<platform::LayoutGroup> m_band;
    double m_reach = 0;
    bool m_near = false;
    QStringList m_passOn;
    Range m_lastNear{0, static_cast<std::size_t>(-1)};
};

} // namespace mirvo::lobby
