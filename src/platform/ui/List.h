#pragma once

#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>

#include <functional>
#include <map>

namespace platform {

// A row of a list: shows one item of the data provider. Renderers are
// pooled and reused for other rows as the list scrolls, so setData must
// show the new item completely.
class ListItemRenderer : public LayoutGroup {
public:
    virtual void setData(const QJsonValue& item, int index)
    {
        m_data = item;
        m_index = index;
    }
    const QJsonValue& data() const { return m_data; }
    int index() const { return m_index; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool on) { m_selected = on; }
    // A row takes touches over its whole box.
    DisplayObject* hitTest(const QPointF& p) override
    {
        if (DisplayObject* hit = LayoutGroup::hitTest(p))
            return hit;
        return visible() && touchable() && QRectF(0, 0, groupWidth(), groupHeight()).contains(p) ? this : nullptr;
    }

private:
    QJsonValue m_data;
    int m_index = -1;
    bool m_selected = false;
};

using ListItemRendererPtr = std::shared_ptr<ListItemRenderer>;

// A vertical scroll container of rows of one height over a data provider.
// Only the rows in view (and one more) have a renderer; a renderer leaving
// the view goes back to the pool and serves the next row that comes in.
// A tap (a touch that did not become a drag) on a row selects it and
// dispatches CHANGE.
class List : public ScrollContainer {
public:
    using RendererFactory = std::function<ListItemRendererPtr()>;

    List();
    // The class's name, factory and parameters for layout descriptions.
    static void registerLayoutBindings(LayoutBuilder& builder);

    void setDataProvider(const QJsonArray& items);
    const QJsonArray& dataProvider() const { return m_items; }
    void setItemRendererFactory(RendererFactory f);
    void setItemHeight(double h) { m_itemHeight = std::max(1.0, h); }
    double itemHeight() const { return m_itemHeight; }
    void setGap(double g) { m_gap = g; }

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int i);
    QJsonValue selectedItem() const;
    // Brings a row into view.
    void scrollToDisplayIndex(int index, double duration = 0);

    // Renderers made so far (in view and pooled) and the ones in view.
    int rendererCount() const { return int(m_active.size() + m_pool.size()); }
    ListItemRendererPtr rendererForIndex(int index) const;

    void validate() override;

protected:
    QSizeF measureContent(QSizeF view) override;
    void scrollPositionChanged() override { refreshRows(); }

private:
    void refreshRows();
    void releaseAll();

    QJsonArray m_items;
    RendererFactory m_factory;
    double m_itemHeight = 60, m_gap = 0;
    int m_selected = -1;
    std::map<int, ListItemRendererPtr> m_active;
    std::vector<ListItemRendererPtr> m_pool;
};

using ListPtr = std::shared_ptr<List>;

} // namespace platform
