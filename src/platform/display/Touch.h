#pragma once

#include "platform/display/DisplayObject.h"

#include <optional>
#include <vector>

namespace platform {

// Cancelled ends a touch that is no tap: the system took it away, or a
// scroll container claimed it as a drag. Whoever acted on Began lets go
// without acting on it.
enum class TouchPhase { Hover, Began, Moved, Stationary, Ended, Cancelled };

// One finger (or the mouse). A touch belongs to the object it began on for
// its whole life, even when it moves off that object, until a scroll
// container claims it (Stage::claimTouch).
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    double globalX = 0, globalY = 0;
    double previousGlobalX = 0, previousGlobalY = 0;
    double timestamp = 0; // ms of the clock
    std::weak_ptr<DisplayObject> target;

    QPointF getLocation(const DisplayObject* space) const;
    QPointF getPreviousLocation(const DisplayObject* space) const;
    QPointF getMovement(const DisplayObject* space) const;
    // True when the touch's target is `obj` or inside it.
    bool isTouching(const DisplayObject* obj) const;
    // The press-inside rule of every button: true while the touch is within
    // the object's bounds on the stage grown by TAP_SLOP on every side. A
    // finger that slides out further lets go of what it pressed.
    bool isWithinTapSlop(const DisplayObject& obj) const;
    static constexpr double TAP_SLOP = 30;
};

// A bubbling event about the touches that changed.
class TouchEvent : public Event {
public:
    static inline const QString TOUCH = QStringLiteral("touch");
    explicit TouchEvent(std::vector<Touch> touches) : Event(TOUCH, true), m_touches(std::move(touches)) {}

    const std::vector<Touch>& touches() const { return m_touches; }
    // The first touch on `target` (or inside it), in the given phase if any.
    const Touch* getTouch(const DisplayObject* target, std::optional<TouchPhase> phase = std::nullopt) const;
    std::vector<Touch> getTouches(const DisplayObject* target, std::optional<TouchPhase> phase = std::nullopt) const;
    bool interactsWith(const DisplayObject* target) const { return getTouch(target) != nullptr; }

private:
    std::vector<Touch> m_touches;
};

// A bubbling event of the mouse wheel (or a touchpad's scroll) over its
// target: `delta` is how far, in stage pixels, the view under the pointer
// is asked to move along its content (positive: on towards the end, down
// or right). A scroll container that moves takes the event; one that
// cannot move that way lets it bubble on to the one around it.
class WheelEvent : public Event {
public:
    static inline const QString WHEEL = QStringLiteral("wheel");
    // One notch of a mouse wheel, in stage pixels.
    static constexpr double NOTCH = 120;
    WheelEvent(QPointF stagePoint, QPointF delta) : Event(WHEEL, true), m_point(stagePoint), m_delta(delta) {}

    QPointF stagePoint() const { return m_point; }
    QPointF delta() const { return m_delta; }

private:
    QPointF m_point;
    QPointF m_delta;
};

} // namespace platform
