// What the Lobby runs once a player is signed in (the header's card, the
// payment centre asked for by a game, the time bonus, the daily wheel, the
// sign-in award and the popup banner), and the game and footer-banner lists.
#include "lobby/Lobby.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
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
    if (_isOpenPurchase) {
        _isOpenPurchase = false;
        m_openedPurchaseForEntry = true;
        if (popupManager)
            popupManager->showPopupBuyIAP();
    }
    if (header)
        header->requestGetTimeBonus();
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
    ws->callWebService({QJsonObject{{"an", "gu"}}}, m_guard.wrap([this](const QJsonValue& v) {
                           const QJsonObject reply = v.toObject();
                           if (K::isEnciphered(reply.value(K::DATA)))
                               return;
                           const int code = int(json::toNumber(reply.value(K::CODE)));
                           if (code != K::SUCCESS) {
                               if (popupManager)
                                   popupManager->showNotifyByErrorCode(code);
                               return;
                           }
                           QJsonObject d = reply.value(K::DATA).toObject();
                           // The record keeps the token this sign-in holds.
                           d.insert(K::TOKEN, cachedToken());
                           if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
                               user->parseDataLogin(d);
                           if (footer)
                               footer->updateJackpotNum(int(json::toNumber(d.value(K::JACKPOT_NUMBER))));
                           _callActionTutorial();
                       }),
                       m_guard.wrap([this](const QString&) {
                           if (popupManager)
                               popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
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
    ws->callWebService({QJsonObject{{"an", "elpb"}}}, m_guard.wrap([this](const QJsonValue& v) {
                           const QJsonObject reply = v.toObject();
                           if (json::toNumber(reply.value(K::CODE)) != K::SUCCESS || !reply.value(K::DATA).isObject())
                               return;
                           const QJsonObject d = reply.value(K::DATA).toObject();
                           LoginApi::myCoin = json::toNumber(d.value(K::A_COIN_CURRENT_COIN));
                           const double award = json::toNumber(d.value(K::A_COIN_COIN_BOUNS));
                           if (award > 0) {
                               const double type = json::toNumber(d.value(K::A_TYPE_BROADCAST));
                               onShowPopupAwardCoin(award, type > 0 ? unsigned(type) : 0);
                           }
                           if (d.contains(K::A_COIN_VIP_BOUNS) && !d.value(K::A_COIN_VIP_BOUNS).isNull())
                               onShowPopupObtain(d.value(K::A_COIN_VIP_BOUNS));
                       }),
                       [](const QString&) {}); // a failed award is silent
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
    ws->callWebService(
        {QJsonObject{{"an", "gg"}}, QJsonObject{{"l", AppInfo::getInstance().getKeyLanguage()}}},
        m_guard.wrap([this, isReload, hadCache](const QJsonValue& v) {
            const QJsonObject reply = v.toObject();
            const QJsonValue d = reply.value(K::DATA);
            if (K::isEnciphered(d))
                return;
            const bool ok = json::toNumber(reply.value(K::RESULT)) == 1 && reply.contains(K::DATA) && d.isArray();
            if (isReload) {
                if (!ok) {
                    if (popupManager)
                        popupManager->showNotifyByErrorCode(int(json::toNumber(reply.value(K::CODE))));
                    return;
                }
                AppData::setListGames(d, true);
                broadcastEventWith("updateIconGameLang");
                if (middle)
                    middle->updateNewGamesData(AppData::getListGames());
                return;
            }
            if (!ok) {
                if (popupManager)
                    popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                return;
            }
            const QJsonValue cached = AppData::setListGames(d);
            if (!middle)
                return;
            if (!hadCache)
                middle->handleAllGamesData(); // from the stored list
            else
                middle->updateNewGamesData(cached, d);
        }),
        m_guard.wrap([this](const QString&) {
            if (popupManager)
                popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
        }));
}

void Lobby::_processBanner()
{
    if (footer)
        footer->loadBannerFromCache();
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->callWebService({QJsonObject{{"an", "gbn"}}, QJsonObject{{"btn", 6}}}, m_guard.wrap([this](const QJsonValue& v) {
                           const QJsonObject reply = v.toObject();
                           if (json::toNumber(reply.value(K::RESULT)) == 1 && reply.value(K::DATA).isArray()) {
                               const QJsonArray d = reply.value(K::DATA).toArray();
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
                       }),
                       m_guard.wrap([this](const QString&) {
                           if (popupManager)
                               popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                       }));
}

} // namespace mirvo::lobby
