#pragma once

#include "platform/display/Texture.h"
#include "platform/gif/GifDecoder.h"
#include "platform/runtime/Async.h"

#include "platform/ui/PictureFetch.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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

// Fetches the bytes of an animated picture by address through the one
// picture fetch (web addresses only, within the picture limits), keeps them
// in the hub's shared asset manager under that address (so the next request
// for it needs no network) and decodes them into frames off the application
// thread; frames and errors always arrive after the call that asked. The
// decode is bounded (canvas size, frame count, decoded bytes), frames larger
// than `fitWithin` are scaled down into it, and the byte cache is bounded:
// past its limit the oldest cached addresses are dropped.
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
    bool isBusy() const { return m_busy; }
    // Frames are kept at most this large (invalid: as decoded).
    QSize fitWithin;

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
    void onDownloaded(const platform::Result<QByteArray>& bytes);
    void cacheBytes(const QString& url, const QByteArray& bytes);

    IPreloader* _preloader;
    platform::PictureFetchPtr m_fetch;
    bool m_busy = false;
    // No notice reaches a loader that is gone.
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
