/*
 * Shows a column of events beside the picture of the chosen one, with a coin bar above the top
 * edge. cbShowStart draws from the list kept in _apiData, or asks the web service and lets onReply
 * draw and store the answer. updateDataListEvent rebuilds the rows and loads the first picture. A
 * tap travels from ItemEvent through PanelListEvent, which moves the active mark, to PopupEvent,
 * which hands the row's picture address to PanelContentEvent. The kept list belongs to one
 * language, and a show in another language drops it.
 */
#include "lobby/popup/popupevent/PopupEvent.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

// --- rows ---------------------------------------------------------------------------------

ItemEvent::ItemEvent(IPreloader* hub, int rowIndex) : index(rowIndex), m_hub(hub)
{
    setSize(230, 75);
    m_skin = kit::image(hub, "popup-event/event-bg-item");
    m_skin->setWidth(230);
    m_skin->setHeight(75);
    addChild(m_skin);
    title = kit::field(210, 57, QString(), kit::format("UTM Swiss CondensedBold", 16));
    title->setPosition(10, 9);
    addChild(title);
    // With the pivot in the middle of the 230 x 75 skin, a row's position is its centre.
    // PanelListEvent::updateData places the rows on that basis.
    setPivot(115, 37.5);
    ButtonUtils::addTouchEffect(this, [this](platform::TouchEvent&) {
        // Locked before the callback runs, so a second tap cannot report this row again. active()
        // keeps the lock, and unactive() lifts it once another row is chosen.
        setTouchable(false);
        if (onTouch)
            onTouch(*this);
    });
    // The first row starts as the chosen one because updateDataListEvent loads the first record's
    // picture.
    if (rowIndex == 0)
        active();
}

// Keeps the whole record, not just the title, since the tap handler in PopupEvent later reads the
// picture address from data.
void ItemEvent::updateData(const QJsonObject& record)
{
    data = record;
    const QString text = record.value("ti").toVariant().toString().toUpper();
    if (kit::language() == AppInfo::getInstance().LANG_CODE_VIETNAM())
        title->setFormat(kit::format("UTM Helve", 20));
    else
        Localize::fixLocalizeLabelByNickName(*title, text, kit::format("UTM Swiss CondensedBold", 16),
                                             kit::format("KhmerOS", 16), kit::format("Padauk", 16));
    title->setText(text);
}

void ItemEvent::active()
{
    isActive = true;
    setTouchable(false);
    m_skin->setTexture(kit::texture(m_hub, "popup-event/event-bg-item-active"));
}

void ItemEvent::unactive()
{
    isActive = false;
    setTouchable(true);
    m_skin->setTexture(kit::texture(m_hub, "popup-event/event-bg-item"));
}

PanelListEvent::PanelListEvent(IPreloader* hub) : m_hub(hub)
{
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(230, 518);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setClipContent(true);
    addChild(scroll);
}

// Rows are built anew on each call, so the selection returns to the first row and the list to its
// top.
void PanelListEvent::updateData(const QJsonArray& records)
{
    for (auto& r : rows)
        r->removeFromParent(true);
    rows.clear();
    for (int i = 0; i < records.size(); ++i) {
        auto row = std::make_shared<ItemEvent>(m_hub, i);
        // Centre positions: rows are 75 high and 77 apart, which leaves a gap of 2. Row 0 has its
        // middle at 37, row 1 at 114, row 2 at 191.
        row->setPosition(115, 37 + 77 * i);
        row->updateData(records.at(i).toObject());
        row->onTouch = [this](ItemEvent& r) {
            // The marks move first, so the outer callback finds the tapped row already active.
            updateStatusListItem(r);
            if (onTouchItem)
                onTouchItem(r);
        };
        scroll->addContent(row);
        rows.push_back(row);
    }
    scroll->setVerticalScrollPosition(0);
}

// Matches by index, which updateData makes unique within the list. The other rows all get
// unactive(), which is also what makes the previously chosen row tappable again.
void PanelListEvent::updateStatusListItem(ItemEvent& tapped)
{
    for (auto& r : rows) {
        if (r->index == tapped.index)
            r->active();
        else
            r->unactive();
    }
}

void PanelListEvent::destroy()
{
    // Cleared first because the callback holds a plain pointer to the popup that set it.
    onTouchItem = nullptr;
    rows.clear();
    removeChildren(0, -1, true);
}

// --- picture --------------------------------------------------------------------------------

PanelContentEvent::PanelContentEvent(IPreloader* hub)
{
    picture = std::make_shared<platform::ImageLoader>();
    picture->setWidth(809);
    picture->setHeight(518);
    picture->setScaleContent(true);
    picture->setMaintainAspectRatio(true);
    // Success and failure both end the spinner, so a picture that cannot be loaded does not leave
    // it turning.
    picture->addEventListener(platform::Event::COMPLETE, [this](platform::Event&) { stopSpinner(); });
    picture->addEventListener(platform::ImageLoader::IO_ERROR, [this](platform::Event&) { stopSpinner(); });
    addChild(picture);
    spinner = kit::image(hub, "loadingIcon");
    spinner->alignPivot();
    spinner->setPosition(809.0 / 2, 518.0 / 2);
    spinner->setVisible(false);
    addChild(spinner);
}

// An address equal to the last one asked for is skipped, so reopening the popup with the same
// first event starts no second load. fromList marks the picture that comes with the list; only one
// chosen by a tap may get the spinner.
void PanelContentEvent::loadUrl(const QString& url, bool fromList)
{
    if (url == shownUrl)
        return;
    shownUrl = url;
    picture->setSource(url);
    // A source that is ready at once needs no spinner either.
    if (fromList || picture->isLoaded())
        return;
    spinner->setVisible(true);
    spinner->setRotation(0);
    auto& juggler = platform::Juggler::main();
    // A quick second choice can find the last turn still running. It is removed here so that two
    // tweens do not drive the same rotation.
    juggler.removeTweens(spinner.get());
    // 6.28 is about 2 pi, one full turn in radians, so a repeat begins where the turn before it
    // ended.
    auto turn = juggler.tween(spinner, 1, {{"rotation", -6.28}});
    turn->setRepeatCount(0);
}

void PanelContentEvent::stopSpinner()
{
    platform::Juggler::main().removeTweens(spinner.get());
    spinner->setVisible(false);
}

// Tweens and listeners go before the children, so that neither the juggler nor a late load event
// acts on a panel being taken apart.
void PanelContentEvent::destroy()
{
    if (spinner)
        platform::Juggler::main().removeTweens(spinner.get());
    if (picture)
        picture->removeEventListeners();
    removeChildren(0, -1, true);
}

// --- popup -------------------------------------------------------------------------------------

PopupEvent::PopupEvent(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = JsonKeys::ID_POPUP_EVENT;
    keepAfterHide = true; // kept with its list for the next show; only the layer's teardown frees it
    isShowTitle = false;
    _initKeyLang = kit::language();
    auto bg = kit::image(hub, "popup-event/event-bg-popup");
    bg->setWidth(WIDTH);
    bg->setHeight(HEIGHT);
    addChild(bg);
    _panelListEvent = std::make_shared<PanelListEvent>(hub);
    _panelListEvent->setPosition(6, 6);
    // _panelContent is created a few lines further down. The callback reads the member only when a
    // row is tapped, and by then it is set.
    _panelListEvent->onTouchItem = [this](ItemEvent& row) {
        _panelContent->loadUrl(row.data.value("lii").toString(), false);
    };
    addChild(_panelListEvent);
    _panelContent = std::make_shared<PanelContentEvent>(hub);
    _panelContent->setPosition(240, 0);
    addChild(_panelContent);

    bgTitle = kit::image(hub, "popup-event/event-bg-title");
    // Standing on its bottom centre at y 0, the title plate lies above the popup's top edge. That
    // is why the coin text and the plus button have negative y values.
    bgTitle->alignPivot("center", "bottom");
    bgTitle->setPosition(WIDTH / 2, 0);
    addChild(bgTitle);
    // The lower limits keep the field's size positive for a small plate: a width of 60 would give
    // 60 - 90 = -30, and 10 is used instead.
    txtUserCoin = kit::field(std::max(bgTitle->width() - 90, 10.0), std::max(bgTitle->height(), 40.0), QString(),
                             kit::format("font_coin_lobby_2", 35));
    txtUserCoin->setPosition(WIDTH / 2 - bgTitle->width() / 2 + 20, -bgTitle->height());
    addChild(txtUserCoin);
    btnPlus = std::make_shared<ButtonUI>(kit::texture(hub, "popup-event/event-btn-plus"), nullptr, nullptr, nullptr, [this] {
        if (!popupManager)
            return;
        if (AppInfo::getInstance().hasLogin())
            popupManager->showPopupBuyIAP();
        else
            popupManager->showLogin();
    });
    btnPlus->setPosition(WIDTH / 2 + bgTitle->width() / 2 - 36, -bgTitle->height() / 2);
    addChild(btnPlus);

    btnClose = std::make_shared<ButtonUI>(kit::texture(hub, "btnClose"), nullptr, nullptr, nullptr, [this] {
        if (popupManager)
            popupManager->hidePopup();
    });
    btnClose->setPosition(WIDTH - 10, 10);
    addChild(btnClose);
    // Called directly as well as by the watch below, so the bar is set up even when there is no
    // user to watch.
    refreshCoinBar();
    if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
        m_balanceWatch = user->watchBalance([this](const UserInfo&) { refreshCoinBar(); });
    doneInit = true;
}

// Runs at construction, at each show and on balance changes. Without a user the amount is 0, and
// the plate, text and button are visible only after sign-in.
void PopupEvent::refreshCoinBar()
{
    // Followed at every show: the popup outlives sign-ins and coin changes.
    const bool signedIn = AppInfo::getInstance().hasLogin();
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    txtUserCoin->setText(StringUtils::formatCoin(user ? user->Coin() : 0));
    for (platform::DisplayObject* part : {static_cast<platform::DisplayObject*>(bgTitle.get()),
                                          static_cast<platform::DisplayObject*>(txtUserCoin.get()),
                                          static_cast<platform::DisplayObject*>(btnPlus.get())})
        part->setVisible(signedIn);
}

void PopupEvent::cbShowStart()
{
    ContentGeneral::cbShowStart();
    refreshCoinBar();
    // Emptying the kept list after a language change sends the code below down the request path.
    if (kit::language() != _initKeyLang) {
        _apiData = QJsonObject();
        _initKeyLang = kit::language();
    }
    // Tests the object, not the array in it. An answer without events is stored with its "events"
    // key, so it counts as kept too.
    if (!_apiData.isEmpty()) {
        if (popupManager)
            popupManager->hideWaiting();
        updateDataListEvent(_apiData.value("events").toArray());
    } else {
        IWebService* ws = preloader ? preloader->webService() : nullptr;
        if (popupManager)
            popupManager->showWaiting();
        if (ws)
            ws->call({QJsonObject{{"an", "ge"}}}, m_guard.wrap([this](const WebReply& reply) { onReply(reply); }));
    }
    // Hidden while the popup is up. cbHideComplete shows the ticker again, so the two have to stay
    // paired.
    if (Lobby* lobby = Lobby::getInstance())
        if (PanelBroadCast* ticker = lobby->broadCast())
            ticker->setVisible(false);
}

// Tells failure from an empty answer: without a list the error is shown and _apiData stays empty,
// so the next show asks again.
void PopupEvent::onReply(const WebReply& reply)
{
    if (popupManager)
        popupManager->hideWaiting();
    std::optional<QJsonArray> list;
    if (reply.received() && LobbyManifest::isReview())
        list = QJsonArray(); // review mode lists no events
    else if (reply.handled())
        list = reply.dataList();
    // Capped before both uses, so the rows and the kept copy hold the same entries.
    if (list)
        list = AppData::capEntries(*list, "events");
    if (!list) {
        if (popupManager)
            popupManager->showNotifyByErrorCode(reply.noticeCode());
        return;
    }
    updateDataListEvent(*list);
    _apiData = QJsonObject{{"events", *list}}; // the list kept for this language
}

void PopupEvent::updateDataListEvent(const QJsonArray& records)
{
    // Rows and picture stay as they are for an empty array; reading the first record below needs
    // at least one entry.
    if (records.isEmpty())
        return;
    _panelListEvent->updateData(records);
    _panelContent->loadUrl(records.at(0).toObject().value("lii").toString(), true);
}

void PopupEvent::cbHideComplete()
{
    if (Lobby* lobby = Lobby::getInstance())
        if (PanelBroadCast* ticker = lobby->broadCast())
            ticker->setVisible(true);
}

void PopupEvent::teardown()
{
    // The watch ends first, so no balance change calls refreshCoinBar while the parts are taken
    // down.
    m_balanceWatch.reset();
    if (_panelListEvent)
        _panelListEvent->destroy();
    if (_panelContent)
        _panelContent->destroy();
    if (btnPlus)
        btnPlus->destroy();
    if (btnClose)
        btnClose->destroy();
}

} // namespace mirvo::lobby
