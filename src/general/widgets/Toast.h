#pragma once

#include "platform/display/Canvas.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"

#include <QPointF>

#include <functional>
#include <optional>

namespace mirvo {

// One self-dismissing notice: a line of text on a dark rounded box that
// glides in, holds and glides away while fading out. Its tweens target the
// toast itself, so a toast that is gone stops them without calling back.
class Toast : public platform::Sprite {
public:
    using RemoveCallback = std::function<void(Toast*)>;
    explicit Toast(RemoveCallback onRemove);

    void show(const QString& text = {}, double time = 3, std::optional<QPointF> fromPoint = std::nullopt,
              std::optional<QPointF> toPoint = std::nullopt);
    // Starts leaving.
    void hide();
    // Stops at once: invisible and ready for reuse.
    void clear();
    // Ends and disposes.
    void destroy();

    bool isShow() const { return _isShow; }
    bool isHide() const { return _isHide; }
    const QString& text() const { return m_text; }

    std::shared_ptr<platform::Canvas> bg;
    std::shared_ptr<platform::TextField> txtMessage;

private:
    QString m_text;
    bool _isShow = false;
    bool _isHide = false;
    platform::TweenPtr _tweenShow, _tweenHide;
    RemoveCallback _onRemove;
};

using ToastPtr = std::shared_ptr<Toast>;

} // namespace mirvo
