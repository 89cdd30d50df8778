#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Async.h"

#include <QPointer>
#include <QUrl>
#include <QString>

#include <QNetworkReply>

#include <functional>

namespace platform {

// Limits for pictures decoded from outside bytes.
struct ImageLimits {
    int maxWidth = 4096;
    int maxHeight = 4096;
    qint64 maxBytes = 16ll * 1024 * 1024;
};

// Decodes PNG, JPEG or GIF (first frame) bytes within the limits; a null
// texture with `error` set otherwise.
TexturePtr decodeImageBytes(const QByteArray& bytes, QString* error = nullptr, const ImageLimits& limits = {});

// Shows a texture, or downloads an address (http, https, file or a local
// path) and shows the picture. While an address loads, the loading texture
// shows; a failure shows the error texture (or keeps the loading one) and
// dispatches IO_ERROR; a picture that arrives dispatches COMPLETE.
//
// Sizing: without an explicit size the loader takes the picture's natural
// size. With one and scaleContent, the picture is fitted into it (keeping
// its aspect ratio when maintainAspectRatio, centred); without scaleContent
// it stays at natural size.
class ImageLoader : public DisplayObjectContainer {
public:
    static inline const QString IO_ERROR = QStringLiteral("ioError");

    ImageLoader();
    ~ImageLoader() override;

    void setSource(TexturePtr texture);
    void setSource(const QString& address);
    const QString& sourceAddress() const { return m_address; }
    const TexturePtr& texture() const { return m_texture; }
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_reply != nullptr; }

    void setLoadingTexture(TexturePtr t);
    void setErrorTexture(TexturePtr t);
    void setMaintainAspectRatio(bool on)
    {
        m_keepAspect = on;
        relayout();
    }
    void setScaleContent(bool on)
    {
        m_scaleContent = on;
        relayout();
    }
    void setLimits(const ImageLimits& l) { m_limits = l; }

    // The picture's own size (0 when none).
    double originalSourceWidth() const;
    double originalSourceHeight() const;

    void setWidth(double w) override;
    void setHeight(double h) override;

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const QPointF& localPoint) override;
    void render(RenderSupport& support) override;
    void dispose() override;

protected:
    void validateForFrame() override { layoutImage(); }
    QRectF drawnBounds() const override;

private:
    void relayout()
    {
        m_layoutDirty = true;
        markChanged();
    }
    void show(const TexturePtr& t);
    void cancel();
    void finish(QNetworkReply* reply);
    void fail(const QString& why);
    void layoutImage() const;
    void placeImage() const;

    std::shared_ptr<Image> m_image;
    TexturePtr m_texture, m_loading, m_error;
    QString m_address;
    QPointer<QNetworkReply> m_reply;
    std::optional<double> m_explicitW, m_explicitH;
    bool m_keepAspect = true, m_scaleContent = true, m_loaded = false;
    mutable bool m_layoutDirty = true;
    ImageLimits m_limits;
    // A new source is a new step: an answer for an earlier one is dropped.
    LifetimeGuard m_guard;
};

using ImageLoaderPtr = std::shared_ptr<ImageLoader>;

// Starts a GET and keeps its reply in `current`. Once it ends, `finished`
// gets the reply (deleted later) unless the guard has moved on or `current`
// holds another by then; `current` is cleared first.
void startWatchedGet(const QUrl& url, const LifetimeGuard& guard, QPointer<QNetworkReply>& current,
                     std::function<void(QNetworkReply*)> finished);
// Why a finished download brought nothing, "" when it brought its body: the
// error and the HTTP status, never the address (Qt's error text holds it).
QString downloadFailure(QNetworkReply* reply);

} // namespace platform
