#pragma once

#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"

#include <functional>
#include <memory>

namespace mirvo::lobby {

// The Lobby's icon button: up, pressed and disabled pictures, an optional
// minimum touch area, a shrink to 0.95 while pressed, then on a tap the
// action and the click sound. Its origin is the picture's centre.
class ButtonUI : public platform::Sprite {
public:
    ButtonUI(platform::TexturePtr upTexture, platform::TexturePtr downTexture = nullptr,
             platform::TexturePtr disabledTexture = nullptr, std::shared_ptr<platform::Quad> hitArea = nullptr,
             std::function<void()> callBack = nullptr);
    ~ButtonUI() override;

    const std::shared_ptr<platform::Button>& button() const { return _button; }
    void onUpdateTexture(platform::TexturePtr upTexture, platform::TexturePtr downTexture = nullptr,
                         platform::TexturePtr disabledTexture = nullptr);
    // Enables or disables the button; a disabled one shows its disabled picture.
    void setEnabled(bool on);
    void destroy();

private:
    void centre();

    std::shared_ptr<platform::Button> _button;
    std::function<void()> _complete;
    platform::TexturePtr m_up, m_disabled;
};

} // namespace mirvo::lobby
