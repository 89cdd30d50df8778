/*
 * Plays clicks on a stage and looks for touch listeners that a tap at their middle would miss. The
 * search goes down the display tree from a root; for each listener it first climbs the parents to
 * see that the middle is on show, then compares the stage's hit with the listener. It only
 * hit-tests and sends no touches, so the screen's state is not changed by handlers.
 */
#include "support/TapCheck.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/Touch.h"
#include "platform/ui/LayoutGroup.h"
#include "support/LayoutAudit.h"

namespace testsupport {

using platform::DisplayObject;
using platform::DisplayObjectContainer;
using platform::TouchPhase;

void click(platform::Stage& stage, QPointF at, int touchId)
{
    stage.processTouch(touchId, TouchPhase::Began, at);
    stage.processTouch(touchId, TouchPhase::Moved, at + QPointF(1, 0));
    stage.processTouch(touchId, TouchPhase::Moved, at + QPointF(2, 1));
    stage.processTouch(touchId, TouchPhase::Ended, at + QPointF(2, 1));
}

void click(platform::Stage& stage, const DisplayObject& target, int touchId)
{
    click(stage, target.getBounds(&stage).center(), touchId);
}

namespace {

// Whether the stage point lies where the object can be seen and touched.
bool onShow(const DisplayObject& o, const platform::Stage& stage, QPointF p)
{
    if (!QRectF(0, 0, stage.stageWidth(), stage.stageHeight()).contains(p))
        return false;
    for (const DisplayObject* a = &o; a; a = a->parent()) {
        if (!a->visible() || !a->touchable())
            return false;
        if (a == &stage)
            return true;
        // The object's own clip is not asked, only those of the parents that hold it.
        if (a == &o)
            continue;
        const QPointF local = a->globalToLocal(p);
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(a); c && c->clipRect() && !c->clipRect()->contains(local))
            return false;
        if (auto* g = dynamic_cast<const platform::LayoutGroup*>(a);
            g && g->clipContent() && !QRectF(0, 0, g->groupWidth(), g->groupHeight()).contains(local))
            return false;
    }
    // The climb ran out of parents without meeting the stage.
    return false; // not on this stage
}

bool inside(const DisplayObject* hit, const DisplayObject& o)
{
    for (const DisplayObject* h = hit; h; h = h->parent())
        if (h == &o)
            return true;
    return false;
}

void walk(const DisplayObject& o, platform::Stage& stage, QStringList& out)
{
    if (o.hasEventListener(platform::TouchEvent::TOUCH)) {
        const QPointF p = o.getBounds(&stage).center();
        if (onShow(o, stage, p)) {
            DisplayObject* hit = stage.hitTest(p);
            // A hit on the listener or its descendant is good. No hit, or a hit on an ancestor, is
            // reported. A hit on a sibling is neither inside the listener nor around it, so it
            // counts as a cover and is passed over.
            if (!inside(hit, o) && (!hit || inside(&o, *hit)))
                out << QStringLiteral("%1 at (%2, %3): the tap falls through to %4")
                           .arg(nameOf(o))
                           .arg(p.x())
                           .arg(p.y())
                           .arg(hit ? nameOf(*hit) : QStringLiteral("nothing"));
        }
    }
    // Children are walked even when this object has no listener or is not on show; each is judged
    // for itself.
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (const auto& child : c->children())
            walk(*child, stage, out);
}

} // namespace

QStringList tapsThatFallThrough(platform::Stage& stage, const DisplayObject& root)
{
    QStringList out;
    walk(root, stage, out);
    return out;
}

} // namespace testsupport
