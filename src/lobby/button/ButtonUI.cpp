/*
 * Wraps a UI-kit button in a sprite, centres it on the sprite's origin and adds a wider touch area
 * and exchangeable pictures. The up and disabled textures are held here as well, because
 * setEnabled swaps one for the other in the button's up state. After destroy() the inner button is
 * gone, and texture or enabled changes do nothing.
 */
#include "lobby/button/ButtonUI.h"

#include "general/utils/AudioUtils.h"
#include "platform/display/Event.h"
#include "platform/display/Image.h"

#include <algorithm>

namespace mirvo::lobby {

namespace {
// A UI-kit button whose touch area is at least a given size around its centre.
class AreaButton : public platform::Button {
public:
    using Button::Button;
    double minWidth = 0, minHeight = 0;
    platform::DisplayObject* hitTest(const QPointF& p) override
    {
        if (platform::DisplayObject* hit = Button::hitTest(p))
            return hit;
        // The wider area counts only when both minimum sizes are above 0 and the button could take
        // a touch at all.
        if (!enabled() || !visible() || !touchable() || minWidth <= 0 || minHeight <= 0)
            return nullptr;
        const QRectF own = getBounds(this);
        const QPointF c = own.center();
        // A 40 x 30 picture with a 70 x 70 minimum is hit up to 35 from its centre both ways; a
        // side longer than its minimum keeps its own length.
        const double w = std::max(minWidth, own.width()), h = std::max(minHeight, own.height());
        return QRectF(c.x() - w / 2, c.y() - h / 2, w, h).contains(p) ? this : nullptr;
    }
};
} // namespace

ButtonUI::ButtonUI(platform::TexturePtr upTexture, platform::TexturePtr downTexture,
                   platform::TexturePtr disabledTexture, std::shared_ptr<platform::Quad> hitArea,
                   std::function<void()> callBack)
    : _complete(std::move(callBack)), m_up(upTexture), m_disabled(std::move(disabledTexture))
{
    auto b = std::make_shared<AreaButton>(upTexture, QString(), downTexture);
    // Only the quad's size is used; its position plays no part and it is not added as a child.
    if (hitArea) {
        b->minWidth = hitArea->width();
        b->minHeight = hitArea->height();
    }
    b->setScaleWhenDown(0.95);
    _button = b;
    addChild(_button);
    centre();
    _button->addEventListener(platform::Event::TRIGGERED, [this](platform::Event&) {
        // The action may remove the button; the sound plays all the same.
        auto keep = _complete;
        // The copy keeps the function alive while it runs, even if the action calls destroy(),
        // which clears _complete.
        if (keep)
            keep();
        AudioUtils::playSoundClick();
    });
}

ButtonUI::~ButtonUI() = default;

void ButtonUI::centre()
{
    if (!_button)
        return;
    const QRectF own = _button->getBounds(_button.get());
    _button->setPivot(own.x() + own.width() / 2, own.y() + own.height() / 2);
}

void ButtonUI::onUpdateTexture(platform::TexturePtr upTexture, platform::TexturePtr downTexture,
                               platform::TexturePtr disabledTexture)
{
    if (!_button)
        return;
    if (upTexture) {
        m_up = upTexture;
        // While the disabled picture is on show, a new up picture is only stored; setEnabled(true)
        // brings it up later.
        if (_button->enabled() || !m_disabled)
            _button->setUpState(upTexture);
    }
    if (downTexture)
        _button->setDownState(downTexture);
    if (disabledTexture)
        m_disabled = disabledTexture;
    // A new picture may have another size, so the pivot is worked out again.
    centre();
}

void ButtonUI::setEnabled(bool on)
{
    if (!_button)
        return;
    _button->setEnabled(on);
    if (m_disabled)
        _button->setUpState(on ? m_up : m_disabled);
}

void ButtonUI::destroy()
{
    if (!_button)
        return;
    _button->removeEventListeners();
    _button->removeFromParent(true);
    _button.reset();
    _complete = nullptr;
}

} // namespace mirvo::lobby
