/*
 * Turns raw touch events into taps and animates the press. Both addTouchEffect and the simple
 * addTap only fill in TapOptions and pass them to the full addTap, whose listener keeps the ids of
 * the touches now pressing its target. Scale changes go through scaleTo, which borrows tweens from
 * one pool shared by all targets and gets them back when they finish. A button instance stacks an
 * image and an optional caption, and becomes touchable through setOnTouchCallback.
 */
#include "general/widgets/ButtonUtils.h"

#include "platform/display/Juggler.h"
#include "general/utils/AudioUtils.h"

#include <deque>
#include <set>

namespace mirvo {

using namespace platform;

namespace {

// Holds idle tweens only: a running one has been taken out and returns from its own onComplete.
// Nothing here locks, so use it from one thread.
std::deque<TweenPtr>& pool()
{
    static std::deque<TweenPtr> tweens;
    return tweens;
}

// Takes from the front, dropping any pooled tween that does not report itself complete. The target
// and timing of what it returns are placeholders, so the caller must reset it before use.
TweenPtr takeTween()
{
    while (!pool().empty()) {
        TweenPtr t = pool().front();
        pool().pop_front();
        if (t->isComplete())
            return t;
    }
    return std::make_shared<Tween>(nullptr, 1, Transitions::EASE_OUT_BACK);
}

void scaleTo(DisplayObject* target, double scale)
{
    DisplayObjectPtr owner = target->weak_from_this().lock();
    if (!owner)
        return; // not shared-owned: no tween can hold it safely
    TweenPtr t = takeTween();
    t->reset(owner, 0.15, Transitions::LINEAR);
    t->animate(QStringLiteral("scaleX"), scale).animate(QStringLiteral("scaleY"), scale);
    // A strong capture would make the tween own itself through its own callback, and it would
    // never be freed.
    std::weak_ptr<Tween> weak = t;
    t->onComplete = [weak] {
        if (TweenPtr done = weak.lock()) {
            // Resetting to no target comes before pooling, so that an idle tween is not tied to
            // the object it last scaled. The duration of 1 set here is what the following
            // advanceTime(1) runs through.
            done->reset(nullptr, 1, Transitions::EASE_OUT_BACK);
            // A cleared tween is run to its end (it has nothing to move), so it
            // reports itself complete and the next press reuses it.
            done->advanceTime(1);
            pool().push_back(done);
        }
    };
    Juggler::main().add(t);
}

} // namespace

int ButtonUtils::tweenPoolSize() { return int(pool().size()); }

// The listener tracks each finger by touch id, so several can press the target at once. Each call
// adds another independent listener with its own set of pressed ids.
void ButtonUtils::addTap(DisplayObject* target, TouchCallback onTap, TapOptions options)
{
    if (!target)
        return;
    // Touches that pressed the target and are still down within the slop.
    auto pressed = std::make_shared<std::set<int>>();
    // The listener lives in the target, so the raw pointer is valid whenever it runs.
    target->addEventListener(TouchEvent::TOUCH, [target, onTap = std::move(onTap), options = std::move(options),
                                                 pressed](Event& e) {
        auto& te = static_cast<TouchEvent&>(e);
        bool began = false, tapped = false, letGo = false;
        for (const Touch& t : te.getTouches(target)) {
            switch (t.phase) {
            case TouchPhase::Began:
                pressed->insert(t.id);
                began = true;
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // Only Began inserts an id, so a finger that slides out and back in is no longer a
                // press, and lifting it gives no tap. The erase count keeps letGo false for
                // touches that were not pressing.
                if (!t.isWithinTapSlop(*target))
                    letGo |= pressed->erase(t.id) > 0;
                break;
            case TouchPhase::Ended:
                if (pressed->erase(t.id) > 0) {
                    // Off the stage the bounds say nothing: what left mid-press is no tap.
                    if (target->stage() && t.isWithinTapSlop(*target))
                        tapped = true;
                    else
                        letGo = true;
                }
                break;
            case TouchPhase::Cancelled: letGo |= pressed->erase(t.id) > 0; break;
            case TouchPhase::Hover: break;
            }
        }
        // One event gives at most one press and one release reaction; the press part first.
        if (began) {
            if (options.began)
                options.began(te);
            if (options.shrink)
                scaleTo(target, 0.9 * options.baseScale);
        }
        // A tap wins over a release in the same event: if one finger taps while another slides
        // off, onTap runs and options.letGo does not.
        if (tapped) {
            if (options.click)
                AudioUtils::playSoundClick();
            if (onTap)
                onTap(te);
        } else if (letGo && options.letGo) {
            options.letGo();
        }
        // The target grows back only once no finger presses it. With two fingers down, lifting the
        // first leaves one id in the set and the target stays shrunk; lifting the second restores
        // baseScale.
        if ((tapped || letGo) && options.shrink && pressed->empty())
            scaleTo(target, options.baseScale);
    });
}

void ButtonUtils::addTap(DisplayObject* target, std::function<void()> onTap)
{
    TapOptions quiet;
    quiet.shrink = false;
    quiet.click = false;
    addTap(
        target,
        [onTap = std::move(onTap)](TouchEvent&) {
            if (onTap)
                onTap();
        },
        std::move(quiet));
}

// Leaves shrink and click at their defaults, both on. A baseScale of 1.2 gives a pressed scale of
// 0.9 * 1.2 = 1.08 and a return to 1.2.
void ButtonUtils::addTouchEffect(DisplayObject* target, TouchCallback callback, double baseScale,
                                 TouchCallback callbackTouchBegan)
{
    TapOptions effect;
    effect.began = std::move(callbackTouchBegan);
    effect.baseScale = baseScale;
    addTap(target, std::move(callback), std::move(effect));
}

ButtonUtils::ButtonUtils(TexturePtr texture, std::uint32_t initType, TextValue textValue)
{
    setTouchGroup(true);
    m_image = std::make_shared<Image>(texture);
    m_image->alignPivot();
    addChild(m_image);
    type = initType;
    // A caption is built only when initType and the kind of value in textValue agree; otherwise
    // the button is just its image. An empty string still creates the label, which updateLanguage
    // can fill later, but a null texture creates no caption image and updateLanguage will not add
    // one.
    if (type == TYPE_HAS_TEXT_FIELD && std::holds_alternative<QString>(textValue)) {
        m_textField = std::make_shared<Label>();
        m_textField->alignPivot(); // set while empty: the corner stays at the origin
        addChild(m_textField);
        m_textField->setText(std::get<QString>(textValue));
    } else if (type == TYPE_HAS_TEXT_IMAGE && std::holds_alternative<TexturePtr>(textValue)
               && std::get<TexturePtr>(textValue)) {
        m_imageText = std::make_shared<Image>(std::get<TexturePtr>(textValue));
        m_imageText->alignPivot();
        m_imageText->setPosition(m_image->imageWidth() * 0.5, m_image->imageHeight() * 0.5);
        addChild(m_imageText);
    }
}

// Each part changes on its own: a null langTexture keeps the current picture, and a text value of
// the wrong kind for the button's type is ignored.
void ButtonUtils::updateLanguage(TexturePtr langTexture, TextValue langTextValue)
{
    if (m_image && langTexture) {
        m_image->setTexture(langTexture);
        m_image->readjustSize();
    }
    if (m_textField && type == TYPE_HAS_TEXT_FIELD && std::holds_alternative<QString>(langTextValue))
        m_textField->setText(std::get<QString>(langTextValue));
    if (m_imageText && type == TYPE_HAS_TEXT_IMAGE && std::holds_alternative<TexturePtr>(langTextValue)
        && std::get<TexturePtr>(langTextValue)) {
        m_imageText->setTexture(std::get<TexturePtr>(langTextValue));
        m_imageText->readjustSize();
    }
}

// Copies font, size and colour onto the label's present format, so its other format settings stay
// as they are.
void ButtonUtils::setTextFormat(const TextFormatPtr& textFormat)
{
    if (!m_textField || !textFormat)
        return;
    TextFormat f = m_textField->format();
    f.font = textFormat->font;
    f.size = textFormat->size;
    f.color = textFormat->color;
    m_textField->setFormat(f);
}

// Call setOnTouchBeganCallback first: m_began is copied into the listener here, and a later change
// waits for the next call. Call this with the button at rest, because scaleX() becomes the base
// scale; at a pressed 0.9, the next press would shrink to 0.81.
void ButtonUtils::setOnTouchCallback(TouchCallback cb)
{
    m_callback = std::move(cb);
    removeEventListeners(TouchEvent::TOUCH);
    addTouchEffect(this, m_callback, scaleX(), m_began);
}

} // namespace mirvo
