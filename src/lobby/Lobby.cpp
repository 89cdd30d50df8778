/*
 * Builds the lobby screen, keeps it in step with the server configuration and account state, and
 * takes it down again. The constructor stacks the display layers, sends the configuration, game
 * list and banner requests, then installs the sign-in callbacks and starts the cached sign-in;
 * enter later adds sound and the device callbacks. Replies arrive through callbacks wrapped by
 * m_guard, so once clear or the destructor invalidates it they no longer touch this object.
 * AppData, LoginApi, LobbyManifest and AppInfo hold state shared beyond one Lobby, which is why
 * callbacks and pointers are assigned to them here.
 */
#include "lobby/Lobby.h"

#include "general/contract/IDeviceInfo.h"
#include "general/contract/IOneSignal.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPNGCacheLoader.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/AudioUtils.h"
#include "general/widgets/PlaceholderArt.h"
#include "lobby/components/ImageLoaderCache.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/keys/LogKeys.h"
#include "lobby/popup/popupbuyiap/PurchaseCredits.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "lobby/popup/popupwheel/PopupWheel.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"

#include <QJsonDocument>
#include <QUrl>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {
const QString ART_STORE = QStringLiteral("LobbyPlaceholderArt");
}

// StrictMode makes QUrl reject a malformed address as invalid instead of repairing it, so the
// network check judges the text as it was received.
bool Lobby::isUsableAddress(const QString& url)
{
    return platform::Network::isAllowedAddress(QUrl(url, QUrl::StrictMode));
}

// Entries the reply doesn't carry mostly keep their earlier value: links and rewards change only
// when a valid one arrives, and the two sign-in switches only when their key is present. The
// review and purchase flags at the end are the exception, written on each call.
void Lobby::applyServerConfig(QJsonObject& config, const ReplyFields& payload, const ReplyFields& raw)
{
    // A copy, unlike the manifest below, which is a reference and changes at once. Starting from
    // the existing object keeps links this function doesn't write, such as LinkTelegram.
    QJsonObject outLink = config.value("OUT_LINK").toObject();
    QJsonObject& manifest = LobbyManifest::get();
    // A missing or refused address leaves the target as it was, so a bad reply can't blank a
    // working link.
    auto link = [&](const QString& key, const QString& target, const ReplyFields& from) {
        const auto address = from.text(key);
        if (address && isUsableAddress(*address))
            outLink.insert(target, *address);
    };
    link(K::LINK_FANPAGE, "LinkFanpage", payload);
    link(K::LINK_SUPPORT, "LinkSupport", payload);
    link(K::IMAGE_HOST, "ImageHost", payload);
    // A reward that is not a number leaves the manifest's own.
    if (const auto reward = payload.number(K::REWARD_FB))
        manifest.insert("AwardRegFb", *reward);
    if (const auto reward = payload.number(K::REGISTER_BONUS))
        manifest.insert("AwardRegNormal", *reward);
    // Presence is tested separately from the value: a key sent as 0 turns the switch off, while an
    // absent key leaves the manifest's setting alone.
    if (payload.raw().contains(K::OPEN_FACEBOOK))
        manifest.insert("OpenFacebook", json::isTruthy(payload.value(K::OPEN_FACEBOOK)));
    if (payload.raw().contains(K::OPEN_GOOGLE))
        manifest.insert("OpenGoogle", json::isTruthy(payload.value(K::OPEN_GOOGLE)));
    link(K::ARTICLE_HOST, "ArticleHost", payload);
    // "up" stands outside the enciphered part.
    link(K::URL_POLICY, "LinkPrivacy", raw);
    // Puts the edited copy back; without this the links collected above would be lost.
    config.insert("OUT_LINK", outLink);
    // No presence check here: a payload without these keys sets both flags to false, even if they
    // were true before.
    manifest.insert("isReview", json::isTruthy(payload.value(K::IS_REVIEW)));
    manifest.insert("isShowIAP", json::isTruthy(payload.value(K::ENABLE_IAP)));
}

// The order matters throughout: shared pointers and the manifest come first because the widgets
// and requests below may read them, children are added from back to front, and the sign-in starts
// only after its callbacks are installed. The hub may be null; each service taken from it is then
// null or empty.
Lobby::Lobby(IPreloader* hub, ModuleOptionsPtr options) : ModuleGame(hub, std::move(options))
{
    AppInfo& app = AppInfo::getInstance();
    assetManager = preloader ? preloader->assetManager() : nullptr;
    _assetManager = assetManager;
    spineManager = preloader ? preloader->spineManager() : nullptr;
    LobbyManifest::load(preloader);
    if (assetManager) {
        const QJsonValue art = assetManager->getObject("LobbyArt");
        if (art.isObject())
            PlaceholderArt::install(*assetManager, ART_STORE, art.toObject());
    }

    LoginApi::hub = preloader;
    LoginApi::userInfo = preloader ? preloader->userInfo() : nullptr;
    // Replaces any earlier instance, so getInstance returns the newest Lobby even while an older
    // one still exists.
    _instance = this;
    IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr;
    LoginApi::macIdAddress = device ? device->FingerDeviceID() : QString();
    AppData::hub = preloader;
    if (IPNGCacheLoader* cache = preloader ? preloader->getPNGCacheLoader() : nullptr)
        AppData::setCacheManifest(cache->getCacheManifest());

    popupManager = std::make_shared<PopupManager>(preloader, this);
    bannerManager = std::make_shared<PopupManager>(preloader, this);
    waitingScence = std::make_shared<WaitingScence>(preloader);

    // Children added later are drawn over earlier ones: background, bars, ticker strip, then the
    // popup, banner and waiting layers, and the effect layer on top.
    bg = std::make_shared<platform::Image>(assetManager ? assetManager->getTexture("LoadingScene_BackGround") : nullptr);
    addChild(bg);
    header = std::make_shared<Header>(preloader);
    app.scaleToScreen(*header);
    addChild(header);
    middle = std::make_shared<Middle>(preloader, this);
    app.scaleToScreen(*middle);
    addChild(middle);
    footer = std::make_shared<Footer>(preloader);
    app.scaleToScreen(*footer);
    addChild(footer);
    _panelBroadcast = std::make_shared<PanelBroadCast>(preloader);
    app.scaleToScreen(*_panelBroadcast);
    const QPointF ticker = app.getPointPositionToScreen(75, 110);
    // Only the x of the converted point is used. The y follows the header's scaled height, so the
    // header must have been scaled and placed before this; the strip overlaps its lower edge by 3.
    _panelBroadcast->setPosition(ticker.x(), header->y() + header->height() - 3);
    addChild(_panelBroadcast);
    // The strip ends before the filter bar's first entry, which may reach
    // under it (long group names, a narrow screen).
    middle->onFilterBarBuilt = m_guard.wrap([this] {
        if (!_panelBroadcast || !middle || !middle->filterBar())
            return;
        // Measured in the strip's own coordinates, because the two objects may be scaled and
        // placed differently. With the bar's left edge at 500 the strip ends at 500 - 12 = 488.
        // Empty bounds mean there is nothing to avoid, and the strip keeps its width.
        const QRectF bar = middle->filterBar()->getBounds(_panelBroadcast.get());
        if (!bar.isEmpty())
            _panelBroadcast->fitRightEdge(bar.left() - TICKER_GAP);
    });
    middle->onFilterBarBuilt(); // a bar built before the strip existed
    // The header's home button runs the same handler that enter installs for the device's back
    // action.
    header->callbackBtnHome = m_guard.wrap([this] { _actionHandleBack(); });

    // Cleared before the cached sign-in below, which sets it to true again when the saved record
    // is complete or the refresh succeeds.
    app.setHasLogin(false);
    for (const auto& layer : {std::static_pointer_cast<platform::DisplayObject>(popupManager),
                              std::static_pointer_cast<platform::DisplayObject>(bannerManager),
                              std::static_pointer_cast<platform::DisplayObject>(waitingScence)}) {
        app.scaleToScreen(*layer);
        addChild(layer);
    }
    // The bars receive a plain pointer, not a share of ownership. clear accordingly releases the
    // bars before it resets popupManager.
    footer->setPopupManager(popupManager.get());
    header->setPopupManager(popupManager.get());
    effectManager = std::make_shared<EffectManager>(preloader, this);
    addChild(effectManager);

    _getConfigServer();
    getListGameAll();
    _processBanner();

    // These are static members of LoginApi, so they replace those of an earlier Lobby. They must
    // be in place before _callLogin, which may lead to them.
    LoginApi::callBackLogout = m_guard.wrap([this] { _afterLogoutSuccess(); });
    LoginApi::callBackSuccess = m_guard.wrap([this](bool deposit) { _afterLoginSuccess(deposit); });
    LoginApi::callBackRegisterSuccess = m_guard.wrap([this] { _afterRegisterSuccess(); });
    LoginApi::callBackSuccessByCache = m_guard.wrap([this] { _afterLoginSuccessByCache(); });
    PurchaseCredits::instance().attach(preloader);

    addEventListener("getListGameAll", m_guard.wrap([this](platform::Event& e) { getListGameAll(&e); }));
    // A new attempt gets one token renewal. The reset stands here and not in _callLogin, because
    // the renewal path calls that method again and would otherwise repeat without end.
    m_renewedThisAttempt = false;
    _callLogin();
    _panelBroadcast->requestGetTopRank();
}

Lobby::~Lobby()
{
    m_guard.invalidate();
    PurchaseCredits::instance().detach(preloader);
    // A newer Lobby may already have taken the slot; clearing it without this check would drop the
    // live one.
    if (_instance == this)
        _instance = nullptr;
}

// Takes over the process-wide hooks (click sound, music, keyboard, back, network, push) for this
// Lobby, then shows the notices the current state calls for: no network, or no language chosen
// yet.
void Lobby::enter(ModuleOptionsPtr options)
{
    AppInfo& app = AppInfo::getInstance();
    if (preloader)
        preloader->hideLoadingScene();
    // Kept as a request: _afterLoginSuccess opens the payment centre and clears the flag. Null
    // options mean false.
    _isOpenPurchase = options && options->isOpenPurchase;
    if (assetManager) {
        if (auto click = assetManager->getSound("sound_main_button_tap"))
            AudioUtils::setClickSound(click);
        if (auto music = assetManager->getSound("sound_background_music"))
            AudioUtils::playBackground(music);
    }
    // Comes after playBackground, so a saved mute setting also applies to the music just started.
    if (app.getKeyIsMute())
        AudioUtils::mute();
    if (IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr) {
        device->callBackKeyboardActive = m_guard.wrap([this] { _actionKeyboardActive(); });
        device->callBackKeyboardDeActive = m_guard.wrap([this] { _actionKeyboardDeActive(); });
    }
    app.callBackHandleBack = m_guard.wrap([this] { _actionHandleBack(); });
    app.callBackNetwork = m_guard.wrap([this](bool reachable, bool mobile) { _actionHandleNetwork(reachable, mobile); });
    if (IOneSignal* push = preloader ? preloader->oneSignal() : nullptr)
        push->callbackNotification = m_guard.wrap([this](const QJsonValue& payload) { onNotification(payload); });
    _cocosGameExit();
    if (!app.isNetwork) {
        IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr;
        ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
        if (notify)
            notify->showNotifyAccept(texts ? texts->textGeneral("CheckInternet") : QStringLiteral("CheckInternet"), {}, true);
    }
    if (!app.getIsChooseLanguage())
        popupManager->showChooseLanguage();
    LogKeys::sendLogShowLobby(preloader, preloader ? preloader->getHotUpdateNumberByModuleName("Lobby") : -1);
}

// Runs once; later calls return at the flag. Callbacks and animations are stopped first, so
// neither can act on a widget while the rest is being destroyed, and the shared texture caches are
// dropped last, after the widgets that may show them.
void Lobby::clear()
{
    if (m_cleared)
        return;
    m_cleared = true;
    // Replies still under way reach nothing of this Lobby.
    m_guard.invalidate();
    AudioUtils::stopBackground();
    // This is the main juggler, shared by the process, so animations started outside the Lobby on
    // it are purged too.
    platform::Juggler::main().purge();
    if (bg)
        bg->removeFromParent(true);
    bg.reset();
    if (header) {
        header->destroy();
        header->removeFromParent(true);
    }
    if (middle) {
        middle->destroy();
        middle->removeFromParent(true);
    }
    if (footer) {
        footer->destroy();
        footer->removeFromParent(true);
    }
    if (_panelBroadcast) {
        _panelBroadcast->destroy();
        _panelBroadcast->removeFromParent(true);
        _panelBroadcast.reset();
    }
    header.reset();
    middle.reset();
    footer.reset();
    // The timers go before the scene they act on.
    _cancelTutorialTimers();
    if (tutorialScence) {
        tutorialScence->destroy();
        tutorialScence->removeFromParent(true);
        tutorialScence.reset();
    }
    stepTutorialPlay = 0;
    // Iterates over the addresses of the members, so that reset empties the member itself and not
    // a copy. The spin, wheel and VIP layers are created on first use and may still be null.
    for (auto* layer : {&spinManager, &popupManager, &wheelManager, &vipManager, &bannerManager})
        if (*layer) {
            (*layer)->destroy();
            (*layer)->removeFromParent(true);
            layer->reset();
        }
    if (waitingScence) {
        waitingScence->destroy();
        waitingScence->removeFromParent(true);
        waitingScence.reset();
    }
    AppData::dispseTextureCache();
    ImageLoaderCache::disposeTexture();
}

// Hides or shows the three bars only; the background, the ticker strip and the popup layers stay
// as they are. After clear the pointers are null and are skipped.
void Lobby::showBehindLobby(bool isVisible)
{
    for (platform::DisplayObject* bar : {static_cast<platform::DisplayObject*>(header.get()),
                                         static_cast<platform::DisplayObject*>(middle.get()),
                                         static_cast<platform::DisplayObject*>(footer.get())})
        if (bar)
            bar->setVisible(isVisible);
}

void Lobby::initDataUser()
{
    AppData::setUser(preloader ? preloader->userInfo() : nullptr);
    if (header)
        header->initUserData();
}

// --- server configuration --------------------------------------------------------

void Lobby::_getConfigServer()
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    // Three outcomes: an unhandled reply shows its own notice code, a handled but unreadable one
    // shows the no-callback code, and in both cases _isGetConfigSuccess stays as it was. Otherwise
    // the flag is set and the payload applied.
    ws->call({QJsonObject{{"an", "gc"}}}, m_guard.wrap([this](const WebReply& reply) {
                 // An enciphered payload that decoded to nothing (no object, or an
                 // empty one) is a configuration that cannot be read.
                 const bool unreadable = reply.enciphered() && reply.payload().isEmpty();
                 if (!reply.handled() || unreadable) {
                     // A configuration that cannot be deciphered applies nothing
                     // and counts as failed: the notice, and a returning network asks again.
                     if (popupManager)
                         popupManager->showNotifyByErrorCode(reply.handled() ? K::ERROR_CODE_API_NOT_RETURN_CALLBACK
                                                                             : reply.noticeCode());
                     return;
                 }
                 // Only a reply the server handled counts: a returning network asks again otherwise.
                 _isGetConfigSuccess = true;
                 if (!preloader)
                     return;
                 applyServerConfig(preloader->getConfigData(), reply.payload(), reply.data());
                 // Reads the flag applyServerConfig has just written, so it has to follow that
                 // call. Nothing here takes the bars back out of review mode.
                 if (LobbyManifest::isReview()) {
                     if (middle)
                         middle->actionIsModeReview();
                     if (header)
                         header->actionIsModeReview();
                 }
             }));
}

// --- cached sign-in ------------------------------------------------------------

QString Lobby::cachedToken() const
{
    // The saved sign-in record comes first; the token held by UserInfo is used only when that
    // record has none. The result may be empty.
    const QString tk = AppInfo::getInstance().getUserInfoWhenLogin().value("tk").toString();
    if (!tk.isEmpty())
        return tk;
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    return user ? user->Token() : QString();
}

// Signs in from the saved record in two steps: a complete record is shown at once, and the server
// is then asked to refresh it. Also called again by _onUpdateUserInfoFail after a token renewal.
void Lobby::_callLogin()
{
    AppInfo& app = AppInfo::getInstance();
    if (app.getKeyLogin() == 0)
        return;
    const QJsonObject cached = app.getUserInfoWhenLogin();
    // Both fields are needed to show the cached account. If either is missing, the refresh below
    // is still requested, and login is marked only when it succeeds.
    if (!cached.value("ui").toString().isEmpty() && !cached.value("tk").toString().isEmpty()) {
        app.setHasLogin(true);
        LoginApi::onCallLoginByCache(cached);
    }
    LoginApi::onUpdateUserInfo(cached.value("tk").toString(), m_guard.wrap([] { AppInfo::getInstance().setHasLogin(true); }),
                               m_guard.wrap([this](int code) { _onUpdateUserInfoFail(code); }));
}

// An expired token or a sign-in elsewhere is answered by one renewal and a new attempt. Traced:
// the first expiry sends ReNewToken, a new token sets the flag and calls _callLogin, and a second
// expiry finds the flag set and shows the notice instead of renewing again.
void Lobby::_onUpdateUserInfoFail(int code)
{
    if (code == K::ERROR_TOKEN_EXPIRE || code == K::ERROR_LOGIN_OTHER) {
        if (m_renewedThisAttempt) {
            // Renewed once already: the sign-in is void.
            if (popupManager)
                popupManager->showNotifyByErrorCode(K::ERROR_LOGIN_OTHER);
            return;
        }
        IWebService* ws = preloader ? preloader->webService() : nullptr;
        if (!ws)
            return;
        ws->call({QJsonObject{{"an", "ReNewToken"}}, QJsonObject{{"tk", cachedToken()}}},
                 m_guard.wrap([this](const WebReply& reply) {
                     // No reply at all is reported as a connection problem; a reply that refuses,
                     // or brings no token, falls through to the notice that the sign-in is void.
                     if (!reply.received()) {
                         if (popupManager)
                             popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                         return;
                     }
                     const QString token = reply.dataText().value_or(QString());
                     if (reply.codeIs(K::SUCCESS) && !token.isEmpty()) {
                         if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
                             user->setToken(token);
                         // Set before _callLogin, so the flag already holds if the new attempt
                         // fails straight away.
                         m_renewedThisAttempt = true;
                         _callLogin();
                         return;
                     }
                     if (popupManager)
                         popupManager->showNotifyByErrorCode(K::ERROR_LOGIN_OTHER);
                 }));
        return;
    }
    // Other failure codes pass without a notice, and the cached account stays shown.
    if (code == K::ERROR_USER_NOT_LOGIN && popupManager)
        popupManager->showNotifyByErrorCode(K::ERROR_USER_NOT_LOGIN);
}

void Lobby::_afterLoginSuccessByCache()
{
    AppData::setUser(preloader ? preloader->userInfo() : nullptr);
    if (header)
        header->initUserDataByCache();
    // The cached account's purchases not yet credited or consumed, also when
    // its refresh does not answer.
    PurchaseCredits::instance().creditPending();
}

void Lobby::_afterLogoutSuccess()
{
    // The tutorial is the signed-in account's: a sign-out ends it with every control given back.
    _endTutorial();
    PopupWheel::isHaveLuckySpin = false;
    // Parsing an empty object is how the account's fields are reset, here and in
    // logoutNotClearCache.
    if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
        user->parseDataLogin(QJsonObject());
    if (header)
        header->isVisibleUserInfo(false);
    if (footer) {
        footer->setDisableBtnWheel(false);
        footer->updateNumUserOnline(int(AppData::listUserOnline.size()));
        footer->updateJackpotNum(-1);
    }
}

// The lighter sign-out: it ends the tutorial, empties the user record and hides the header's card,
// but leaves the wheel state and the footer untouched.
void Lobby::logoutNotClearCache()
{
    _endTutorial();
    if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
        user->parseDataLogin(QJsonObject());
    if (header)
        header->isVisibleUserInfo(false);
}

// Sends the same "gu" request as _updateIsHaveDeposit but copies only four fields into UserInfo,
// so the token, balance and the rest of the record stay as they are.
void Lobby::updateDepositInfo()
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "gu"}}}, m_guard.wrap([this](const WebReply& reply) {
                 // Tested before the code, so an enciphered reply is dropped silently and never
                 // reaches the notice below.
                 if (reply.enciphered())
                     return;
                 if (!reply.codeIs(K::SUCCESS)) {
                     if (popupManager)
                         popupManager->showNotifyByErrorCode(reply.noticeCode());
                     return;
                 }
                 // An absent flag is false, an absent profile mark 0.
                 const ReplyFields d = reply.data();
                 if (UserInfo* user = preloader ? preloader->userInfo() : nullptr) {
                     user->setIsShowDeposit(json::isTruthy(d.value(K::IS_SHOW_DEPOSIT)));
                     user->setIsShowWithdraw(json::isTruthy(d.value(K::IS_SHOW_WITHDRAW)));
                     user->setIsShowTransfer(json::isTruthy(d.value(K::IS_SHOW_TRANSFER)));
                     user->setHasUpdateInfo(d.int32(K::HAS_UPDATE_INFO).value_or(0));
                 }
             }));
}

// In review mode only a notice is shown and no address is opened.
void Lobby::openLinkTelegram()
{
    if (LobbyManifest::isReview()) {
        ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
        if (popupManager)
            popupManager->showNotifyError(texts ? texts->textGame("key_coming_soon") : QStringLiteral("key_coming_soon"));
        return;
    }
    AppInfo& app = AppInfo::getInstance();
    const QJsonObject outLink = preloader ? preloader->getConfigData().value("OUT_LINK").toObject() : QJsonObject();
    // Vietnamese has its own link, and every other language shares LinkTelegram. A missing entry
    // gives an empty string, which has no host and is refused below, so nothing opens.
    const QString link = app.getKeyLanguage() == app.LANG_CODE_VIETNAM() ? outLink.value("LinkTelegramVi").toString()
                                                                         : outLink.value("LinkTelegram").toString();
    if (isUsableAddress(link))
        app.openUrl(link);
}

} // namespace mirvo::lobby
