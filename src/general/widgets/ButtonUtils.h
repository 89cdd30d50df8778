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

// The application's one button model, and a small image button built on it.
//
// A press is a touch that begins on the target. It stays a press while the
// finger is within the target's bounds grown by the tap slop (the rule of
// platform::Button); sliding out further, a scroll container claiming the
// touch as a drag, or a system cancel let go of it. Only a press that ends
// inside is a tap. Feedback: the target shrinks to 0.9 of its base scale
// while pressed and comes back when the press ends either way; a tap plays
// the click sound, then calls back, then scales back.
class ButtonUtils : public platform::Sprite {
public:
    using TouchCallback = std::function<void(platform::TouchEvent&)>;
    using TextValue = std::variant<QString, platform::TexturePtr>;

    static constexpr std::uint32_t TYPE_NONE_TEXT = 0;
    static constexpr std::uint32_t TYPE_HAS_TEXT_FIELD = 1;
    static constexpr std::uint32_t TYPE_HAS_TEXT_IMAGE = 3;

    // What a press does besides the tap's callback.
    struct TapOptions {
        TouchCallback began;                // a touch pressed the target
        std::function<void()> letGo;        // a press ended without a tap
        bool shrink = true;                 // the press face: 0.9 of baseScale
        bool click = true;                  // the click sound on a tap
        double baseScale = 1;               // the target's scale at rest (-1: mirrored)
    };

    // Registers one touch listener on the target. It ends when the target's
    // touch listeners are removed or the target goes.
    static void addTap(platform::DisplayObject* target, TouchCallback onTap, TapOptions options);
    static void addTap(const platform::DisplayObjectPtr& target, TouchCallback onTap, TapOptions options)
    {
        addTap(target.get(), std::move(onTap), std::move(options));
    }
    // A tap with no face and no sound (overlays, links, rows that draw their own state).
    static void addTap(platform::DisplayObject* target, std::function<void()> onTap);
    static void addTap(const platform::DisplayObjectPtr& target, std::function<void()> onTap)
    {
        addTap(target.get(), std::move(onTap));
    }
    // The shared touch feedback: shrink, click and callback.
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
