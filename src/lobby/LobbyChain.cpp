// What the Lobby runs once a player is signed in (the header's card, the
// payment centre asked for by a game, the time bonus, the daily wheel, the
// sign-in award and the popup banner), and the game and footer-banner lists.
#include "lobby/Lobby.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popupbuyiap/PurchaseCredits.h"
#include "lobby/popup/popupwheel/PopupWheel.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/Event.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

void Lobby::_afterLoginSuccess(bool isUpdateHaveDeposit)
{
    if (m_cleared)
        return;
    if (isUpdateHaveDeposit) {
        _updateIsHaveDeposit();
        getListGameAll();
    } else {
        _callActionTutorial();
    }
    // The rest goes at once, without waiting for those replies.
    if (_isOneSignalUpdateIAP) {
        _isOneSignalUpdateIAP = false;
        _processObtained();
    }
    initDataUser();
    // The signed-in account's purchases not yet credited or consumed.
    PurchaseCredits::instance().creditPending();
    if (_isOpenPurchase) {
        _isOpenPurchase = false;
        m_openedPurchaseForEntry = true;
        if (popupManager)
            popupManager->showPopupBuyIAP();
    }
    if (header)
        header->requestGetTimeBonus();
    // A feed that never came (the start's request failed with the sign-in
    // it carried) is asked for again now.
    if (_panelBroadcast && _panelBroadcast->needsFeed())
        _panelBroadcast->requestGetTopRank();
    PopupWheel::callBackAfterCheckSpin = m_guard.wrap([this] { _callRecieveAward(); });
    PopupWheel::checkSpinBonus();
    if (footer)
        footer->updateJackpotNum(int(LoginApi::jackpotNum));
}

void Lobby::_afterRegisterSuccess()
{
    const QJsonObject config = preloader ? preloader->getConfigData() : QJsonObject();
    if (json::isTruthy(config.value("showPopupGetLogWhenReview")))
        if (PopupManager* layer = wheelLayer())
            layer->showPopupBonus();
}

void Lobby::_updateIsHaveDeposit()
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "gu"}}}, m_guard.wrap([this](const WebReply& reply) {
                 if (reply.enciphered())
                     return;
                 const auto record = reply.dataObject();
                 if (!reply.codeIs(K::SUCCESS) || !record || !LoginApi::hasUsableUser(*record)) {
                     if (popupManager)
                         popupManager->showNotifyByErrorCode(reply.noticeCode());
                     return;
                 }
                 QJsonObject d = record->raw();
                 // The record keeps the token this sign-in holds.
                 d.insert(K::TOKEN, cachedToken());
                 if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
                     user->parseDataLogin(d);
                 if (footer)
                     footer->updateJackpotNum(record->int32(K::JACKPOT_NUMBER).value_or(0));
                 _callActionTutorial();
             }));
}

void Lobby::onShowPopupWheel(const QJsonValue& payload)
{
    // The wheel is not shown during the first-run tutorial.
    if (tutorialScence && tutorialScence->visible())
        return;
    if (payload.isUndefined() || payload.isNull())
        return;
    if (PopupManager* layer = wheelLayer())
        layer->showPopupWheel(payload);
}

void Lobby::_callRecieveAward()
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "elpb"}}}, m_guard.wrap([this](const WebReply& reply) {
                 // Anything but a c 0 with a record is silent.
                 const auto d = reply.dataObject();
                 if (!reply.codeIs(K::SUCCESS) || !d)
                     return;
                 const double award = d->number(K::A_COIN_COIN_BOUNS).value_or(0); // absent: no award
                 if (award > 0) {
                     const int type = d->int32(K::A_TYPE_BROADCAST).value_or(K::A_TYPE_BROADCAST_NOT_SHOW);
                     onShowPopupAwardCoin(award, type > 0 ? unsigned(type) : 0);
                 }
                 // The balance after the award, at once (an obtain popup may close the
                 // award before its coins fly; the header counts it when they land).
                 // An award without it asks for it.
                 if (const auto total = d->number(K::A_COIN_CURRENT_COIN)) {
                     if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
                         user->setBalance(*total);
                 } else if (award > 0) {
                     LoginApi::refreshBalance();
                 }
                 if (d->has(K::A_COIN_VIP_BOUNS))
                     onShowPopupObtain(d->value(K::A_COIN_VIP_BOUNS));
             }));
    if (!LobbyManifest::isReview() && !m_openedPurchaseForEntry && bannerManager)
        bannerManager->showBanner();
}

void Lobby::getListGameAll(const platform::Event* event)
{
    bool isReload = false;
    if (event) {
        const QVariant data = event->data();
        isReload = data.typeId() == QMetaType::QJsonObject ? data.toJsonObject().value("isReload").toBool()
                                                           : data.toMap().value("isReload").toBool();
    }
    const bool hadCache = !AppData::listGamesCached.isNull();
    if (hadCache && !isReload && middle)
        middle->updateNewGamesData(AppData::listGamesCached); // the cached grid at once
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "gg"}}, QJsonObject{{"l", AppInfo::getInstance().getKeyLanguage()}}},
             m_guard.wrap([this, isReload, hadCache](const WebReply& reply) {
                 if (reply.enciphered())
                     return;
                 auto list = reply.handled() ? reply.dataList() : std::nullopt;
                 if (list)
                     list = AppData::capGameList(*list);
                 if (isReload) {
                     if (!list) {
                         if (popupManager)
                             popupManager->showNotifyByErrorCode(reply.noticeCode());
                         return;
                     }
                     AppData::setListGames(*list, true);
                     broadcastEventWith("updateIconGameLang");
                     if (middle)
                         middle->updateNewGamesData(AppData::getListGames());
                     return;
                 }
                 if (!list) {
                     if (popupManager)
                         popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                     return;
                 }
                 const QJsonValue cached = AppData::setListGames(*list);
                 if (!middle)
                     return;
                 if (!hadCache)
                     middle->handleAllGamesData(); // from the stored list
                 else
                     middle->updateNewGamesData(cached, *list);
             }));
}

void Lobby::_processBanner()
{
    if (footer)
        footer->loadBannerFromCache();
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "gbn"}}, QJsonObject{{"btn", 6}}}, m_guard.wrap([this](const WebReply& reply) {
                 if (!reply.received()) {
                     if (popupManager)
                         popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                     return;
                 }
                 if (const auto list = reply.handled() ? reply.dataList() : std::nullopt) {
                     const QJsonArray d = AppData::capEntries(*list, "footer banners");
                     const QJsonValue changed = AppData::setListBanner(d, true);
                     if (footer)
                         footer->updateBannerData(d, changed);
                     return;
                 }
                 // The horizontal list stays cached; only the middle list goes.
                 AppData::deleteBannerMiddleCache();
                 AppData::setListBanner(QJsonArray(), false);
                 if (footer)
                     footer->hideBanner();
             }));
}

} // namespace mirvo::lobby
