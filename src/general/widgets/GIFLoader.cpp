/*
 * Gets picture bytes from the shared cache or the network and turns them into frames. A cached
 * address goes straight from loadUrl to loadBytes; otherwise the download lands in onDownloaded,
 * which caches the bytes before decoding. Decoding and scaling run as picture work on copies of
 * the settings, and the answer returns through m_guard, which drops it if the loader has gone or
 * loadUrl has moved on. The cache book is static, so all loaders share one byte budget.
 */
#include "general/widgets/GIFLoader.h"

#include "general/contract/IPreloader.h"
#include "platform/display/AssetManager.h"

#include <algorithm>
#include <deque>

namespace mirvo {

// After release() the picture is null, so this returns null and does not build a new texture.
platform::TexturePtr GIFFrame::texture()
{
    if (!m_texture && !m_picture.isNull())
        m_texture = platform::Texture::fromImage(m_picture);
    return m_texture;
}

void GIFFrame::release()
{
    if (m_texture)
        m_texture->dispose();
    m_texture.reset();
    m_picture = QImage();
}

namespace {
struct CacheBook {
    std::deque<std::pair<QString, qint64>> entries; // oldest first
    qint64 total = 0;
};
CacheBook& book()
{
    static CacheBook b;
    return b;
}
} // namespace

// Built on the first call, taking the smaller of the decoder's and the application's bound for
// each value. Later changes to the picture limits do not reach it, but callers can alter it
// through the reference.
platform::GifLimits& GIFLoader::decodeLimits()
{
    // The canvas and the file within the application's picture limits.
    static platform::GifLimits limits = [] {
        platform::GifLimits l;
        const platform::PictureLimits& pictures = platform::pictureLimits();
        l.maxWidth = std::min(l.maxWidth, pictures.maxWidth);
        l.maxHeight = std::min(l.maxHeight, pictures.maxHeight);
        l.maxInputBytes = std::min(l.maxInputBytes, pictures.maxBytes);
        return l;
    }();
    return limits;
}

qint64& GIFLoader::cacheLimitBytes()
{
    static qint64 limit = 32ll * 1024 * 1024;
    return limit;
}

void GIFLoader::resetCacheAccounting() { book() = CacheBook(); }

GIFLoader::GIFLoader(IPreloader* preloader, const QString& url) : _url(url), _preloader(preloader) {}

GIFLoader::~GIFLoader()
{
    m_guard.invalidate();
    m_fetch.reset(); // a fetch under way ends here, unheard
}

// Tells whether the bytes are cached, not whether frames have been decoded.
bool GIFLoader::isLoaded() const
{
    platform::AssetManager* am = _preloader ? _preloader->assetManager() : nullptr;
    return am && !_url.isEmpty() && am->hasByteArray(_url);
}

void GIFLoader::loadUrl(const QString& url)
{
    _url = url;
    // One request at a time: what an earlier one still owes is dropped.
    m_guard.nextStep();
    m_fetch.reset();
    m_busy = false;
    platform::AssetManager* am = _preloader ? _preloader->assetManager() : nullptr;
    if (am && am->hasByteArray(url)) {
        // A copy: decoding empties what it decoded, never the cache.
        QByteArray copy = am->getByteArray(url);
        copy.detach();
        loadBytes(std::move(copy));
        return;
    }
    m_busy = true;
    m_fetch = platform::PictureFetch::getBytes(url, m_guard.wrap([this](const platform::Result<QByteArray>& bytes) {
        onDownloaded(bytes);
    }));
}

void GIFLoader::onDownloaded(const platform::Result<QByteArray>& bytes)
{
    m_busy = false;
    if (!bytes) {
        if (errorCallback)
            errorCallback({QStringLiteral("ioError"), bytes.message()});
        return;
    }
    byteArray = bytes.value();
    cacheBytes(_url, byteArray);
    // The match is case-sensitive and may fall anywhere in the address, so "a.gif?x=1" is decoded.
    // For other addresses the work ends here, with the bytes left in byteArray.
    if (_url.contains(QLatin1String(".gif")))
        loadBytes(byteArray);
}

// Drops the oldest entries until the new one fits. With a 32 MiB limit and 30 MiB held, adding 5
// MiB evicts until at most 27 MiB remain. Age counts from when bytes were stored: a cache hit in
// loadUrl does not renew it.
void GIFLoader::cacheBytes(const QString& url, const QByteArray& bytes)
{
    platform::AssetManager* am = _preloader ? _preloader->assetManager() : nullptr;
    // Without the size check, one file above the limit would make the loop below empty the whole
    // cache and still not fit.
    if (!am || bytes.size() > cacheLimitBytes())
        return;
    CacheBook& b = book();
    // An address stored again gives up its old entry first, so its size is not counted twice and
    // it becomes the newest.
    for (auto it = b.entries.begin(); it != b.entries.end(); ++it)
        if (it->first == url) {
            b.total -= it->second;
            b.entries.erase(it);
            break;
        }
    while (!b.entries.empty() && b.total + bytes.size() > cacheLimitBytes()) {
        am->removeByteArray(b.entries.front().first);
        b.total -= b.entries.front().second;
        b.entries.pop_front();
    }
    am->addByteArray(url, bytes);
    b.entries.emplace_back(url, bytes.size());
    b.total += bytes.size();
}

// The data is taken by value, so clearing the member leaves it intact even when onDownloaded
// passes byteArray itself.
void GIFLoader::loadBytes(QByteArray data)
{
    // The decoder's clean-up empties the buffer it decoded.
    byteArray.clear();
    m_busy = true;
    // Limits and fit are copied here because the work below runs off the application thread and
    // must not touch the loader, which may be destroyed meanwhile.
    const platform::GifLimits limits = decodeLimits();
    const QSize fit = fitWithin;
    auto answer = m_guard.wrap([this](const std::shared_ptr<platform::GifResult>& r) {
        m_busy = false;
        if (!r->ok) {
            if (errorCallback)
                errorCallback({QStringLiteral("decodeError"), r->error});
            return;
        }
        GIFFrames frames;
        frames.reserve(r->frames.size());
        for (auto& f : r->frames)
            frames.push_back(std::make_shared<GIFFrame>(std::move(f.image), f.delayMs));
        _frames = frames;
        if (doneCallback)
            doneCallback(frames);
    });
    platform::runPictureWork([data = std::move(data), limits, fit, answer]() mutable -> std::function<void()> {
        auto r = std::make_shared<platform::GifResult>(platform::GifDecoder::decode(data, limits));
        data.clear();
        // Frames only ever shrink, and keep their proportions: within 100x100, a 400x200 frame
        // becomes 100x50.
        if (fit.isValid() && !fit.isEmpty())
            for (auto& f : r->frames)
                if (f.image.width() > fit.width() || f.image.height() > fit.height())
                    f.image = f.image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The work hands back a closure instead of calling answer itself, so the callbacks and the
        // loader's fields are not touched from the decoding thread.
        return [r, answer]() mutable { answer(r); };
    });
}

// The released frames stay in _frames, where they report isReleased().
void GIFLoader::disposeFrames()
{
    for (auto& f : _frames)
        if (f)
            f->release();
}

} // namespace mirvo
