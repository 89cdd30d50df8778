#pragma once

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Touch.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <functional>
#include <variant>

namespace mirvo {

// The shared touch feedback (shrink while pressed; on the end of a touch
// that pressed the control the click sound, then the owner's callback, then
// the scale-back, wherever the finger is lifted; a cancelled touch only
// scales back) and a small image button built on it. This is the button
// model of the application's screens.
class ButtonUtils : public platform::Sprite {
public:
    using TouchCallback = std::function<void(platform::TouchEvent&)>;
    using TextValue = std::variant<QString, platform::TexturePtr>;

    static constexpr std::uint32_t TYPE_NONE_TEXT = 0;
    static constexpr std::uint32_t TYPE_HAS_TEXT_FIELD = 1;
    static constexpr std::uint32_t TYPE_HAS_TEXT_IMAGE = 3;

    // Registers one touch listener on the target. The effect ends when the
    // target's touch listeners are removed or the target goes.
    static void addTouchEffect(platform::DisplayObject* target, TouchCallback callback = {}, double _baseScale = 1,
                               TouchCallback callbackTouchBegan = {});
    static void addTouchEffect(const platform::DisplayObjectPtr& target, TouchCallback callback = {},
                               double _baseScale = 1, TouchCallback callbackTouchBegan = {})
    {
        addTouchEffect(target.get(), std::move(callback), _baseScale, std::move(callbackTouchBegan));
    }
    // The shared tween pool (for tests and diagnostics).
    static int tweenPoolSize();

    explicit ButtonUtils(platform::TexturePtr texture, std::uint32_t initType = TYPE_NONE_TEXT,
                         TextValue textValue = QString());

    void updateLanguage(platform::TexturePtr langTexture, TextValue langTextValue);
    void setTextFormat(const platform::TextFormatPtr& textFormat);
    std::uint32_t type = TYPE_NONE_TEXT;

    const std::shared_ptr<platform::Image>& imageButton() const { return m_image; }
    const std::shared_ptr<platform::Image>& imageText() const { return m_imageText; }
    const std::shared_ptr<platform::Label>& textField() const { return m_textField; }

    void setOnTouchBeganCallback(TouchCallback cb) { m_began = std::move(cb); }
    // Replaces the button's touch listeners by the effect with this callback
    // and the button's scale at this moment as its base scale.
    void setOnTouchCallback(TouchCallback cb);

private:
    std::shared_ptr<platform::Image> m_image;
    std::shared_ptr<platform::Image> m_imageText;
    std::shared_ptr<platform::Label> m_textField;
    TouchCallback m_callback;
    TouchCallback m_began;
};

using ButtonUtilsPtr = std::shared_ptr<ButtonUtils>;

} // namespace mirvo
