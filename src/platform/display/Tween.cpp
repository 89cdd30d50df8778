/*
 * Drives property values over time, one advanceTime call per step. The animate calls record end
 * values, the first step past the delay reads the start values, and later steps write eased values
 * between the two. One signed clock, m_currentTime, covers both waiting (negative) and running (0
 * to m_totalTime). Outside code may run in the middle of a step and drop the target or the tween
 * itself, so the order of checks in advanceTime matters.
 */
#include "platform/display/Tween.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace platform {

namespace {
enum Builtin { X, Y, ALPHA, SCALE, SCALE_X, SCALE_Y, ROTATION, PIVOT_X, PIVOT_Y };

// Returns -1 for a name that isn't built in; such a property goes through getter and setter
// functions instead of the direct switch below.
int builtinOf(const QString& name)
{
    static const std::pair<const char*, int> names[] = {
        {"x", X}, {"y", Y}, {"alpha", ALPHA}, {"scale", SCALE}, {"scaleX", SCALE_X}, {"scaleY", SCALE_Y},
        {"rotation", ROTATION}, {"pivotX", PIVOT_X}, {"pivotY", PIVOT_Y}};
    for (const auto& [n, id] : names)
        if (name == QLatin1String(n))
            return id;
    return -1;
}

double getBuiltin(const DisplayObject& t, int id)
{
    switch (id) {
    case X: return t.x();
    case Y: return t.y();
    case ALPHA: return t.alpha();
    // A uniform scale has a single start value, taken from the horizontal scale.
    case SCALE:
    case SCALE_X: return t.scaleX();
    case SCALE_Y: return t.scaleY();
    case ROTATION: return t.rotation();
    case PIVOT_X: return t.pivotX();
    default: return t.pivotY();
    }
}

void setBuiltin(DisplayObject& t, int id, double v)
{
    switch (id) {
    case X: t.setX(v); break;
    case Y: t.setY(v); break;
    case ALPHA: t.setAlpha(v); break;
    case SCALE: t.setScale(v); break;
    case SCALE_X: t.setScaleX(v); break;
    case SCALE_Y: t.setScaleY(v); break;
    case ROTATION: t.setRotation(v); break;
    case PIVOT_X: t.setPivotX(v); break;
    default: t.setPivotY(v); break;
    }
}
} // namespace

Tween::Tween(DisplayObjectPtr target, double time, const QString& transition)
{
    reset(std::move(target), time, transition);
}

Tween::Tween(DisplayObjectPtr target, double time, TransitionFunc transition)
{
    // init leaves the transition untouched, so one has to be set after it, here as in reset.
    init(std::move(target), time);
    setTransitionFunc(std::move(transition));
}

// Puts back every setting except the transition, callbacks and nextTween included, so a pooled
// tween must be configured again after a reset.
void Tween::init(DisplayObjectPtr target, double time)
{
    m_hasTarget = target != nullptr;
    m_key = target.get();
    m_targetRaw = target.get();
    m_target = target;
    m_props.clear();
    m_moreSteps.clear();
    m_propCount = 0;
    // Kept above zero because advanceTime divides by it; a tween of 0 seconds finishes on its
    // first real step.
    m_totalTime = std::max(0.0001, time);
    m_currentTime = 0;
    m_progress = 0;
    m_delay = 0;
    m_repeatDelay = 0;
    m_repeatCount = 1;
    // -1 means the first cycle hasn't begun, which tells advanceTime to read the start values.
    m_currentCycle = -1;
    m_reverse = false;
    m_roundToInt = false;
    onStart = onUpdate = onRepeat = onComplete = nullptr;
    nextTween.reset();
}

Tween& Tween::reset(DisplayObjectPtr target, double time, const QString& transition)
{
    init(std::move(target), time);
    setTransition(transition);
    return *this;
}

void Tween::setTransition(const QString& name)
{
    TransitionFunc f = Transitions::getTransition(name);
    if (!f) {
        qWarning() << "Tween: unknown transition" << name << "- using linear";
        f = Transitions::getTransition(Transitions::LINEAR);
    }
    m_transitionName = name;
    m_transitionFunc = std::move(f);
}

void Tween::setTransitionFunc(TransitionFunc func)
{
    m_transitionName = QStringLiteral("custom");
    m_transitionFunc = func ? std::move(func) : Transitions::getTransition(Transitions::LINEAR);
}

void Tween::setDelay(double seconds)
{
    // Takes the old delay back out before applying the new one, keeping time already elapsed. On a
    // fresh tween a delay of 2 sets the clock to -2, and changing it to 0.5 gives -2 + 2 - 0.5 =
    // -0.5.
    m_currentTime = m_currentTime + m_delay - seconds;
    m_delay = seconds;
}

int Tween::indexOf(const QString& property) const
{
    for (int i = 0; i < int(m_props.size()); ++i)
        if (m_props[i].name == property)
            return i;
    return -1;
}

void Tween::addProp(Step step, Prop prop)
{
    if (m_propCount < INLINE_STEPS) {
        m_inlineSteps[m_propCount] = step;
    } else {
        // The third property moves storage: the two inline steps are copied first, because steps()
        // switches to m_moreSteps once the count passes INLINE_STEPS. Indexes stay equal to those
        // in m_props, but a pointer taken from steps() earlier no longer refers to the current
        // steps.
        if (m_propCount == INLINE_STEPS)
            m_moreSteps.assign(m_inlineSteps, m_inlineSteps + INLINE_STEPS);
        m_moreSteps.push_back(step);
    }
    m_props.push_back(std::move(prop));
    ++m_propCount;
}

Tween& Tween::animate(const QString& property, double endValue)
{
    // Naming a property again changes only its end value; a start value already read is kept.
    if (const int i = indexOf(property); i >= 0) {
        steps()[i].end = endValue;
        return *this;
    }
    Step step;
    step.end = endValue;
    step.builtin = builtinOf(property);
    Prop p;
    p.name = property;
    if (step.builtin < 0) {
        // Captured weakly so that the tween's own functions don't keep the target alive. Once it
        // is gone, the getter yields 0 and the setter does nothing.
        std::weak_ptr<DisplayObject> weak = m_target;
        p.get = [weak, property] {
            double v = 0;
            if (auto t = weak.lock())
                t->getProperty(property, v);
            return v;
        };
        p.set = [weak, property](double v) {
            if (auto t = weak.lock())
                t->setProperty(property, v);
        };
    }
    addProp(step, std::move(p));
    return *this;
}

Tween& Tween::animateCustom(const QString& property, std::function<double()> getter,
                            std::function<void(double)> setter, double endValue)
{
    if (const int i = indexOf(property); i >= 0) {
        steps()[i].end = endValue;
        // Cleared so that advanceTime uses the new functions even if the name was a built-in
        // property.
        steps()[i].builtin = -1;
        m_props[i].get = std::move(getter);
        m_props[i].set = std::move(setter);
        return *this;
    }
    addProp({-1, 0, endValue}, {property, std::move(getter), std::move(setter)});
    return *this;
}

double Tween::getEndValue(const QString& property) const
{
    const int i = indexOf(property);
    return i < 0 ? std::numeric_limits<double>::quiet_NaN() : steps()[i].end;
}

bool Tween::animatesProperty(const QString& property) const { return indexOf(property) >= 0; }

// The tween only announces that it is done; taking it out is up to whoever listens for the event.
void Tween::requestRemoval() { dispatchEventWith(Event::REMOVE_FROM_JUGGLER); }

void Tween::advanceTime(double time)
{
    // The clock is clamped to m_totalTime at the end, so the exact comparison is reliable: a
    // finished tween ignores further steps.
    if (time == 0 || (m_repeatCount == 1 && m_currentTime == m_totalTime))
        return;
    // No reference counting on a plain step: the target is checked, not
    // locked, and the tween holds itself only before it runs outside code
    // (a callback, a custom property) that may drop its last outside
    // reference (the juggler keeps what it advances alive until its step
    // ends).
    if (m_hasTarget && m_target.expired()) {
        requestRemoval();
        return;
    }
    DisplayObject* target = m_hasTarget ? m_targetRaw : nullptr;
    std::shared_ptr<Tween> self;
    // Locks at most once per step, and the reference lasts until advanceTime returns, so members
    // stay valid after a callback drops the tween.
    const auto hold = [&] {
        if (!self)
            self = weak_from_this().lock();
    };

    const double previousTime = m_currentTime;
    // During a delay the clock is negative, so the rest includes the remaining wait. With a total
    // of 1 and the clock at 0.8, a step of 0.5 uses 0.2 and carries 0.3 over.
    const double restTime = m_totalTime - m_currentTime;
    const double carryOverTime = time > restTime ? time - restTime : 0.0;
    m_currentTime += time;

    if (m_currentTime <= 0)
        return; // still in the delay
    if (m_currentTime > m_totalTime)
        m_currentTime = m_totalTime;

    // True once per use of the tween. Later cycles reuse these start values, so a repeat begins
    // where the first cycle did and not where the target is now.
    if (m_currentCycle < 0 && previousTime <= 0 && m_currentTime > 0) {
        m_currentCycle++;
        // By index: a custom getter may add properties.
        for (int i = 0; i < m_propCount; ++i) {
            if (steps()[i].builtin >= 0 && target) {
                steps()[i].start = getBuiltin(*target, steps()[i].builtin);
            } else if (m_props[i].get) {
                hold();
                const double v = m_props[i].get();
                if (i < m_propCount) // the getter may have reset the tween
                    steps()[i].start = v;
            } else {
                steps()[i].start = 0;
            }
        }
        // Runs after the start values are read, so moving the target here doesn't change where the
        // tween starts from.
        if (onStart) {
            hold();
            onStart();
            if (target && m_target.expired())
                target = nullptr;
        }
    }

    const double ratio = m_currentTime / m_totalTime;
    // Cycles count from 0, so the odd ones run backwards. They retrace the same curve: a quarter
    // of the way into cycle 1 the transition is asked for 0.75.
    const bool reversed = m_reverse && (m_currentCycle % 2 == 1);
    m_progress = reversed ? m_transitionFunc(1.0 - ratio) : m_transitionFunc(ratio);
    for (int i = 0; i < m_propCount; ++i) {
        const Step& step = steps()[i];
        // From 100 to 200 at progress 0.5 this gives 150; a curve that overshoots to 1.088 gives
        // 108.8 percent of the way, about 208.8.
        double v = step.start + m_progress * (step.end - step.start);
        if (m_roundToInt)
            v = std::round(v);
        if (step.builtin >= 0 && target) {
            setBuiltin(*target, step.builtin, v);
        } else if (m_props[i].set) {
            hold();
            m_props[i].set(v);
            if (target && m_target.expired())
                target = nullptr; // the setter let the target go
        }
    }
    if (onUpdate) {
        hold();
        onUpdate();
    }

    // The end values have been written and onUpdate has run by now, so the callbacks below see the
    // finished state of the cycle.
    if (previousTime < m_totalTime && m_currentTime >= m_totalTime) {
        if (m_repeatCount == 0 || m_repeatCount > 1) {
            // The pause between cycles is a negative clock again, handled by the same early return
            // as the first delay.
            m_currentTime = -m_repeatDelay;
            m_currentCycle++;
            // Counts the cycles left, so repeatCount() falls as the tween runs: 3 becomes 2, then
            // 1, and the cycle at 1 is the one that completes. 0 is left alone and repeats
            // forever.
            if (m_repeatCount > 1)
                m_repeatCount--;
            if (onRepeat) {
                hold();
                onRepeat();
            }
        } else {
            // Taken before the callback, which may reset the tween for reuse.
            auto complete = onComplete;
            // Needed before the removal request, which may drop the last outside reference while
            // the callback is still to run.
            if (complete)
                hold();
            // Removal comes before the callback, so a callback that resets this tween and adds it
            // again isn't undone by a late removal.
            requestRemoval();
            if (complete)
                complete();
            return; // finished (the callback may already have reset us for reuse)
        }
    }
    // Spends the leftover time in the next cycle, so long steps don't make the tween lag. With a
    // total of 1, endless repeats and no pauses, a step of 2.5 runs as three nested calls and ends
    // at 0.5 in cycle 2, with onUpdate called three times. The condition is checked afresh because
    // a callback may have changed the tween.
    if (carryOverTime > 0 && !(m_repeatCount == 1 && m_currentTime == m_totalTime))
        advanceTime(carryOverTime);
}

} // namespace platform
