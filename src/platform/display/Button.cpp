/*
 * A button made of an image and a text field inside one inner container, which turns touches into
 * a TRIGGERED event. onTouch follows one touch at a time by its id and drives setDown, which swaps
 * the picture or shrinks the inner container. Disabling drops the followed touch, stops hits and
 * draws the button at its disabled alpha.
 */
#include "platform/display/Button.h"

#include "platform/display/RenderSupport.h"
#include "platform/display/Touch.h"

namespace platform {

Button::Button(TexturePtr upState, const QString& text, TexturePtr downState)
    : m_up(std::move(upState)), m_downTexture(std::move(downState))
{
    m_contents = std::make_shared<DisplayObjectContainer>();
    m_body = std::make_shared<Image>(m_up);
    m_contents->addChild(m_body);
    m_text = std::make_shared<TextField>(m_body->imageWidth(), m_body->imageHeight(), text);
    m_text->setTouchable(false);
    m_contents->addChild(m_text);
    addChild(m_contents);
    addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(static_cast<TouchEvent&>(e)); });
}

void Button::setUpState(TexturePtr t)
{
    m_up = std::move(t);
    // While the down picture is showing, the new one is only stored; setDown(false) puts it on
    // later.
    if (!m_down || !m_downTexture)
        m_body->setTexture(m_up);
}

void Button::setDownState(TexturePtr t) { m_downTexture = std::move(t); }
const QString& Button::text() const { return m_text->text(); }
void Button::setText(const QString& text) { m_text->setText(text); }
const TextFormatPtr& Button::textFormat() const { return m_text->format(); }
void Button::setTextFormat(TextFormatPtr f) { m_text->setFormat(std::move(f)); }

void Button::setEnabled(bool on)
{
    if (on != m_enabled)
        markChanged(); // drawn at alphaWhenDisabled
    m_enabled = on;
    if (!on) {
        // Forgetting the id means the end of a touch already in progress cannot trigger, even if
        // the button is enabled again before it.
        m_touchId = -1;
        setDown(false);
    }
}

DisplayObject* Button::hitTest(const QPointF& p)
{
    if (!m_enabled || !visible() || !touchable())
        return nullptr;
    // The button takes touches as one object.
    return DisplayObjectContainer::hitTest(p) ? this : nullptr;
}

void Button::setDown(bool down)
{
    if (m_down == down)
        return;
    m_down = down;
    if (m_downTexture) {
        m_body->setTexture(down ? m_downTexture : m_up);
    } else {
        // Shrink about the centre.
        const double s = down ? m_scaleWhenDown : 1.0;
        // With scale 0.9 and a 100 x 40 image the offset is (5, 2), which keeps the centre in
        // place. Only the inner container changes, so the button's own position and scale stay as
        // its user set them.
        const double w = m_body->imageWidth(), h = m_body->imageHeight();
        m_contents->setScale(s);
        m_contents->setPosition((1 - s) * w / 2, (1 - s) * h / 2);
    }
}

void Button::onTouch(TouchEvent& e)
{
    if (!m_enabled)
        return;
    for (const Touch& t : e.getTouches(this)) {
        if (t.phase == TouchPhase::Began) {
            // A newer touch takes over, and the earlier one is ignored from then on.
            m_touchId = t.id;
            setDown(true);
            continue;
        }
        if (t.id != m_touchId)
            continue;
        if (t.phase == TouchPhase::Moved) {
            // Once the touch leaves the tap area m_down is false, so coming back does not press
            // the button again.
            setDown(t.isWithinTapSlop(*this) && m_down);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
            // Worked out before setDown(false), which clears m_down. The state is reset before the
            // event goes out, so listeners find the button raised.
            const bool tap = m_down && t.phase == TouchPhase::Ended && t.isWithinTapSlop(*this);
            m_touchId = -1;
            setDown(false);
            if (tap)
                dispatchEventWith(Event::TRIGGERED, true);
        }
    }
}

void Button::render(RenderSupport& support)
{
    if (!m_enabled) {
        support.push({}, m_alphaWhenDisabled);
        DisplayObjectContainer::render(support);
        support.pop();
        return;
    }
    DisplayObjectContainer::render(support);
}

} // namespace platform
