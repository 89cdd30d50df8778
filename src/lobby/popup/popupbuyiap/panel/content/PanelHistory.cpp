/*
 * Builds a five-column table of coin history entries under a fixed header and fills it from one
 * web reply. The constructor lays out the header, a no-data label and a scroll container, the last
 * two hidden until an answer is processed. getApiData replays the reply held in _apiData or sends
 * a request; a replay and a received reply both go through getApiSuccess, which rebuilds the rows,
 * while a call that got no reply goes to getApiFail. The widths in m_columns are shared by the
 * header and the rows, which keeps their cells aligned.
 */
#include "lobby/popup/popupbuyiap/panel/content/PanelHistory.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/utils/StringUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupKit.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Json.h"

#include <QJsonArray>

namespace mirvo::lobby {

using K = JsonKeys;

namespace {
// The order is the column order: one index picks the heading here, the width in m_columns and the
// cell text in getApiSuccess, so the three lists must change together.
const QStringList HEADS{"key_txt_order_number", "key_offline_store_chip", "key_txt_changed_coins", "key_txt_datetime",
                        "key_txt_description"};
constexpr double HEAD_H = 54, ROW_H = 54;
} // namespace

PanelHistory::PanelHistory(IPreloader* hub, PopupBuyIAP* popup)
    : preloader(hub), popupBuyIAP(popup), popupManager(popup ? popup->manager() : nullptr)
{
    m_width = popup ? popup->panelWidth() : 1017;
    m_height = popup ? popup->panelHeight() : 536;
    // Design widths mapped to the screen, then fitted to the panel.
    double total = 0;
    for (double w : {98.0, 150.0, 168.0, 257.0, 350.0}) {
        m_columns.push_back(AppInfo::getInstance().getPointPositionToScreen(w, 0).x());
        total += m_columns.back();
    }
    // The design widths add up to 1023. If the screen mapping left them unchanged, a 1017-wide
    // panel would scale them by 1017/1023, so 98 becomes about 97.4 and the last column ends at
    // the panel's edge. A smaller total is not stretched.
    if (total > m_width)
        for (double& w : m_columns)
            w *= m_width / total;

    _bgHeader = kit::decoration(hub, "popup-iap/iap-hisotry-header");
    _bgHeader->setScale9Grid(QRectF(35, 20, 91, 14));
    _bgHeader->setWidth(m_width);
    _bgHeader->setHeight(HEAD_H);
    addChild(_bgHeader);
    const QString lang = Localize::getCurrentLangCode();
    const double shift = lang == Localize::LANG_CODE_KHMER() ? -9 : lang == Localize::LANG_CODE_MYANMAR() ? -5 : 0;
    double x = 0;
    for (qsizetype i = 0; i < HEADS.size(); ++i) {
        // A cell is 4 narrower than its column and starts 2 in, which leaves a gap of 4 between
        // neighbours.
        auto head = kit::field(m_columns[i] - 4, HEAD_H - 6, kit::text(hub, HEADS[i]),
                               kit::scriptFormat("UTM Swiss Condensed", 24, Qt::white, "center", 23, 22));
        // A third of the script's shift is applied: Khmer gives 3 - 9/3 = 0, Myanmar about 1.3,
        // other languages 3.
        head->setPosition(x + 2, 3 + shift / 3);
        addChild(head);
        x += m_columns[i];
    }
    _noDataText = kit::field(m_width, 520, kit::text(hub, "key_text_nodata"),
                             kit::scriptFormat("UTM Swiss Condensed", 24, Qt::white, "center", 23, 24));
    _noDataText->setY(HEAD_H);
    _noDataText->setVisible(false);
    addChild(_noDataText);
    _scrollContainer = std::make_shared<platform::ScrollContainer>();
    _scrollContainer->setSize(m_width, m_height - HEAD_H);
    _scrollContainer->setY(HEAD_H);
    _scrollContainer->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    _scrollContainer->setClipContent(true);
    _scrollContainer->setVisible(false);
    addChild(_scrollContainer);
    // The visibility pass depends on the scroll position, so it is repeated on each scroll event.
    _scrollContainer->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) {
        pay::hideOutside(_scrollContainer.get(), {m_width, m_height - HEAD_H}, _scrollContainer->content()->children());
    });
}

int PanelHistory::rowCount() const { return int(_scrollContainer->content()->numChildren()); }

// _apiData is set by a usable reply alone, so after a failure the next call sends the request
// again, while after a success no further request goes out.
void PanelHistory::getApiData()
{
    if (_apiData) {
        getApiSuccess(*_apiData);
        return;
    }
    IWebService* ws = kit::busyService(preloader, popupManager);
    if (!ws)
        return;
    // The callback captures this, so it is wrapped in m_guard, which dispose invalidates.
    ws->call({QJsonObject{{"an", "glhc"}}, QJsonObject{{"pgn", 0}}, QJsonObject{{"pgs", 20}}},
             m_guard.wrap([this](const WebReply& reply) {
                 if (reply.received())
                     getApiSuccess(reply);
                 else
                     getApiFail();
             }));
}

void PanelHistory::getApiSuccess(const WebReply& reply)
{
    if (popupManager)
        popupManager->hideWaiting();
    // A reply that arrived can still be refused or lack its data object. Both cases leave d empty
    // and end in a notice and the no-data label, with _apiData untouched.
    const auto d = reply.handled() ? reply.dataObject() : std::nullopt;
    if (!d) {
        _noDataText->setVisible(true);
        _scrollContainer->setVisible(false);
        if (popupManager)
            popupManager->showNotifyByErrorCode(reply.noticeCode());
        return;
    }
    // On a replay, reply refers to the value inside _apiData itself, so _apiData must not be reset
    // before this point. A reply with an empty list is kept too and is not requested again.
    _apiData = reply;
    const QJsonArray list = d->list("list").value_or(QJsonArray());
    // Old rows go before the empty check, so a replay does not append a second set and rowCount
    // gives 0 for an empty list.
    _scrollContainer->content()->removeChildren(0, -1, true);
    _scrollContainer->setVerticalScrollPosition(0);
    if (list.isEmpty()) {
        _noDataText->setVisible(true);
        _scrollContainer->setVisible(false);
        return;
    }
    const QString lang = Localize::getCurrentLangCode();
    double y = 0;
    for (const QJsonValue& v : list) {
        const QJsonObject r = v.toObject();
        auto row = std::make_shared<platform::Sprite>();
        // A row without its number shows none and no plate.
        const auto number = ReplyValue::integer(r.value("rn"));
        // The striping follows the entry's own number, not its place in the loop: 2 gets a plate,
        // 3 does not.
        if (number && *number % 2 == 0) {
            auto plate = std::make_shared<platform::Quad>(m_width, ROW_H, QColor(0x420101));
            plate->setAlpha(0.75);
            row->addChild(plate);
        }
        const auto amount = ReplyValue::number(r.value("vc"));
        // A missing amount counts as 0 in the sign tests, so its text stays empty and white. An
        // amount of 500 turns green with a plus in front; a negative one turns red and gets no
        // sign added here.
        const double vc = amount.value_or(0);
        QString change = amount ? StringUtils::formatCoin(vc) : QString();
        QColor changeColour = Qt::white;
        if (vc > 0) {
            change = "+" + change;
            changeColour = QColor(0x00FF00);
        } else if (vc < 0) {
            changeColour = QColor(0xFF0000);
        }
        const auto coin = ReplyValue::number(r.value("cc"));
        const QStringList texts{number ? QString::number(*number) : QString(), coin ? StringUtils::formatCoin(*coin) : QString(),
                                change, kit::historyDate(r.value("cd")), r.value("de").toString()};
        double x = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            auto f = kit::scriptFormat("UTM Swiss Condensed", 24, i == 2 ? changeColour : QColor(Qt::white));
            if (i == 4) {
                // The description's font follows its own script.
                f->font = QStringLiteral("UTM Swiss Condensed");
                f->size = 24;
                // Khmer is tested first, so its font wins if a description passes both tests.
                if (Localize::detectLanguage(texts[i], Localize::LANG_CODE_KHMER())) {
                    f->font = Localize::FONT_KM;
                    f->size = 23;
                } else if (Localize::detectLanguage(texts[i], Localize::LANG_CODE_MYANMAR())) {
                    f->font = Localize::FONT_MY;
                }
            }
            auto cell = kit::field(m_columns[i] - 4, ROW_H - 4, texts[i], f);
            cell->setPosition(x + 2, 2);
            row->addChild(cell);
            x += m_columns[i];
        }
        row->setY(y);
        y += ROW_H;
        _scrollContainer->addContent(row);
    }
    _noDataText->setVisible(false);
    _scrollContainer->setVisible(true);
    // New rows have not been through a scroll event yet, so the visibility pass is run once by
    // hand.
    pay::hideOutside(_scrollContainer.get(), {m_width, m_height - HEAD_H}, _scrollContainer->content()->children());
}

void PanelHistory::getApiFail()
{
    if (!popupManager)
        return;
    popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
    popupManager->hideWaiting();
    _noDataText->setVisible(true);
    _scrollContainer->setVisible(false);
}

void PanelHistory::dispose()
{
    // Invalidated before the rest is torn down, so a late reply does not reach a disposed panel.
    m_guard.invalidate();
    popupManager = nullptr;
    platform::Sprite::dispose();
}

} // namespace mirvo::lobby
