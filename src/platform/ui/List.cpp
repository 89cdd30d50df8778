/*
 * Shows a JSON array as scrolling rows while keeping renderers only for the indexes around the
 * view. Validation and scroll changes both end in refreshRows, which moves renderers between
 * m_active, keyed by row index, and m_pool. An item is bound to a renderer only when that renderer
 * becomes active, so replacing the data has to pass through releaseAll first. Row positions are
 * computed here from height, gap and paddings, and measureContent and scrollToDisplayIndex repeat
 * the same arithmetic.
 */
#include "platform/ui/List.h"

#include "platform/display/Touch.h"
#include "platform/ui/LayoutBuilder.h"

#include <cmath>

namespace platform {

List::List()
{
    setHorizontalScrollPolicy(ScrollPolicy::Off);
    m_factory = [] { return std::make_shared<ListItemRenderer>(); };
    addEventListener(TouchEvent::TOUCH, [this](Event& e) {
        auto& te = static_cast<TouchEvent&>(e);
        const Touch* t = te.getTouch(this, TouchPhase::Ended);
        if (!t || lastTouchWasDrag())
            return;
        for (auto& [index, r] : m_active)
            if (t->isTouching(r.get())) {
                // CHANGE listeners run inside this call and may replace the data, which empties
                // m_active, so the loop must end without touching its iterator again.
                setSelectedIndex(index);
                break;
            }
    });
}

void List::setDataProvider(const QJsonArray& items)
{
    m_items = items;
    // The selection is an index, not an item: index 4 is kept with five new items and becomes -1
    // with three, without a CHANGE.
    if (m_selected >= int(m_items.size()))
        m_selected = -1;
    // Rows still active would keep their old item, as refreshRows calls setData only for rows
    // without a renderer.
    releaseAll();
    validate();
}

void List::setItemRendererFactory(RendererFactory f)
{
    m_factory = std::move(f);
    releaseAll();
    for (auto& r : m_pool)
        r->dispose();
    m_pool.clear();
}

void List::setSelectedIndex(int i)
{
    if (i < -1 || i >= int(m_items.size()))
        i = -1;
    if (i == m_selected)
        return;
    m_selected = i;
    // Pooled renderers are left out; refreshRows sets their state when they come back.
    for (auto& [index, r] : m_active)
        r->setSelected(index == m_selected);
    dispatchEventWith(Event::CHANGE, false, i);
}

QJsonValue List::selectedItem() const
{
    return m_selected >= 0 ? m_items.at(m_selected) : QJsonValue();
}

ListItemRendererPtr List::rendererForIndex(int index) const
{
    auto it = m_active.find(index);
    return it == m_active.end() ? nullptr : it->second;
}

QSizeF List::measureContent(QSizeF view)
{
    const LayoutSpec& l = content()->layout();
    const int n = int(m_items.size());
    // Gaps lie only between rows: three rows of 60 with a gap of 10 and no paddings make 200.
    const double h = l.paddingTop + l.paddingBottom + n * m_itemHeight + std::max(0, n - 1) * m_gap;
    return {view.width(), h};
}

void List::validate()
{
    ScrollContainer::validate();
    refreshRows();
}

void List::refreshRows()
{
    const LayoutSpec& l = content()->layout();
    const double step = m_itemHeight + m_gap;
    const int n = int(m_items.size());
    int first = 0, last = -1;
    if (n > 0 && viewHeight() > 0) {
        // With a step of 60, a view of 150 and a position of 130, floor gives row 2 and ceil gives
        // row 5.
        first = std::clamp(int(std::floor((verticalScrollPosition() - l.paddingTop) / step)), 0, n - 1);
        last = std::clamp(int(std::ceil((verticalScrollPosition() + viewHeight() - l.paddingTop) / step)), 0, n - 1);
    }
    // Rows out of range are pooled first, so the loop below can reuse them in the same pass.
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it->first < first || it->first > last) {
            content()->removeChild(it->second.get());
            m_pool.push_back(it->second);
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        ListItemRendererPtr r = rendererForIndex(i);
        if (!r) {
            if (!m_pool.empty()) {
                r = m_pool.back();
                m_pool.pop_back();
            } else {
                r = m_factory();
                if (!r)
                    continue;
            }
            m_active[i] = r;
            content()->addChild(r);
            r->setData(m_items.at(i), i);
            r->setSelected(i == m_selected);
        }
        // Kept rows are placed again too, since height, gap, paddings or view width may have
        // changed.
        r->setSize(viewWidth() - l.paddingLeft - l.paddingRight, m_itemHeight);
        r->setPosition(l.paddingLeft, l.paddingTop + i * step);
    }
}

void List::releaseAll()
{
    for (auto& [index, r] : m_active) {
        content()->removeChild(r.get());
        m_pool.push_back(r);
    }
    m_active.clear();
}

void List::scrollToDisplayIndex(int index, double duration)
{
    validate();
    const LayoutSpec& l = content()->layout();
    const double y = std::clamp(l.paddingTop + index * (m_itemHeight + m_gap), 0.0, maxVerticalScrollPosition());
    scrollToPosition(horizontalScrollPosition(), y, duration);
}

void List::registerLayoutBindings(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("List"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<List>(); },
        LayoutBuilder::typed<List>([](List& l, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("itemHeight")) {
                l.setItemHeight(v.toDouble(60));
                return true;
            }
            if (k == QLatin1String("gap")) {
                l.setGap(v.toDouble());
                return true;
            }
            return applyLayoutParameter(l, k, v, b);
        }),
        [](DisplayObject&, DisplayObjectPtr) { return false; }); // rows come from the data provider
}

} // namespace platform
