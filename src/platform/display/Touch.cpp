/*
 * Answers questions about a touch from its stored stage coordinates and its weakly held target:
 * where it is in some object's space, how far it moved and which object it belongs to. The event's
 * lookups filter its list by phase and by Touch::isTouching, so a touch on a child also counts for
 * the child's ancestors.
 */
#include "platform/display/Touch.h"

#include "platform/display/DisplayObjectContainer.h"

namespace platform {

QPointF Touch::getLocation(const DisplayObject* space) const
{
    return space ? space->globalToLocal({globalX, globalY}) : QPointF(globalX, globalY);
}

QPointF Touch::getPreviousLocation(const DisplayObject* space) const
{
    return space ? space->globalToLocal({previousGlobalX, previousGlobalY}) : QPointF(previousGlobalX, previousGlobalY);
}

// Both points are converted before subtracting, so the result is in the units of `space`: inside a
// container scaled by 2, a finger that moves 10 stage pixels has moved 5.
QPointF Touch::getMovement(const DisplayObject* space) const
{
    return getLocation(space) - getPreviousLocation(space);
}

bool Touch::isTouching(const DisplayObject* obj) const
{
    // The lock keeps the target alive during the walk up its parents. If the target is gone the
    // loop doesn't run and the answer is false.
    auto t = target.lock();
    for (const DisplayObject* o = t.get(); o; o = o->parent())
        if (o == obj)
            return true;
    return false;
}

bool Touch::isWithinTapSlop(const DisplayObject& obj) const
{
    const QRectF b = obj.getBounds(nullptr);
    // An object spanning x 100 to 200 on the stage accepts a touch from 70 to 230.
    return b.adjusted(-TAP_SLOP, -TAP_SLOP, TAP_SLOP, TAP_SLOP).contains(QPointF(globalX, globalY));
}

const Touch* TouchEvent::getTouch(const DisplayObject* target, std::optional<TouchPhase> phase) const
{
    for (const Touch& t : m_touches)
        if ((!phase || t.phase == *phase) && t.isTouching(target))
            return &t;
    return nullptr;
}

std::vector<Touch> TouchEvent::getTouches(const DisplayObject* target, std::optional<TouchPhase> phase) const
{
    std::vector<Touch> out;
    for (const Touch& t : m_touches)
        if ((!phase || t.phase == *phase) && t.isTouching(target))
            out.push_back(t);
    return out;
}

} // namespace platform
