#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/spine/AnimationState.h"

#include <vector>

namespace platform {

// A skeleton on the display tree: its own pose and animation state over
// shared skeleton data. It advances with the frames of the stage it is on
// (ENTER_FRAME), or by advanceTime from its owner. The skeleton's origin is
// the object's origin; y points down on screen as everywhere in the tree.
class SkeletonAnimation : public DisplayObject {
public:
    explicit SkeletonAnimation(SkeletonDataPtr data);

    Skeleton& skeleton() { return m_skeleton; }
    AnimationState& state() { return m_state; }
    const SkeletonDataPtr& skeletonData() const { return m_skeleton.data(); }

    // Moves the animation on and poses the skeleton.
    void advanceTime(double seconds);
    // Pause stops advancing with the frames.
    void setPaused(bool on) { m_paused = on; }
    bool paused() const { return m_paused; }

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    bool hitTestIgnoringFlags(const QPointF& localPoint) override;
    void render(RenderSupport& support) override;

private:
    Skeleton m_skeleton;
    AnimationState m_state;
    bool m_paused = false;
    std::vector<double> m_pose; // what the last pose draws, to see it move
};

using SkeletonAnimationPtr = std::shared_ptr<SkeletonAnimation>;

} // namespace platform
