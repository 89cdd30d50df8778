#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/popupwheel/WheelParts.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>

namespace mirvo::lobby {

// The daily lucky wheel (id 27, on the wheel layer). Class-wide: the
// availability check "edb" that the Lobby runs after a sign-in and the
// footer's wheel button runs on a tap, and the continuation that the
// after-sign-in chain parks here. In the popup the player spins once
// ("edbr"), sees the result strip count up and collects into the coin award.
class PopupWheel : public ContentGeneral {
public:
    static constexpr double WIDTH = 1134;
    static constexpr double HEIGHT = 623;

    static inline bool isHaveLuckySpin = false;
    static inline QJsonValue apiDataJson;
    static inline std::function<void()> callBackAfterCheckSpin;

    // Sends "edb"; a turn on offer opens the popup through the Lobby, anything
    // else runs the continuation (and with isShowPopup says there is none).
    static void checkSpinBonus(bool isShowPopup = false);
    // Runs the continuation once and forgets it.
    static void runContinuation();
    static void rearmOverlay(PopupManager* layer);
    // The continuation runs once: when a check offers no turn, at a collect,
    // or when a hide of the popup completes.

    PopupWheel(IPreloader* preloader, PopupManager* manager, const QJsonValue& data);

    void cbShowStart() override;
    void cbHideComplete() override;

    enum class CloseAction { Close, Stop, Collect };
    CloseAction closeAction() const { return m_closeAction; }
    bool spinEnabled() const;

    std::shared_ptr<Wheel> wheel;
    std::shared_ptr<PanelWheelFooter> footer;
    std::shared_ptr<PanelDailyBonus> dayBar;
    std::shared_ptr<PanelHintVip> hintVip;
    std::shared_ptr<platform::Sprite> hintOverlay;
    std::shared_ptr<platform::Sprite> btnSpin;
    std::shared_ptr<platform::Image> btnSpinCover;
    std::shared_ptr<platform::Sprite> btnClose;

    const platform::TextField* spinLabel() const { return m_spinLabel.get(); }
    double userCurrentCoin() const { return _userCurrentCoin; }
    double awardCoin() const { return _awardCoin; }

protected:
    void teardown() override;
    void onUpdateLanguage(platform::Event* e) override;

private:
    void setSpinEnabled(bool on);
    void onSpin();
    void onStopNow();
    void onSpinComplete(const QJsonObject& result, bool isStop);
    void onCollect();
    void onClose();
    void takeResult(const QJsonObject& result);

    std::shared_ptr<platform::TextField> m_spinLabel;
    std::optional<QJsonObject> _apiSpinResult;
    double _userCurrentCoin = 0;
    double _awardCoin = 0;
    CloseAction m_closeAction = CloseAction::Close;
};

} // namespace mirvo::lobby
