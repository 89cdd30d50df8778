/*
 * Builds the VIP popup: a progress summary, a table of benefits by level, and a tooltip for a
 * benefit. Showing it requests the user's VIP data; onReply or onFailed then sets userVipInfo and
 * dataVipInfo and calls fill(), which rebuilds the table, updates the summary and scrolls to the
 * user's level. The panels read those fields through their pointer to the popup, so the fields
 * must be set before fill() runs. Inside the table three scroll containers follow each other
 * through sync(). Hiding the popup clears the data again.
 */
#include "lobby/popup/popupvip/PopupVip.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/data/AppData.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace mirvo::lobby {

namespace {
// Turns a point of the 1280 x 720 design into screen coordinates.
QPointF mapped(double x, double y) { return AppInfo::getInstance().getPointPositionToScreen(x, y); }
bool isVietnamese() { return kit::language() == AppInfo::getInstance().LANG_CODE_VIETNAM(); }
// A benefit's value as its cell shows it: a number unformatted, a text as
// it came (cut to what a cell holds), anything else, a missing value
// included, as none.
QString valueText(const QJsonValue& v)
{
    constexpr int MAX_UNITS = 16;
    if (const auto amount = ReplyValue::number(v))
        return platform::json::numberText(*amount);
    // Trimmed before it is cut, so leading spaces do not use up any of the 16 units.
    if (const auto text = ReplyValue::text(v))
        return text->trimmed().left(MAX_UNITS);
    return {};
}

// Level 3 gives "localize-text-vip-vi3" in Vietnamese and "localize-text-vip3" otherwise.
QString levelName(int level) { return (isVietnamese() ? "localize-text-vip-vi" : "localize-text-vip") + QString::number(level); }
platform::TextFormatPtr bitmapFont(const QString& name) { return kit::format(name, 24); }

// A mask that shows a w x h rectangle with one corner rounded (the others square).
platform::DisplayObjectPtr roundedCornerMask(double w, double h, Qt::Corner corner, double radius)
{
    // Rounded up, so a fractional size such as 99.2 gets 100 pixels and its last strip is not
    // lost.
    QImage img(QSize(int(std::ceil(w)), int(std::ceil(h))), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    // The path starts with four round corners; adding a square over a corner fills it back in. The
    // loop does this for the three corners that are not asked for, so both arrays must list the
    // corners in the same order.
    const QRectF squares[] = {{0, 0, radius, radius}, {w - radius, 0, radius, radius},
                              {0, h - radius, radius, radius}, {w - radius, h - radius, radius, radius}};
    const Qt::Corner corners[] = {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner};
    for (int i = 0; i < 4; ++i)
        if (corners[i] != corner) {
            QPainterPath square;
            square.addRect(squares[i]);
            path = path.united(square);
        }
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::white);
    // The painter has to let go of the image before a texture is made from it.
    painter.end();
    auto mask = std::make_shared<platform::Image>(platform::Texture::fromImage(img));
    mask->setTouchable(false);
    return mask;
}
} // namespace

// --- summary ------------------------------------------------------------------------------

PanelSumary::PanelSumary(IPreloader* hub, PopupVip* popup) : m_hub(hub), m_popup(popup)
{
    // The name is placed first because the badge stands on it: the badge's bottom is 130 minus the
    // name's scaled height.
    auto pair = [&](double x, std::shared_ptr<platform::Image>& badge, std::shared_ptr<platform::Image>& name, int level) {
        name = kit::image(hub, QStringLiteral("localize-text-vip%1").arg(level));
        name->setScale(1.2);
        name->alignPivot("center", "bottom");
        name->setPosition(x, 130);
        addChild(name);
        badge = kit::image(hub, QStringLiteral("vip%1").arg(level));
        badge->setScale(1.2);
        badge->alignPivot("center", "bottom");
        badge->setPosition(x, 130 - name->height());
        addChild(badge);
    };
    pair(170, badgeNow, nameNow, 0);
    pair(1110, badgeNext, nameNext, 1);

    auto label = kit::image(hub, isVietnamese() ? "popup-vip/txt-vip-point-vi" : "popup-vip/txt-vip-point");
    label->alignPivot("center", "bottom");
    label->setPosition(640, 62);
    addChild(label);
    auto frame = kit::sliced(hub, "popup-vip/vip-progress", QRectF(20, 12, 40, 23), 372, 47);
    frame->setPosition(640 - 186, 68);
    addChild(frame);
    bar = kit::image(hub, "popup-vip/vip-progress-bar");
    // Without the bar's art the width falls back to 362, the 372 wide frame less 5 on each side.
    m_barWidth = bar->texture() ? bar->width() : 362;
    bar->setPosition(640 - 186 + 5, 68 + (47 - bar->height()) / 2);
    // Progress is shown by widening a mask from 0, so the bar's art is uncovered and not
    // stretched. The height is kept at 1 or more for a bar without art.
    barMask = std::make_shared<platform::Quad>(0, std::max(bar->height(), 1.0));
    bar->setMask(barMask);
    addChild(bar);
    value = kit::field(372, 47, QString(), bitmapFont("FontVipNumberWhite"));
    value->setPosition(640 - 186, 68);
    addChild(value);
    for (double x : {330.0, 950.0}) {
        auto arrow = kit::image(hub, "popup-vip/vip-arrow");
        arrow->alignPivot();
        arrow->setPosition(x, 92);
        addChild(arrow);
    }
}

void PanelSumary::setPair(const std::shared_ptr<platform::Image>& badge, const std::shared_ptr<platform::Image>& name, int level)
{
    // The size must be readjusted after the texture changes, and the pivot after that, because the
    // pivot is computed from the size. In another order the picture would shift when the new art
    // has a different size.
    badge->setTexture(kit::texture(m_hub, QStringLiteral("vip%1").arg(level)));
    badge->readjustSize();
    badge->alignPivot("center", "bottom");
    name->setTexture(kit::texture(m_hub, levelName(level)));
    name->readjustSize();
    name->alignPivot("center", "bottom");
}

void PanelSumary::updateVip(int level, double points)
{
    const int n = m_popup ? int(m_popup->dataVipInfo.size()) : 0;
    if (n > 0 && level >= n)
        level = n - 1;
    shownLevel = level;
    setPair(badgeNow, nameNow, level);
    setPair(badgeNext, nameNext, level + 1);
    // Looked up by its Vip number and not by index, because fill() may have removed level 0 from
    // the list.
    const QJsonObject next = m_popup ? m_popup->getVipInfoById(level + 1) : QJsonObject();
    updateProgressBar(points, ReplyValue::number(next.value("VipPoint")).value_or(0)); // no next level: no threshold
}

void PanelSumary::updateProgressBar(double points, double threshold)
{
    value->setText(StringUtils::formatCoin(points) + "/" + StringUtils::formatCoin(threshold));
    // With no threshold the bar is full for a user who has points and empty for one who has none.
    double f = threshold > 0 ? points / threshold : (points > 0 ? 1 : 0);
    fraction = std::clamp(f, 0.0, 1.0);
    // 1500 points of 3000 give 0.5, which uncovers 181 of a 362 wide bar. Points beyond the
    // threshold stop at the full width.
    barMask->setWidth(m_barWidth * fraction);
}

// --- cells ---------------------------------------------------------------------------------

VipCell::Border VipCell::borderFor(int c, int r)
{
    // Cells draw only their left and top lines, so an edge shared by two cells is drawn once, and
    // the first column and row leave the outer edge bare. Column 2, row 0 gets a left line; column
    // 0, row 3 a top line; column 2, row 3 both.
    if (r == -1)
        return c > 0 ? BorderLeft : BorderNone;
    if (c == 0 && r == 0)
        return BorderNone;
    if (c == 0)
        return BorderTop;
    if (r == 0)
        return BorderLeft;
    return BorderTopLeft;
}

VipCell::VipCell(IPreloader* hub, PopupVip* popup, double w, double h, int cellKind, const QString& cellValue, int c, int r)
    : kind(cellKind), column(c), row(r), value(cellValue)
{
    setSize(w, h);
    background = std::make_shared<platform::Quad>(w, h, QColor::fromRgb(0x480000));
    // Rows 1, 3, 5 and so on are shaded. A header cell, with row -1, starts without shading.
    background->setVisible(r >= 0 && r % 2 == 1);
    background->setTouchable(false);
    addChild(background);
    // A title cell counts as column 0, so it gets a top line at most.
    const Border b = borderFor(kind == TypeBonusTitle ? 0 : c, r);
    const QColor line = QColor::fromRgb(PanelTable::LINE_COLOR);
    auto edge = [&](double x, double y, double ew, double eh) {
        auto q = std::make_shared<platform::Quad>(ew, eh, line);
        q->setPosition(x, y);
        q->setTouchable(false);
        addChild(q);
    };
    if (b == BorderLeft || b == BorderTopLeft)
        edge(0, 0, 1, h);
    if (b == BorderTop || b == BorderTopLeft)
        edge(0, 0, w, 1);

    if (kind == TypeVip) {
        // Numbers above 11 are drawn as 11, since the number goes into the texture names below.
        const int n = std::min(cellValue.toInt(), 11);
        auto name = kit::image(hub, levelName(n));
        name->alignPivot("center", "bottom");
        name->setPosition(w / 2, h - 4);
        addChild(name);
        auto badge = kit::image(hub, QStringLiteral("vip%1").arg(n));
        badge->alignPivot("center", "bottom");
        badge->setPosition(w / 2, h - 4 - name->height());
        addChild(badge);
    } else if (kind == TypeBonusTitle) {
        const double left = kit::language() == "ph" ? 4 : 10;
        // The benefit's key serves both as a texture name and as a key of the text table.
        if (platform::TexturePtr t = kit::texture(hub, cellValue)) {
            auto img = std::make_shared<platform::Image>(t);
            img->setPosition(left, (h - img->height()) / 2);
            titleImage = img;
        } else {
            // A benefit the art lacks shows its name from the text table.
            ILanguageManager* texts = hub ? hub->languageManager() : nullptr;
            // The 50 left free at the right is where the help button goes.
            auto label = kit::field(w - left - 50, h, texts ? texts->textGame(cellValue) : cellValue,
                                    kit::format("UTM Swiss CondensedBold", 18, Qt::white, "left"));
            label->setPosition(left, 0);
            titleImage = label;
        }
        titleImage->setTouchable(false);
        addChild(titleImage);
        help = kit::image(hub, "popup-vip/vip-btn-help");
        help->alignPivot();
        help->setPosition(w - 5 - help->width() / 2, h / 2);
        // The tooltip belongs to the popup while this cell moves with its scroll container, so the
        // position is taken in global coordinates at the moment of the touch. It is made of the
        // button's right edge and the cell's top; showTooltip turns it back into popup
        // coordinates.
        ButtonUtils::addTouchEffect(help, [this, popup](platform::TouchEvent&) {
            const QPointF p = help->localToGlobal(QPointF(help->pivotX() + help->width() / 2, 0));
            const QPointF top = localToGlobal(QPointF(0, 0));
            if (popup)
                popup->showTooltip(p.x(), top.y(), value);
        });
        addChild(help);
    } else {
        // The text is not added to this cell. PanelTable::updateData puts it into panelText, a
        // sprite over the whole grid, which is why its position is counted from the grid's origin:
        // column 2, row 3 stands at 2 * w, 3 * h.
        text = kit::field(w, h, cellValue, bitmapFont("FontVipNumberGray"));
        text->setPosition(c * w, r * h);
    }
}

// Marks a cell of the user's own level. The background is switched on explicitly because even rows
// and header cells keep it hidden, and only value cells have a text to recolour.
void VipCell::active()
{
    isActive = true;
    background->setColor(0x6B0000u);
    background->setVisible(true);
    if (text)
        text->setFontName("FontVipNumberYellowGradient");
}

// --- tooltip ----------------------------------------------------------------------------------

VipTooltip::VipTooltip(IPreloader* hub) : m_hub(hub)
{
    // A transparent quad over the whole popup area; a tap that reaches it closes the tooltip.
    // While the tooltip is hidden the quad is hidden with it, so it does not block the popup.
    overlay = std::make_shared<platform::Quad>(PopupVip::WIDTH(), PopupVip::HEIGHT(), QColor(0, 0, 0, 0));
    ButtonUtils::TapOptions click; // the click, no face
    click.shrink = false;
    ButtonUtils::addTap(overlay, [this](platform::TouchEvent&) { hideNow(); }, std::move(click));
    addChild(overlay);
    bubble = kit::sliced(hub, "popup-vip/vip-tootip", QRectF(10, 10, 60, 89), 864, 109);
    addChild(bubble);
    label = kit::field(844, 40, QString(), kit::format("UTM Swiss CondensedBold", 20, Qt::white, "left"));
    label->setAutoSize(platform::TextField::AutoSize::Vertical);
    label->setWordWrap(true);
    addChild(label);
    setVisible(false);
}

void VipTooltip::show(double x, double y, const QString& key)
{
    // A request made during a running fade is dropped, not queued.
    if (busy)
        return;
    busy = true;
    platform::Juggler::main().removeTweens(this);
    bubble->setPosition(x, y);
    setVisible(true);
    setAlpha(0);
    auto f = [](const QString& font) { return kit::format(font, 20, Qt::white, "left"); };
    Localize::fixFontLocalizeLabel(*label, f("UTM Swiss CondensedBold"), f("KhmerOS"), f("Padauk"));
    ILanguageManager* texts = m_hub ? m_hub->languageManager() : nullptr;
    label->setText(texts ? texts->textGame(key) : key);
    // The label's height is known only once its font and text are set, so the bubble is sized
    // here. A text 60 high gives a bubble of 110 with 25 free above and below.
    const double lh = label->fieldHeight();
    bubble->setHeight(lh + 50);
    label->setPosition(x + 10, y + 25);
    // Kept on the screen: a bubble that would run past the bottom moves up.
    const double bottom = localToGlobal(QPointF(0, bubble->y() + bubble->height())).y();
    const double maxY = AppInfo::getInstance().getMaxPoint().y();
    if (bottom > maxY) {
        bubble->setY(bubble->y() - (bottom - maxY));
        // Placed from the bubble's new position, which keeps the same 25 above the text.
        label->setY(bubble->y() + 25);
    }
    // shared_from_this() needs the tooltip to be owned by a shared_ptr, which is how PopupVip
    // creates it. It must therefore not be built on the stack or shown from its own constructor.
    auto tween = platform::Juggler::main().tween(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()),
                                                 0.2, {{"alpha", 1}});
    tween->onComplete = [this] { busy = false; };
}

void VipTooltip::hide()
{
    // Does nothing during a running fade or when already hidden; hideNow() is the way to break
    // into a fade.
    if (busy || !visible())
        return;
    busy = true;
    auto tween = platform::Juggler::main().tween(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()),
                                                 0.2, {{"alpha", 0}});
    tween->onComplete = [this] {
        busy = false;
        setVisible(false);
    };
}

void VipTooltip::hideNow()
{
    platform::Juggler::main().removeTweens(this);
    // Cleared by hand instead of relying on the onComplete of the tween just removed; a flag left
    // set would make show() ignore later requests.
    busy = false;
    setVisible(false);
}

// --- table ------------------------------------------------------------------------------------

PanelTable::PanelTable(IPreloader* hub, PopupVip* popup) : m_hub(hub), m_popup(popup)
{
    // Widths follow the screen while the row heights are constants, so a wider screen stretches
    // the table only sideways.
    CELL_WIDTH = mapped(124, 0).x();
    W = mapped(1218, 0).x();
    addChild(kit::sliced(hub, "popup-vip/vip-bg-table", QRectF(30, 90, 34, 54), W, 400));
}

void PanelTable::updateData()
{
    // m_parts holds what the last updateData added to the panel. The frame from the constructor is
    // not in it and stays.
    for (auto& part : m_parts)
        part->removeFromParent(true);
    m_parts.clear();
    headerCells.clear();
    titleCells.clear();
    valueCells.clear();
    if (!m_popup)
        return;
    const QJsonArray levels = m_popup->dataVipInfo;
    const int me = m_popup->userLevel();
    auto container = [&](double x, double y, double w, double h, bool hScroll, bool vScroll) {
        auto s = std::make_shared<platform::ScrollContainer>();
        s->setPosition(x, y);
        s->setSize(w, h);
        s->setClipContent(true);
        s->setHasElasticEdges(false);
        s->setScrollBarDisplayMode(platform::ScrollContainer::ScrollBarDisplayMode::None);
        s->setHorizontalScrollPolicy(hScroll ? platform::ScrollContainer::ScrollPolicy::On
                                             : platform::ScrollContainer::ScrollPolicy::Off);
        s->setVerticalScrollPolicy(vScroll ? platform::ScrollContainer::ScrollPolicy::On
                                           : platform::ScrollContainer::ScrollPolicy::Off);
        addChild(s);
        m_parts.push_back(s);
        return s;
    };
    // The header shares its x and width with the grid, and the titles share their y and height
    // with it. sync() copies scroll positions between them unchanged, so these numbers have to be
    // changed together.
    header = container(318, 7, W - 328, CELL_TITLE_HEIGHT, true, false);
    titles = container(7, 118, CELL_TITLE_WIDTH, 271, false, true);
    grid = container(318, 118, W - 328, 271, true, true);
    // The frame's outer corners are round: each part's own corner follows them.
    header->setMask(roundedCornerMask(W - 328, CELL_TITLE_HEIGHT, Qt::TopRightCorner, CORNER_RADIUS));
    titles->setMask(roundedCornerMask(CELL_TITLE_WIDTH, 271, Qt::BottomLeftCorner, CORNER_RADIUS));
    grid->setMask(roundedCornerMask(W - 328, 271, Qt::BottomRightCorner, CORNER_RADIUS));

    for (int i = 0; i < levels.size(); ++i) {
        const QJsonObject rec = levels.at(i).toObject();
        auto cell = std::make_shared<VipCell>(m_hub, m_popup, CELL_WIDTH, CELL_TITLE_HEIGHT, VipCell::TypeVip,
                                              QString::number(PopupVip::levelOf(rec)), i);
        cell->setX(i * CELL_WIDTH);
        if (PopupVip::levelOf(rec) == me)
            cell->active();
        header->addContent(cell);
        headerCells.push_back(cell);
    }
    // Row titles come from the first level only, and the values of each level are placed by their
    // position in its Bonus list. The lists therefore need the same order for a value to stand
    // beside its title.
    const QJsonArray firstBonus = levels.isEmpty() ? QJsonArray() : levels.at(0).toObject().value("Bonus").toArray();
    for (int r = 0; r < firstBonus.size(); ++r) {
        auto cell = std::make_shared<VipCell>(m_hub, m_popup, CELL_TITLE_WIDTH, CELL_HEIGHT, VipCell::TypeBonusTitle,
                                              firstBonus.at(r).toObject().value("Name").toString(), 0, r);
        cell->setY(r * CELL_HEIGHT);
        titles->addContent(cell);
        titleCells.push_back(cell);
    }
    // Collects the value texts in one sprite that is added to the grid last, so they are drawn
    // over the cell backgrounds. It takes no touches, leaving them to what lies beneath.
    panelText = std::make_shared<platform::Sprite>();
    panelText->setTouchable(false);
    for (int i = 0; i < levels.size(); ++i) {
        const QJsonObject rec = levels.at(i).toObject();
        const QJsonArray bonus = rec.value("Bonus").toArray();
        for (int r = 0; r < bonus.size(); ++r) {
            auto cell = std::make_shared<VipCell>(m_hub, m_popup, CELL_WIDTH, CELL_HEIGHT, VipCell::TypeBonusInfo,
                                                  valueText(bonus.at(r).toObject().value("Value")), i, r);
            cell->setPosition(i * CELL_WIDTH, r * CELL_HEIGHT);
            if (PopupVip::levelOf(rec) == me)
                cell->active();
            grid->addContent(cell);
            panelText->addChild(cell->text);
            valueCells.push_back(cell);
        }
    }
    grid->addContent(panelText);

    auto line = [&](double x, double y, double w, double h) {
        auto q = std::make_shared<platform::Quad>(w, h, QColor::fromRgb(LINE_COLOR));
        q->setPosition(x, y);
        q->setTouchable(false);
        addChild(q);
        m_parts.push_back(q);
    };
    // Added after the containers, so the two separating lines are drawn on top of them.
    line(7, 118, 314 + W - 328, 1);
    line(318, 4, 1, 271 + 114);

    auto thumb = [&]() {
        auto q = std::make_shared<platform::Quad>(6, 6, QColor(0x99, 0x99, 0x99));
        q->setAlpha(0.5);
        q->setTouchable(false);
        addChild(q);
        m_parts.push_back(q);
        return q;
    };
    thumbV = thumb();
    thumbH = thumb();

    // Each listener passes its own container, and sync() compares that pointer to learn which one
    // moved.
    for (auto* s : {header.get(), titles.get(), grid.get()})
        s->addEventListener(platform::ScrollContainer::SCROLL, [this, s](platform::Event&) { sync(s); });
    // Also hides the value texts that start outside the view, before any scrolling has happened.
    placeThumbs();
}

void PanelTable::sync(platform::ScrollContainer* from)
{
    if (m_syncing)
        return;
    // Setting a position below can raise a scroll event on the other container and lead back here;
    // the flag stops the containers from driving each other in a loop.
    m_syncing = true;
    if (from == header.get())
        grid->setHorizontalScrollPosition(header->horizontalScrollPosition());
    else if (from == titles.get())
        grid->setVerticalScrollPosition(titles->verticalScrollPosition());
    else {
        // The grid moves both ways and drives both neighbours, while the header passes on only its
        // horizontal position and the titles only their vertical one.
        header->setHorizontalScrollPosition(grid->horizontalScrollPosition());
        titles->setVerticalScrollPosition(grid->verticalScrollPosition());
    }
    m_syncing = false;
    placeThumbs();
}

void PanelTable::placeThumbs()
{
    // There is nothing to place until updateData has built the grid and the indicators.
    if (!grid || !thumbV)
        return;
    // Value texts wholly outside the grid's view are not drawn.
    const QRectF view(grid->horizontalScrollPosition(), grid->verticalScrollPosition(), W - 328, 271);
    for (auto& cell : valueCells)
        cell->text->setVisible(QRectF(cell->x(), cell->y(), CELL_WIDTH, CELL_HEIGHT).intersects(view));
    // The vertical track holds one row fewer than the titles, as the indicator always has.
    const double rows = std::max<double>(0, double(titleCells.size()) - 1);
    const double contentV = rows * CELL_HEIGHT, viewV = 271;
    // The indicator's length is to the view as the view is to the content. Content of 542 in a
    // view of 271 gives 271 * 271 / 542 = 135.5; scrolled halfway, at 135.5 of 271, it stands at
    // 118 + 135.5 * 0.5 = 185.75. Content that fits gives a full-length indicator at the start.
    const double hV = contentV > viewV ? viewV * viewV / contentV : viewV;
    const double maxV = std::max(0.0, contentV - viewV);
    const double posV = maxV > 0 ? std::min(grid->verticalScrollPosition(), maxV) / maxV : 0;
    thumbV->setHeight(hV);
    thumbV->setPosition(W - 5, 118 + (viewV - hV) * posV);
    const double contentH = headerCells.size() * CELL_WIDTH, viewH = W - 328;
    const double wH = contentH > viewH ? viewH * viewH / contentH : viewH;
    const double maxH = std::max(0.0, contentH - viewH);
    // Without room to scroll the position is 0, which avoids a division by zero.
    const double posH = maxH > 0 ? grid->horizontalScrollPosition() / maxH : 0;
    thumbH->setWidth(wH);
    thumbH->setPosition(318 + (viewH - wH) * std::clamp(posH, 0.0, 1.0), 397);
}

void PanelTable::scrollToCurrentVip(int level)
{
    if (!grid)
        return;
    // Once fill() has dropped level 0, level 1 stands in column 0, so level 4 scrolls to 3 *
    // CELL_WIDTH. Level 0 has no column and shows the start of the table.
    const int index = level > 0 ? level - 1 : 0;
    const double x = std::clamp(index * CELL_WIDTH, 0.0, std::max(0.0, grid->maxHorizontalScrollPosition()));
    header->setHorizontalScrollPosition(std::min(x, std::max(0.0, header->maxHorizontalScrollPosition())));
    grid->setHorizontalScrollPosition(x);
    placeThumbs();
}

void PanelTable::destroy()
{
    // The listeners capture this panel, so they are removed before the references to the
    // containers are dropped.
    for (auto& part : m_parts)
        part->removeEventListeners();
    m_parts.clear();
    headerCells.clear();
    titleCells.clear();
    valueCells.clear();
    // From here on updateData returns before building anything.
    m_popup = nullptr;
    removeChildren(0, -1, true);
}

// --- popup ------------------------------------------------------------------------------------

double PopupVip::WIDTH() { return mapped(1280, 720).x(); }
// Computed on each call like WIDTH(), so both follow what AppInfo currently reports.
double PopupVip::HEIGHT() { return mapped(1280, 720).y(); }

QJsonArray PopupVip::DataVipDefault()
{
    // Paired by index with Level::values: Silver's second value, 500, belongs to the second key.
    static const char* keys[] = {"key_text_total_bet_coin",      "key_text_free_coin_login",    "key_text_upgrade_vip_level",
                                 "key_text_gift_keep_vip_level", "key_text_give_coin_on_event", "key_text_give_coin_on_birthday"};
    struct Level {
        const char* name;
        // A double because the last threshold, 5,000,000,000, does not fit into a 32-bit int.
        double point;
        double values[6];
    };
    static const Level levels[] = {
        {"Bronze", 0, {0, 0, 0, 0, 0, 0}},
        {"Silver", 3000, {3000, 500, 1000, 0, 500, 500}},
        {"Gold", 100000, {100000, 0.001, 10000, 3000, 0.001, 0.001}},
        {"Ruby", 1000000, {1000000, 0.0015, 100000, 10000, 0.0015, 0.0015}},
        {"Emerald", 5000000, {5000000, 0.002, 300000, 100000, 0.002, 0.002}},
        {"Diamond I", 20000000, {20000000, 0.003, 1000000, 300000, 0.003, 0.003}},
        {"Diamond II", 200000000, {200000000, 0.004, 4000000, 1000000, 0.004, 0.004}},
        {"Diamond III", 500000000, {500000000, 0.006, 10000000, 4000000, 0.006, 0.006}},
        {"Diamond IV", 5000000000.0, {5000000000.0, 0.02, 15000000, 10000000, 0.02, 0.02}},
    };
    QJsonArray out;
    // The counts 9 and 6 are written out, so they must change together with the tables above. The
    // index becomes the level number, which makes the order of the levels matter.
    for (int i = 0; i < 9; ++i) {
        QJsonArray bonus;
        for (int k = 0; k < 6; ++k)
            bonus << QJsonObject{{"Name", keys[k]}, {"Value", levels[i].values[k]}};
        out << QJsonObject{{"Vip", i}, {"VipName", levels[i].name}, {"VipPoint", levels[i].point},
                           {"VipImage", QStringLiteral("vip%1").arg(i)}, {"Bonus", bonus}};
    }
    return out;
}

PopupVip::PopupVip(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = JsonKeys::ID_POPUP_VIP;
    isShowTitle = false;
    setY(-mapped(0, 10).y());
    // Gives the popup a usable level before any reply has come.
    userVipInfo = defaultUser();
    const double w = WIDTH(), h = HEIGHT();

    addChild(std::make_shared<platform::Quad>(w, h, QColor(0x2a, 0x06, 0x06)));
    const QPointF shadow = mapped(643, 720);
    auto left = kit::image(hub, "popup-vip/vip-bg-shadow");
    left->setWidth(shadow.x());
    left->setHeight(shadow.y());
    addChild(left);
    auto right = kit::image(hub, "popup-vip/vip-bg-shadow");
    right->setWidth(shadow.x());
    right->setHeight(shadow.y());
    // A negative scale mirrors the picture, which then extends to the left from x = w. It has to
    // follow setWidth, because it negates the scale that the width produced.
    right->setScaleX(-right->scaleX());
    right->setX(w);
    addChild(right);
    auto light = kit::image(hub, "popup-vip/vip-bg-light");
    light->alignPivot("center", "bottom");
    light->setPosition(w / 2, h);
    addChild(light);
    for (int i = 0; i < 5; ++i) {
        auto o = kit::image(hub, "popup-vip/vip-bg-overlay");
        // The five pictures reach from 2.5 widths left of the centre to 2.5 widths right of it, so
        // the strip is centred whatever the art's width.
        o->setPosition(w / 2 + (i - 2.5) * o->width(), 0);
        addChild(o);
    }
    auto header = kit::image(hub, "lobby-bg-header");
    header->setWidth(w);
    addChild(header);
    auto title = kit::image(hub, "localize-text-vip-title");
    title->setPosition(110, (header->height() - title->height()) / 2);
    addChild(title);
    btnBack = kit::image(hub, "btn-back");
    btnBack->alignPivot();
    btnBack->setPosition(12 + btnBack->width() / 2, header->height() / 2);
    // Shrinks while pressed, closes on a tap, no click sound.
    ButtonUtils::TapOptions back;
    back.click = false;
    ButtonUtils::addTap(btnBack, [this](platform::TouchEvent&) {
        if (popupManager)
            popupManager->hidePopup();
    }, std::move(back));
    addChild(btnBack);

    panelSumary = std::make_shared<PanelSumary>(hub, this);
    // The summary is laid out for a width of 1280 and centred as a block: a screen width of 1600
    // moves it 160 to the right.
    panelSumary->setPosition((w - 1280) / 2, header->height() - 10);
    addChild(panelSumary);
    panelTable = std::make_shared<PanelTable>(hub, this);
    // The 400 is the frame height used in PanelTable's constructor, leaving 55 design units below
    // the table.
    panelTable->setPosition((w - panelTable->W) / 2, h - mapped(0, 55).y() - 400);
    addChild(panelTable);
    // Added last, so its overlay and bubble lie above the panels.
    tooltip = std::make_shared<VipTooltip>(hub);
    addChild(tooltip);
    doneInit = true;
}

QJsonObject PopupVip::defaultUser() const
{
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    return QJsonObject{{"UserId", user ? user->UserID() : 0}, {"VipPoint", 0}, {"VipLevel", user ? user->VipLevel() : 0}};
}

void PopupVip::cbShowStart()
{
    ContentGeneral::cbShowStart();
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (popupManager)
        popupManager->showWaiting();
    if (!ws) {
        // Posted instead of called directly, so the failure is handled after this method has
        // returned, much as a failed request would be.
        platform::post(m_guard.wrap([this] { onFailed(); }));
        return;
    }
    ws->call({QJsonObject{{"an", "VipInfoUser"}}}, m_guard.wrap([this](const WebReply& reply) { onReply(reply); }));
}

void PopupVip::onReply(const WebReply& reply)
{
    if (!reply.ok()) {
        onFailed();
        return;
    }
    if (popupManager)
        popupManager->hideWaiting();
    const ReplyFields d = reply.data();
    // A part missing from the reply leaves its field as it was.
    if (const auto user = d.object("UserVipInfo"))
        userVipInfo = user->raw();
    if (const auto levels = d.list("VipInfo")) {
        const QJsonArray list = AppData::capEntries(*levels, "VIP levels");
        std::vector<QJsonValue> sorted(list.begin(), list.end());
        // fill() looks for level 0 in the first place only, and scrollToCurrentVip expects
        // ascending levels, so the server's order is not relied on. An entry without a readable
        // Vip counts as -1 and goes to the front; entries with equal levels keep their order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QJsonValue& a, const QJsonValue& b) { return levelOf(a.toObject()) < levelOf(b.toObject()); });
        dataVipInfo = QJsonArray();
        for (const QJsonValue& v : sorted)
            dataVipInfo << v;
    }
    fill();
}

int PopupVip::levelOf(const QJsonObject& level) { return ReplyValue::int32(level.value("Vip")).value_or(-1); }

int PopupVip::userLevel() const
{
    // Without a level in the reply, the player record's.
    if (const auto level = ReplyValue::int32(userVipInfo.value("VipLevel")))
        return *level;
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    return user ? user->VipLevel() : 0;
}

void PopupVip::onFailed()
{
    if (popupManager)
        popupManager->hideWaiting();
    // Both fields are replaced together, so the default level table is not shown with points from
    // an earlier reply.
    userVipInfo = defaultUser();
    dataVipInfo = DataVipDefault();
    fill();
    if (popupManager)
        popupManager->showNotifyByErrorCode(6666);
}

void PopupVip::fill()
{
    // Level 0 gets no column. The nine default levels become eight, and column 0 then holds level
    // 1.
    if (!dataVipInfo.isEmpty() && levelOf(dataVipInfo.at(0).toObject()) == 0)
        dataVipInfo.removeFirst();
    // Must come before the scrolling below, since it replaces the containers that are to be
    // scrolled.
    panelTable->updateData();
    if (!userVipInfo.isEmpty()) {
        const int level = userLevel();
        panelSumary->updateVip(level, ReplyValue::number(userVipInfo.value("VipPoint")).value_or(0)); // absent: none yet
        panelTable->scrollToCurrentVip(level);
    }
}

QJsonObject PopupVip::getVipInfoById(int level) const
{
    // A level that is not in the list gives an empty object, whose missing VipPoint updateVip
    // reads as 0.
    for (const QJsonValue& v : dataVipInfo)
        if (levelOf(v.toObject()) == level)
            return v.toObject();
    return {};
}

void PopupVip::showTooltip(double x, double y, const QString& key)
{
    // The tooltip is a direct child at the popup's origin, so the popup's local coordinates fit it
    // as they are.
    const QPointF p = globalToLocal(QPointF(x, y));
    tooltip->show(p.x(), p.y(), key);
}

void PopupVip::cbHideComplete()
{
    dataVipInfo = QJsonArray();
    // With this empty, userLevel() falls back to the player record until new data arrives.
    userVipInfo = QJsonObject();
    if (tooltip)
        tooltip->hide();
}

void PopupVip::teardown()
{
    // The fade's onComplete holds a bare pointer to the tooltip, so its tweens must be gone before
    // the tooltip is.
    if (tooltip)
        platform::Juggler::main().removeTweens(tooltip.get());
    if (btnBack)
        platform::Juggler::main().removeTweens(btnBack.get());
    // Disconnects the scroll listeners and clears the table's pointer back to this popup.
    if (panelTable)
        panelTable->destroy();
}

} // namespace mirvo::lobby
