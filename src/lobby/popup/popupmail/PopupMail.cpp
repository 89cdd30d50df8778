/*
 * Runs the mailbox popup: it fetches a page of mails, shows them as rows, and opens one mail's
 * detail on a tap. Showing the popup leads to requestGetListMail, whose reply fills both the list
 * and the page bar; the page bar calls the same method for other pages. A tap climbs from the row
 * through the list and the content panel to PopupMail::onTouchItem, which takes the detail from
 * the one shown last, from the cache or from the server. The page bar is locked while a detail is
 * opened and unlocked by the back button, a failure or the end of the hide. Replies are tied to
 * the popup's lifetime through m_guard.
 */
#include "lobby/popup/popupmail/PopupMail.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/AppData.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "lobby/popup/popupmail/MailText.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Clock.h"

#include <algorithm>

namespace mirvo::lobby {

namespace {
constexpr double ROW_HEIGHT_FALLBACK = 112;
constexpr double LIST_WIDTH = 1233, LIST_HEIGHT = 500;
} // namespace

// --- a row ------------------------------------------------------------------------

MailItem::MailItem(IPreloader* hub)
{
    bg = kit::image(hub, "popup-mail/mail-bg-item");
    addChild(bg);
    // Without the background picture the row falls back to fixed measures, so the other parts can
    // still be placed from its right edge and its middle.
    const double w = bg->texture() ? bg->width() : LIST_WIDTH;
    const double h = bg->texture() ? bg->height() : ROW_HEIGHT_FALLBACK;
    setSize(w, h);
    icon = kit::image(hub, "popup-mail/mail-icon");
    icon->setPosition(24, (h - icon->height()) / 2);
    icon->setTouchable(false);
    addChild(icon);
    unread = kit::image(hub, "popup-mail/mail-icon-unread");
    unread->setPosition(w - unread->width() - 6, 6);
    unread->setTouchable(false);
    addChild(unread);
    title = kit::field(650, h - 20, QString(), kit::format("UTM Swiss Condensed", 24, Qt::white, "left"));
    title->setWordWrap(true);
    title->setPosition(130, 10);
    addChild(title);
    time = kit::field(300, 30, QString(), kit::format("UTM Swiss Condensed", 18, QColor(0xD8, 0xE4, 0xF0), "right"));
    time->setPosition(w - 340, h / 2 - 34);
    addChild(time);
    daysLeft = kit::field(300, 30, QString(), kit::format("UTM Swiss Condensed", 18, QColor(0xFF, 0xD0, 0x2D), "right"));
    daysLeft->setPosition(w - 340, h / 2 + 4);
    addChild(daysLeft);
    // The unread mark goes at the tap, without waiting for the detail to arrive. onTouch is looked
    // up at that moment, so it may be set after construction.
    ButtonUtils::addTouchEffect(this, [this](platform::TouchEvent&) {
        unread->setVisible(false);
        if (onTouch)
            onTouch(*this);
    });
}

// A text of 100 characters is tried at 64, then at 100. If 64 fits and 100 does not, the halving
// goes on between them until good and bad are neighbours. This relies on a longer prefix never
// taking fewer lines than a shorter one. The field is used for measuring, so it must already have
// its final width and format.
QString MailItem::cutToTwoLines(platform::TextField& field, const QString& text)
{
    // The longest prefix that takes at most two lines: a bound found by
    // doubling from the start, then halved. The layouts grow with the
    // logarithm of the length, and none is longer than twice what is kept,
    // so a long title costs no more than a short one.
    const auto fits = [&](qsizetype n) {
        field.setText(text.left(n));
        return field.lineInkBounds().size() <= 2;
    };
    qsizetype good = 0, bad = 0;
    for (qsizetype probe = 64;; probe *= 2) {
        // The last probe is capped at the whole text, so an empty or short title is settled in one
        // try.
        const qsizetype n = std::min(probe, text.size());
        if (!fits(n)) {
            bad = n;
            break;
        }
        if (n == text.size())
            return text; // the field shows it whole
        good = n;
    }
    // Here good is known to fit and bad is known not to; each turn keeps that true and narrows the
    // distance.
    while (bad - good > 1) {
        const qsizetype mid = good + (bad - good) / 2;
        (fits(mid) ? good : bad) = mid;
    }
    // Never half of a surrogate pair.
    if (good > 0 && text.at(good - 1).isHighSurrogate())
        --good;
    const QString shown = text.left(good);
    // The field still holds the last probe, which may be a longer or shorter one than the result.
    field.setText(shown);
    return shown;
}

void MailItem::updateData(const QJsonObject& record)
{
    _data = record;
    // The mark shows for every value except 1.
    unread->setVisible(ReplyValue::integer(record.value("isr")) != 1);
    const QString text = MailText::title(record);
    auto f = [](const QString& font, double leading = 0) {
        auto fmt = kit::format(font, 24, Qt::white, "left");
        fmt->leading = leading;
        fmt->verticalAlign = "center";
        return fmt;
    };
    // The format comes before the cut, because the number of lines depends on the font. The
    // reverse order would measure with the old format.
    Localize::fixLocalizeLabelByNickName(*title, text, f("UTM Swiss Condensed"), f("KhmerOS", -20), f("Padauk"));
    cutToTwoLines(*title, text);
    time->setText(MailText::timeLabel(record.value("sde").toString()));
    const QColor gold(0xFF, 0xD0, 0x2D);
    Localize::fixFontLocalizeLabel(*daysLeft, kit::format("UTM Swiss Condensed", 18, gold, "right"),
                                   kit::format("KhmerOS", 18, gold, "right"), kit::format("Padauk", 16, gold, "right"));
    daysLeft->setText(MailText::daysLeftText(MailText::daysLeft(record.value("dd").toString(), now()), kit::language()));
}

// --- the list -----------------------------------------------------------------------

PanelListMail::PanelListMail(IPreloader* hub) : m_hub(hub)
{
    setSize(LIST_WIDTH, LIST_HEIGHT);
    m_scroll = std::make_shared<platform::ScrollContainer>();
    m_scroll->setSize(LIST_WIDTH, LIST_HEIGHT);
    m_scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    // Scrolling is off in both directions, so a page has to fit the panel: four rows of the
    // fallback height take 448 of the 500 units.
    m_scroll->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    addChild(m_scroll);
}

// Replaces all rows. Records beyond pageSize are ignored, and an empty array just clears the list,
// which is how PanelContentMail::destroy uses it.
void PanelListMail::updateData(const QJsonArray& records, int pageSize)
{
    for (auto& row : rows) {
        row->removeEventListeners();
        row->removeFromParent(true);
    }
    rows.clear();
    const int n = std::min<int>(records.size(), pageSize);
    for (int i = 0; i < n; ++i) {
        auto row = std::make_shared<MailItem>(m_hub);
        // Rows are stacked without a gap: row i starts at i times the row height, centred across
        // the panel.
        row->setPosition((LIST_WIDTH - row->groupWidth()) / 2, i * row->groupHeight());
        row->onTouch = [this](MailItem& item) {
            if (onTouchItem)
                onTouchItem(item);
        };
        row->updateData(records.at(i).toObject());
        m_scroll->addContent(row);
        rows.push_back(row);
    }
}

// --- the body -----------------------------------------------------------------------

PanelContentMail::PanelContentMail(IPreloader* hub, PopupMail* popup)
{
    const QSizeF size = popup->_sizePopup;
    setSize(size.width(), size.height());
    m_list = std::make_shared<PanelListMail>(hub);
    m_list->setPosition((size.width() - LIST_WIDTH) / 2, AppInfo::getInstance().getPointPositionToScreen(0, 98).y());
    // The handler is forwarded through a lambda that reads onTouchItem at the time of the tap,
    // since the popup sets it only after this constructor returns.
    m_list->onTouchItem = [this](MailItem& item) {
        if (onTouchItem)
            onTouchItem(item);
    };
    addChild(m_list);
    m_detail = std::make_shared<PanelMailDetail>(hub, popup);
    m_detail->onTouchBtnBack = [this] {
        if (onTouchBtnBack)
            onTouchBtnBack();
    };
    addChild(m_detail);

    ILanguageManager* texts = hub ? hub->languageManager() : nullptr;
    // Without a language manager the text key itself is shown.
    noData = kit::field(800, 60, texts ? texts->textGame("key_text_nodata") : QStringLiteral("key_text_nodata"),
                        kit::format("UTM Swiss Condensed", 24));
    Localize::fixFontLocalizeLabel(*noData, kit::format("UTM Swiss Condensed", 24), kit::format("KhmerOS", 20),
                                   kit::format("Angkor", 20), kit::format("UTM Swiss Condensed", 24),
                                   kit::format("UTM Helve", 20));
    noData->setPosition((size.width() - 800) / 2, (size.height() - 60) / 2);
    noData->setVisible(false);
    addChild(noData);
}

void PanelContentMail::updateListMail(const QJsonArray& records, int pageSize)
{
    m_list->updateData(records, pageSize);
    // An earlier failure may have hidden the list through hide(), so it is shown again with each
    // successful reply.
    showListMail();
    // An empty mailbox says so.
    noData->setVisible(records.isEmpty());
}

// A call during the card's busy time is dropped, not kept for later.
void PanelContentMail::showMailDetail(const QJsonObject& detail)
{
    if (!m_detail->_isBusy)
        m_detail->show(detail);
}

void PanelContentMail::hideMailDetail()
{
    if (!m_detail->_isBusy && m_detail->visible())
        m_detail->hide();
}

// Unlike updateListMail with an empty array, this hides the list itself and leaves its old rows in
// place.
void PanelContentMail::hide()
{
    noData->setVisible(true);
    hideListMail();
    hideMailDetail();
}

// The callbacks are cleared first, so nothing reaches the popup while the rows and the card are
// taken down.
void PanelContentMail::destroy()
{
    onTouchItem = nullptr;
    onTouchBtnBack = nullptr;
    m_list->onTouchItem = nullptr;
    m_list->updateData({}, 0);
    m_detail->destroy();
    removeChildren(0, -1, true);
}

// --- the popup ------------------------------------------------------------------------

PopupMail::PopupMail(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = JsonKeys::ID_POPUP_MAIL;
    // The title is drawn below as a picture, from the name kept in the title field.
    isShowTitle = false;
    title = QStringLiteral("localize-txt-mail");
    AppInfo& app = AppInfo::getInstance();
    const QPointF s = app.getPointPositionToScreen(1280, 720);
    _sizePopup = QSizeF(s.x(), s.y());
    const double w = _sizePopup.width(), h = _sizePopup.height();
    // Puts the middle of the popup on its parent's origin, then lifts it a little.
    setPosition(-w / 2, -h / 2 - app.getPointPositionToScreen(0, 10).y());

    auto bg = kit::image(hub, "bg-popup-fullscreen");
    bg->setWidth(w);
    bg->setHeight(h);
    addChild(bg);
    auto footer = kit::image(hub, "popup-mail/bg-footer-mail");
    footer->setWidth(w);
    footer->setY(h - footer->height());
    addChild(footer);
    auto header = kit::image(hub, "lobby-bg-header");
    header->setWidth(w);
    addChild(header);
    auto titleImage = kit::image(hub, title);
    titleImage->setPosition(110, (header->height() - titleImage->height()) / 2);
    titleImage->setTouchable(false);
    addChild(titleImage);

    _panelPagination = std::make_shared<PanelPagination>(hub, this);
    addChild(_panelPagination);

    _btnHome = kit::image(hub, "btn-back");
    _btnHome->alignPivot();
    _btnHome->setPosition(12 + _btnHome->width() / 2, (header->height()) / 2);
    ButtonUtils::addTouchEffect(_btnHome, [this](platform::TouchEvent&) {
        if (popupManager)
            popupManager->hidePopup();
    });
    addChild(_btnHome);

    // Comes after _sizePopup is set, which the panel reads in its constructor, and after the page
    // bar in the child order.
    panelContent = std::make_shared<PanelContentMail>(hub, this);
    panelContent->onTouchItem = [this](MailItem& item) { onTouchItem(item); };
    panelContent->onTouchBtnBack = [this] { onTouchBtnBack(); };
    addChild(panelContent);
    doneInit = true;
}

void PopupMail::cbShowStart()
{
    ContentGeneral::cbShowStart();
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep5();
    const double now = platform::Clock::instance().now();
    // m_fetched is needed because _timeGetApi starts at 0: with a clock at 3000, 3000 - 0 is not
    // above 5000, and the first show would fetch nothing. Later shows of the same popup fetch
    // again only when more than TimeCoundownApi has passed.
    if (!m_fetched || now - _timeGetApi > TimeCoundownApi) {
        m_fetched = true;
        _timeGetApi = now;
        requestGetListMail(0);
    }
}

// Takes a page index from zero, while the server counts from one: index 0 is sent as pgn 1. The
// index is kept in _indexActive until the reply, when onListReply hands it to the page bar.
void PopupMail::requestGetListMail(int index)
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (popupManager)
        popupManager->showWaiting();
    _indexActive = index;
    if (!ws) {
        // Posted instead of called, so that the failure arrives after this method has returned, as
        // a real reply would.
        platform::post(m_guard.wrap([this] { failedState(); }));
        return;
    }
    ws->call({QJsonObject{{"an", "gom"}}, QJsonObject{{"pgn", index + 1}}, QJsonObject{{"pgs", MaxItem}}},
             m_guard.wrap([this](const WebReply& reply) {
                 // Only a reply that arrived can carry an error code, so a request that got none
                 // shows the failed state without a notice.
                 if (reply.received())
                     onListReply(reply);
                 else
                     failedState();
                 afterListRequest();
             }));
}

void PopupMail::afterListRequest()
{
    // The lambda uses nothing of the popup; the guard is there so that the tutorial step does not
    // start once the popup is gone.
    platform::Juggler::main().delayCall(m_guard.wrap([] {
                                            if (Lobby* lobby = Lobby::getInstance())
                                                lobby->playTutorialStep6();
                                        }),
                                        0.5, this);
}

void PopupMail::cbShowComplete()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->updateTutorialStep6();
}

// A refused reply ends in the failed state, with a notice unless the reply counts as handled
// already.
void PopupMail::onListReply(const WebReply& reply)
{
    if (popupManager)
        popupManager->hideWaiting(true, false);
    if (reply.ok()) {
        const ReplyFields d = reply.data();
        // A reply without a list is treated as an empty mailbox, not as a failure.
        panelContent->updateListMail(d.list("mld").value_or(QJsonArray()), MaxItem);
        // An absent total is no page.
        const double total = std::max(0.0, std::floor(d.number("ttr").value_or(0)));
        _panelPagination->updateTotalPage(total, MaxItem, _indexActive);
        return;
    }
    failedState();
    if (!reply.handled() && popupManager)
        popupManager->showNotifyByErrorCode(reply.noticeCode());
}

// The waiting sign must go on this path too, since a request without a reply never reaches
// onListReply.
void PopupMail::failedState()
{
    if (popupManager)
        popupManager->hideWaiting(true, false);
    panelContent->hide();
    _panelPagination->setVisible(false);
}

void PopupMail::onTouchItem(MailItem& item)
{
    // A row without a mail id has no detail to open.
    const auto id = ReplyValue::int32(item._data.value("mid"));
    if (!id)
        return;
    const int mid = *id;
    // Locked before the detail is looked up, so the page cannot change under a card that is about
    // to open. onTouchBtnBack, onDetailFailed and cbHideComplete unlock it.
    _panelPagination->setTouchable(false);
    // The detail shown last is reused without a request. Before the first one the object is empty
    // and the test fails.
    if (!_mailDetailJson.isEmpty() && ReplyValue::int32(_mailDetailJson.value("mid")) == mid) {
        panelContent->showMailDetail(_mailDetailJson);
        return;
    }
    _currentMailDetailID = mid;
    // The cache is split by language first and by mail id second, so a detail stored in one
    // language is not shown in another.
    const QJsonObject table = AppData::mailDetailData.value(kit::language()).toObject();
    const QString key = QString::number(mid);
    if (table.contains(key)) {
        onDetailAnswer(table.value(key).toObject(), mid);
        return;
    }
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws) {
        onDetailFailed(6666);
        return;
    }
    if (popupManager)
        popupManager->showWaiting();
    // A detail that comes after the popup is gone still fills the cache.
    const platform::LifetimeGuard::Ticket alive = m_guard.ticket();
    // The callback is not wrapped in the guard, because a wrapped one would skip the cache as
    // well. Until the ticket has been checked it may touch only static data and its own captures,
    // not this.
    ws->call({QJsonObject{{"an", "gomd"}}, QJsonObject{{"mid", mid}}}, [this, alive, mid](const WebReply& reply) {
        if (reply.ok()) {
            const QString lang = kit::language();
            // The reply is stored only when the cache already has a table for this language;
            // otherwise the next request for the mail goes to the server again, unless it was the
            // one shown last.
            if (AppData::mailDetailData.contains(lang)) {
                QJsonObject table = AppData::mailDetailData.value(lang).toObject();
                table.insert(QString::number(mid), reply.dataValue());
                // toObject() gives a copy, so the changed table has to be put back for the new
                // entry to last.
                AppData::mailDetailData.insert(lang, table);
            }
        }
        if (!alive)
            return;
        if (reply.ok())
            onDetailAnswer(reply.dataValue().toObject(), mid);
        else
            onDetailFailed(reply.noticeCode());
    });
}

// Serves cached details as well as fresh ones, and remembers the record for the shortcut in
// onTouchItem.
void PopupMail::onDetailAnswer(const QJsonObject& detail, int)
{
    if (popupManager)
        popupManager->hideWaiting(true, false);
    _mailDetailJson = detail;
    panelContent->showMailDetail(detail);
}

void PopupMail::onDetailFailed(int code)
{
    if (popupManager) {
        popupManager->hideWaiting(true, false);
        popupManager->showNotifyByErrorCode(code);
    }
    // No card has opened, so there will be no back button to unlock the page bar.
    if (_panelPagination)
        _panelPagination->setTouchable(true);
}

void PopupMail::onTouchBtnBack()
{
    // While the card is busy hideMailDetail would do nothing; going on would unlock the page bar
    // with the card still open.
    if (panelContent->panelMailDetail()->_isBusy)
        return;
    panelContent->hideMailDetail();
    _panelPagination->setTouchable(true);
}

void PopupMail::cbHideStart()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep6();
    // The home button goes as soon as the hide starts, so it cannot call hidePopup a second time
    // during the hide. Its tweens are removed first, while the pointer still names it.
    if (_btnHome) {
        platform::Juggler::main().removeTweens(_btnHome.get());
        _btnHome->removeEventListeners();
        _btnHome->removeFromParent(true);
        _btnHome.reset();
    }
}

void PopupMail::cbHideComplete()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->playTutorialStep7();
    // Leaves the list shown, the card closed and the page bar unlocked, whatever state the popup
    // was closed in.
    if (panelContent) {
        panelContent->showListMail();
        panelContent->hideMailDetail();
    }
    if (_panelPagination)
        _panelPagination->setTouchable(true);
}

void PopupMail::teardown()
{
    // After cbHideStart the button is already null; the check covers a teardown with and without
    // that step.
    if (_btnHome)
        platform::Juggler::main().removeTweens(_btnHome.get());
    if (panelContent)
        panelContent->destroy();
    if (_panelPagination)
        _panelPagination->destroy();
}

} // namespace mirvo::lobby
