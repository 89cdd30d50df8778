#pragma once

#include "platform/display/Tween.h"

#include <QPointF>

#include <vector>

namespace mirvo {

// A tween that, besides the ordinary properties, moves its target along a
// parabolic jump or a cubic Bezier path and can turn it to face the
// direction of travel. The path is laid from wherever the target is once the
// delay is over, and follows any movement something else gives the target.
class ActionEnterFrame : public platform::Tween {
public:
    ActionEnterFrame(platform::DisplayObjectPtr target, double time, const QString& transition = QStringLiteral("linear"));
    ActionEnterFrame(platform::DisplayObjectPtr target, double time, platform::TransitionFunc transition);

    ActionEnterFrame& reset(platform::DisplayObjectPtr target, double time,
                            const QString& transition = QStringLiteral("linear"));
    ActionEnterFrame& reset(platform::DisplayObjectPtr target, double time, platform::TransitionFunc transition);

    void jumpTo(double toX, double toY, double width, double height, double jumps = 1);
    void updateDataJumpTo(double toX, double toY);
    void bezierTo(const std::vector<QPointF>& points);
    bool autoRotation = false;

    void advanceTime(double seconds) override;

    const std::vector<QPointF>& controlOffsets() const { return m_controls; }
    QPointF startPosition() const { return m_start; }

private:
    void clearPath();
    void applyOffset(const QPointF& offset);

    QPointF m_previous, m_start, m_delta, m_jumpTarget;
    double m_jumpWidth, m_jumpHeight, m_jumps;
    std::vector<QPointF> m_controls;
};

using ActionEnterFramePtr = std::shared_ptr<ActionEnterFrame>;

} // namespace mirvo
