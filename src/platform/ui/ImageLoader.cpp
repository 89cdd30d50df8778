#include "platform/ui/ImageLoader.h"

#include "platform/display/RenderSupport.h"
#include "platform/runtime/Network.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace platform {

TexturePtr decodeImageBytes(const QByteArray& bytes, QString* error, const ImageLimits& limits)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return TexturePtr();
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("empty picture"));
    if (bytes.size() > limits.maxBytes)
        return fail(QStringLiteral("picture file too large"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return fail(QStringLiteral("not a picture: ") + reader.errorString());
    if (size.width() > limits.maxWidth || size.height() > limits.maxHeight)
        return fail(QStringLiteral("picture %1x%2 exceeds the limit").arg(size.width()).arg(size.height()));
    QImage img;
    if (!reader.read(&img) || img.isNull())
        return fail(QStringLiteral("picture cannot be decoded: ") + reader.errorString());
    return Texture::fromImage(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

ImageLoader::ImageLoader() : m_image(std::make_shared<Image>()) { drawsObject(nullptr, m_image.get()); }

ImageLoader::~ImageLoader() { cancel(); }

void ImageLoader::setLoadingTexture(TexturePtr t)
{
    m_loading = std::move(t);
    if (!m_loaded)
        show(m_loading);
}

void ImageLoader::setErrorTexture(TexturePtr t) { m_error = std::move(t); }

void ImageLoader::setSource(TexturePtr texture)
{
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
    const QUrl url(address);
    const bool remote = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!remote) {
        // Local pictures are read at once but reported on the next turn, as a
        // download would be, so callers see one order of events.
        const QString path = url.isLocalFile() ? url.toLocalFile() : address;
        QFile f(path);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.read(m_limits.maxBytes + 1);
        post(m_guard.wrap([this, bytes] {
            QString err;
            TexturePtr t = decodeImageBytes(bytes, &err, m_limits);
            if (!t)
                return fail(err);
            m_loaded = true;
            show(t);
            dispatchEventWith(Event::COMPLETE);
        }));
        return;
    }
    startWatchedGet(url, m_guard, m_reply, [this](QNetworkReply* reply) { finish(reply); });
}

void startWatchedGet(const QUrl& url, const LifetimeGuard& guard, QPointer<QNetworkReply>& current,
                     std::function<void(QNetworkReply*)> finished)
{
    QNetworkReply* reply = Network::accessManager().get(Network::request(url));
    current = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [ticket = guard.ticket(), slot = &current, reply, finished = std::move(finished)] {
                         reply->deleteLater();
                         if (!ticket || *slot != reply)
                             return;
                         *slot = nullptr;
                         finished(reply);
                     });
}

QString downloadFailure(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && (status == 0 || status == 200))
        return {};
    return QStringLiteral("download failed: error %1, HTTP status %2").arg(int(reply->error())).arg(status);
}

void ImageLoader::finish(QNetworkReply* reply)
{
    if (const QString failure = downloadFailure(reply); !failure.isEmpty())
        return fail(failure);
    QString err;
    TexturePtr t = decodeImageBytes(reply->readAll(), &err, m_limits);
    if (!t)
        return fail(err);
    m_loaded = true;
    show(t);
    dispatchEventWith(Event::COMPLETE);
}

void ImageLoader::fail(const QString& why)
{
    m_loaded = false;
    show(m_error ? m_error : m_loading);
    dispatchEventWith(IO_ERROR, false, why);
}

void ImageLoader::cancel()
{
    if (m_reply) {
        QNetworkReply* r = m_reply;
        m_reply = nullptr;
        r->abort();
    }
}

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
    m_layoutDirty = false;
    m_image->changeAsOne([this] { placeImage(); });
}

void ImageLoader::placeImage() const
{
    const double tw = originalSourceWidth(), th = originalSourceHeight();
    m_image->setPosition(0, 0);
    m_image->setScale(1);
    if (!m_texture || tw <= 0 || th <= 0 || !m_scaleContent || (!m_explicitW && !m_explicitH))
        return;
    const double bw = m_explicitW.value_or(tw), bh = m_explicitH.value_or(th);
    double sx = bw / tw, sy = bh / th;
    if (m_keepAspect)
        sx = sy = std::min(sx, sy);
    m_image->setScaleX(sx);
    m_image->setScaleY(sy);
    m_image->setPosition((bw - tw * sx) / 2, (bh - th * sy) / 2);
}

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
    return getBounds(this).contains(p) && hitTestMask(p) ? this : nullptr;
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
    cancel();
    m_image->dispose();
    DisplayObjectContainer::dispose();
}

} // namespace platform
