#include "platform/display/Image.h"

#include "platform/display/RenderSupport.h"

#include <QPainter>

namespace platform {

Image::Image(TexturePtr texture) : m_texture(std::move(texture)) { readjustSize(); }

void Image::setTexture(TexturePtr texture)
{
    const bool hadNone = !m_texture;
    m_texture = std::move(texture);
    if (hadNone)
        readjustSize();
}

void Image::readjustSize()
{
    m_w = m_texture ? m_texture->width() : 0;
    m_h = m_texture ? m_texture->height() : 0;
}

void Image::setScale9Grid(std::optional<QRectF> grid) { m_grid = grid; }

void Image::setWidth(double w)
{
    if (m_grid && scaleX() != 0)
        m_w = w / std::abs(scaleX());
    else
        DisplayObject::setWidth(w);
}

void Image::setHeight(double h)
{
    if (m_grid && scaleY() != 0)
        m_h = h / std::abs(scaleY());
    else
        DisplayObject::setHeight(h);
}

QRectF Image::getBounds(const DisplayObject* targetSpace) const
{
    return getTransformationMatrix(targetSpace).mapRect(QRectF(0, 0, m_w, m_h));
}

bool Image::hitTestIgnoringFlags(const QPointF& p)
{
    if (!QRectF(0, 0, m_w, m_h).contains(p) || !m_texture || m_texture->isDisposed())
        return false;
    // Masks and touches follow the picture's own opacity.
    if (m_grid)
        return true;
    const double sx = m_texture->width() / (m_w ? m_w : 1), sy = m_texture->height() / (m_h ? m_h : 1);
    const QPointF tp(p.x() * sx, p.y() * sy);
    const QRectF dr = m_texture->drawRect();
    if (!dr.contains(tp))
        return false;
    const QPointF ip = tp - dr.topLeft() + m_texture->region().topLeft();
    const QImage& img = m_texture->image();
    const int ix = std::clamp(int(ip.x()), 0, img.width() - 1), iy = std::clamp(int(ip.y()), 0, img.height() - 1);
    return qAlpha(img.pixel(ix, iy)) > 0;
}

void Image::render(RenderSupport& support)
{
    if (!m_texture || m_texture->isDisposed() || m_w == 0 || m_h == 0)
        return;
    support.apply();
    QPainter* p = support.painter();
    if (p->testRenderHint(QPainter::SmoothPixmapTransform) != m_smoothing)
        p->setRenderHint(QPainter::SmoothPixmapTransform, m_smoothing);
    const QImage& img = m_texture->image();
    const QRectF src = m_texture->region();
    if (!m_grid) {
        const double tw = m_texture->width(), th = m_texture->height();
        const QRectF dr = m_texture->drawRect();
        if (tw == m_w && th == m_h) {
            p->drawImage(dr, img, src);
        } else {
            const double sx = m_w / tw, sy = m_h / th;
            p->drawImage(QRectF(dr.x() * sx, dr.y() * sy, dr.width() * sx, dr.height() * sy), img, src);
        }
        return;
    }
    // Nine slices: source columns/rows from the grid, target ones keep the
    // corner sizes and give the rest to the centre. When the target is
    // smaller than both corners together, the corners shrink evenly.
    const QRectF g = *m_grid;
    const double tw = m_texture->width(), th = m_texture->height();
    const double sxs[4] = {0, g.left(), g.right(), tw};
    const double sys[4] = {0, g.top(), g.bottom(), th};
    double l = g.left(), r = tw - g.right(), t = g.top(), b = th - g.bottom();
    if (l + r > m_w && l + r > 0) { const double k = m_w / (l + r); l *= k; r *= k; }
    if (t + b > m_h && t + b > 0) { const double k = m_h / (t + b); t *= k; b *= k; }
    const double dxs[4] = {0, l, m_w - r, m_w};
    const double dys[4] = {0, t, m_h - b, m_h};
    const QRectF dr = m_texture->drawRect();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            QRectF s(QPointF(sxs[col], sys[row]), QPointF(sxs[col + 1], sys[row + 1]));
            QRectF d(QPointF(dxs[col], dys[row]), QPointF(dxs[col + 1], dys[row + 1]));
            if (s.width() <= 0 || s.height() <= 0 || d.width() <= 0 || d.height() <= 0)
                continue;
            // Map the slice from frame space into the stored region.
            s.translate(-dr.topLeft());
            s = s.intersected(QRectF(0, 0, dr.width(), dr.height()));
            if (s.isEmpty())
                continue;
            p->drawImage(d, img, s.translated(src.topLeft()));
        }
}

} // namespace platform
