#pragma once

#include "platform/display/DisplayObject.h"

#include <optional>
#include <vector>

namespace platform {

// A display object that owns an ordered list of children (drawn first to
// last). Adding a child that has a parent moves it; adding an object to
// itself or to one of its descendants warns and leaves the tree as it is.
// Removal clears the child's back pointer and, when asked, disposes it.
class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    int numChildren() const { return static_cast<int>(m_children.size()); }
    const std::vector<DisplayObjectPtr>& children() const { return m_children; }

    DisplayObjectPtr addChild(DisplayObjectPtr child);
    // index is clamped to [0, numChildren].
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    DisplayObjectPtr removeChild(const DisplayObject* child, bool dispose = false);
    DisplayObjectPtr removeChildAt(int index, bool dispose = false);
    // Removes children in [begin, end] (end -1: the last one).
    void removeChildren(int beginIndex = 0, int endIndex = -1, bool dispose = false);
    DisplayObjectPtr getChildAt(int index) const; // negative counts from the end; nullptr outside
    DisplayObjectPtr getChildByName(const QString& name) const;
    int getChildIndex(const DisplayObject* child) const; // -1 when not a child
    void setChildIndex(const DisplayObject* child, int index);
    void swapChildren(const DisplayObject* a, const DisplayObject* b);
    void swapChildrenAt(int a, int b);
    // True for the container itself and any descendant.
    bool contains(const DisplayObject* child) const;
    // Counts the changes of every container's list of children (added,
    // removed, reordered, let go): while it stands, every object in a tree
    // lies at the child indices it lay at.
    static std::uint64_t childListChanges() { return s_childListChanges; }
    template <typename Less>
    void sortChildren(Less less)
    {
        std::stable_sort(m_children.begin(), m_children.end(), less);
        ++s_childListChanges;
        markChanged();
    }

    // A touch group takes touches as one object: a hit on any child reports
    // the container itself.
    bool touchGroup() const { return m_touchGroup; }
    void setTouchGroup(bool on) { m_touchGroup = on; }

    // A rectangle in the container's space outside which nothing of it is
    // drawn or touched.
    void setClipRect(std::optional<QRectF> rect);
    const std::optional<QRectF>& clipRect() const { return m_clipRect; }

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const QPointF& localPoint) override;
    bool hitTestIgnoringFlags(const QPointF& localPoint) override;
    void render(RenderSupport& support) override;
    void dispose() override;

    template <typename T>
    std::shared_ptr<T> getChildByNameAs(const QString& name) const
    {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }

protected:
    // A container draws nothing itself; its children have their own areas.
    QRectF drawnBounds() const override { return {}; }
    std::optional<QRectF> drawClip() const override { return m_clipRect; }
    DisplayObjectContainer* asContainer() override { return this; }
    void collectBroadcastTargets(std::vector<DisplayObjectPtr>& out, const QString& type) override;

public:
    // Whether its children are drawn as they stand, in order, at the
    // container's own alpha (not composed into a picture, a subset or faded).
    virtual bool drawsChildrenPlainly() const { return true; }
    // Whether drawing it draws its children, or a run of them, in order as
    // they stand, from and until the objects a drawing names (renderChildren),
    // and nothing of its own but a skin under them that a drawing starting
    // at one of them leaves out.
    virtual bool drawsOnlyItsChildren() const { return drawsChildrenPlainly(); }
    // Draws one child with its transform, alpha and mask.
    static void renderChild(RenderSupport& support, DisplayObject& child);
    // Draws the children in order.
    void renderChildren(RenderSupport& support) { renderChildren(support, 0, m_children.size()); }
    // Draws the children in [first, end) in order.
    void renderChildren(RenderSupport& support, std::size_t first, std::size_t end);

private:
    // A child left this container: where it was drawn is redrawn.
    void childLeft(DisplayObject& child);
    void reordered(DisplayObject& child);

    static std::uint64_t s_childListChanges;
    std::vector<DisplayObjectPtr> m_children;
    std::optional<QRectF> m_clipRect;
    bool m_touchGroup = false;
};

using Sprite = DisplayObjectContainer;
using SpritePtr = std::shared_ptr<DisplayObjectContainer>;

} // namespace platform
