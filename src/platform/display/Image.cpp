#include "platform/display/Image.h"

#include "platform/display/RenderSupport.h"

#include <QPainter>

#include <cmath>

namespace platform {

Image::Image(TexturePtr texture) : m_texture(std::move(texture)) { readjustSize(); }

void Image::setTexture(TexturePtr texture)
{
    if (texture == m_texture)
        return;
    const bool hadNone = !m_texture;
    m_texture = std::move(texture);
    markChanged();
    if (hadNone)
        readjustSize();
}

void Image::setTextureChangedWithin(TexturePtr texture, const std::vector<QRectF>& changed)
{
    if (texture == m_texture)
        return;
    if (!m_texture || !texture || m_hasGrid || texture->width() <= 0 || texture->height() <= 0 ||
        texture->width() != m_texture->width() || texture->height() != m_texture->height()) {
        setTexture(std::move(texture));
        return;
    }
    const double sx = m_w / texture->width(), sy = m_h / texture->height();
    std::vector<QRectF> local;
    local.reserve(changed.size());
    for (const QRectF& r : changed)
        local.emplace_back(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    m_texture = std::move(texture);
    markChangedWithin(local);
}

void Image::setSize(double w, double h)
{
    if (w == m_w && h == m_h)
        return;
    m_w = w;
    m_h = h;
    markChanged();
}

void Image::readjustSize()
{
    setSize(m_texture ? m_texture->width() : 0, m_texture ? m_texture->height() : 0);
}

void Image::setScale9Grid(std::optional<QRectF> grid)
{
    if (grid.has_value() == m_hasGrid && grid.value_or(QRectF()) == m_grid)
        return;
    m_hasGrid = grid.has_value();
    m_grid = grid.value_or(QRectF());
    markChanged();
}

void Image::setSmoothing(bool on)
{
    if (on == m_smoothing)
        return;
    m_smoothing = on;
    markChanged();
}

void Image::setWidth(double w)
{
    if (m_hasGrid && scaleX() != 0)
        setSize(w / std::abs(scaleX()), m_h);
    else
        DisplayObject::setWidth(w);
}

void Image::setHeight(double h)
{
    if (m_hasGrid && scaleY() != 0)
        setSize(m_w, h / std::abs(scaleY()));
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
    if (m_hasGrid)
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

std::optional<QRectF> Image::opaqueArea() const
{
    if (!m_texture || m_hasGrid || m_w <= 0 || m_h <= 0 || !m_texture->isOpaque())
        return std::nullopt;
    // As render lays the texture out; one texel in from each edge where a
    // smoothed draw may take in the image's pixels around the region (at the
    // image's own edge it takes in the edge again).
    const double tw = m_texture->width(), th = m_texture->height();
    if (tw <= 0 || th <= 0)
        return std::nullopt;
    const double sx = m_w / tw, sy = m_h / th;
    const QRectF dr = m_texture->drawRect();
    const QRectF area(dr.x() * sx, dr.y() * sy, dr.width() * sx, dr.height() * sy);
    const QRectF region = m_texture->region();
    const QSize size = m_texture->image().size();
    const QRectF inner = area.adjusted(region.left() > 0 ? sx : 0, region.top() > 0 ? sy : 0,
                                       region.right() < size.width() ? -sx : 0,
                                       region.bottom() < size.height() ? -sy : 0);
    if (inner.isEmpty())
        return std::nullopt;
    return inner;
}

std::optional<QRectF> Image::copiedOpaqueArea() const
{
    if (!m_texture || m_hasGrid || m_texture->width() != m_w || m_texture->height() != m_h || !m_texture->isOpaque())
        return std::nullopt;
    // Drawn as render draws it at its own size: the region's pixels, placed
    // at the draw rectangle, in a format the raster engine copies.
    const QImage::Format f = m_texture->image().format();
    if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32)
        return std::nullopt;
    const QRectF region = m_texture->region(), dr = m_texture->drawRect();
    auto whole = [](double v) { return v == std::floor(v); };
    if (!whole(region.x()) || !whole(region.y()) || !whole(region.width()) || !whole(region.height())
        || !whole(dr.x()) || !whole(dr.y()) || dr.size() != region.size() || region.isEmpty())
        return std::nullopt;
    return dr;
}

void Image::render(RenderSupport& support)
{
    if (!m_texture || m_texture->isDisposed() || m_w == 0 || m_h == 0)
        return;
    support.apply();
    QPainter* p = support.painter();
    if (p->testRenderHint(QPainter::SmoothPixmapTransform) != m_smoothing)
        p->setRenderHint(QPainter::SmoothPixmapTransform, m_smoothing);
    const QRectF src = m_texture->region();
    if (!m_hasGrid) {
        const QImage& img = m_texture->drawnImage();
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
    // Nine slices, composed at the size they cover on the device and drawn
    // as one picture: slice edges fall on whole device pixels, so no seam
    // opens between two slices and no slice is shifted against its
    // neighbour at any scale.
    const QTransform& t = p->worldTransform();
    const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
    const int W = int(std::lround(m_w * sx)), H = int(std::lround(m_h * sy));
    if (W <= 0 || H <= 0)
        return;
    const QImage& composed = nineSlices(W, H, sx, sy);
    p->drawImage(QRectF(0, 0, m_w, m_h), composed);
}

const QImage& Image::nineSlices(int W, int H, double sx, double sy)
{
    // A centre cell reaching past the frame keeps to the frame.
    const QRectF g = m_grid.intersected(QRectF(0, 0, m_texture->width(), m_texture->height()));
    if (m_sliceCache.texture.lock() == m_texture && m_sliceCache.grid == g && m_sliceCache.image.size() == QSize(W, H))
        return m_sliceCache.image;
    // The whole frame (an atlas frame may be stored trimmed).
    const double tw = m_texture->width(), th = m_texture->height();
    QImage frame(std::max(1, int(std::ceil(tw))), std::max(1, int(std::ceil(th))), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter fp(&frame);
        fp.drawImage(m_texture->drawRect(), m_texture->image(), m_texture->region());
    }
    // Corners keep their size; when the target is smaller than both corners
    // together, they shrink evenly.
    double l = g.left(), r = tw - g.right(), t = g.top(), b = th - g.bottom();
    if (l + r > m_w && l + r > 0) { const double k = m_w / (l + r); l *= k; r *= k; }
    if (t + b > m_h && t + b > 0) { const double k = m_h / (t + b); t *= k; b *= k; }
    const int L = int(std::lround(l * sx)), R = int(std::lround(r * sx));
    const int T = int(std::lround(t * sy)), B = int(std::lround(b * sy));
    const int dxs[4] = {0, std::min(L, W), std::max(std::min(L, W), W - R), W};
    const int dys[4] = {0, std::min(T, H), std::max(std::min(T, H), H - B), H};
    const int sxs[4] = {0, int(std::lround(g.left())), int(std::lround(g.right())), frame.width()};
    const int sys[4] = {0, int(std::lround(g.top())), int(std::lround(g.bottom())), frame.height()};
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter op(&out);
    op.setRenderHint(QPainter::SmoothPixmapTransform, m_smoothing);
    op.setCompositionMode(QPainter::CompositionMode_Source);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect src(QPoint(sxs[col], sys[row]), QPoint(sxs[col + 1] - 1, sys[row + 1] - 1));
            const QRect dst(QPoint(dxs[col], dys[row]), QPoint(dxs[col + 1] - 1, dys[row + 1] - 1));
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
                continue;
            // Each slice is scaled on its own, so filtering never reaches
            // into the neighbouring slice of the source.
            op.drawImage(dst, frame.copy(src));
        }
    op.end();
    m_sliceCache = {m_texture, g, std::move(out)};
    return m_sliceCache.image;
}

} // namespace platform
