/*
 * Shows a numbered list of articles fetched from the web service and opens the tapped one in the
 * web popup. Each showing sends a request; a handled reply goes to updateDataScroll, which moves
 * the current rows into a pool and takes rows from it before building new ones. A row keeps the
 * record it displays and hands it to clickItem on a tap, which leads to openArticle. The heading
 * is the same row class in a mode without a tap handler.
 */
#include "lobby/popup/popuptutorial/PopupTutorial.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupWeb.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "platform/display/Quad.h"

namespace mirvo::lobby {

namespace {
constexpr double ROW_HEIGHT = 50;
}

ItemTutorial::ItemTutorial(IPreloader* hub, bool headingMode) : m_hub(hub)
{
    setSize(563, ROW_HEIGHT);
    // The transparent quad spans the whole row, so a press between the two texts still lands on
    // the row. For a heading it is made untouchable.
    auto hit = std::make_shared<platform::Quad>(563, ROW_HEIGHT, QColor(0, 0, 0, 0));
    hit->setTouchable(!headingMode);
    addChild(hit);
    number = kit::field(50, ROW_HEIGHT, QString(), kit::format("UTM Swiss Condensed", 20));
    number->setX(30);
    addChild(number);
    title = kit::field(430, ROW_HEIGHT - 5, QString(), kit::format("UTM Swiss Condensed", 20, Qt::white, "left"));
    title->setWordWrap(true);
    title->setX(130);
    addChild(title);
    if (headingMode)
        return;
    // A scroll of the list is the list's: its claim cancels the press.
    ButtonUtils::addTap(this, [this] {
        // Checked at tap time because the callback is assigned after construction and cleared
        // again by destroy().
        if (clickItem)
            clickItem(data);
    });
}

void ItemTutorial::updateContent(const QString& num, const QString& text, bool headingMode, const QString& lang)
{
    // Fonts, sizes and offsets are set again on each call, since a pooled row may have been filled
    // last under another language.
    const bool km = lang == "km", my = lang == "my";
    if (headingMode) {
        number->setFormat(kit::format("UTM Swiss Condensed", 22));
        Localize::fixFontLocalizeLabel(*title, kit::format("UTM Swiss Condensed", 22, Qt::white, "left"),
                                       kit::format("KhmerOS", 19, Qt::white, "left"),
                                       kit::format("Padauk", 23, Qt::white, "left"));
        number->setY(0);
        title->setY(my ? -6 : km ? -4 : 0);
        number->setText(num);
        title->setText(text);
        return;
    }
    number->setFormat(kit::format("UTM Swiss Condensed", 20));
    Localize::fixFontLocalizeLabel(*title, kit::format("UTM Swiss Condensed", 20, Qt::white, "left"),
                                   kit::format("KhmerOS", 18, Qt::white, "left"),
                                   kit::format("Padauk", 20, Qt::white, "left"));
    number->setY(-3);
    title->setY(km ? -5 : 0);
    number->setText(num);
    // The limit passed for Khmer and Burmese titles is 45, for other languages 80. Heading text is
    // not trimmed.
    title->setText(StringUtils::trimName(text, km || my ? 45 : 80));
}

void ItemTutorial::addData(const QJsonObject& record, const QString& lang)
{
    data = record;
    // Going through QVariant accepts a number as well as a text: 3 and "3" both show as "3".
    updateContent(record.value("RowNumber").toVariant().toString(), record.value("ti").toVariant().toString(), false, lang);
}

void ItemTutorial::destroy()
{
    // The callback holds a pointer to the popup, so it is dropped first and a later tap on this
    // row does nothing.
    clickItem = nullptr;
    removeEventListeners();
    removeChildren(0, -1, true);
}

PopupTutorial::PopupTutorial(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = JsonKeys::ID_POPUP_TUTORIAL;
    // Kept when closed together with the popup beneath it; a covering
    // popup's own close destroys it through the layer.
    keepAfterHide = true;
    title = QStringLiteral("localize-txt-tutorial");
    auto content = std::make_shared<platform::Sprite>();
    content->setPosition((640 - 563) / 2.0, 60);
    addChild(content);
    auto panel = kit::sliced(hub, "bgContent", QRectF(14, 18, 18, 24), 563, 487);
    // Works out to (0, 6.5), which puts the two lights below at y 6.5 and 493.5, on the panel's
    // top and bottom edges.
    panel->setPosition(281.5 - 563 / 2.0, 250 - 487 / 2.0);
    content->addChild(panel);
    for (double y : {panel->y(), panel->y() + 487}) {
        auto light = kit::image(hub, "popup-light");
        light->alignPivot();
        light->setPosition(281.5, y);
        light->setTouchable(false);
        content->addChild(light);
    }
    auto band = std::make_shared<platform::Quad>(553, 50, QColor(0, 0, 0, 90));
    band->setPosition(5, 12);
    content->addChild(band);
    // The heading is a sibling of the list, not part of its content, so it stays in place while
    // the rows scroll.
    heading = std::make_shared<ItemTutorial>(hub, true);
    heading->setY(10);
    content->addChild(heading);

    list = std::make_shared<platform::ScrollContainer>();
    list->setSize(563, 470);
    list->setY(15);
    platform::LayoutSpec spec;
    spec.type = platform::LayoutSpec::Type::Vertical;
    // Leaves room for the heading: the first row starts at 15 + 55 = 70, and the heading covers 10
    // to 60.
    spec.paddingTop = 55;
    spec.gap = 5;
    list->setContentLayout(spec);
    list->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    list->setClipContent(true);
    content->addChild(list);
    doneInit = true;
}

void PopupTutorial::cbShowStart()
{
    ContentGeneral::cbShowStart();
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (popupManager)
        popupManager->showWaiting();
    if (ws)
        ws->call({QJsonObject{{"an", "ggi"}}}, m_guard.wrap([this](const WebReply& reply) {
                     if (popupManager)
                         popupManager->hideWaiting();
                     // A handled reply without a list becomes an empty array, which
                     // updateDataScroll ignores.
                     if (reply.handled())
                         updateDataScroll(reply.dataList().value_or(QJsonArray()));
                     else if (popupManager)
                         popupManager->showNotifyByErrorCode(reply.noticeCode());
                 }));
    ILanguageManager* texts = languageManager;
    heading->updateContent(texts ? texts->textGame("txtNo.") : "txtNo.", texts ? texts->textGame("txtTitle") : "txtTitle",
                           true, kit::language());
}

void PopupTutorial::updateDataScroll(const QJsonArray& entries)
{
    // The listener is added on the first call only; without the flag each showing would add
    // another one.
    if (!m_culling) {
        m_culling = true;
        list->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) { cull(); });
    }
    // An empty list leaves the rows of the previous reply in place.
    if (entries.isEmpty())
        return;
    for (auto& row : rows) {
        row->removeFromParent();
        pool.push_back(row);
    }
    rows.clear();
    const QString lang = kit::language();
    const int n = std::min<int>(MAX_ITEM_SHOW, entries.size());
    for (int i = 0; i < n; ++i) {
        QJsonObject entry = entries.at(i).toObject();
        // A missing, null, empty or zero RowNumber is replaced by the position in the list, so the
        // fifth entry gets "5". The change is made on a copy, and that copy is what the row later
        // hands to openArticle.
        const QJsonValue rn = entry.value("RowNumber");
        if (rn.isUndefined() || rn.isNull() || rn.toVariant().toString().isEmpty() || (rn.isDouble() && rn.toDouble() == 0) ||
            rn.toVariant().toString() == "0")
            entry.insert("RowNumber", QString::number(i + 1));
        std::shared_ptr<ItemTutorial> row;
        if (!pool.empty()) {
            row = pool.front();
            pool.pop_front();
        } else {
            row = std::make_shared<ItemTutorial>(preloader);
            // Set once per row; a row from the pool still has its callback.
            row->clickItem = [this](const QJsonObject& record) { openArticle(record); };
        }
        row->addData(entry, lang);
        // cull() may have hidden this row before it went back to the pool.
        row->setVisible(true);
        list->addContent(row);
        rows.push_back(row);
    }
}

void PopupTutorial::cull()
{
    // Row positions are made relative to the view's top. With rows 50 high and a scroll position
    // of 110, the row at y 55 lands at -55 and is hidden, while the one at 110 lands at 0 and
    // stays.
    const double top = list->verticalScrollPosition();
    for (auto& row : rows) {
        const double y = row->y() - top;
        row->setVisible(!(y > list->groupHeight() || y < -row->groupHeight()));
    }
}

void PopupTutorial::openArticle(const QJsonObject& record)
{
    if (!preloader)
        return;
    // A missing host or "li" turns into empty text instead of an error, so the joined address is
    // checked before the web popup gets it.
    const QString url = preloader->getConfigData().value("OUT_LINK").toObject().value("ArticleHost").toString() +
                        record.value("li").toVariant().toString();
    if (!kit::isOpenableLink(url))
        return;
    if (IPopupWeb* web = preloader->popupWeb())
        web->show(url);
}

void PopupTutorial::teardown()
{
    // A row is either in the pool or in the list, not in both, so the two loops destroy each row
    // once. They must run before the containers are cleared, while the rows can still be reached.
    for (auto& row : pool)
        row->destroy();
    for (auto& row : rows)
        row->destroy();
    pool.clear();
    rows.clear();
    if (heading)
        heading->destroy();
    if (list)
        list->removeEventListeners();
}

} // namespace mirvo::lobby
