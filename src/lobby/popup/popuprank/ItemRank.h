#pragma once

#include "general/widgets/AvatarGIF.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mirvo::lobby {

// One ranked player (a row), or the player's own box (index -1): rank medal
// or number, round avatar with frame and VIP badge, flag, name and amount.
class ItemRank : public platform::LayoutGroup {
public:
    // A whole number of a ranking row: a JSON number or the digits of a text.
    static std::optional<int> wholeNumber(const QJsonValue& v);
    static constexpr double WIDTH = 870;
    static constexpr double HEIGHT = 55;

    ItemRank(IPreloader* hub, int index);
    ~ItemRank() override;
    void updateData(const QJsonObject& entry);
    void updateMyRankInfo(const QJsonObject& entry);
    // Showing a row queues its avatar; hiding it takes it out of the queue.
    void setShown(bool shown);
    void destroy();

    int userId = -1;
    int index = -1;
    QString flagCode;
    std::shared_ptr<AvatarGIF> avatarGIF;
    std::shared_ptr<platform::Image> bg, icon, badge, frame;
    std::shared_ptr<platform::TextField> number, name, amount;
    platform::MovieClipPtr flag;

private:
    void setRank(int id);
    void setBadge(int level);
    void setFlag(const QString& code);
    void setAvatarOrPicture(const QString& url, bool queued);
    IPreloader* m_hub;
};

// The list of a ranking: three headings over the scrolling rows, or a no-data text.
class PanelListRanks : public platform::LayoutGroup {
public:
    static constexpr double VIEW_HEIGHT = 415;

    explicit PanelListRanks(IPreloader* hub);
    void updateData(const QJsonArray& rows);
    void updateNoData();
    void cull();
    void destroy();

    std::shared_ptr<platform::ScrollContainer> list;
    std::vector<std::shared_ptr<ItemRank>> shown;
    // Row views built so far, by user id, reused across tabs.
    std::map<int, std::shared_ptr<ItemRank>> views;
    // Views of rows without a player id of their own, by place.
    std::vector<std::shared_ptr<ItemRank>> placeViews;
    std::shared_ptr<platform::TextField> noData;
    std::vector<std::shared_ptr<platform::TextField>> headings;

private:
    IPreloader* m_hub;
    bool m_handlers = false;
};

} // namespace mirvo::lobby
