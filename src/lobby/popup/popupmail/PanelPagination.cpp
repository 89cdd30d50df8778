/*
 * Draws the mail page bar and turns taps on it into list requests. updateTotalPage rebuilds the
 * bar from a row count: it asks windowFor which pages to show, lays them out from left to right
 * between the arrows and centres the result. A tap on a number or an arrow goes through
 * changePage, which moves the active index and asks the popup for that page; the numbers are
 * redrawn only when updateTotalPage runs again. Page indexes count from zero, and only the labels
 * add one.
 */
#include "lobby/popup/popupmail/PanelPagination.h"

#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "platform/display/Quad.h"

#include <algorithm>
#include <cmath>

namespace mirvo::lobby {

PageItem::PageItem(IPreloader* hub, int index, bool active) : _index(index), isActive(active)
{
    auto skin = kit::image(hub, active ? "popup-mail/bg-dot-on-mail" : "popup-mail/bg=dot-off-mail");
    addChild(skin);
    // At least 1 by 1, so that an item without a picture still has a size.
    const double w = std::max(skin->width(), 1.0), h = std::max(skin->height(), 1.0);
    setSize(w, h);
    auto hit = std::make_shared<platform::Quad>(w + 10, h + 10, QColor(0, 0, 0, 0));
    hit->setPosition(-5, -5);
    addChild(hit);
    label = kit::field(w, h, QString::number(index + 1), kit::format("UTM Swiss Condensed", 28));
    addChild(label);
    // The active page takes no touch, so it cannot be requested again from its own number.
    setTouchable(!active);
    ButtonUtils::addTouchEffect(this, [this](platform::TouchEvent&) {
        if (onTouch)
            onTouch(*this);
    });
}

// With 10 pages, active 4 gives 3 4 5, the ellipsis, then 8 9, because 10 - 4 > 5; active 5 gives
// 5 to 9 without an ellipsis. Where there is an ellipsis at least one page lies between the two
// groups, so no index shows twice.
PanelPagination::Window PanelPagination::windowFor(int total, int active)
{
    Window w;
    if (total < 5) {
        for (int i = 0; i < total; ++i)
            w.first.push_back(i);
    } else if (total - active > 5) {
        const int s = std::max(active - 1, 0);
        w.first = {s, s + 1, s + 2};
        w.second = {total - 2, total - 1};
        w.ellipsis = true;
    } else {
        w.first = {total - 5, total - 4, total - 3};
        w.second = {total - 2, total - 1};
    }
    return w;
}

PanelPagination::PanelPagination(IPreloader* hub, PopupMail* popup) : m_hub(hub), m_popup(popup)
{
    _btnPre = kit::image(hub, "popup-mail/mail-arrow");
    _btnPre->alignPivot();
    _btnPre->setVisible(false);
    ButtonUtils::addTouchEffect(_btnPre, [this](platform::TouchEvent&) {
        if (_indexActive > 0)
            changePage(_indexActive - 1);
    });
    _btnNext = kit::image(hub, "popup-mail/mail-arrow");
    _btnNext->alignPivot();
    _btnNext->setScaleX(-1);
    _btnNext->setVisible(false);
    ButtonUtils::addTouchEffect(
        _btnNext,
        [this](platform::TouchEvent&) {
            if (_indexActive < _totalPage - 1)
                changePage(_indexActive + 1);
        },
        -1);
    _txtThreeDot = kit::image(hub, "popup-mail/mail-three-dot");
    _txtThreeDot->setVisible(false);
    _txtThreeDot->setTouchable(false);
    _panelDot = std::make_shared<platform::Sprite>();
    addChild(_btnPre);
    addChild(_panelDot);
    addChild(_txtThreeDot);
    addChild(_btnNext);
    setVisible(false);
}

void PanelPagination::updateTotalPage(double totalRows, int maxItem, int indexActive)
{
    for (auto& item : items)
        item->removeFromParent(true);
    items.clear();
    _indexActive = indexActive;
    // A count from the server: within the integer range before it becomes one.
    constexpr double MOST_PAGES = 1e9;
    // 9 rows at 4 to a page give ceil(2.25) = 3 pages. A page size of zero or a count that is not
    // finite gives none.
    const double pages = maxItem > 0 && std::isfinite(totalRows) ? std::ceil(std::max(totalRows, 0.0) / maxItem) : 0;
    _totalPage = int(std::min(pages, MOST_PAGES));
    const Window w = windowFor(_totalPage, _indexActive);

    const double itemGap = 18, arrowGap = 14;
    double x = 0;
    const double arrowW = _btnPre->texture() ? _btnPre->width() : 0;
    const bool arrows = _totalPage >= 2;
    double h = 0;
    auto place = [&](int index) {
        auto item = std::make_shared<PageItem>(m_hub, index, index == _indexActive);
        item->onTouch = [this](PageItem& p) { changePage(p._index); };
        item->setX(x);
        _panelDot->addChild(item);
        items.push_back(item);
        x += item->groupWidth() + itemGap;
        h = std::max(h, item->groupHeight());
    };
    double left = arrows ? arrowW + arrowGap : 0;
    x = left;
    for (int i : w.first)
        place(i);
    if (w.ellipsis) {
        _txtThreeDot->setX(x);
        x += _txtThreeDot->width() + arrowGap;
    }
    for (int i : w.second)
        place(i);
    // place() leaves a gap after every number, so the last gap is taken back; with no numbers
    // there is none to take.
    double right = items.empty() ? x : x - itemGap;
    for (auto& item : items)
        item->setY(0);
    _txtThreeDot->setY((h - _txtThreeDot->height()) / 2);
    _txtThreeDot->setVisible(w.ellipsis);
    _btnPre->setVisible(arrows);
    _btnNext->setVisible(arrows);
    // The arrows have a centred pivot, so their position is their middle, hence the half widths.
    _btnPre->setPosition(arrowW / 2, h / 2);
    _btnNext->setPosition(right + arrowGap + arrowW / 2, h / 2);
    const double width = arrows ? right + arrowGap + arrowW : right;
    updateArrows();
    const QPointF p = AppInfo::getInstance().getPointPositionToScreen(640, 648);
    // The pivot is the middle of the bar, which keeps it centred on the same point however many
    // numbers it holds.
    setPivot(width / 2, h / 2);
    setPosition(p.x(), p.y());
    setVisible(true);
}

void PanelPagination::updateArrows()
{
    const bool preOn = _indexActive > 0, nextOn = _indexActive < _totalPage - 1;
    _btnPre->setAlpha(preOn ? 1 : 0.6);
    _btnPre->setTouchable(preOn);
    _btnNext->setAlpha(nextOn ? 1 : 0.6);
    _btnNext->setTouchable(nextOn);
}

// The index moves before the reply comes, so a further tap on an arrow counts from the new page.
void PanelPagination::changePage(int index)
{
    _indexActive = index;
    updateArrows();
    if (m_popup)
        m_popup->requestGetListMail(index);
}

void PanelPagination::destroy()
{
    for (auto& item : items)
        item->removeEventListeners();
    items.clear();
    // From here on changePage has no popup to ask.
    m_popup = nullptr;
    removeChildren(0, -1, true);
}

} // namespace mirvo::lobby
