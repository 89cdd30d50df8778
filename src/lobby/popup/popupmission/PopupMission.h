#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/popupmission/MissionParts.h"
#include "platform/runtime/Async.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSizeF>

#include <map>

namespace mirvo::lobby {

// The missions popup (id 28, whole screen on the main layer): tabs from
// "glts", each tab's missions from "gtll" fetched once per opening, the
// sorted list with its receive buttons and the award celebration.
class PopupMission : public ContentGeneral {
public:
    PopupMission(IPreloader* preloader, PopupManager* manager);

    PopupManager* getPopupManger() const { return popupManager; }
    void showPopupAward(const std::vector<MissionAwardModel>& list);
    void updateStatusAfterRecieve(int taid, int tli);

    void cbShowStart() override;

    QJsonObject dataTitleMission;
    QSizeF _sizePopup;
    int currentTabId() const { return _currentTabId; }
    bool isCached(int taid) const { return _apiData.count(taid) > 0; }

    std::shared_ptr<PanelListTabMission> tabs;
    std::shared_ptr<PanelListMission> list;
    std::shared_ptr<PanelMissionAward> award;
    std::shared_ptr<platform::Image> btnBack;

protected:
    void teardown() override;

private:
    void onTouchTab(ItemTabMission* row);
    void selectTab(const QJsonObject& tab);
    void onMissions(int taid, const QJsonArray& missions);

    int _currentTabId = -1;
    std::map<int, QJsonArray> _apiData; // each tab's mission list
};

} // namespace mirvo::lobby
