/*
 * Draws the children into an offscreen image, multiplies that by the mask's alpha and paints the
 * result in the container's place. Setters only mark the image stale; render() composes it when
 * needed, on every draw if animated. Hit tests ask the live mask and children, not the image.
 */
#include "platform/display/PixelMaskContainer.h"

#include "platform/display/RenderSupport.h"

#include <QPainter>

#include <cmath>

namespace platform {

// A scale of zero or less would leave the image without pixels, so it becomes 1.
PixelMaskContainer::PixelMaskContainer(double scaleFactor, bool isAnimated)
    : m_scaleFactor(scaleFactor > 0 ? scaleFactor : 1.0), m_animated(isAnimated)
{
}

void PixelMaskContainer::setPixelMask(DisplayObjectPtr mask, bool inverted)
{
    drawsObject(m_pixelMask.get(), mask.get());
    m_pixelMask = std::move(mask);
    m_inverted = inverted;
    refresh();
}

bool PixelMaskContainer::hitTestIgnoringFlags(const QPointF& p)
{
    if (!DisplayObjectContainer::hitTestIgnoringFlags(p))
        return false;
    if (!m_pixelMask)
        return true;
    // The point is in the container's space; the mask tests in its own, so its matrix is undone
    // first.
    const bool in = m_pixelMask->hitTestIgnoringFlags(m_pixelMask->transformationMatrix().inverted().map(p));
    return m_inverted ? !in : in;
}

DisplayObject* PixelMaskContainer::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || !hitTestIgnoringFlags(p))
        return nullptr;
    return DisplayObjectContainer::hitTest(p);
}

void PixelMaskContainer::compose()
{
    QRectF area = DisplayObjectContainer::getBounds(this);
    // A normal mask hides all outside it, so the image can shrink to the overlap. An inverted one
    // leaves the outside visible and needs the full area.
    if (m_pixelMask && !m_inverted)
        area = area.intersected(m_pixelMask->transformationMatrix().mapRect(m_pixelMask->getBounds(m_pixelMask.get())));
    m_cacheRect = area;
    // Rounded up: a width of 10.2 at scale 2 takes 21 pixels.
    const int w = int(std::ceil(area.width() * m_scaleFactor)), h = int(std::ceil(area.height() * m_scaleFactor));
    if (w <= 0 || h <= 0) {
        m_cache = QImage();
        return;
    }
    m_cache = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    m_cache.fill(Qt::transparent);
    // Moves the area's corner to pixel 0,0, then scales. With the left edge at 5 and scale 2, x =
    // 8 lands on pixel 6.
    const QTransform base = QTransform::fromTranslate(-area.left(), -area.top())
                          * QTransform::fromScale(m_scaleFactor, m_scaleFactor);
    QPainter p(&m_cache);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    {
        RenderSupport s(&p, base);
        DisplayObjectContainer::render(s);
    }
    if (m_pixelMask) {
        QImage maskImg(w, h, QImage::Format_ARGB32_Premultiplied);
        maskImg.fill(Qt::transparent);
        {
            QPainter mp(&maskImg);
            mp.setRenderHint(QPainter::SmoothPixmapTransform);
            RenderSupport ms(&mp, base);
            // The mask is not drawn as a child here, so its own matrix and alpha have to be pushed
            // by hand.
            ms.push(m_pixelMask->transformationMatrix(), m_pixelMask->alpha());
            m_pixelMask->render(ms);
            ms.pop();
        }
        // Drawing the children left their transform and opacity on this painter; the mask image
        // must land pixel on pixel at full strength.
        p.resetTransform();
        p.setOpacity(1);
        // Where the mask's alpha is 0.25, DestinationIn keeps a quarter of the children's picture
        // and DestinationOut three quarters.
        p.setCompositionMode(m_inverted ? QPainter::CompositionMode_DestinationOut
                                        : QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, maskImg);
    }
}

void PixelMaskContainer::render(RenderSupport& support)
{
    if (m_animated || m_dirty || m_cache.isNull()) {
        compose();
        m_dirty = false;
    }
    if (m_cache.isNull())
        return;
    support.apply();
    // Drawing into the rectangle in container units undoes the scale factor.
    support.painter()->drawImage(m_cacheRect, m_cache);
}

} // namespace platform
