/*
 * Keeps one inner image, outside the child list, and swaps its texture as sources load, fail or
 * change. Every new source steps the guard and cancels the running fetch before show() puts up a
 * texture. Size and texture changes only mark the layout dirty; bounds, drawing and frame
 * validation then place the image through layoutImage(). Code that reads the image's position or
 * scale must therefore call layoutImage() first.
 */
#include "platform/ui/ImageLoader.h"

#include "platform/display/RenderSupport.h"

#include <cmath>
#include <utility>

namespace platform {

ImageLoader::ImageLoader() : m_image(std::make_shared<Image>()) { drawsObject(nullptr, m_image.get()); }

ImageLoader::~ImageLoader() { cancel(); }

void ImageLoader::setLoadingTexture(TexturePtr t)
{
    m_loading = std::move(t);
    if (!m_loaded)
        show(m_loading);
}

void ImageLoader::setErrorTexture(TexturePtr t) { m_error = std::move(t); }

// State and picture are in place before COMPLETE goes out, so a listener sees the new texture. The
// event is sent within this call, so listeners must be added beforehand. A null texture clears the
// loader without an event.
void ImageLoader::setSource(TexturePtr texture)
{
    // The guard steps before the cancel, so even an answer given during the abort belongs to an
    // outdated step.
    m_guard.nextStep();
    cancel();
    m_address.clear();
    m_loaded = texture != nullptr;
    show(texture);
    if (texture)
        dispatchEventWith(Event::COMPLETE);
}

void ImageLoader::setSource(const QString& address)
{
    m_guard.nextStep();
    cancel();
    m_address = address;
    m_loaded = false;
    show(m_loading);
    if (address.isEmpty())
        return;
    // The decode size is worked out once, here; resizing the loader later does not fetch the
    // picture again.
    m_fetch = PictureFetch::getPicture(address, decodeSize(), m_guard.wrap([this](const Result<QImage>& picture) {
        if (!picture)
            return fail(picture.error());
        m_lastError = {};
        m_loaded = true;
        show(Texture::fromImage(picture.value()));
        dispatchEventWith(Event::COMPLETE);
    }));
}

QSize ImageLoader::decodeSize() const
{
    if (m_decodeSize.isValid())
        return m_decodeSize;
    // Both sides must be set and positive; otherwise the result is an invalid size, which names no
    // limit.
    if (!m_scaleContent || !m_explicitW || !m_explicitH || *m_explicitW <= 0 || *m_explicitH <= 0)
        return {};
    // Rounded up so the limit is not below twice the box: 100.3 x 50 gives 201 x 100.
    return QSize(int(std::ceil(*m_explicitW * 2)), int(std::ceil(*m_explicitH * 2)));
}

void ImageLoader::fail(const Error& why)
{
    m_lastError = why;
    m_loaded = false;
    show(m_error ? m_error : m_loading);
    dispatchEventWith(IO_ERROR, false, why.message);
}

// The member is emptied before abort() runs, so a repeated or nested call finds nothing to stop.
void ImageLoader::cancel()
{
    // Dropping the handle ends the fetch without an answer.
    if (auto fetch = std::exchange(m_fetch, nullptr))
        fetch->abort();
}

// With a null texture the image keeps its old size, which is why drawing and bounds test
// m_texture. Otherwise the image takes its natural size, the base on which placeImage() computes
// its scales.
void ImageLoader::show(const TexturePtr& t)
{
    m_texture = t;
    m_image->setTexture(t);
    if (t)
        m_image->readjustSize();
    relayout();
}

double ImageLoader::originalSourceWidth() const { return m_texture ? m_texture->width() : 0; }
double ImageLoader::originalSourceHeight() const { return m_texture ? m_texture->height() : 0; }

void ImageLoader::setWidth(double w)
{
    if (m_explicitW == w)
        return;
    m_explicitW = w;
    relayout();
}

void ImageLoader::setHeight(double h)
{
    if (m_explicitH == h)
        return;
    m_explicitH = h;
    relayout();
}

QRectF ImageLoader::drawnBounds() const
{
    layoutImage();
    return m_texture ? m_image->drawnArea() : QRectF();
}

void ImageLoader::layoutImage() const
{
    if (!m_layoutDirty)
        return;
    // Cleared before placing, so a bounds query made meanwhile returns at once instead of starting
    // the layout again.
    m_layoutDirty = false;
    m_image->changeAsOne([this] { placeImage(); });
}

void ImageLoader::placeImage() const
{
    const double tw = originalSourceWidth(), th = originalSourceHeight();
    // Undoes the previous fit first, so the early return below leaves the picture at natural size
    // in the corner.
    m_image->setPosition(0, 0);
    m_image->setScale(1);
    if (!m_texture || tw <= 0 || th <= 0 || !m_scaleContent || (!m_explicitW && !m_explicitH))
        return;
    // A side not set counts as the natural one. A 200 x 100 picture with only width 100 set has a
    // 100 x 100 box; keeping the aspect, its scale is min(0.5, 1) = 0.5, and it is drawn 100 x 50
    // at y 25.
    const double bw = m_explicitW.value_or(tw), bh = m_explicitH.value_or(th);
    double sx = bw / tw, sy = bh / th;
    if (m_keepAspect)
        sx = sy = std::min(sx, sy);
    m_image->setScaleX(sx);
    m_image->setScaleY(sy);
    m_image->setPosition((bw - tw * sx) / 2, (bh - th * sy) / 2);
}

// Reports the box, including margins left around a fitted picture, and keeps an explicit size even
// while there is no texture. Children do not widen it.
QRectF ImageLoader::getBounds(const DisplayObject* targetSpace) const
{
    layoutImage();
    double w = originalSourceWidth(), h = originalSourceHeight();
    if (m_scaleContent) {
        w = m_explicitW.value_or(w);
        h = m_explicitH.value_or(h);
    }
    return getTransformationMatrix(targetSpace).mapRect(QRectF(0, 0, w, h));
}

DisplayObject* ImageLoader::hitTest(const QPointF& p)
{
    if (!visible() || !touchable())
        return nullptr;
    // The loader itself is the target across its whole box; children are not asked.
    return getBounds(this).contains(p) && hitTestMask(p) ? this : nullptr;
}

std::optional<QRectF> ImageLoader::opaqueArea() const
{
    return pictureArea(QTransform::TxScale, &Image::opaqueArea);
}

// Allows translation only, since a scaled picture is no longer copied pixel for pixel.
std::optional<QRectF> ImageLoader::copiedOpaqueArea() const
{
    return pictureArea(QTransform::TxTranslate, &Image::copiedOpaqueArea);
}

std::optional<QRectF> ImageLoader::pictureArea(QTransform::TransformationType most,
                                               std::optional<QRectF> (Image::*area)() const) const
{
    // Its picture is drawn before its children.
    layoutImage();
    if (!m_texture || !m_image->visible() || m_image->alpha() != 1 || m_image->mask())
        return std::nullopt;
    const QTransform t = m_image->transformationMatrix();
    // QTransform's types rise with complexity, so this comparison also admits the simpler ones. A
    // picture at half scale passes for opaqueArea() but not for copiedOpaqueArea().
    if (t.type() > most)
        return std::nullopt;
    const std::optional<QRectF> inImage = ((*m_image).*area)();
    if (!inImage)
        return std::nullopt;
    return t.mapRect(*inImage);
}

void ImageLoader::render(RenderSupport& support)
{
    layoutImage();
    if (m_texture)
        renderChild(support, *m_image);
    DisplayObjectContainer::render(support);
}

void ImageLoader::dispose()
{
    // The fetch is stopped before the image it would fill is disposed. The image needs its own
    // call because it is not a child.
    cancel();
    m_image->dispose();
    DisplayObjectContainer::dispose();
}

} // namespace platform
