#include "general/widgets/ButtonUtils.h"

#include "platform/display/Juggler.h"
#include "general/utils/AudioUtils.h"

#include <deque>
#include <set>

namespace mirvo {

using namespace platform;

namespace {

std::deque<TweenPtr>& pool()
{
    static std::deque<TweenPtr> tweens;
    return tweens;
}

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
    std::weak_ptr<Tween> weak = t;
    t->onComplete = [weak] {
        if (TweenPtr done = weak.lock()) {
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

void ButtonUtils::addTouchEffect(DisplayObject* target, TouchCallback callback, double baseScale,
                                 TouchCallback callbackTouchBegan)
{
    if (!target)
        return;
    // The listener lives in the target, so the raw pointer is valid whenever it runs.
    auto pressed = std::make_shared<std::set<int>>(); // touches that began on the target
    target->addEventListener(TouchEvent::TOUCH, [target, callback, baseScale, callbackTouchBegan, pressed](Event& e) {
        auto& te = static_cast<TouchEvent&>(e);
        bool began = false, ended = false, cancelled = false;
        for (const Touch& t : te.getTouches(target)) {
            if (t.phase == TouchPhase::Began) {
                pressed->insert(t.id);
                began = true;
            } else if (t.phase == TouchPhase::Ended) {
                ended |= pressed->erase(t.id) > 0;
            } else if (t.phase == TouchPhase::Cancelled) {
                cancelled |= pressed->erase(t.id) > 0;
            }
        }
        if (began) {
            if (callbackTouchBegan)
                callbackTouchBegan(te);
            scaleTo(target, 0.9 * baseScale);
        }
        if (ended) {
            AudioUtils::playSoundClick();
            if (callback)
                callback(te);
            scaleTo(target, baseScale);
        } else if (cancelled) {
            scaleTo(target, baseScale); // no tap: no sound, no callback
        }
    });
}

ButtonUtils::ButtonUtils(TexturePtr texture, std::uint32_t initType, TextValue textValue)
{
    setTouchGroup(true);
    m_image = std::make_shared<Image>(texture);
    m_image->alignPivot();
    addChild(m_image);
    type = initType;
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

void ButtonUtils::setOnTouchCallback(TouchCallback cb)
{
    m_callback = std::move(cb);
    removeEventListeners(TouchEvent::TOUCH);
    addTouchEffect(this, m_callback, scaleX(), m_began);
}

} // namespace mirvo
