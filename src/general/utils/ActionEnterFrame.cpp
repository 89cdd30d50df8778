#include "general/utils/ActionEnterFrame.h"

#include "general/utils/ActionTransitions.h"

#include <QDebug>

#include <cmath>
#include <limits>
#include <numbers>

namespace mirvo {

namespace {
platform::TransitionFunc lookUp(const QString& name)
{
    auto f = ActionTransitions::getTransition(name);
    if (!f) {
        qWarning() << "ActionEnterFrame: unknown transition" << name << "- using linear";
        f = platform::Transitions::getTransition(platform::Transitions::LINEAR);
    }
    return f;
}
} // namespace

ActionEnterFrame::ActionEnterFrame(platform::DisplayObjectPtr target, double time, const QString& transition)
    : Tween(std::move(target), time, lookUp(transition))
{
    clearPath();
}

ActionEnterFrame::ActionEnterFrame(platform::DisplayObjectPtr target, double time, platform::TransitionFunc transition)
    : Tween(std::move(target), time, std::move(transition))
{
    clearPath();
}

ActionEnterFrame& ActionEnterFrame::reset(platform::DisplayObjectPtr target, double time, const QString& transition)
{
    return reset(std::move(target), time, lookUp(transition));
}

ActionEnterFrame& ActionEnterFrame::reset(platform::DisplayObjectPtr target, double time,
                                          platform::TransitionFunc transition)
{
    Tween::reset(std::move(target), time);
    setTransitionFunc(std::move(transition));
    clearPath();
    return *this;
}

void ActionEnterFrame::clearPath()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m_previous = m_start = m_delta = m_jumpTarget = QPointF();
    m_jumpWidth = m_jumpHeight = m_jumps = nan;
    m_controls.clear();
    autoRotation = false;
}

void ActionEnterFrame::jumpTo(double toX, double toY, double width, double height, double jumps)
{
    auto t = target();
    if (!t)
        return;
    m_start = m_previous = QPointF(t->x(), t->y());
    m_jumpTarget = QPointF(toX, toY);
    m_delta = m_jumpTarget - m_start;
    m_jumpWidth = width;
    m_jumpHeight = height;
    m_jumps = jumps;
}

void ActionEnterFrame::updateDataJumpTo(double toX, double toY) { m_delta = QPointF(toX, toY) - m_start; }

void ActionEnterFrame::bezierTo(const std::vector<QPointF>& points)
{
    auto t = target();
    if (!t)
        return;
    m_previous = QPointF(t->x(), t->y());
    if (!points.empty())
        m_previous = points.front();
    m_start = m_previous;
    m_controls.clear();
    if (points.size() == 3) {
        for (const QPointF& p : {points[0], points[1], points[1], points[2]})
            m_controls.push_back(p - m_start);
    } else {
        for (const QPointF& p : points)
            m_controls.push_back(p - m_start);
    }
    if (m_controls.empty())
        m_controls.push_back(QPointF());
    while (m_controls.size() < 4)
        m_controls.insert(m_controls.begin(), m_controls.front());
    m_controls.resize(4);
}

void ActionEnterFrame::applyOffset(const QPointF& offset)
{
    auto t = target();
    if (!t)
        return;
    const QPointF now(t->x(), t->y());
    m_start += now - m_previous;
    const QPointF next = m_start + offset;
    t->setPosition(next.x(), next.y());
    if (autoRotation)
        t->setRotation(std::atan2(next.y() - m_previous.y(), next.x() - m_previous.x()) + std::numbers::pi / 2);
    m_previous = next;
}

void ActionEnterFrame::advanceTime(double seconds)
{
    if (seconds == 0 || (repeatCount() == 1 && currentTime() >= totalTime()))
        return;
    auto keep = weak_from_this().lock();
    Tween::advanceTime(seconds);
    if (currentTime() <= 0)
        return;
    const double p = progress();
    if (!std::isnan(m_jumps)) {
        const double f = std::fmod(p * m_jumps, 1.0);
        const double hump = 4 * f * (1 - f);
        applyOffset(QPointF(m_jumpWidth * hump + m_delta.x() * p, m_jumpHeight * hump + m_delta.y() * p));
    }
    if (!m_controls.empty()) {
        const QPointF& c0 = m_controls[0];
        const QPointF& c1 = m_controls[1];
        const QPointF& c2 = m_controls[2];
        const QPointF& c3 = m_controls[3];
        const double q = 1 - p;
        applyOffset(q * q * q * c0 + 3 * p * q * q * c1 + 3 * p * p * q * c2 + p * p * p * c3);
    }
}

} // namespace mirvo
