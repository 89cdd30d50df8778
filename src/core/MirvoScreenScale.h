#pragma once

#include <QJsonObject>

namespace platform {
class DisplayObject;
}

namespace mirvo::core {

// The shell's record of the design stage against the screen. A design point
// (x, y) of the shell's screens lies at (x * scaleX, y * scaleY).
class MirvoScreenScale {
public:
    static inline double appRealWidth = 1280;
    static inline double appRealHeight = 720;
    static inline double appScreenWidth = 1280;
    static inline double appScreenHeight = 720;
    static inline double scaleX = 1;
    static inline double scaleY = 1;
    // The fill factor: the larger of scaleX and scaleY.
    static inline double appScale = 1;

    // Record with appRealWidth, appRealHeight, appScreenWidth, appScreenHeight.
    static void setInfoScreen(const QJsonObject& info);
    // The fit factor: the smaller of scaleX and scaleY.
    static double fitScale();
    static double fillScale() { return appScale; }

    // Both scale factors of a display object (or bitmap) to the fit or the fill factor.
    static void setFitScale(platform::DisplayObject& target);
    static void setFitScaleByBitmap(platform::DisplayObject& target) { setFitScale(target); }
    static void setFillScale(platform::DisplayObject& target);
    static void setFillScaleByBitmap(platform::DisplayObject& target) { setFillScale(target); }
};

} // namespace mirvo::core
