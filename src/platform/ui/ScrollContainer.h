#pragma once

#include "platform/display/Tween.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollBar.h"

#include <deque>

namespace platform {

class TouchEvent;
class WheelEvent;
struct Touch;

// A view of fixed size onto a larger content that the player drags.
//
// Dragging starts once a touch has moved minimumDragDistance along an axis
// that scrolls (so taps on the content stay taps). The container then claims
// the touch: what the finger pressed gets a Cancelled phase, whatever its
// type, and the rest of the touch belongs to the container. Past the
// content's edges the view follows at `elasticity` of the finger
// (hasElasticEdges) or stops.
// On release the view snaps to a page (snapToPages) or is thrown on by the
// finger's speed, and eases back inside the edges. Scrolling runs on the
// shared tween clock. Events: SCROLL_START when a drag or an animated
// scroll begins, SCROLL on every change of position, SCROLL_END when the
// view comes to rest. Scroll bars float over the content while it scrolls
// (Float), show all the time (Fixed) or never (None).
// The mouse wheel scrolls the view under the pointer within its edges (a
// view that scrolls only sideways takes the wheel's up and down as left and
// right; a paging view turns one page per notch); at an edge, or when the
// view cannot move that way, the wheel goes on to the view around it.
class ScrollContainer : public LayoutGroup {
public:
    enum class ScrollPolicy { Auto, On, Off };
    enum class ScrollBarDisplayMode { None, Float, Fixed };
    static inline const QString SCROLL_START = QStringLiteral("scrollStart");
    static inline const QString SCROLL = QStringLiteral("scroll");
    static inline const QString SCROLL_END = QStringLiteral("scrollEnd");

    ScrollContainer();
    // The class's name, factory and parameters for layout descriptions.
    static void registerLayoutBindings(LayoutBuilder& builder);
    // The scroll parameters, shared by the classes built on a scroll container.
    static bool applyLayoutParameter(ScrollContainer& s, const QString& key, const QJsonValue& v, LayoutBuilder& b);

    // The scrolled layer; a layout description's children go here.
    const LayoutGroupPtr& content() const { return m_content; }
    DisplayObjectPtr addContent(DisplayObjectPtr child) { return m_content->addChild(std::move(child)); }
    void setContentLayout(const LayoutSpec& spec) { m_content->setLayout(spec); }

    void setHorizontalScrollPolicy(ScrollPolicy p) { m_hPolicy = p; markChanged(); }
    void setVerticalScrollPolicy(ScrollPolicy p) { m_vPolicy = p; markChanged(); }
    void setSnapToPages(bool on) { m_snap = on; }
    bool snapToPages() const { return m_snap; }
    // 0: the view's size.
    void setPageWidth(double w) { m_pageW = w; }
    void setPageHeight(double h) { m_pageH = h; }
    void setHasElasticEdges(bool on) { m_elastic = on; }
    void setElasticity(double e) { m_elasticity = e; }
    void setMinimumDragDistance(double d) { m_minDrag = d; }
    double minimumDragDistance() const { return m_minDrag; }
    void setThrowDuration(double s) { m_throwDuration = s; }
    void setPageThrowDuration(double s) { m_pageThrowDuration = s; }
    void setScrollBarDisplayMode(ScrollBarDisplayMode m) { m_barMode = m; markChanged(); }

    double horizontalScrollPosition() const { return m_h; }
    double verticalScrollPosition() const { return m_v; }
    void setHorizontalScrollPosition(double v);
    void setVerticalScrollPosition(double v);
    double maxHorizontalScrollPosition();
    double maxVerticalScrollPosition();
    int horizontalPageIndex();
    int verticalPageIndex();
    int horizontalPageCount();
    int verticalPageCount();

    // duration <= 0 moves at once.
    void scrollToPosition(double h, double v, double duration = 0.5);
    void scrollToPageIndex(int h, int v, double duration = 0.5);
    void stopScrolling();
    bool isScrolling() const { return m_dragging || m_tween != nullptr; }
    bool isDragging() const { return m_dragging; }
    // Whether the last touch became a drag (items check it before acting on a tap).
    bool lastTouchWasDrag() const { return m_lastWasDrag; }

    const ScrollBarPtr& horizontalScrollBar() const { return m_hBar; }
    const ScrollBarPtr& verticalScrollBar() const { return m_vBar; }

    void validate() override;
    DisplayObject* hitTest(const QPointF& localPoint) override;
    void dispose() override;

protected:
    // The content's size for a view size; lists measure rows they have not made.
    virtual QSizeF measureContent(QSizeF view);
    // Called after the scroll position changed.
    virtual void scrollPositionChanged() {}
    double viewWidth() const { return groupWidth(); }
    double viewHeight() const { return groupHeight(); }

private:
    void onTouch(TouchEvent& e);
    void onWheel(WheelEvent& e);
    void claim(const Touch& t);
    void endDrag();
    void animateTo(double h, double v, double duration, const QString& transition);
    void applyPosition(bool notify);
    bool canScrollH();
    bool canScrollV();
    double pageW() const { return m_pageW > 0 ? m_pageW : viewWidth(); }
    double pageH() const { return m_pageH > 0 ? m_pageH : viewHeight(); }
    double elasticClamp(double v, double max) const;

    LayoutGroupPtr m_content;
    ScrollBarPtr m_hBar, m_vBar;
    QSizeF m_contentSize;
    ScrollPolicy m_hPolicy = ScrollPolicy::Auto, m_vPolicy = ScrollPolicy::Auto;
    ScrollBarDisplayMode m_barMode = ScrollBarDisplayMode::Float;
    bool m_snap = false, m_elastic = true;
    double m_pageW = 0, m_pageH = 0, m_elasticity = 0.33, m_minDrag = 10;
    double m_throwDuration = 0.5, m_pageThrowDuration = 0.3;
    double m_h = 0, m_v = 0;

    int m_touchId = -1;
    bool m_dragging = false, m_lastWasDrag = false;
    bool m_claiming = false; // while our own claim's cancel passes by
    QPointF m_touchStart;
    double m_startH = 0, m_startV = 0;
    struct Sample {
        double t, h, v;
    };
    std::deque<Sample> m_samples;
    TweenPtr m_tween;
    // Where the wheel is taking the view (valid while its animation runs).
    QPointF m_wheelTarget;
    bool m_wheeling = false;
};

using ScrollContainerPtr = std::shared_ptr<ScrollContainer>;

} // namespace platform
