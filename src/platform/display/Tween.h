#pragma once

#include "platform/display/Animatable.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Transitions.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

// Moves properties of a target from their values at the start of the first
// cycle to end values over `time` seconds with an easing transition.
//
// Timing: an initial delay, then repeatCount cycles (0: forever) separated
// by repeatDelay; with reverse, every second cycle runs backwards. onStart
// runs when the first cycle begins, onUpdate after every step, onRepeat at
// the end of every cycle but the last, onComplete at the very end, after
// which the juggler lets the tween go and adds nextTween, if any.
//
// The target is held weakly: a tween whose target is gone stops without
// calling back.
class Tween : public Animatable, public std::enable_shared_from_this<Tween> {
public:
    Tween(DisplayObjectPtr target, double time, const QString& transition = Transitions::LINEAR);
    Tween(DisplayObjectPtr target, double time, TransitionFunc transition);

    // Makes the tween as new for another use (pooling). Returns itself.
    Tween& reset(DisplayObjectPtr target, double time, const QString& transition = Transitions::LINEAR);

    // Animates a named property of the target (see DisplayObject::setProperty).
    Tween& animate(const QString& property, double endValue);
    // Animates any value through a getter and a setter.
    Tween& animateCustom(const QString& property, std::function<double()> getter,
                         std::function<void(double)> setter, double endValue);
    Tween& moveTo(double x, double y) { return animate(QStringLiteral("x"), x).animate(QStringLiteral("y"), y); }
    Tween& scaleTo(double s) { return animate(QStringLiteral("scale"), s); }
    Tween& fadeTo(double a) { return animate(QStringLiteral("alpha"), a); }
    Tween& rotateTo(double radians) { return animate(QStringLiteral("rotation"), radians); }
    double getEndValue(const QString& property) const; // NaN when not animated
    bool animatesProperty(const QString& property) const;

    void advanceTime(double seconds) override;
    const void* targetKey() const override { return m_key; }
    // Lets removal by target find a tween whose target is not a display object.
    void setTargetKey(const void* key) { m_key = key; }
    DisplayObjectPtr target() const { return m_target.lock(); }

    bool isComplete() const { return m_currentTime >= m_totalTime && m_repeatCount == 1; }
    double totalTime() const { return m_totalTime; }
    double currentTime() const { return m_currentTime; }
    // The eased progress of the last step (0 at the start, 1 at the end).
    double progress() const { return m_progress; }
    const QString& transition() const { return m_transitionName; }
    // Unknown names fall back to linear with a warning.
    void setTransition(const QString& name);
    void setTransitionFunc(TransitionFunc func);
    const TransitionFunc& transitionFunc() const { return m_transitionFunc; }

    double delay() const { return m_delay; }
    void setDelay(double seconds);
    int repeatCount() const { return m_repeatCount; }
    void setRepeatCount(int count) { m_repeatCount = count; }
    double repeatDelay() const { return m_repeatDelay; }
    void setRepeatDelay(double seconds) { m_repeatDelay = seconds; }
    bool reverse() const { return m_reverse; }
    void setReverse(bool on) { m_reverse = on; }
    bool roundToInt() const { return m_roundToInt; }
    void setRoundToInt(bool on) { m_roundToInt = on; }

protected:
    int currentCycle() const { return m_currentCycle; }

private:
    // A plain geometry property has no getter or setter (it is read and set
    // on the target directly). What a step reads of a property (Step) is
    // kept apart from its name and functions (Prop, same index), and the
    // first two steps live in the tween itself.
    struct Step {
        int builtin = -1;
        double start = 0, end = 0;
    };
    struct Prop {
        QString name;
        std::function<double()> get;
        std::function<void(double)> set;
    };
    static constexpr int INLINE_STEPS = 2;
    Step* steps() { return m_propCount <= INLINE_STEPS ? m_inlineSteps : m_moreSteps.data(); }
    const Step* steps() const { return m_propCount <= INLINE_STEPS ? m_inlineSteps : m_moreSteps.data(); }
    void addProp(Step step, Prop prop);
    int indexOf(const QString& property) const;
    void init(DisplayObjectPtr target, double time);
    void requestRemoval();

    // What a plain step reads comes first and together, so a juggler of many
    // tweens touches few cache lines of each.
    double m_currentTime = 0, m_totalTime = 0, m_progress = 0;
    // The target while m_target has not expired: a step reads it without
    // locking (one thread; only a callback can end it, and it is checked again after one).
    DisplayObject* m_targetRaw = nullptr;
    std::weak_ptr<DisplayObject> m_target;
    int m_repeatCount = 1, m_currentCycle = -1, m_propCount = 0;
    bool m_hasTarget = false, m_reverse = false, m_roundToInt = false;
    TransitionFunc m_transitionFunc;
    Step m_inlineSteps[INLINE_STEPS];

public:
    std::function<void()> onUpdate, onStart, onRepeat, onComplete;
    TweenPtr nextTween;

private:
    std::vector<Step> m_moreSteps; // all steps once there are more than INLINE_STEPS
    std::vector<Prop> m_props;
    const void* m_key = nullptr;
    QString m_transitionName;
    double m_delay = 0, m_repeatDelay = 0;
};

} // namespace platform
