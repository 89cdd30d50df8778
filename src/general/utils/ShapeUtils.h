#pragma once

#include "platform/display/Canvas.h"

namespace mirvo {

class ShapeUtils {
public:
    // A pie slice from the centre (x, y); angles in degrees, counter-clockwise
    // on screen; arcs beyond 360 either way are drawn as full circles. The
    // caller wraps it in beginFill/endFill.
    static void drawSlice(platform::Canvas& target, double x, double y, double radius, double arc,
                          double startAngle = 0, double yRadius = 0);
};

} // namespace mirvo
