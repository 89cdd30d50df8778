/*
 * Paints display objects into the pixels of a texture it holds, either adding to what is there or,
 * for a snapshot, into a fresh one. Changes in place are announced through the texture generation,
 * so that results cached from the old pixels are dropped.
 */
#include "platform/display/RenderTexture.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/RenderSupport.h"

#include <QPainter>

#include <cmath>

namespace platform {

// At least one pixel each way, so there is always an image to paint on.
RenderTexture::RenderTexture(int width, int height, QColor fill)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_texture(Texture::fromColor(m_width, m_height, fill))
{
}

void RenderTexture::draw(DisplayObject& object, const QTransform* matrix, double alpha)
{
    // The texture owns its pixels; paint into them in place.
    Texture::noteChangedInPlace();
    QImage& img = const_cast<QImage&>(m_texture->image());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    RenderSupport support(&p);
    // A given matrix replaces the object's own, it is not combined with it; the object's alpha
    // still multiplies the one passed in.
    const QTransform m = matrix ? *matrix : object.transformationMatrix();
    if (!object.visible())
        return;
    support.push(m, alpha * object.alpha());
    object.render(support);
    support.pop();
}

void RenderTexture::clear(QColor fill)
{
    Texture::noteChangedInPlace();
    const_cast<QImage&>(m_texture->image()).fill(fill);
}

TexturePtr RenderTexture::snapshot(DisplayObject& object, double scale)
{
    const QRectF b = object.getBounds(&object);
    const int w = std::max(1, int(std::ceil(b.width() * scale)));
    const int h = std::max(1, int(std::ceil(b.height() * scale)));
    RenderTexture rt(w, h);
    // Brings the corner of the bounds to 0,0 before scaling, so content at negative coordinates is
    // kept.
    const QTransform m = QTransform::fromTranslate(-b.left(), -b.top()) * QTransform::fromScale(scale, scale);
    QImage& img = const_cast<QImage&>(rt.m_texture->image());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    RenderSupport support(&p, m);
    // Rendered without a push, so the object's own matrix, alpha and visibility play no part.
    object.render(support);
    p.end();
    return rt.m_texture;
}

} // namespace platform
