#pragma once

#include "general/contract/WebReply.h"
#include "lobby/button/ButtonUI.h"
#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/popuprank/ItemRank.h"
#include "platform/runtime/Async.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirvo::lobby {

class PopupRank;

// One ranking's tab.
class ItemTab : public platform::LayoutGroup {
public:
    ItemTab(IPreloader* hub, int index);
    void updateData(const QJsonObject& ranking);
    void active();
    void unactive();
    // The tab's title by language and the ranking's kind; a kind without a
    // title of its own shows its name.
    static QString titleFor(const QString& kind, const QString& lang);

    QJsonObject data;
    int index = 0;
    bool isActive = false;
    std::function<void(ItemTab&)> onTouch;
    std::shared_ptr<platform::Image> highlight;
    std::shared_ptr<platform::TextField> label;
};

class PanelListTabs : public platform::LayoutGroup {
public:
    PanelListTabs(IPreloader* hub, PopupRank* popup);
    void updateData(const QJsonArray& rankings);
    int getIndexTabActive() const;
    void destroy();
    std::vector<std::shared_ptr<ItemTab>> tabs;
    std::shared_ptr<platform::ScrollContainer> scroll;

private:
    void choose(ItemTab& tab);
    IPreloader* m_hub;
    PopupRank* m_popup;
};

// The rankings: one tab per ranking on the left, the ranked players of the
// active tab on the right, the player's own rank at the bottom. The replies
// come through the lobby cache's five-minute ranking cache.
class PopupRank : public ContentGeneral {
public:
    PopupRank(IPreloader* hub, PopupManager* manager);
    void cbShowStart() override;
    void cbHideComplete() override;
    void updataDataListRanks(const QJsonArray& entries);

    QJsonArray _apiData;
    bool hasApiData = false;
    std::shared_ptr<platform::Sprite> panel;
    std::shared_ptr<ButtonUI> btnClose;
    std::shared_ptr<ItemRank> myRank;
    std::shared_ptr<PanelListTabs> tabs;
    std::shared_ptr<PanelListRanks> listRanks;

protected:
    void teardown() override;

private:
    void onReply(const std::optional<WebReply>& reply);
};

} // namespace mirvo::lobby
