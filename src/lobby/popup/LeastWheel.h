#pragma once

// The least form of the daily wheel's check, until the wheel popup exists:
// "edb" asked; a spin available opens the wheel, anything else runs the
// continuation at once, once.
#include <functional>

namespace mirvo::lobby {

class PopupWheel {
public:
    static inline std::function<void()> callBackAfterCheckSpin;
    static inline bool isHaveLuckySpin = false;
    static void checkSpinBonus(bool isShowPopup = false);
};

} // namespace mirvo::lobby
