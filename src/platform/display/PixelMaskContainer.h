#pragma once

#include "platform/display/DisplayObjectContainer.h"

#include <QImage>

namespace platform {

// A container that shows its children only where its pixel mask is opaque
// (inverted: where it is not). When not animated, the masked result is kept
// as a picture and drawn again as is until refresh(); animated containers
// compose every frame. The mask lies in the container's space.
class PixelMaskContainer : public DisplayObjectContainer {
public:
    explicit PixelMaskContainer(double scaleFactor = 1.0, bool isAnimated = false);

    void setPixelMask(DisplayObjectPtr mask, bool inverted = false);
    const DisplayObjectPtr& pixelMask() const { return m_pixelMask; }
    bool isAnimated() const { return m_animated; }
    void setAnimated(bool on)
    {
        m_animated = on;
        refresh();
    }
    // Composes the picture again at the next draw.
    void refresh()
    {
        m_dirty = true;
        markChanged();
    }

    bool hitTestIgnoringFlags(const QPointF& p) override;
    DisplayObject* hitTest(const QPointF& p) override;
    void render(RenderSupport& support) override;
    bool drawsChildrenPlainly() const override { return false; }

protected:
    // What it draws is its composed picture of the children.
    QRectF drawnBounds() const override { return DisplayObjectContainer::getBounds(this); }

private:
    void compose();

    DisplayObjectPtr m_pixelMask;
    bool m_inverted = false;
    double m_scaleFactor;
    bool m_animated;
    bool m_dirty = true;
    QImage m_cache;
    QRectF m_cacheRect;
};

using PixelMaskContainerPtr = std::shared_ptr<PixelMaskContainer>;

} // namespace platform
