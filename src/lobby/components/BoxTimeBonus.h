#pragma once

#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"

#include <QJsonValue>
#include <QTime>

#include <cstdint>
#include <functional>

namespace mirvo {
class IPreloader;
class WebReply;
}

namespace mirvo::lobby {

// The online time bonus of the header: counts down the seconds until the
// player may collect a coin award ("egh"), shows a notice with the time
// left when tapped early and collects the award ("eghr") when the time is up.
class BoxTimeBonus : public platform::Sprite {
public:
    static constexpr double SIZE = 70;
    enum class State { Hidden, Counting, Ready, Collecting };

    explicit BoxTimeBonus(IPreloader* preloader);

    void requestGetTimeBonus();
    void play(double time);
    void reset();
    void disable();
    void destroy();
    void dispose() override;

    State state() const { return m_state; }
    std::int32_t seconds() const { return _seconds; }
    bool autoUpdateNotify() const { return _autoUpdateNotify; }
    QString plateText() const { return _txtTime ? _txtTime->text() : QString(); }
    // The countdown notice for the plate's text.
    QString noticeText() const;

    platform::MovieClipPtr _bg, _bgAction;
    std::shared_ptr<platform::Image> _bgTimer;
    platform::TextFieldPtr _txtTime;

private:
    void setAction(bool collect);
    void onTouchCollect();
    void onTouchNotify();
    void tick();
    void complete();
    void stopCountdown();
    void showReady();
    void onGetReply(const WebReply& reply);
    void onCollectReply(const WebReply& reply);

    IPreloader* m_preloader;
    std::int32_t _seconds = 0;
    bool _autoUpdateNotify = false;
    State m_state = State::Hidden;
    platform::TweenPtr m_countdown;
    platform::LifetimeGuard m_guard;
};

// The device clock under the header's home button: hours and minutes of the
// local 24-hour day, refreshed every second. It takes no touches.
class BoxTimeNow : public platform::Sprite {
public:
    explicit BoxTimeNow(IPreloader* preloader);

    // Where the local time comes from (tests set their own).
    static inline std::function<QTime()> localTime = [] { return QTime::currentTime(); };

    platform::TextFieldPtr _txtTime;

private:
    void refresh();
};

} // namespace mirvo::lobby
