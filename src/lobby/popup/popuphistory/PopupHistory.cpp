/*
 * Shows the player's coin history as a paged table. Each show sends one request, and getApiSuccess
 * either fills the table or clears it through showFailed. updateDataHistory builds the rows of the
 * first page and the page buttons; goToPage then refills those same rows from _apiData without
 * asking the service again. Rows that leave the table wait in listItemHistory and are taken from
 * there before new ones are made. currentPage, totalPage and _apiData are shared by all paging
 * steps and have to be set before the rows and arrows are refreshed.
 */
#include "lobby/popup/popuphistory/PopupHistory.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"

#include <cmath>

namespace mirvo::lobby {

using K = JsonKeys;

namespace {
// Both the height of a row and the distance between rows; hideRowsOutside relies on the two being
// equal.
constexpr double ROW_H = 50;
// In column order, as are HEAD_WIDTHS and the arrays of text fields below. A change of column has
// to be made in all of them.
const QStringList HEADS{"key_txt_order_number", "key_offline_store_chip", "key_txt_changed_coins", "key_txt_datetime",
                        "key_txt_description"};
const std::vector<double> HEAD_WIDTHS{100, 190, 210, 250, 355};

platform::TextFormatPtr rowFormat(const QString& font)
{
    return kit::scriptFormat(font, 22, Qt::white, "center");
}
} // namespace

// w needs a width for each of the five columns. Every cell is inset by 2 on both sides, so a
// column of 102 gets a field 98 wide.
ItemHistory::ItemHistory(const std::vector<double>& w, double h, platform::AssetManager*)
{
    double x = 0;
    std::shared_ptr<platform::TextField>* cells[] = {&txtNo, &txtCoin, &txtChange, &txtTime, &txtDescription};
    for (int i = 0; i < 5; ++i) {
        // Figures keep the Latin faces; the description takes the language's font.
        platform::TextFormatPtr f = rowFormat(i == 0 ? "UTM Swiss CondensedBold" : "UTM Swiss Condensed");
        if (i != 4)
            f->font = i == 0 ? QStringLiteral("UTM Swiss CondensedBold") : QStringLiteral("UTM Swiss Condensed");
        *cells[i] = kit::field(w[i] - 4, h, QString(), f);
        (*cells[i])->setX(x + 2);
        addChild(*cells[i]);
        x += w[i];
    }
    const QString lang = Localize::getCurrentLangCode();
    // The lift moves only this text field and not the row, whose own y is what hideRowsOutside
    // measures.
    txtDescription->setY(lang == Localize::LANG_CODE_KHMER() ? -9 : lang == Localize::LANG_CODE_MYANMAR() ? -5 : 0);
}

// Overwrites all five cells, which a reused row needs to lose its former text.
void ItemHistory::updateData(const QJsonObject& data)
{
    txtNo->setText(platform::json::toText(data.value("rn")));
    // A row without an amount shows none.
    const auto coin = ReplyValue::number(data.value("cc"));
    txtCoin->setText(coin ? StringUtils::formatCoin(*coin) : QString());
    const auto change = ReplyValue::number(data.value("vc"));
    // The 0 for a missing change only picks the colour; the text stays blank. A real change of 0
    // counts as a gain and is written with a plus.
    const double vc = change.value_or(0);
    txtChange->setText(change ? (vc >= 0 ? "+" : "") + StringUtils::formatCoin(vc) : QString());
    txtChange->setFormat(kit::scriptFormat("UTM Swiss Condensed", 22, vc >= 0 ? colorCoinWin : colorCoinLose));
    txtTime->setText(kit::historyDate(data.value("cd")));
    txtDescription->setText(data.value("de").toString());
}

// Blanks the row without removing it, for places on the last page that have no record.
void ItemHistory::resetDataHistory()
{
    for (auto* cell : {&txtNo, &txtCoin, &txtChange, &txtTime, &txtDescription})
        (*cell)->setText(QString());
}

void ItemHistory::destroy() { removeChildren(0, -1, true); }

PopupHistory::PopupHistory(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = K::ID_POPUP_HISTORY;
    isShowTitle = false;
    // Columns 0, 1 and 3 are 2 wider than their heads, giving 102, 192, 210, 252 and 355. The
    // columns thus start at 0, 102, 294, 504 and 756, for the heads as well as for the rows, which
    // are built from the same list.
    for (std::size_t i = 0; i < HEAD_WIDTHS.size(); ++i)
        listWidth.push_back(HEAD_WIDTHS[i] + (i == 0 || i == 1 || i == 3 ? 2 : 0));

    layoutMain = std::make_shared<platform::Sprite>();
    // The frame places the content by its box's top-left corner.
    layoutMain->setPosition(0, (heightPopup - 686) / 2);
    addChild(layoutMain);
    // Added before the content panel, so the lights lie behind it.
    for (double y : {75.0, 570.0}) {
        auto light = kit::decoration(hub, "popup-light");
        light->setPivot(light->width() / 2, light->height() / 2);
        light->setPosition(widthPopup / 2, y);
        layoutMain->addChild(light);
    }
    layoutContent = std::make_shared<platform::Sprite>();
    auto bg = kit::decoration(hub, "bgContent");
    bg->setScale9Grid(QRectF(20, 20, 10, 10));
    bg->setWidth(1115);
    bg->setHeight(511);
    layoutContent->addChild(bg);
    layoutContent->setPosition((widthPopup - 1115) / 2, 80);
    layoutMain->addChild(layoutContent);

    layoutTitle = std::make_shared<platform::Sprite>();
    layoutTitle->addChild(std::make_shared<platform::Quad>(1106, 50, QColor(0x57041B)));
    // Centres the bar in the panel: (1115 - 1106) / 2 = 4.5 on each side.
    layoutTitle->setPosition((1115 - 1106) / 2.0, 4);
    layoutContent->addChild(layoutTitle);
    double x = 0;
    std::shared_ptr<platform::TextField>* heads[] = {&txtNo, &txtCoin, &txtChange, &txtTime, &txtDescription};
    for (int i = 0; i < 5; ++i) {
        *heads[i] = kit::field(HEAD_WIDTHS[i] - 4, 46, QString(), kit::scriptFormat("UTM Swiss Condensed", 24, QColor(0xFFF000)));
        (*heads[i])->setPosition(x + 2, 2);
        layoutTitle->addChild(*heads[i]);
        x += listWidth[i];
    }
    layoutTitle->setVisible(false);

    scroll = std::make_shared<platform::ScrollContainer>();
    // The view runs from 58 to 58 + 446 = 504, inside the panel's height of 511 and below the head
    // bar, which ends at 54. The 446 is repeated in hideRowsOutside.
    scroll->setSize(1115, 446);
    scroll->setY(58);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setClipContent(true);
    layoutContent->addChild(scroll);
    scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) { hideRowsOutside(); });

    txtNoHistory = kit::field(1115, 60, QString(), kit::scriptFormat("Angkor", 20, Qt::white, "center"));
    txtNoHistory->setY((511 - 60) / 2.0);
    txtNoHistory->setVisible(false);
    layoutContent->addChild(txtNoHistory);

    titlePopup = kit::decoration(hub, "localize-txt-chips-history");
    titlePopup->setPivot(titlePopup->width() / 2, 0);
    titlePopup->setPosition(widthPopup / 2, 25);
    layoutMain->addChild(titlePopup);
    doneInit = true;
}

// Hides the rows that lie wholly outside the view. At scroll position 0 a row at y 400 is shown
// and one at 450 is not; at position 50 the first row, which ends exactly at 50, is hidden.
void PopupHistory::hideRowsOutside()
{
    // By the rows' own band: a description lifted for its script does not count.
    const double top = scroll->verticalScrollPosition(), bottom = top + 446;
    for (auto& row : shownRows)
        row->setVisible(row->y() + ROW_H > top && row->y() < bottom);
}

// Runs at each show, because the head texts are still empty after construction and the language
// may have changed since the last show.
void PopupHistory::updateContentLanguage()
{
    const QString lang = Localize::getCurrentLangCode();
    std::shared_ptr<platform::TextField>* heads[] = {&txtNo, &txtCoin, &txtChange, &txtTime, &txtDescription};
    for (int i = 0; i < 5; ++i) {
        (*heads[i])->setFormat(kit::scriptFormat("UTM Swiss Condensed", 24, QColor(0xFFF000), "center", 23, 24));
        (*heads[i])->setText(kit::text(preloader, HEADS[i]));
    }
    const bool km = lang == Localize::LANG_CODE_KHMER(), my = lang == Localize::LANG_CODE_MYANMAR(),
               vi = lang == Localize::LANG_CODE_VIETNAM();
    const double headsY = km ? 11 : vi ? 0 : 17;
    // Works out to two positions: Khmer gives 2 + (11 - 17) / 3 = 0, while 0 for Vietnamese and 17
    // for the rest both give 2.
    for (int i = 0; i < 5; ++i)
        (*heads[i])->setY(2 + (headsY > 0 ? (headsY - 17) / 3 : 0));
    titlePopup->setY(km || my || vi ? 19 : 25);
    QString noDataFont = km ? QStringLiteral("KhmerOS") : vi ? QStringLiteral("UTM Helve") : QStringLiteral("Angkor");
    auto noData = kit::scriptFormat(noDataFont, 20, Qt::white, "center");
    // Set once more after scriptFormat, so that the font chosen above is the one used.
    noData->font = noDataFont;
    txtNoHistory->setFormat(noData);
}

void PopupHistory::cbShowStart()
{
    ContentGeneral::cbShowStart();
    updateContentLanguage();
    getApiData();
}

// The page buttons work on this one answer. Without a service nothing is sent and the table stays
// as it is.
void PopupHistory::getApiData()
{
    IWebService* ws = kit::busyService(preloader, popupManager);
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "glhc"}}, QJsonObject{{"pgn", 0}}, QJsonObject{{"pgs", 20}}},
             m_guard.wrap([this](const WebReply& reply) {
                 if (reply.received()) {
                     getApiSuccess(reply);
                     return;
                 }
                 // No answer at all is not an empty history, so the no-data text stays hidden and
                 // only the error is reported.
                 showFailed(false);
                 if (popupManager) {
                     popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                     popupManager->hideWaiting();
                 }
             }));
}

// Returns the table to its bare state. The text is fetched each time so that it fits the current
// language, even when it is not shown.
void PopupHistory::showFailed(bool withNoData)
{
    layoutTitle->setVisible(false);
    if (_layoutPagination)
        _layoutPagination->setVisible(false);
    removeAllItem();
    txtNoHistory->setText(kit::text(preloader, "key_text_nodata"));
    txtNoHistory->setVisible(withNoData);
}

// Three outcomes: rows fill the table, an empty list shows the no-data text alone, and a refusal
// or an answer without a data object shows that text together with the error.
void PopupHistory::getApiSuccess(const WebReply& reply)
{
    if (popupManager)
        popupManager->hideWaiting();
    const auto d = reply.handled() ? reply.dataObject() : std::nullopt;
    const bool ok = d.has_value();
    const QJsonArray list = d ? d->list("list").value_or(QJsonArray()) : QJsonArray();
    if (ok && !list.isEmpty()) {
        layoutTitle->setVisible(true);
        txtNoHistory->setVisible(false);
        updateDataHistory(list);
        // Has to follow updateDataHistory, which stores an object of its own with just the list.
        // Paging reads "list" from either one.
        _apiData = d->raw();
        if (_layoutPagination)
            _layoutPagination->setVisible(true);
        return;
    }
    showFailed(true);
    if (!ok && popupManager)
        popupManager->showNotifyByErrorCode(reply.noticeCode());
}

// Makes rows for the first page only. Later pages are never longer than the first, so goToPage can
// manage with these.
void PopupHistory::updateDataHistory(const QJsonArray& data)
{
    removeAllItem();
    const int n = int(data.size());
    for (int i = 0; i < std::min(itemHistoryInPage, n); ++i) {
        auto row = getItemHistory();
        row->updateData(data.at(i).toObject());
        row->setY(i * ROW_H);
        row->setVisible(true);
        scroll->addContent(row);
        shownRows.push_back(row);
    }
    scroll->setVerticalScrollPosition(0);
    hideRowsOutside();
    // Reset before loadPagination, whose last step reads it to set the arrows.
    currentPage = 0;
    _apiData = QJsonObject{{"list", data}};
    loadPagination(n);
}

void PopupHistory::loadPagination(int totalItem)
{
    // Rounded up so that a partly filled last page counts: 20 entries at 8 a page give 2.5 and so
    // 3 pages.
    totalPage = int(std::ceil(totalItem / double(itemHistoryInPage)));
    if (_layoutPagination) {
        _layoutPagination->removeFromParent(true);
        _layoutPagination.reset();
    }
    // Cleared even when no new bar follows. enableButton takes the empty arrows as the sign that
    // there is no paging.
    pageButtons.clear();
    btnPrev.reset();
    btnNext.reset();
    if (totalPage == 0)
        return;
    _layoutPagination = std::make_shared<platform::Sprite>();
    btnPrev = std::make_shared<platform::Image>(kit::texture(preloader, "popup-rank/rank-btn-prev"));
    btnNext = std::make_shared<platform::Image>(kit::texture(preloader, "popup-rank/rank-btn-next"));
    const double p = btnPrev->width();
    auto off = kit::texture(preloader, "popup-rank/rank-bg-circle-off");
    // Without the circle texture a width of 40 keeps the buttons apart, at steps of 16 + 40 = 56.
    const double bw = off ? off->width() : 40;
    for (int i = 0; i < totalPage; ++i) {
        auto button = std::make_shared<platform::Sprite>();
        button->setName("page-" + QString::number(i));
        button->addChild(std::make_shared<platform::Image>(off));
        auto number = kit::field(bw, bw, QString::number(i + 1),
                                 kit::scriptFormat("UTM Swiss CondensedBold", 16, QColor(0xDCDCDC)));
        button->addChild(number);
        button->setX(p + (16 + bw) * i + 6);
        ButtonUtils::addTouchEffect(button, m_guard.wrap([this, i](platform::TouchEvent&) { goToPage(i); }));
        _layoutPagination->addChild(button);
        pageButtons.push_back(button);
    }
    // Needs the filled pageButtons, so it comes after the loop.
    setPageLook(0, true);
    btnNext->setX(p + (16 + bw) * totalPage - 6);
    // A single page keeps its number button but has no use for arrows.
    const bool arrows = totalPage > 1;
    btnPrev->setVisible(arrows);
    btnNext->setVisible(arrows);
    ButtonUtils::addTouchEffect(btnPrev, m_guard.wrap([this](platform::TouchEvent&) {
        if (currentPage > 0)
            goToPage(int(currentPage) - 1);
    }));
    ButtonUtils::addTouchEffect(btnNext, m_guard.wrap([this](platform::TouchEvent&) {
        if (int(currentPage) + 1 < totalPage)
            goToPage(int(currentPage) + 1);
    }));
    _layoutPagination->addChild(btnPrev);
    _layoutPagination->addChild(btnNext);
    const double width = p + (16 + bw) * totalPage + btnNext->width();
    // The bar is a child of the popup and not of layoutMain, so layoutMain's offset is added by
    // hand. 600 puts it just below the panel, which ends at 80 + 511 = 591.
    _layoutPagination->setPosition(layoutMain->x() + (widthPopup - width) / 2, layoutMain->y() + 600);
    addChild(_layoutPagination);
    enableButton();
}

// Relies on the order in which loadPagination adds the children: circle first, number second. A
// page without a button is ignored.
void PopupHistory::setPageLook(int page, bool on)
{
    if (page < 0 || page >= int(pageButtons.size()))
        return;
    auto& button = pageButtons[page];
    auto circle = std::dynamic_pointer_cast<platform::Image>(button->getChildAt(0));
    auto number = std::dynamic_pointer_cast<platform::TextField>(button->getChildAt(1));
    if (circle)
        circle->setTexture(
            kit::texture(preloader, on ? "popup-rank/rank-bg-circle-on" : "popup-rank/rank-bg-circle-off"));
    if (number)
        number->setFormat(kit::scriptFormat("UTM Swiss CondensedBold", 16, on ? QColor(0xF6FF02) : QColor(0xDCDCDC)));
}

void PopupHistory::goToPage(int page)
{
    if (page < 0 || page >= totalPage)
        return;
    // The old button is switched off while currentPage still names it. Row contents and arrows are
    // refreshed only after currentPage has changed, since both read it.
    setPageLook(int(currentPage), false);
    setPageLook(page, true);
    currentPage = unsigned(page);
    updateNextHistory();
    enableButton();
}

void PopupHistory::updateNextHistory()
{
    const QJsonArray list = _apiData.value("list").toArray();
    for (std::size_t i = 0; i < shownRows.size(); ++i) {
        // With 8 rows a page, row 3 of page 2 shows entry 8 * 2 + 3 = 19, the last of 20. Row 4
        // would be entry 20, which does not exist, and is blanked.
        const qsizetype at = qsizetype(itemHistoryInPage * currentPage + i);
        if (at < list.size())
            shownRows[i]->updateData(list.at(at).toObject());
        else
            shownRows[i]->resetDataHistory();
    }
}

void PopupHistory::enableButton()
{
    if (!btnPrev || !btnNext)
        return;
    // Pages count from 0: with 3 pages, page 2 is the last because 2 + 1 >= 3. With one page both
    // are true.
    const bool first = currentPage == 0, last = int(currentPage) + 1 >= totalPage;
    // Greyed arrows: dimmed and untouchable.
    btnPrev->setAlpha(first ? 0.5 : 1);
    btnPrev->setTouchable(!first);
    btnNext->setAlpha(last ? 0.5 : 1);
    btnNext->setTouchable(!last);
}

// A reused row still carries its old text, position and visibility, so the caller has to set all
// three, as updateDataHistory does.
std::shared_ptr<ItemHistory> PopupHistory::getItemHistory()
{
    if (!listItemHistory.empty()) {
        auto row = listItemHistory.front();
        listItemHistory.erase(listItemHistory.begin());
        return row;
    }
    return std::make_shared<ItemHistory>(listWidth, ROW_H, preloader ? preloader->assetManager() : nullptr);
}

// Takes the rows off the display but does not destroy them: they go to the waiting list, ready for
// the next answer.
void PopupHistory::removeAllItem()
{
    for (auto& row : shownRows) {
        row->removeFromParent();
        listItemHistory.push_back(row);
    }
    shownRows.clear();
}

void PopupHistory::teardown()
{
    for (auto& row : shownRows)
        row->destroy();
    // Waiting rows have no parent on display, so clearing the popup's children would not reach
    // them; they are destroyed one by one here.
    for (auto& row : listItemHistory)
        row->destroy();
    shownRows.clear();
    listItemHistory.clear();
    pageButtons.clear();
}

} // namespace mirvo::lobby
