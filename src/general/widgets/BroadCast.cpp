/*
 * Runs messages from right to left through a clipped strip, of which one shared instance exists at
 * a time. getInstance creates or updates it and puts it on the stage; showBroadCast starts a
 * message or queues it behind the running one. The single tween calls onRunComplete after its last
 * repeat, which takes the next message or, when none waits, ends the strip. A later getInstance
 * then builds a new one.
 */
#include "general/widgets/BroadCast.h"

#include "platform/display/Display.h"
#include "platform/display/Juggler.h"

#include <cmath>

namespace mirvo {

using platform::Juggler;

namespace {
std::shared_ptr<BroadCast>& instance()
{
    static std::shared_ptr<BroadCast> strip;
    return strip;
}
} // namespace

BroadCast::BroadCast(platform::TexturePtr bgTexture, platform::TextFormatPtr fontStyles)
{
    _ctnMask = std::make_shared<platform::Sprite>();
    double w = 800, h = 30;
    if (bgTexture) {
        _bgImage = std::make_shared<platform::Image>(bgTexture);
        addChild(_bgImage);
        // The window is 100 narrower than the background: a 900 wide texture leaves 800 for the
        // text.
        w = bgTexture->width() - 100;
        h = bgTexture->height();
    }
    _ctnMask->setClipRect(QRectF(0, 0, w, h));
    _ctnMask->setX(55);
    addChild(_ctnMask);
    if (!fontStyles) {
        platform::TextFormat f;
        f.size = 20;
        f.color = Qt::white;
        fontStyles = platform::makeTextFormat(f);
    }
    txtBroadcast = std::make_shared<platform::TextField>(0, h, QString(), fontStyles);
    txtBroadcast->setAutoSize(platform::TextField::AutoSize::Horizontal);
    txtBroadcast->setWordWrap(false);
    // The text starts at the window's right edge, just out of sight.
    _startX = w;
    txtBroadcast->setX(_startX);
    _ctnMask->addChild(txtBroadcast);
}

BroadCast::~BroadCast() = default;

// The texture must not be null, since its width is read below; getInstance checks this before
// calling.
void BroadCast::setBackground(platform::TexturePtr texture)
{
    if (_bgImage) {
        _bgImage->setTexture(texture);
        _bgImage->readjustSize();
    } else {
        _bgImage = std::make_shared<platform::Image>(texture);
        addChildAt(_bgImage, 0);
    }
    // Only the window's width follows a background given later.
    const QRectF clip = _ctnMask->clipRect().value_or(QRectF(0, 0, 800, 30));
    _ctnMask->setClipRect(QRectF(0, 0, texture->width() - 100, clip.height()));
}

std::shared_ptr<BroadCast> BroadCast::getInstance(platform::TexturePtr bgTexture, platform::TextFormatPtr fontStyles)
{
    auto& strip = instance();
    if (!strip) {
        strip = std::make_shared<BroadCast>(bgTexture, fontStyles);
    } else {
        if (bgTexture)
            strip->setBackground(bgTexture);
        if (fontStyles)
            strip->txtBroadcast->setFormat(fontStyles);
    }
    platform::Display* display = platform::Display::current();
    // Checked on each call, so a strip made while there was no display is placed by a later call.
    if (!strip->stage() && display) {
        const QRectF b = strip->getBounds(strip.get());
        strip->setPivot(b.left() + b.width() / 2, b.top() + b.height() / 2);
        if (strip->_bgImage)
            strip->setPosition(640, 120);
        else
            strip->setPosition(1000, 120);
        display->stage()->addChild(strip);
    }
    return strip;
}

bool BroadCast::hasInstance() { return instance() != nullptr; }

void BroadCast::stop()
{
    // The shared handle is emptied before the strip is removed, while the local one keeps it alive
    // to the end.
    auto strip = std::move(instance());
    instance().reset();
    if (!strip)
        return;
    if (strip->tweenText)
        Juggler::main().remove(strip->tweenText.get());
    strip->removeFromParent(true);
}

void BroadCast::showBroadCast(const QString& notify, int repeatTime, int speedTween)
{
    if (!tweenText || tweenText->isComplete()) {
        txtBroadcast->setText(notify);
        _repeat = repeatTime;
        runBroadcast(speedTween);
    } else {
        // Only text and repeat count wait; onRunComplete later shows the message at the default
        // speed.
        _stackMessage.push_back({notify, repeatTime});
    }
}

void BroadCast::runBroadcast(int speed)
{
    setVisible(true);
    txtBroadcast->setX(_startX);
    Juggler::main().removeTweens(txtBroadcast.get());
    const double width = txtBroadcast->width();
    // The path runs from the right edge until the text has left on the left: start 800 and width
    // 200 make 1000, which at speed 100 takes 10 seconds. A speed below 1 counts as 1.
    const double distance = std::floor(txtBroadcast->x() + width);
    const double duration = distance / std::max(1, speed);
    if (!tweenText)
        tweenText = std::make_shared<platform::Tween>(txtBroadcast, duration);
    else
        tweenText->reset(txtBroadcast, duration);
    tweenText->animate(QStringLiteral("x"), -width);
    tweenText->setRepeatCount(_repeat);
    // The strip owns the tween and the tween owns this callback, so a shared handle here would
    // keep the strip alive for good. In return, stop and dispose must take the tween off the
    // juggler.
    BroadCast* raw = this;
    tweenText->onComplete = [raw] { raw->onRunComplete(); };
    Juggler::main().add(tweenText);
}

void BroadCast::onRunComplete()
{
    auto keep = sharedAs<BroadCast>(); // disposal below may drop the last handle
    Juggler::main().remove(tweenText.get());
    if (!_stackMessage.empty()) {
        const Message next = _stackMessage.front();
        _stackMessage.pop_front();
        showBroadCast(next.msg, next.repeat);
        return;
    }
    if (onComplete)
        onComplete();
    setVisible(false);
    // onComplete may already have stopped or replaced the shared strip, so the handle is cleared
    // only if it still holds this one.
    if (instance() == keep)
        instance().reset();
    removeFromParent(true);
}

void BroadCast::dispose()
{
    m_disposed = true;
    if (tweenText)
        Juggler::main().remove(tweenText.get());
    _stackMessage.clear();
    // Dropping the callback also frees whatever it captured.
    onComplete = nullptr;
    platform::Sprite::dispose();
}

} // namespace mirvo
