/*
 * Shows the rankings popup. A request goes out as the popup starts to show, and its reply becomes
 * one tab per ranking plus the rows of the first one. A tab keeps its ranking's JSON, so choosing
 * another tab refills the list from that copy without a new request. The tab reports its tap to
 * the column, which switches the highlights and then calls back into the popup. The popup splits
 * the entries between the scrolling rows and the player's own box. The lobby's ticker is hidden on
 * show and brought back on hide.
 */
#include "lobby/popup/popuprank/PopupRank.h"

#include "general/contract/IPreloader.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/AppData.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"

namespace mirvo::lobby {

namespace {
// Distance from the top of one tab to the top of the next: tab 2 starts at 126.
constexpr double TAB_GAP = 63;
}

// --- tabs -------------------------------------------------------------------------------

QString ItemTab::titleFor(const QString& rawKind, const QString& lang)
{
    // Compared in lower case, so "TopRich" and "toprich" get the same title. An unknown kind
    // leaves early with its raw name in capitals: "topWin" gives "TOPWIN" in every language.
    const QString kind = rawKind.toLower();
    const bool rich = kind == "toprich", vip = kind == "topvip";
    if (!rich && !vip)
        return rawKind.toUpper();
    if (lang == "km")
        return rich ? QStringLiteral("កំពូលអ្នកមាន") : QStringLiteral("កំពូលវីអាយភី");
    if (lang == "my")
        return rich ? QStringLiteral("ထိပ်တန်းချမ်းသာ") : QStringLiteral("ထိပ်တန်း VIP");
    if (lang == "vi")
        return rich ? QStringLiteral("TOP ĐẠI GIA") : QStringLiteral("TOP VIP");
    // Languages other than km, my and vi end here with the English title.
    return rich ? QStringLiteral("TOP RICH") : QStringLiteral("TOP VIP");
}

ItemTab::ItemTab(IPreloader* hub, int tabIndex) : index(tabIndex), isActive(tabIndex == 0)
{
    auto strip = kit::image(hub, "popup-ranking/bg-lining-content-tab");
    addChild(strip);
    setSize(strip->width(), strip->height());
    highlight = kit::image(hub, "popup-ranking/tab-highlight");
    highlight->setVisible(isActive);
    highlight->setTouchable(false);
    addChild(highlight);
    // The field starts at 10 and is 20 narrower than the strip, which leaves 10 free on both
    // sides; the lower bound keeps the width positive for a very narrow strip.
    label = kit::field(std::max(strip->width() - 20, 1.0), strip->height(), QString(),
                       kit::format("UTM Swiss Condensed", 24, Qt::white, "left"));
    label->setX(10);
    addChild(label);
    ButtonUtils::addTap(this, [this] {
        if (isActive)
            return;
        // Closed to touch before the callback runs, so a second tap cannot ask for the same list
        // again. unactive() opens the tab once another one is chosen.
        setTouchable(false);
        if (onTouch)
            onTouch(*this);
    });
}

void ItemTab::updateData(const QJsonObject& ranking)
{
    // Kept whole because PanelListTabs::choose() later reads the rows under "evtd" from it.
    data = ranking;
    const QString lang = kit::language();
    Localize::fixFontLocalizeLabel(*label, kit::format("UTM Swiss Condensed", 24, Qt::white, "left"),
                                   kit::format("KhmerOS", 24, Qt::white, "left"),
                                   kit::format("Padauk", 24, Qt::white, "left"));
    label->setText(titleFor(ranking.value("et").toString(), lang));
    // Text in the Khmer and Burmese fonts is raised by 3; the other languages stay at 0.
    label->setY(lang == "km" || lang == "my" ? -3 : 0);
}

void ItemTab::active()
{
    isActive = true;
    setTouchable(false);
    highlight->setVisible(true);
}

void ItemTab::unactive()
{
    isActive = false;
    setTouchable(true);
    highlight->setVisible(false);
}

PanelListTabs::PanelListTabs(IPreloader* hub, PopupRank* popup) : m_hub(hub), m_popup(popup)
{
    setSize(205, 485);
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(205, 485);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setClipContent(true);
    addChild(scroll);
}

// Rebuilds the column from nothing. The first tab is marked active without going through choose(),
// so the rows are not filled from here: the caller does that, as onReply() does with ranking 0.
void PanelListTabs::updateData(const QJsonArray& rankings)
{
    for (auto& t : tabs)
        t->removeFromParent(true);
    tabs.clear();
    for (int i = 0; i < rankings.size(); ++i) {
        auto tab = std::make_shared<ItemTab>(m_hub, i);
        tab->setY(TAB_GAP * i);
        tab->updateData(rankings.at(i).toObject());
        tab->onTouch = [this](ItemTab& t) { choose(t); };
        scroll->addContent(tab);
        tabs.push_back(tab);
    }
    if (!tabs.empty())
        tabs.front()->active();
}

// Gives 0 both when the first tab is active and when there are no tabs, so the result alone does
// not prove that a tab exists.
int PanelListTabs::getIndexTabActive() const
{
    for (const auto& t : tabs)
        if (t->isActive)
            return t->index;
    return 0;
}

void PanelListTabs::choose(ItemTab& chosen)
{
    // Releasing the other tabs first leaves exactly one active tab by the time the popup is asked
    // for new rows.
    for (auto& t : tabs)
        if (t.get() != &chosen)
            t->unactive();
    chosen.active();
    if (m_popup)
        m_popup->updataDataListRanks(chosen.data.value("evtd").toArray());
}

void PanelListTabs::destroy()
{
    // A plain pointer back to the popup that owns this column; cleared first so that choose() can
    // no longer call into it.
    m_popup = nullptr;
    tabs.clear();
    removeChildren(0, -1, true);
}

// --- the popup ---------------------------------------------------------------------------

PopupRank::PopupRank(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = JsonKeys::ID_POPUP_RANK;
    isShowTitle = false;
    setY(-10);
    const QPointF centre = AppInfo::getInstance().getPointPositionToScreen(640, 360);
    panel = std::make_shared<platform::Sprite>();
    auto bg = kit::image(hub, "bg-ranking");
    panel->addChild(bg);
    const double w = bg->width(), h = bg->height();
    panel->setPosition(centre.x() - w / 2, centre.y() + 17 - h / 2);
    addChild(panel);

    tabs = std::make_shared<PanelListTabs>(hub, this);
    tabs->setPosition(0, 125);
    panel->addChild(tabs);
    listRanks = std::make_shared<PanelListRanks>(hub);
    listRanks->setPosition(207, 85);
    panel->addChild(listRanks);
    myRank = std::make_shared<ItemRank>(hub, -1);
    // The box ends 7 from the panel's right edge and its middle lies 36 above the bottom. With a
    // panel 1100 wide, x is 1100 - 7 - 870 = 223.
    myRank->setPosition(w - 7 - ItemRank::WIDTH, h - 36 - ItemRank::HEIGHT / 2);
    panel->addChild(myRank);
    auto deco = kit::image(hub, "popup-ranking/bg-deco");
    deco->alignPivot("center", "bottom");
    deco->setPosition(100, 132);
    // The decoration reaches down to 132 while the tabs start at 125, so it must let touches
    // through to them.
    deco->setTouchable(false);
    panel->addChild(deco);

    auto plate = kit::image(hub, "popup-ranking/bg-title");
    plate->alignPivot();
    plate->setPosition(w / 2, 0);
    plate->setTouchable(false);
    panel->addChild(plate);
    auto titleImage = kit::image(hub, "localize-title-ranking");
    titleImage->alignPivot();
    titleImage->setPosition(w / 2, 0);
    titleImage->setTouchable(false);
    panel->addChild(titleImage);
    btnClose = std::make_shared<ButtonUI>(kit::texture(hub, "popup-ranking/close"), nullptr, nullptr, nullptr, [this] {
        if (popupManager)
            popupManager->hidePopup();
    });
    btnClose->setPosition(w - 10, 10);
    panel->addChild(btnClose);
    doneInit = true;
}

void PopupRank::cbShowStart()
{
    ContentGeneral::cbShowStart();
    if (Lobby* lobby = Lobby::getInstance())
        if (PanelBroadCast* ticker = lobby->broadCast())
            ticker->setVisible(false);
    // Paired with the hideWaiting() at the top of onReply().
    if (popupManager)
        popupManager->showWaiting();
    AppData::getAPIRankData(m_guard.wrap([this](const std::optional<WebReply>& reply) { onReply(reply); }));
}

void PopupRank::onReply(const std::optional<WebReply>& reply)
{
    // Taken down before the outcome is looked at, so each of the early returns below also ends the
    // wait.
    if (popupManager)
        popupManager->hideWaiting();
    if (!reply) {
        // No ranking after the retries, or no answer at all.
        if (popupManager)
            popupManager->showNotifyByErrorCode(6666);
        return;
    }
    // An answer that is not ok ends here without a notice and leaves _apiData and hasApiData as
    // they were.
    if (!reply->ok())
        return;
    const QJsonArray d = reply->dataList().value_or(QJsonArray());
    _apiData = d;
    // Set for an empty list too: it means that an ok answer came, not that there is something to
    // show.
    hasApiData = true;
    if (d.isEmpty())
        return;
    tabs->updateData(d);
    updataDataListRanks(d.at(0).toObject().value("evtd").toArray());
}

void PopupRank::updataDataListRanks(const QJsonArray& list)
{
    const QJsonArray entries = AppData::capEntries(list, "ranking");
    if (entries.isEmpty()) {
        // Stands in for a server entry, with the same keys, so updateMyRankInfo() can take either.
        // Without user info it carries just the id of -1.
        QJsonObject own{{"id", -1}};
        if (UserInfo* user = preloader ? preloader->userInfo() : nullptr) {
            own.insert("au", user->Avatar());
            own.insert("vlv", user->VipLevel());
            own.insert("dn", user->DisplayName());
            own.insert("uc", user->Coin());
            own.insert("ui", user->UserID());
        }
        myRank->updateMyRankInfo(own);
        myRank->setVisible(true);
        listRanks->updateNoData();
        return;
    }
    const int me = preloader && preloader->userInfo() ? preloader->userInfo()->UserID() : 0;
    QJsonArray rows;
    std::optional<QJsonObject> mine;
    for (const QJsonValue& v : entries) {
        const QJsonObject e = v.toObject();
        // An entry whose "ui" is not a whole number yields no value and so never matches. If
        // several entries match, the last one wins.
        if (ItemRank::wholeNumber(e.value("ui")) == me)
            mine = e;
        // An id of -1 marks an entry that gets no row. The player's own entry with id -1 fills
        // just the box, while with id 7 it fills the box and a row. An entry without a readable id
        // is kept, since no value differs from -1.
        if (ItemRank::wholeNumber(e.value("id")) != -1)
            rows << e;
    }
    if (mine) {
        myRank->updateMyRankInfo(*mine);
        myRank->setVisible(true);
    }
    listRanks->updateData(rows);
}

void PopupRank::cbHideComplete()
{
    // Undoes the hiding done in cbShowStart().
    if (Lobby* lobby = Lobby::getInstance())
        if (PanelBroadCast* ticker = lobby->broadCast())
            ticker->setVisible(true);
}

void PopupRank::teardown()
{
    // The pointers are tested because a part may not have been built.
    if (listRanks)
        listRanks->destroy();
    if (myRank)
        myRank->destroy();
    if (tabs)
        tabs->destroy();
    if (btnClose)
        btnClose->destroy();
}

} // namespace mirvo::lobby
