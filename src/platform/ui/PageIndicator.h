#pragma once

#include "platform/display/Image.h"
#include "platform/ui/LayoutGroup.h"

namespace platform {

// A row (or column) of symbols, one per page, the selected page's symbol
// drawn with the selected texture. A tap before the selected symbol selects
// the previous page, after it the next; a change dispatches CHANGE.
class PageIndicator : public LayoutGroup {
public:
    PageIndicator();
    // The class's name, factory and parameters for layout descriptions.
    static void registerLayoutBindings(LayoutBuilder& builder);

    void setNormalSymbol(TexturePtr t);
    void setSelectedSymbol(TexturePtr t);
    void setDirection(bool horizontal);
    void setGap(double gap);
    int pageCount() const { return m_count; }
    void setPageCount(int n);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int i);

    DisplayObject* hitTest(const QPointF& localPoint) override;

private:
    void rebuild();
    void refresh();
    TexturePtr m_normal, m_selectedTex;
    int m_count = 0, m_selected = 0;
    bool m_horizontal = true;
    double m_gap = 4;
};

using PageIndicatorPtr = std::shared_ptr<PageIndicator>;

// A bar from minimum to maximum: the fill skin stretched over the share of
// the value, inside the background skin's box less the paddings.
class ProgressBar : public LayoutGroup {
public:
    ProgressBar();
    // The class's name, factory and parameters for layout descriptions.
    static void registerLayoutBindings(LayoutBuilder& builder);
    void setFillSkin(DisplayObjectPtr fill);
    const DisplayObjectPtr& fillSkin() const { return m_fill; }
    void setRange(double minimum, double maximum);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setValue(double v);
    double value() const { return m_value; }
    void setPadding(double p);
    // The fill's drawn width.
    double fillWidth() const;
    void validate() override;
    bool drawsOnlyItsChildren() const override { return false; } // its bar
    void render(RenderSupport& support) override;

protected:
    QRectF drawnBounds() const override;

private:
    DisplayObjectPtr m_fill;
    double m_min = 0, m_max = 1, m_value = 0, m_pad = 0;
};

using ProgressBarPtr = std::shared_ptr<ProgressBar>;

} // namespace platform
