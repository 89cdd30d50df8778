/*
 * Lays out the full-screen missions view and loads it in two steps: the tab list when the popup
 * starts to show, then the missions of the chosen tab. Missions are cached by tab id in _apiData,
 * so going back to a loaded tab sends no request. _currentTabId names the tab on display and
 * decides whether an arriving list may be drawn. Received missions are marked in the cache, and
 * teardown disposes of the parts before releasing them.
 */
#include "lobby/popup/popupmission/PopupMission.h"

#include "lobby/data/AppData.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

PopupMission::PopupMission(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = K::ID_POPUP_MISSION;
    isShowTitle = false;
    AppInfo& app = AppInfo::getInstance();
    const QPointF size = app.getPointPositionToScreen(1280, 720);
    // On a screen of 1280 x 720 this gives (-640, -370); the children below then use coordinates
    // counted from the view's top left corner.
    _sizePopup = QSizeF(size.x(), size.y());
    // The frame (0 x 0) stands at the screen's centre, 10 px low.
    setPosition(-size.x() / 2, -size.y() / 2 - 10);

    auto bg = kit::image(hub, QStringLiteral("bg-popup-fullscreen"));
    bg->setWidth(size.x());
    bg->setHeight(size.y());
    bg->setY(size.y() - bg->height());
    addChild(bg);
    auto bar = kit::image(hub, QStringLiteral("lobby-bg-header"));
    const double barW = bar->width(), barH = bar->height();
    const QPointF barSize = app.getPointPositionToScreen(barW, barH);
    bar->setWidth(barSize.x());
    bar->setHeight(barSize.y());
    bar->setTouchable(false);
    addChild(bar);
    // Scale of the header against its picture's own size; a picture with no size gives 1 instead
    // of a division by zero. A bar 1280 wide shown at 1600 gives sx = 1.25, which puts the heading
    // at x = 160.
    const double sx = barW > 0 ? barSize.x() / barW : 1, sy = barH > 0 ? barSize.y() / barH : 1;
    auto heading = kit::image(hub, QStringLiteral("localize-text-achievement-lobby"));
    heading->alignPivot();
    heading->setPosition(128 * sx, barSize.y() / 2 - 10 * sy);
    heading->setTouchable(false);
    addChild(heading);
    btnBack = kit::image(hub, QStringLiteral("btn-back"));
    btnBack->alignPivot();
    // The pivot is at the button's middle, so half its size as position puts its corner at the
    // view's origin.
    btnBack->setPosition(btnBack->width() / 2, btnBack->height() / 2);
    btnBack->setName(QStringLiteral("btnBack"));
    ButtonUtils::TapOptions back; // no click sound
    back.click = false;
    back.baseScale = btnBack->scaleX();
    ButtonUtils::addTap(btnBack, m_guard.wrap([this](platform::TouchEvent&) {
        if (popupManager)
            popupManager->hidePopup();
    }), std::move(back));
    addChild(btnBack);

    // The parts receive this while the constructor is still running: when the list is built, tabs
    // and award are still null. Their constructors may store the pointer but cannot count on its
    // other parts.
    list = std::make_shared<PanelListMission>(hub, this);
    list->setPosition(260, app.getPointPositionToScreen(0, 100).y());
    addChild(list);
    tabs = std::make_shared<PanelListTabMission>(hub, this);
    tabs->setPosition(0, size.y() - tabs->columnHeight());
    tabs->cbOnTouchItem = m_guard.wrap([this](ItemTabMission* row) { onTouchTab(row); });
    addChild(tabs);
    award = std::make_shared<PanelMissionAward>(hub, this);
    award->cbHide = [] {};
    addChild(award);
    doneInit = true;
}

void PopupMission::showPopupAward(const std::vector<MissionAwardModel>& awards)
{
    if (award)
        award->show(awards);
}

// Changes the cached records only and redraws nothing. The mark shows when the tab is next drawn
// from the cache, where otherwise the old status would return. A tab that is not cached is
// ignored.
void PopupMission::updateStatusAfterRecieve(int taid, int tli)
{
    auto it = _apiData.find(taid);
    if (it == _apiData.end())
        return;
    QJsonArray& missions = it->second;
    for (qsizetype i = 0; i < missions.size(); ++i) {
        // toObject gives a copy, so the changed record has to be put back with replace. The loop
        // does not stop at the first match: records sharing the same "tli" are all marked.
        QJsonObject m = missions.at(i).toObject();
        if (ReplyValue::int32(m.value("tli")) == tli) {
            m.insert("sta", 2);
            missions.replace(i, m);
        }
    }
}

void PopupMission::cbShowStart()
{
    ContentGeneral::cbShowStart();
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws || !popupManager)
        return;
    popupManager->showWaiting();
    ws->call({QJsonObject{{"an", "glts"}}}, m_guard.wrap([this](const WebReply& reply) {
                 // Done before the reply is examined, so that the early returns below do not leave
                 // the waiting sign up.
                 popupManager->hideWaiting(true, false);
                 if (!reply.handled()) {
                     popupManager->showNotifyByErrorCode(reply.noticeCode());
                     return;
                 }
                 // A handled reply without a list is treated like an empty one: no tabs, no
                 // selection and no notice.
                 const QJsonArray tabList = reply.dataList().value_or(QJsonArray());
                 if (tabList.isEmpty())
                     return;
                 tabs->updateData(AppData::capEntries(tabList, "mission tabs"));
                 selectTab(tabList.first().toObject());
             }));
}

void PopupMission::onTouchTab(ItemTabMission* row)
{
    tabs->updateStatusItem(row);
    selectTab(row->data);
}

void PopupMission::selectTab(const QJsonObject& tab)
{
    dataTitleMission = tab;
    // Emptied before anything can return, so the previous tab's missions do not stay under the new
    // choice while a request runs or after it fails.
    list->clearData();
    // A tab without a whole id has no list to ask for.
    const int taid = ReplyValue::int32(tab.value("taid")).value_or(-1);
    // Stored even when it is -1. Otherwise a late reply for the previous tab would still match and
    // fill the list of a tab that has no id.
    _currentTabId = taid;
    if (taid < 0)
        return;
    // An empty list that was cached also counts as found and is not asked for again.
    if (auto it = _apiData.find(taid); it != _apiData.end()) {
        onMissions(taid, it->second);
        return;
    }
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws || !popupManager)
        return;
    popupManager->showWaiting();
    // The id is captured by value because the choice may change while the request runs. If tab 3
    // is chosen and then tab 5, the reply for 3 is stored under 3, but onMissions sees that 3 is
    // not 5 and draws nothing.
    ws->call({QJsonObject{{"an", "gtll"}}, QJsonObject{{"taid", taid}}}, m_guard.wrap([this, taid](const WebReply& reply) {
                 popupManager->hideWaiting(true, false);
                 if (!reply.handled()) {
                     popupManager->showNotifyByErrorCode(reply.noticeCode());
                     return;
                 }
                 const auto missions = reply.dataList();
                 if (!missions)
                     return; // nothing cached: the next choice of the tab asks again
                 const QJsonArray kept = AppData::capEntries(*missions, "missions");
                 // emplace leaves an existing entry alone, so a second reply for the same tab does
                 // not replace the stored list and the received marks in it.
                 _apiData.emplace(taid, kept);
                 onMissions(taid, kept);
             }));
}

void PopupMission::onMissions(int taid, const QJsonArray& missions)
{
    if (taid != _currentTabId)
        return;
    list->updateData(missions);
}

// Dispose comes before reset because the parts are also children of the popup: letting go of these
// pointers alone would not end them. The null tests allow for parts that are already gone.
void PopupMission::teardown()
{
    if (btnBack)
        platform::Juggler::main().removeTweens(btnBack.get());
    if (tabs)
        tabs->dispose();
    if (list)
        list->dispose();
    if (award)
        award->dispose();
    tabs.reset();
    list.reset();
    award.reset();
    dataTitleMission = {};
}

} // namespace mirvo::lobby
