#pragma once

#include "platform/display/Texture.h"
#include "platform/gif/GifDecoder.h"
#include "platform/runtime/Async.h"

#include <QByteArray>
#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QNetworkReply;

namespace mirvo {

class IPreloader;

// One decoded GIF frame: the full-canvas picture and a texture made from it
// on first use. Releasing frees both; releasing twice does no harm.
class GIFFrame {
public:
    GIFFrame(QImage picture, int delayMs) : m_picture(std::move(picture)), m_delayMs(delayMs) {}
    platform::TexturePtr texture();
    const QImage& picture() const { return m_picture; }
    int delayMs() const { return m_delayMs; }
    void release();
    bool isReleased() const { return m_picture.isNull() && !m_texture; }

private:
    QImage m_picture;
    platform::TexturePtr m_texture;
    int m_delayMs;
};
using GIFFramePtr = std::shared_ptr<GIFFrame>;
using GIFFrames = std::vector<GIFFramePtr>;

struct GIFErrorNotice {
    QString type; // "ioError" (download) or "decodeError"
    QString text;
};

// Fetches the bytes of an animated picture by address, keeps them in the
// hub's shared asset manager under that address (so the next request for it
// needs no network) and decodes them into frames. Decoding is bounded
// (canvas size, frame count, decoded bytes), and so is the memory the byte
// cache may take: past its limit the oldest cached addresses are dropped.
class GIFLoader {
public:
    explicit GIFLoader(IPreloader* preloader, const QString& url = {});
    ~GIFLoader();
    GIFLoader(const GIFLoader&) = delete;
    GIFLoader& operator=(const GIFLoader&) = delete;

    bool isLoaded() const;
    void loadUrl(const QString& url);
    void loadBytes(QByteArray data);
    void disposeFrames();
    bool isBusy() const { return m_reply != nullptr; }

    std::function<void(const GIFFrames& frames)> doneCallback;
    std::function<void(const GIFErrorNotice& error)> errorCallback;

    const QString& url() const { return _url; }
    const GIFFrames& frames() const { return _frames; }

    // Bounds for every decode and for the shared byte cache.
    static platform::GifLimits& decodeLimits();
    static qint64& cacheLimitBytes();
    // Forgets the cache bookkeeping (tests start each case anew).
    static void resetCacheAccounting();

    QString _url;
    GIFFrames _frames;
    QByteArray byteArray;

private:
    void onDownloaded(QNetworkReply* reply);
    void cacheBytes(const QString& url, const QByteArray& bytes);

    IPreloader* _preloader;
    QPointer<QNetworkReply> m_reply;
    // No notice reaches a loader that is gone.
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
