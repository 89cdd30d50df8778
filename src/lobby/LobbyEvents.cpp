// Device events in the Lobby (back key, network, soft keyboard, push
// payloads) and the award popups on their own layers.
#include "lobby/Lobby.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/runtime/Json.h"

#include <QJsonDocument>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

void Lobby::_actionHandleBack()
{
    // Only the main layer answers the back key.
    if (popupManager && popupManager->isShow()) {
        popupManager->hidePopup();
        return;
    }
    IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr;
    if (notify && notify->isShow()) {
        notify->onClickClose();
        return;
    }
    if (!popupManager)
        return;
    IPreloader* hub = preloader;
    // Its cancel does nothing, so the close button (and the back key) keeps the application.
    popupManager->showNotifyConfirm(
        textGame("key_exit_app"),
        [hub] {
            if (hub)
                hub->exit();
        },
        [] {});
}

void Lobby::_actionHandleNetwork(bool isReachable, bool)
{
    if (!isReachable || _isGetConfigSuccess || m_cleared)
        return;
    _getConfigServer();
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    if (AppInfo::getInstance().hasLogin() && user && user->UserID() > 0 && !user->NickName().isEmpty() &&
        !user->Token().isEmpty())
        _afterLoginSuccess(true);
}

void Lobby::_actionKeyboardActive()
{
    AppInfo::getInstance().setKeyBoardActive(true);
    PopupMain* frame = popupManager ? popupManager->getPopupMain() : nullptr;
    if (ContentPtr content = frame ? frame->currentContent() : nullptr; content && content->visible())
        content->tweenPositionPopupInput();
}

void Lobby::_actionKeyboardDeActive()
{
    // Set, not cleared: the next hide request of a layer is taken up by
    // clearing it, so the tap that dismissed the keyboard closes nothing.
    AppInfo::getInstance().setKeyBoardActive(true);
    PopupMain* frame = popupManager ? popupManager->getPopupMain() : nullptr;
    if (ContentPtr content = frame ? frame->currentContent() : nullptr)
        content->resetPositionPopupInput();
}

void Lobby::onNotification(const QJsonValue& payload) { _processNotification(payload); }

void Lobby::_processNotification(const QJsonValue& payload)
{
    // Each level is JSON text inside the one before; anything malformed is ignored.
    auto parsed = [](const QJsonValue& v) -> QJsonObject {
        if (!v.isString())
            return {};
        return QJsonDocument::fromJson(v.toString().toUtf8()).object();
    };
    const QJsonObject raw = parsed(payload.toObject().value(K::ONE_SIGNAL_RAW_PAYLOAD));
    const QJsonObject custom = parsed(raw.value(K::ONE_SIGNAL_CUSTOM));
    const QJsonValue type = custom.value(K::ONE_SIGNAL_CUSTOM_A)
                                .toObject()
                                .value(K::ONE_SIGNAL_CUSTOM_A_UTM_CAMPAIGN)
                                .toObject()
                                .value(K::ONE_SIGNAL_CUSTOM_A_UTM_CAMPAIGN_TYPE);
    // Exactly the number: a text "1" is not a payment push.
    if (!type.isDouble() || type.toDouble() != K::ONE_SIGNAL_CUSTOM_A_UTM_CAMPAIGN_TYPE_IAP_SUCCESS)
        return;
    if (AppInfo::getInstance().hasLogin()) {
        _processObtained();
        updateDepositInfo();
    } else {
        _isOneSignalUpdateIAP = true;
    }
}

void Lobby::_processObtained()
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "el"}}}, m_guard.wrap([this](const WebReply& reply) {
                 if (!reply.handled()) {
                     // The refusal's message, else its code (6666 for no reply).
                     const QString message = reply.message().value_or(QString());
                     if (popupManager && !message.isEmpty())
                         popupManager->showNotifyError(message);
                     else if (popupManager)
                         popupManager->showNotifyByErrorCode(reply.noticeCode());
                     return;
                 }
                 const auto list = reply.dataList();
                 if (!list)
                     return;
                 _arrayObtained = *list;
                 if (_arrayObtained.isEmpty())
                     return;
                 // Only the first record counts: it carries the newest total.
                 const ReplyFields first = ReplyFields::of(_arrayObtained.first());
                 const double added = first.number(K::ADDITION_COIN).value_or(0); // absent: nothing added
                 if (added > 0)
                     onShowAwardCoinInOneSignal(added);
                 if (const auto total = first.number(K::COIN)) {
                     if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
                         user->setBalance(*total);
                 } else if (added > 0) {
                     LoginApi::refreshBalance();
                 }
             }));
}

std::shared_ptr<PopupManager> Lobby::makeLayer(const std::shared_ptr<platform::DisplayObject>& below)
{
    auto layer = std::make_shared<PopupManager>(preloader, this);
    AppInfo::getInstance().scaleToScreen(*layer);
    const int at = below ? getChildIndex(below.get()) : -1;
    if (at >= 0)
        addChildAt(layer, at);
    else
        addChild(layer);
    return layer;
}

PopupManager* Lobby::vipLayer()
{
    if (!vipManager && !m_cleared)
        vipManager = makeLayer(bannerManager);
    return vipManager.get();
}

PopupManager* Lobby::spinLayer()
{
    if (!spinManager && !m_cleared)
        spinManager = makeLayer(bannerManager);
    return spinManager.get();
}

PopupManager* Lobby::wheelLayer()
{
    if (!wheelManager && !m_cleared)
        wheelManager = makeLayer(waitingScence);
    return wheelManager.get();
}

void Lobby::onShowPopupAwardCoin(double coin, unsigned typeBroadcast)
{
    if (PopupManager* layer = vipLayer())
        layer->showPopupAwardCoin(coin, int(typeBroadcast));
}

void Lobby::onShowPopupObtain(const QJsonValue& obj)
{
    if (PopupManager* layer = vipLayer())
        layer->showPopupObtain(obj);
}

void Lobby::onShowAwardCoinInOneSignal(double coin, unsigned typeBroadcast)
{
    if (PopupManager* layer = spinLayer())
        layer->showPopupAwardCoin(coin, int(typeBroadcast));
}

void Lobby::updateCoinAfterFlyBonusLogin()
{
    // The record took the award's balance when its reply came; the card
    // shows the record again now that the coins have landed.
    if (header)
        header->initUserData();
}

} // namespace mirvo::lobby
