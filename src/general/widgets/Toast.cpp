/*
 * Runs one notice through its life: show lays out the text and starts an arrival tween and a hold
 * tween, the end of the hold calls hide, and the end of the leaving tween clears the toast and
 * reports it through _onRemove. _isShow stays set from show until clear, also while the toast
 * leaves, and _isHide marks the leaving part. clear resets both flags, which a toast needs before
 * it can be shown again.
 */
#include "general/widgets/Toast.h"

#include "general/localize/Localize.h"
#include "platform/display/Juggler.h"

namespace mirvo {

using platform::Juggler;

Toast::Toast(RemoveCallback onRemove) : _onRemove(std::move(onRemove))
{
    // Added before the text, so the box is drawn beneath it.
    bg = std::make_shared<platform::Canvas>();
    addChild(bg);
    txtMessage = std::make_shared<platform::TextField>(0, 0);
    // The field grows with its text on one line; show relies on this when it sizes the box from
    // the field.
    txtMessage->setAutoSize(platform::TextField::AutoSize::BothDirections);
    txtMessage->setWordWrap(false);
    addChild(txtMessage);
    auto white24 = [](const QString& font) {
        platform::TextFormat f;
        f.font = font;
        f.size = 24;
        f.color = Qt::white;
        return platform::makeTextFormat(f);
    };
    // Styled once, when made; a reused toast keeps its font.
    Localize::fixFontLocalizeLabel(*txtMessage, white24(QStringLiteral("UTM Neo Sans IntelBold")),
                                   white24(QStringLiteral("KhmerOS")), white24(QStringLiteral("Padauk")));
    setVisible(false);
}

void Toast::show(const QString& text, double time, std::optional<QPointF> fromPoint, std::optional<QPointF> toPoint)
{
    // A toast in use, even one that is leaving, ignores the call; its text and timing stay as they
    // were.
    if (_isShow)
        return;
    m_text = text;
    _isShow = true;
    txtMessage->setText(text);
    const double w = txtMessage->width(), h = txtMessage->height();
    // Text and box are both centred on the toast's origin, the box twice the size of the text. A
    // text of 200 by 30 starts at (-100, -15), its box at (-200, -30) with 400 by 60.
    txtMessage->setPosition(-w / 2, -h / 2);
    bg->clear();
    bg->beginFill(Qt::black, 0.8);
    bg->drawRoundRect(-w, -h, 2 * w, 2 * h, 10);
    bg->endFill();

    const QPointF from = fromPoint.value_or(QPointF(640, 820));
    setPosition(from.x(), from.y());
    setAlpha(0);
    setVisible(true);

    auto self = sharedAs<Toast>();
    Juggler& juggler = Juggler::main();
    if (_tweenShow)
        juggler.remove(_tweenShow.get());
    // By default the toast rises straight up from (640, 820) to (640, 580); a given start without
    // an end keeps its own x.
    const QPointF to = toPoint.value_or(QPointF(from.x(), 580));
    _tweenShow = std::make_shared<platform::Tween>(self, 0.5, platform::Transitions::EASE_OUT);
    _tweenShow->moveTo(to.x(), to.y()).fadeTo(1);
    // The hold runs from the start of the arrival.
    _tweenHide = std::make_shared<platform::Tween>(self, time, platform::Transitions::EASE_IN);
    Toast* raw = this;
    // This tween animates nothing and serves as a timer: with time = 3 the toast rests for 2.5
    // seconds after its 0.5 second arrival. The callback holds a raw pointer because a shared one
    // would make the toast own itself through _tweenHide.
    _tweenHide->onComplete = [raw] { raw->hide(); };
    juggler.add(_tweenShow);
    juggler.add(_tweenHide);
}

void Toast::hide()
{
    // Both the timer and an outside call can end up here; a second call must not restart the
    // leaving tween.
    if (_isHide)
        return;
    _isHide = true;
    // Stops the arrival and the hold, which would otherwise go on moving the toast or call hide
    // again.
    Juggler::main().removeTweens(this);
    auto self = sharedAs<Toast>();
    _tweenHide = std::make_shared<platform::Tween>(self, 0.5, platform::Transitions::EASE_IN);
    _tweenHide->moveTo(x(), 520).fadeTo(0);
    Toast* raw = this;
    _tweenHide->onComplete = [raw] {
        auto keep = raw->sharedAs<Toast>(); // the callback may let the toast go
        // Cleared before the callback, so the owner receives a toast that is ready for another
        // show.
        raw->clear();
        if (raw->_onRemove)
            raw->_onRemove(raw);
    };
    Juggler::main().add(_tweenHide);
}

void Toast::clear()
{
    // _onRemove is not called here; a caller that wants the toast handed back has to see to that
    // itself.
    Juggler::main().removeTweens(this);
    _isShow = false;
    _isHide = false;
    setVisible(false);
}

void Toast::destroy()
{
    // Keeps the toast alive to the end of this method, as the callback and the removal from the
    // parent may each drop a reference to it. lock gives null instead of throwing when no shared
    // pointer owns the toast.
    auto keep = weak_from_this().lock();
    clear();
    if (_onRemove)
        _onRemove(this);
    _onRemove = nullptr;
    removeFromParent(true);
}

} // namespace mirvo
