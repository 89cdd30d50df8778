/*
 * Describes a popup built from a scrolling list of rows and a picture panel with a spinner. The
 * pieces know nothing of the popup: taps rise through std::function members, and the popup calls
 * down through updateData and loadUrl. Both panels rely on the popup's teardown to call their
 * destroy().
 */
#pragma once

#include "general/contract/WebReply.h"
#include "general/state/UserInfo.h"
#include "lobby/button/ButtonUI.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <vector>

namespace mirvo::lobby {

// One row of the list. Its owner sets onTouch after construction, and the record in data travels
// with the row to whoever handles the tap.
class ItemEvent : public platform::LayoutGroup {
public:
    ItemEvent(IPreloader* hub, int index);
    void updateData(const QJsonObject& record);
    void active();
    void unactive();
    int index = 0;
    bool isActive = false;
    QJsonObject data;
    std::function<void(ItemEvent&)> onTouch;
    std::shared_ptr<platform::TextField> title;

private:
    // Kept as a plain pointer and used again at each change between the active and the normal
    // skin, so it must outlive the row.
    IPreloader* m_hub;
    std::shared_ptr<platform::Image> m_skin;
};

// rows and the scroll container hold the same row objects, so updateData has to empty both.
class PanelListEvent : public platform::Sprite {
public:
    explicit PanelListEvent(IPreloader* hub);
    void updateData(const QJsonArray& records);
    void updateStatusListItem(ItemEvent& tapped);
    void destroy();
    std::function<void(ItemEvent&)> onTouchItem;
    std::vector<std::shared_ptr<ItemEvent>> rows;
    std::shared_ptr<platform::ScrollContainer> scroll;

private:
    IPreloader* m_hub;
};

class PanelContentEvent : public platform::Sprite {
public:
    explicit PanelContentEvent(IPreloader* hub);
    void loadUrl(const QString& url, bool fromList);
    void destroy();
    std::shared_ptr<platform::ImageLoader> picture;
    std::shared_ptr<platform::Image> spinner;
    // The address last passed on to the loader; loadUrl compares with it to skip repeats.
    QString shownUrl;

private:
    void stopSpinner();
};

// The portal's current events by title with the picture of the chosen one.
// It lives with its layer and keeps the list it received for its language.
class PopupEvent : public ContentGeneral {
public:
    static constexpr double WIDTH = 1053, HEIGHT = 539;

    PopupEvent(IPreloader* hub, PopupManager* manager);
    void cbShowStart() override;
    void cbHideComplete() override;
    void updateDataListEvent(const QJsonArray& records);

    // Holds the received array under "events". Empty means that the next show has to ask the
    // service.
    QJsonObject _apiData;
    // The language _apiData belongs to, compared at each show.
    QString _initKeyLang;
    std::shared_ptr<PanelListEvent> _panelListEvent;
    std::shared_ptr<PanelContentEvent> _panelContent;
    std::shared_ptr<platform::TextField> txtUserCoin;
    std::shared_ptr<ButtonUI> btnPlus;
    std::shared_ptr<platform::Image> bgTitle;
    std::shared_ptr<ButtonUI> btnClose;

protected:
    void teardown() override;

private:
    void onReply(const WebReply& reply);
    void refreshCoinBar();
    // The coin bar follows the player's balance.
    UserInfo::BalanceWatch m_balanceWatch;
};

} // namespace mirvo::lobby
