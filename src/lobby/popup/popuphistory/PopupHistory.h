/*
 * Declares a popup that lists coin history in pages, and the five-column row sprite it is built
 * from. The popup holds its rows in two lists, the pool and those on show, next to the current
 * page, the page count and one button sprite per page.
 */
#pragma once

#include "general/contract/WebReply.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace mirvo::lobby {

// One row of the coin history popup: five columns.
class ItemHistory : public platform::Sprite {
public:
    ItemHistory(const std::vector<double>& listWidth, double heightDefault, platform::AssetManager* assetManager);
    void updateData(const QJsonObject& data);
    void resetDataHistory();
    void destroy();
    std::shared_ptr<platform::TextField> txtNo, txtCoin, txtChange, txtTime, txtDescription;
    // QColor's constructor from a packed RGB number ignores the alpha byte, so both colours are
    // opaque although that byte is 0 here.
    static inline const QColor colorCoinWin{0x24FE24}, colorCoinLose{0xFF0000};
};

// The coin history popup (12): the latest entries, 20 to a page.
class PopupHistory : public ContentGeneral {
public:
    static constexpr double widthPopup = 1197, heightPopup = 640;
    // Sets how many pages a list needs: 45 entries take three, the last holding 5.
    static constexpr int itemHistoryInPage = 20;

    PopupHistory(IPreloader* preloader, PopupManager* popupManager);
    void cbShowStart() override;
    void getApiData();
    void getApiSuccess(const WebReply& reply);
    void updateDataHistory(const QJsonArray& data);
    void loadPagination(int totalItem);
    void updateNextHistory();
    void enableButton();
    std::shared_ptr<ItemHistory> getItemHistory();
    void removeAllItem();
    void updateContentLanguage();
    // A tap on page button `page` (from 0), the previous or the next arrow.
    void goToPage(int page);

    // Unsigned, while goToPage and totalPage use int: comparing them directly converts the int
    // side, and a negative number would turn into a huge one.
    unsigned currentPage = 0;
    int totalPage = 0;
    QJsonObject _apiData;
    std::vector<double> listWidth;
    // Rows are shared with shownRows, so clearing one list doesn't free a row the other still
    // holds.
    std::vector<std::shared_ptr<ItemHistory>> listItemHistory; // the pool
    std::vector<std::shared_ptr<ItemHistory>> shownRows;
    std::shared_ptr<platform::Sprite> _layoutPagination;
    std::shared_ptr<platform::Image> btnPrev, btnNext;
    std::vector<std::shared_ptr<platform::Sprite>> pageButtons;
    std::shared_ptr<platform::TextField> txtNoHistory;
    std::shared_ptr<platform::Sprite> layoutMain, layoutContent, layoutTitle;
    std::shared_ptr<platform::TextField> txtNo, txtCoin, txtChange, txtTime, txtDescription;
    std::shared_ptr<platform::ScrollContainer> scroll;
    std::shared_ptr<platform::Image> titlePopup;

protected:
    void teardown() override;

private:
    void setPageLook(int page, bool on);
    void hideRowsOutside();
    void showFailed(bool withNoData);
};

} // namespace mirvo::lobby
