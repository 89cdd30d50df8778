/*
 * Declares the widgets that PopupMission builds and steers. Records travel down as JSON through
 * the updateData methods, and choices travel back up through callbacks that hand over the touched
 * row. The widgets keep raw, non-owning pointers to the preloader and the popup, so those two have
 * to live as long as a widget uses them.
 */
#pragma once

// The missions popup's parts: the constants and the award record, the tab
// column and its rows, the mission list and its rows (with the receive
// request "ft") and the award celebration.
#include "general/contract/IPreloader.h"
#include "general/widgets/ButtonUtils.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <vector>

namespace mirvo::lobby {

// Forward declared because PopupMission.h includes this header, and an include in the other
// direction would be circular. Pointers are all that is needed here.
class PopupMission;

struct MissionStatus {
    // Values of a mission's "sta" field. PopupMission::updateStatusAfterRecieve writes 2,
    // Received, into its cached records.
    static constexpr int UnAllowGet = 0, AllowGet = 1, Received = 2, Expired = 3;
};
struct MissionAwardType {
    static constexpr int Coin = 1;
};

struct MissionAwardModel {
    MissionAwardModel(std::int32_t type = 0, double value = 0) : type(type), value(value) {}
    std::int32_t type = 0;
    double value = 0;
};

// Rows that hide while they lie wholly outside their scroll container.
void cullRows(platform::ScrollContainer& container, const std::vector<platform::DisplayObjectPtr>& rows);

class ItemTabMission : public platform::Sprite {
public:
    ItemTabMission(IPreloader* preloader, PopupMission* popup);
    static constexpr double DRAG_LIMIT = 15;

    void updateData(const QJsonObject& data);
    // PopupMission::onTouchTab reads the record back from here, so the row must still carry the
    // "taid" of the tab it stands for.
    QJsonObject data;
    std::function<void(ItemTabMission*)> cbOnTouch;
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool selected);
    double rowWidth() const { return m_w; }
    double rowHeight() const { return m_h; }
    std::shared_ptr<platform::TextField> title;

private:
    IPreloader* m_hub;
    std::shared_ptr<platform::Image> m_skin;
    double m_w = 0, m_h = 0;
    bool m_enabled = false;
};

class PanelListTabMission : public platform::Sprite {
public:
    PanelListTabMission(IPreloader* preloader, PopupMission* popup);
    void updateData(const QJsonArray& list);
    void updateStatusItem(ItemTabMission* row = nullptr);
    void dispose();

    std::function<void(ItemTabMission*)> cbOnTouchItem;
    std::vector<std::shared_ptr<ItemTabMission>> rows;
    std::shared_ptr<platform::ScrollContainer> scroll;
    // The popup reads this right after construction, before updateData, to stand the column on the
    // screen's bottom edge. The height therefore has to be known when the constructor ends.
    double columnHeight() const { return m_h; }

private:
    IPreloader* m_hub;
    PopupMission* m_popup;
    double m_w = 0, m_h = 0;
};

class ItemMission : public platform::Sprite {
public:
    ItemMission(IPreloader* preloader, PopupMission* popup, double width);
    ~ItemMission() override;

    // Not to be cast from MissionStatus: Enabled is 0 here, while 0 there is UnAllowGet and
    // AllowGet is 1.
    enum class ButtonState { Enabled, Disabled, Received, Expired };
    void updateData(const QJsonObject& record);
    void dispose();
    // A mission record's status ("sta"); -1 when it has none.
    static int statusOf(const QJsonObject& record);

    QJsonObject data;
    std::vector<MissionAwardModel> listAward;
    ButtonState buttonState() const { return m_state; }
    std::shared_ptr<platform::Sprite> btnGet;
    std::shared_ptr<platform::TextField> btnLabel;
    std::shared_ptr<platform::TextField> title;
    std::shared_ptr<platform::TextField> amount;
    std::shared_ptr<platform::Image> coinIcon;
    std::shared_ptr<platform::ImageLoader> icon;
    double rowHeight() const { return m_h; }

private:
    void setState(ButtonState state);
    void onReceive();
    IPreloader* m_hub;
    PopupMission* m_popup;
    std::shared_ptr<platform::Image> m_btnSkin;
    double m_w, m_h = 0;
    // Starts as Disabled, so a new row does not report a receivable mission before a state has
    // been set.
    ButtonState m_state = ButtonState::Disabled;
    // Declared last, so it is destroyed before the other members.
    platform::LifetimeGuard m_guard;
};

class PanelListMission : public platform::Sprite {
public:
    PanelListMission(IPreloader* preloader, PopupMission* popup);
    // Achieved first, then open ones (-1 counts as 0), then the rest; each
    // group in the reply's order.
    static QJsonArray sortData(const QJsonArray& list);
    // PopupMission calls clearData as soon as a tab is chosen and this one when the missions are
    // at hand, which may be a whole request later.
    void updateData(const QJsonArray& list);
    void clearData();
    void dispose();

    std::vector<std::shared_ptr<ItemMission>> rows;
    std::shared_ptr<platform::ScrollContainer> scroll;

private:
    IPreloader* m_hub;
    PopupMission* m_popup;
    double m_w = 0, m_h = 0;
};

class PanelMissionAward : public platform::Sprite {
public:
    PanelMissionAward(IPreloader* preloader, PopupMission* popup);
    ~PanelMissionAward() override;
    static constexpr double HIDE_AFTER = 3;

    void show(const std::vector<MissionAwardModel>& list);
    void hide();
    void dispose();
    // Calling an empty std::function throws; PopupMission therefore assigns a lambda that does
    // nothing.
    std::function<void()> cbHide;

    bool isBusy() const { return _isBusy; }
    std::shared_ptr<platform::TextField> txtAmount;
    platform::SkeletonAnimationPtr anim;

private:
    IPreloader* m_hub;
    PopupMission* m_popup;
    std::vector<MissionAwardModel> m_list;
    bool _isBusy = false;
    platform::TweenPtr m_grow;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
