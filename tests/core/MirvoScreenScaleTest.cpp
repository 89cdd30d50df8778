#include "core/MirvoScreenScale.h"

#include <gtest/gtest.h>

using mirvo::core::MirvoScreenScale;

TEST(MirvoScreenScale, FactorsForScreenSizes)
{
    struct Case {
        double w, h, scaleX, scaleY, fit, fill;
    } cases[] = {
        {1280, 720, 1, 1, 1, 1},
        {1920, 1080, 1.5, 1.5, 1.5, 1.5},
        {2400, 1080, 1.875, 1.5, 1.5, 1.875},
        {960, 720, 0.75, 1, 0.75, 1},
    };
    for (const Case& c : cases) {
        MirvoScreenScale::setInfoScreen(
            {{"appRealWidth", 1280}, {"appRealHeight", 720}, {"appScreenWidth", c.w}, {"appScreenHeight", c.h}});
        EXPECT_DOUBLE_EQ(MirvoScreenScale::scaleX, c.scaleX) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(MirvoScreenScale::scaleY, c.scaleY) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(MirvoScreenScale::fitScale(), c.fit) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(MirvoScreenScale::appScale, c.fill) << c.w << "x" << c.h;
    }
}
