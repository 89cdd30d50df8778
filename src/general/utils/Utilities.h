#pragma once

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <cstdint>

namespace platform {
class TextInput;
}
#include <numbers>

namespace mirvo {

// Display operations the modules share.
class Utilities {
public:
    static constexpr double vertcalGradient = -std::numbers::pi / 2;
    static constexpr double horizontalGradient = std::numbers::pi;
    static constexpr int typeColorR = 1;
    static constexpr int typeColorG = 2;
    static constexpr int typeColorB = 3;

    // floor(r * (max - min + 1)) + min with r uniform in [0, 1); with min
    // above max the result lies between them the other way round.
    static double randomRange(double minNum, double maxNum);
    // Moves every child of oldParent, in order, to the bottom of newParent.
    static void swapAllChildToNewParent(platform::DisplayObjectContainer& oldParent,
                                        platform::DisplayObjectContainer& newParent);
    // A container of the texture repeated over width x height, clipped to it.
    static std::shared_ptr<platform::Sprite> tilingSprite(const platform::TexturePtr& texture, std::uint32_t width,
                                                          std::uint32_t height);
    // The first text field among the children of the button's first child.
    static std::shared_ptr<platform::TextField> getTxtBtnField(const platform::DisplayObjectContainer& button);
    // A touch-group container: the frame ("avatarFrame") under the picture
    // (a UI-kit image view "avatar" showing the default texture; callers set
    // its source later) inside a cached pixel mask ("avatarMask") of the mask
    // texture.
    static std::shared_ptr<platform::Sprite> createAvatar(const platform::TexturePtr& frameTexture,
                                                          const platform::TexturePtr& maskTexture,
                                                          const platform::TexturePtr& defaultAvatar);
    // Gives the input the UI kit's own editor (no theme styling).
    static void fixInputEditor(platform::TextInput& inputText);
};

} // namespace mirvo
