#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/Touch.h"

namespace platform {

// A simple button: an up picture, an optional down picture and an optional
// text. While pressed it shows the down picture (or shrinks to scaleWhenDown
// when it has none). Only the end of the touch that pressed it, while it is
// still down, dispatches TRIGGERED (bubbling); sliding off first lets go,
// and a cancelled touch lets go without triggering. A disabled button takes
// no touches and is drawn at alphaWhenDisabled.
class Button : public DisplayObjectContainer {
public:
    explicit Button(TexturePtr upState, const QString& text = {}, TexturePtr downState = nullptr);

    void setUpState(TexturePtr t);
    void setDownState(TexturePtr t);
    const QString& text() const;
    void setText(const QString& text);
    const TextFormatPtr& textFormat() const;
    void setTextFormat(TextFormatPtr f);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    double scaleWhenDown() const { return m_scaleWhenDown; }
    void setScaleWhenDown(double s) { m_scaleWhenDown = s; }
    double alphaWhenDisabled() const { return m_alphaWhenDisabled; }
    void setAlphaWhenDisabled(double a)
    {
        if (!m_enabled && a != m_alphaWhenDisabled)
            markChanged();
        m_alphaWhenDisabled = a;
    }
    bool isDown() const { return m_down; }

    const std::shared_ptr<Image>& background() const { return m_body; }
    const std::shared_ptr<TextField>& textField() const { return m_text; }

    DisplayObject* hitTest(const QPointF& localPoint) override;
    void render(RenderSupport& support) override;
    bool drawsChildrenPlainly() const override { return m_enabled; }

private:
    void onTouch(TouchEvent& e);
    void setDown(bool down);

    TexturePtr m_up, m_downTexture;
    std::shared_ptr<DisplayObjectContainer> m_contents;
    std::shared_ptr<Image> m_body;
    std::shared_ptr<TextField> m_text;
    bool m_enabled = true;
    bool m_down = false;
    int m_touchId = -1; // the touch that pressed it, -1 when none
    double m_scaleWhenDown = 0.9;
    double m_alphaWhenDisabled = 0.5;
};

using ButtonPtr = std::shared_ptr<Button>;

} // namespace platform
