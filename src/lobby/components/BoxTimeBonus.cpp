/*
 * Runs the header's coin bonus as a small state machine driven by server replies, a one-second
 * tween and taps. requestGetTimeBonus asks for the state, and the reply leads to a countdown, a
 * ready box or a hidden one. The countdown calls tick once a second and ends in complete, which
 * makes the box collectable; collecting sends a second request whose reply may start the next
 * countdown. setAction decides what a tap does, so it has to change along with the state. A
 * separate clock sprite at the end uses the same plate text and tween approach.
 */
#include "lobby/components/BoxTimeBonus.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Json.h"

#include <QJsonObject>

#include <cmath>

namespace mirvo::lobby {

namespace json = platform::json;

namespace {
platform::TextFieldPtr makePlateText(double w, double h)
{
    platform::TextFormat f;
    f.font = QStringLiteral("FontVipNumberWhite");
    f.size = 14;
    f.color = Qt::white;
    auto t = std::make_shared<platform::TextField>(w, h, QStringLiteral("00:00"), f);
    t->setTouchable(false);
    return t;
}

// Without an asset manager the clip gets an empty frame list.
platform::MovieClipPtr frames(platform::AssetManager* assets, const QString& prefix, double fps)
{
    auto clip = std::make_shared<platform::MovieClip>(assets ? assets->getTextures(prefix) : std::vector<platform::TexturePtr>{},
                                                      fps);
    clip->setLoop(true);
    clip->alignPivot();
    return clip;
}
} // namespace

BoxTimeBonus::BoxTimeBonus(IPreloader* preloader) : m_preloader(preloader)
{
    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    setTouchGroup(true);
    // An invisible square gives the box its 70 x 70 touch area.
    auto area = std::make_shared<platform::Quad>(SIZE, SIZE, QColor(0, 0, 0, 0));
    addChild(area);
    // The box is 70 wide, so c is 35; the pictures are placed around this point, and it becomes
    // the box's pivot below.
    const double c = SIZE / 2;
    _bg = frames(assets, QStringLiteral("fbf-btn-bonus-idle_"), 20);
    _bg->setPosition(c, c);
    addChild(_bg);
    _bgAction = frames(assets, QStringLiteral("fbf-btn-bonus-action_"), 20);
    _bgAction->setPosition(c + 3, c - 4);
    _bgAction->setVisible(false);
    addChild(_bgAction);
    _bgTimer = std::make_shared<platform::Image>(assets ? assets->getTexture("bg-btn-bonus") : nullptr);
    _bgTimer->alignPivot();
    // Keeps the plate's lower edge 2 above the box's bottom: a plate 20 high has its centre at 58
    // and covers 48 to 68.
    _bgTimer->setPosition(c, SIZE - _bgTimer->height() / 2 - 2);
    addChild(_bgTimer);
    // The minimum sizes keep room for the time when the plate picture is missing or very small.
    _txtTime = makePlateText(std::max(40.0, _bgTimer->width()), std::max(16.0, _bgTimer->height()));
    _txtTime->alignPivot();
    _txtTime->setPosition(_bgTimer->x(), _bgTimer->y());
    addChild(_txtTime);
    setPivot(c, c);
    platform::Juggler& juggler = platform::Juggler::main();
    juggler.add(_bg->asAnimatable());
    juggler.add(_bgAction->asAnimatable());
    setAction(true);
}

QString BoxTimeBonus::noticeText() const
{
    ILanguageManager* texts = m_preloader ? m_preloader->languageManager() : nullptr;
    const QString format = texts ? texts->textGame(QStringLiteral("key_count_down_award")) : QStringLiteral("key_count_down_award");
    // Uses the text now on the plate, so the notice and the plate show the same time.
    return StringUtils::formatString(format, plateText());
}

void BoxTimeBonus::setAction(bool collect)
{
    // The old touch listener is removed first; otherwise a tap would run both the earlier action
    // and the new one.
    removeEventListeners(platform::TouchEvent::TOUCH);
    ButtonUtils::addTouchEffect(this, [this, collect](platform::TouchEvent&) {
        if (collect)
            onTouchCollect();
        else
            onTouchNotify();
    });
}

// The tween's callbacks hold a bare this, not a guarded one, so taking it out of the juggler is
// what keeps them from running later.
void BoxTimeBonus::stopCountdown()
{
    platform::Juggler::main().removeTweens(_txtTime.get());
    m_countdown.reset();
}

void BoxTimeBonus::play(double time)
{
    stopCountdown();
    // Fractions are cut off and a value that is not finite counts as 0: 12.9 gives 12 seconds,
    // while -3 or NaN makes the box ready at once.
    const double whole = std::isfinite(time) ? std::trunc(time) : 0;
    // The limit is applied before the cast, because converting a double too large for 32 bits is
    // undefined.
    _seconds = whole <= 0 ? 0 : std::int32_t(std::min(whole, 2147483647.0));
    if (_seconds == 0) {
        complete();
        return;
    }
    m_state = State::Counting;
    auto tween = std::make_shared<platform::Tween>(_txtTime, 1);
    // One run lasts a second, so the number of runs equals the number of seconds to wait.
    tween->setRepeatCount(_seconds);
    tween->onStart = [this] { tick(); };
    tween->onRepeat = [this] { tick(); };
    tween->onComplete = [this] { complete(); };
    m_countdown = tween;
    platform::Juggler::main().add(tween);
}

void BoxTimeBonus::tick()
{
    _bgTimer->setVisible(true);
    _txtTime->setVisible(true);
    // The text is set before the count goes down and before the notice is refreshed, since
    // noticeText reads the plate.
    _txtTime->setText(StringUtils::formatTime(_seconds));
    IPopupNotify* notify = m_preloader ? m_preloader->popupNotify() : nullptr;
    // An open popup is rewritten only while the flag says that the countdown notice is the one on
    // show.
    if (_autoUpdateNotify && notify && notify->isShow())
        notify->updateContent(noticeText());
    // With 1 left, the plate shows 1, the count drops to 0 and the action clip already replaces
    // the idle one for the last second. The lower bound matters for the extra tick from complete,
    // which comes in at 0.
    _seconds = std::max(0, _seconds - 1);
    _bgAction->setVisible(_seconds == 0);
    _bg->setVisible(_seconds != 0);
}

void BoxTimeBonus::complete()
{
    m_countdown.reset();
    // Writes the zero time to the plate and to an open notice. It also shows the plate, so hiding
    // the plate has to come after it.
    tick();
    _bgTimer->setVisible(false);
    _txtTime->setVisible(false);
    setTouchable(true);
    setAction(true);
    m_state = State::Ready;
}

// Ends in the same look as complete, but without a tick, so the plate text and an open notice are
// left alone.
void BoxTimeBonus::showReady()
{
    stopCountdown();
    setVisible(true);
    _bgAction->setVisible(true);
    _bg->setVisible(false);
    _bgTimer->setVisible(false);
    _txtTime->setVisible(false);
    setTouchable(true);
    setAction(true);
    m_state = State::Ready;
}

// Leaves the box untouchable with its countdown stopped; play alone does not bring touches back
// unless the time is 0, so callers turn them on themselves.
void BoxTimeBonus::reset()
{
    setTouchable(false);
    stopCountdown();
    _txtTime->setText(QStringLiteral("00:00"));
}

void BoxTimeBonus::disable()
{
    setVisible(false);
    reset();
    m_state = State::Hidden;
}

void BoxTimeBonus::destroy() { reset(); }

void BoxTimeBonus::dispose()
{
    // A reply that comes after the header went reaches nothing.
    m_guard.invalidate();
    stopCountdown();
    platform::Juggler& juggler = platform::Juggler::main();
    juggler.removeTweens(_bg.get());
    juggler.removeTweens(_bgAction.get());
    platform::Sprite::dispose();
}

void BoxTimeBonus::requestGetTimeBonus()
{
    IWebService* ws = m_preloader ? m_preloader->webService() : nullptr;
    if (!ws) {
        disable();
        return;
    }
    ws->call({QJsonObject{{"an", "egh"}}}, m_guard.wrap([this](const WebReply& reply) { onGetReply(reply); }));
}

void BoxTimeBonus::onGetReply(const WebReply& reply)
{
    const auto data = reply.dataObject();
    if (!data) {
        disable();
        return;
    }
    // An absent state counts as 0; an absent wait as none (ready at once).
    const int sgh = data->int32("sgh").value_or(0);
    if (sgh == 0) {
        setVisible(true);
        setTouchable(true);
        // Has to come before play: with no wait left, play calls complete at once, and that sets
        // the collecting action, which must be the last one set.
        setAction(false);
        play(data->number("tp").value_or(0));
    } else if (sgh == 1) {
        showReady();
    } else {
        disable();
    }
}

void BoxTimeBonus::onTouchNotify()
{
    IPopupNotify* notify = m_preloader ? m_preloader->popupNotify() : nullptr;
    if (!notify)
        return;
    // Closing the notice clears the flag, so later ticks leave other popups alone; the guard drops
    // this callback once the box is disposed.
    notify->showNotifyAccept(noticeText(), m_guard.wrap([this] { _autoUpdateNotify = false; }));
    _autoUpdateNotify = true;
}

void BoxTimeBonus::onTouchCollect()
{
    IWebService* ws = m_preloader ? m_preloader->webService() : nullptr;
    if (!ws)
        return;
    // Touches stay off until the reply, so a second tap cannot send the request twice.
    setTouchable(false);
    m_state = State::Collecting;
    ws->call({QJsonObject{{"an", "eghr"}}}, m_guard.wrap([this](const WebReply& reply) { onCollectReply(reply); }));
}

void BoxTimeBonus::onCollectReply(const WebReply& reply)
{
    // Paid only when the server says it handled the call and names the award and the new balance.
    const auto data = reply.dataObject();
    const auto award = data ? data->number("rc") : std::nullopt;
    const auto balance = data ? data->number("nc") : std::nullopt;
    if (!reply.handled() || !reply.codeIs(0) || !award || !balance) {
        // The server is asked for the state again, and its reply makes the box ready, counting or
        // hidden, which also ends the block on touches.
        requestGetTimeBonus();
        return;
    }
    // Here 1 means that another countdown follows, whereas in onGetReply 1 means ready to collect.
    if (data->int32("sgh").value_or(0) == 1) {
        setTouchable(true);
        setAction(false);
        play(data->number("tp").value_or(0));
    } else {
        disable();
    }
    // The award first: the header counts the new balance when its coins land.
    if (Lobby* lobby = Lobby::getInstance())
        lobby->onShowPopupAwardCoin(*award);
    if (UserInfo* user = m_preloader ? m_preloader->userInfo() : nullptr)
        user->setBalance(*balance);
}

// --- clock ---------------------------------------------------------------------

BoxTimeNow::BoxTimeNow(IPreloader* preloader)
{
    setTouchable(false);
    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    auto bg = std::make_shared<platform::Image>(assets ? assets->getTexture("box_time_now") : nullptr);
    addChild(bg);
    _txtTime = makePlateText(std::max(50.0, bg->width()), std::max(18.0, bg->height()));
    addChild(_txtTime);
    platform::Juggler& juggler = platform::Juggler::main();
    juggler.removeTweens(_txtTime.get());
    auto tween = std::make_shared<platform::Tween>(_txtTime, 1);
    // A count of 0 repeats the one-second tween without end.
    tween->setRepeatCount(0);
    tween->onStart = [this] { refresh(); };
    tween->onRepeat = [this] { refresh(); };
    juggler.add(tween);
}

void BoxTimeNow::refresh()
{
    // An empty localTime falls back to the system clock.
    const QTime t = localTime ? localTime() : QTime::currentTime();
    _txtTime->setText(StringUtils::pad(t.hour()) + QStringLiteral(":") + StringUtils::pad(t.minute()));
}

} // namespace mirvo::lobby
