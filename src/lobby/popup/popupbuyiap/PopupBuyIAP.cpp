/*
 * Lays out the payment centre and routes each payment kind to its content. Once the popup starts
 * to show, the first tab is selected and its request made through the tab column. Each of the call
 * methods clears the content area, then either fetches a list through loadList or has panelContent
 * show a panel of its own. The store list is kept in m_storeCache until teardown, while deposit
 * and withdrawal lists are fetched on every call. The show and hide callbacks also move the
 * lobby's tutorial along.
 */
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PurchaseIAP.h"
#include "lobby/popup/popupbuyiap/panel/coininfo/PanelCoinInfo.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelCard.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelContentIAP.h"
#include "lobby/popup/popupbuyiap/panel/listtab/PanelListTabIAP.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

using K = JsonKeys;

PopupBuyIAP::PopupBuyIAP(IPreloader* hub, PopupManager* manager, bool tutorial) : ContentGeneral(hub, manager)
{
    // Set before the panels are built, since they are handed `this` and can read it from their
    // constructors.
    isPlayTutorial = tutorial;
    id = K::ID_POPUP_BUY_IAP;
    isShowTitle = false;
    AppInfo& app = AppInfo::getInstance();
    // panelWidth and panelHeight rest on this size and on the header, so both must exist before
    // the panels. At 1280 x 720 the content is 1280 - 263 = 1017 wide.
    sizePopup = app.getPointPositionToScreen(1280, 720);
    const double w = sizePopup.x(), h = sizePopup.y();
    // Puts the popup's middle on its parent's origin, 10 higher: at 1280 x 720 the corner lies at
    // (-640, -370).
    setPosition(-w / 2, -h / 2 - 10);

    addChild(std::make_shared<platform::Quad>(w, h, QColor(0x6F1112)));
    for (const char* name : {"popup-iap/bg-shadow", "popup-iap/bg-light"}) {
        auto layer = kit::decoration(hub, name);
        layer->setWidth(w);
        layer->setHeight(h);
        addChild(layer);
    }
    header = kit::decoration(hub, "lobby-bg-header");
    // Taken before the header is stretched, as the ratio would be 1 afterwards. A header picture
    // 1000 wide on a 1280 screen gives 1.28 and moves the title from 80 to 102.4. A picture
    // without width gives 1 instead of a division by zero.
    const double headerScale = header->width() > 0 ? w / header->width() : 1;
    header->setWidth(w);
    addChild(header);
    const double headerMiddle = header->height() / 2;

    auto title = kit::decoration(hub, app.getKeyLanguage() + "/localize-text-iap-lobby");
    title->setPivot(0, title->height() / 2);
    title->setPosition(80 * headerScale, headerMiddle - 10);
    addChild(title);

    btnHome = std::make_shared<platform::Image>(kit::texture(hub, "btn-back"));
    btnHome->setPivot(btnHome->width() / 2, btnHome->height() / 2);
    btnHome->setPosition(btnHome->width() / 2 + 4, headerMiddle - 6);
    ButtonUtils::addTouchEffect(btnHome, m_guard.wrap([this](platform::TouchEvent&) {
        if (popupManager)
            popupManager->hidePopup();
    }));
    addChild(btnHome);

    panelCoinInfo = std::make_shared<PanelCoinInfo>(hub);
    panelCoinInfo->setPosition(w / 2, headerMiddle - 10);
    addChild(panelCoinInfo);
    // The badge follows the player's balance.
    if (UserInfo* user = hub ? hub->userInfo() : nullptr)
        m_balanceWatch = user->watchBalance([this](const UserInfo&) { refreshCoin(); });

    const double columnTop = header->height();
    panelListTab = std::make_shared<PanelListTabIAP>(hub, this, 255, h - columnTop);
    panelListTab->setPosition(0, columnTop);

    // Created after the tab column but added before it, so the column lies above the content where
    // they meet. The content starts at 260, just right of the 255 wide column.
    panelContent = std::make_shared<PanelContentIAP>(hub, this);
    panelContent->setPosition(260, app.getPointPositionToScreen(0, 100).y());
    addChild(panelContent);
    addChild(panelListTab);

    purchaseIAP = std::make_shared<PurchaseIAP>(hub, manager, this);
    addChild(purchaseIAP);
    purchaseIAP->setup();

    buildFooter();
    doneInit = true;
}

PopupBuyIAP::~PopupBuyIAP() = default;

// The fallback of 100 keeps the panel sizes usable once teardown has dropped the header.
double PopupBuyIAP::headerHeight() const { return header ? header->height() : 100; }
double PopupBuyIAP::footerHeight() const { return 84; }

void PopupBuyIAP::buildFooter()
{
    const double w = sizePopup.x();
    bgFooter = std::make_shared<platform::Sprite>();
    auto plate = std::make_shared<platform::Quad>(w, footerHeight(), QColor(0x3A0708));
    bgFooter->addChild(plate);
    auto btn = std::make_shared<platform::Image>(kit::texture(preloader, "btn-telegram"));
    btn->setPivot(btn->width() / 2, btn->height() / 2);
    btn->setPosition(w - 35 - btn->width() / 2, footerHeight() / 2);
    ButtonUtils::addTouchEffect(btn, m_guard.wrap([this](platform::TouchEvent&) {
        if (LobbyManifest::isReview()) {
            if (popupManager)
                popupManager->showNotifyError(kit::text(preloader, "key_coming_soon"));
            return;
        }
        if (Lobby* lobby = Lobby::getInstance())
            lobby->openLinkTelegram();
    }));
    bgFooter->addChild(btn);
    // The text ends 10 left of the button. With a width of 1280 and a button 60 wide, that is 1280
    // - 35 - 60 - 10 = 1175, so the field starts at 280 and is 895 wide.
    const double right = w - 35 - btn->width() - 10;
    m_support = kit::field(right - 280, footerHeight(), kit::text(preloader, "key_text_ins_support"),
                           kit::scriptFormat("UTM Swiss Condensed", 24, Qt::white, "right"));
    m_support->setX(280);
    bgFooter->addChild(m_support);
    // At a height of 720 the footer starts at 636, which is also where panelHeight ends the
    // content.
    bgFooter->setY(sizePopup.y() - footerHeight());
    addChild(bgFooter);
}

// The shared path of the three fetched lists: `type` picks the method that fills the content area,
// and `cache` keeps the data for later calls.
void PopupBuyIAP::loadList(const QString& action, int type, bool cache)
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", action}}}, m_guard.wrap([this, type, cache](const WebReply& reply) {
                 // pay::answered comes first in the test because it also takes down the overlay,
                 // which must happen even for a reply without data. Such a reply leaves the
                 // content area hidden.
                 if (!pay::answered(popupManager, reply) || !reply.hasData())
                     return;
                 if (cache)
                     m_storeCache = reply.dataValue();
                 if (type == pay::IAP_ID)
                     panelContent->updateListItemPay(reply.dataValue(), type);
                 else
                     panelContent->updateListWallet(reply.dataValue(), type);
             }));
}

void PopupBuyIAP::callDeposit()
{
    // The overlay raised here is taken down by pay::answered when the reply reaches loadList.
    if (popupManager)
        popupManager->showWaiting();
    panelContent->hideContent();
    loadList("gw", pay::DEPOSIT_ID, false);
}

void PopupBuyIAP::callIAP()
{
    panelContent->hideContent();
    // With the list at hand there is no request and so no overlay, which only a reply would take
    // down.
    if (m_storeCache) {
        panelContent->updateListItemPay(*m_storeCache, pay::IAP_ID);
        return;
    }
    if (popupManager)
        popupManager->showWaiting();
    loadList("gi", pay::IAP_ID, true);
}

void PopupBuyIAP::callWithdraw()
{
    if (popupManager)
        popupManager->showWaiting();
    panelContent->hideContent();
    loadList("gwd", pay::WITHDRAW_ID, false);
}

void PopupBuyIAP::callHistroy()
{
    // No request is sent from here and no overlay is raised; the content area handles the history
    // itself.
    panelContent->hideContent();
    panelContent->showHistory();
}

void PopupBuyIAP::callSMS()
{
    panelContent->hideContent();
    panelContent->showSMS();
}

void PopupBuyIAP::callCard()
{
    panelContent->hideContent();
    panelContent->showCard();
}

void PopupBuyIAP::visibleWithdraw(bool value)
{
    // Does nothing while the tab column doesn't exist, which is the case early in the constructor
    // and after teardown.
    if (panelListTab)
        panelListTab->showAndHideComponent(pay::WITHDRAW_ID, value);
}

void PopupBuyIAP::refreshCoin()
{
    // The user held by AppData comes first, and the hub's is used only when there is none. With
    // neither, the badge keeps its last value.
    UserInfo* user = AppData::user() ? AppData::user() : (preloader ? preloader->userInfo() : nullptr);
    if (panelCoinInfo && user)
        panelCoinInfo->update(user->Coin());
}

// Takes the content area and the home button away for good. Both pointers are null afterwards, and
// the tests in cbShowStart, teardown and watchesKeyboardPoint rely on that.
void PopupBuyIAP::resetPlayTutorialStep4()
{
    if (panelContent) {
        panelContent->removeFromParent(true);
        panelContent.reset();
    }
    if (btnHome) {
        btnHome->removeFromParent(true);
        btnHome.reset();
    }
}

void PopupBuyIAP::cbShowStart()
{
    ContentGeneral::cbShowStart();
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep3();
    refreshCoin();
    // Selecting a tab and calling its request are separate steps, and with no tab to select
    // nothing is requested.
    if (panelListTab && panelContent)
        if (ItemTabIAP* first = panelListTab->selectFirst())
            panelListTab->callApi(first);
}

void PopupBuyIAP::cbShowComplete()
{
    // Step 4 waits until the popup is fully shown and runs only when the tutorial opened it.
    if (isPlayTutorial)
        if (Lobby* lobby = Lobby::getInstance())
            lobby->playTutorialStep4();
}

void PopupBuyIAP::cbHideStart()
{
    // Unlike the start of step 4, this reaches the lobby on every close, whether or not the
    // tutorial opened the popup.
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep4();
}

void PopupBuyIAP::cbHideComplete()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->playTutorialStep5();
}

void PopupBuyIAP::teardown()
{
    // Ended first, so that a balance change can't call refreshCoin while the panels are being
    // taken apart.
    m_balanceWatch.reset();
    // A running tween must not go on working on the button after it is released below.
    if (btnHome)
        platform::Juggler::main().removeTweens(btnHome.get());
    // The panels are disposed while header, manager and the other members are still in place, and
    // the references are dropped only after the last of them.
    if (purchaseIAP)
        purchaseIAP->dispose();
    if (panelContent)
        panelContent->dispose();
    if (panelListTab)
        panelListTab->dispose();
    if (panelCoinInfo)
        panelCoinInfo->dispose();
    header.reset();
    btnHome.reset();
    panelCoinInfo.reset();
    panelListTab.reset();
    panelContent.reset();
    purchaseIAP.reset();
    bgFooter.reset();
    m_support.reset();
    // The next request for the store list goes to the service again.
    m_storeCache.reset();
}

bool PopupBuyIAP::watchesKeyboardPoint()
{
    // The card panel's inputs are the centre's only ones: lifted while it shows.
    return ContentGeneral::watchesKeyboardPoint() && panelContent && panelContent->panelCard &&
           panelContent->panelCard->visible();
}

} // namespace mirvo::lobby
