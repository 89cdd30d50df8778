#include "general/widgets/GIFLoader.h"

#include "general/contract/IPreloader.h"
#include "platform/display/AssetManager.h"
#include "platform/ui/ImageLoader.h"

#include <QNetworkReply>

#include <deque>

namespace mirvo {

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

platform::GifLimits& GIFLoader::decodeLimits()
{
    static platform::GifLimits limits;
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
    m_guard.invalidate(); // the abort below reports at once; nobody is left to hear it
    if (m_reply)
        m_reply->abort();
}

bool GIFLoader::isLoaded() const
{
    platform::AssetManager* am = _preloader ? _preloader->assetManager() : nullptr;
    return am && !_url.isEmpty() && am->hasByteArray(_url);
}

void GIFLoader::loadUrl(const QString& url)
{
    _url = url;
    if (m_reply) {
        QNetworkReply* r = m_reply;
        m_reply = nullptr;
        r->abort();
    }
    platform::AssetManager* am = _preloader ? _preloader->assetManager() : nullptr;
    if (am && am->hasByteArray(url)) {
        // A copy: decoding empties what it decoded, never the cache.
        QByteArray copy = am->getByteArray(url);
        copy.detach();
        loadBytes(std::move(copy));
        return;
    }
    platform::startWatchedGet(QUrl(url), m_guard, m_reply, [this](QNetworkReply* reply) { onDownloaded(reply); });
}

void GIFLoader::onDownloaded(QNetworkReply* reply)
{
    if (const QString failure = platform::downloadFailure(reply); !failure.isEmpty()) {
        if (errorCallback)
            errorCallback({QStringLiteral("ioError"), failure});
        return;
    }
    byteArray = reply->readAll();
    cacheBytes(_url, byteArray);
    if (_url.contains(QLatin1String(".gif")))
        loadBytes(byteArray);
}

void GIFLoader::cacheBytes(const QString& url, const QByteArray& bytes)
{
    platform::AssetManager* am = _preloader ? _preloader->assetManager() : nullptr;
    if (!am || bytes.size() > cacheLimitBytes())
        return;
    CacheBook& b = book();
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

void GIFLoader::loadBytes(QByteArray data)
{
    platform::GifResult r = platform::GifDecoder::decode(data, decodeLimits());
    if (!r.ok) {
        if (errorCallback)
            errorCallback({QStringLiteral("decodeError"), r.error});
        return;
    }
    GIFFrames frames;
    frames.reserve(r.frames.size());
    for (auto& f : r.frames)
        frames.push_back(std::make_shared<GIFFrame>(std::move(f.image), f.delayMs));
    _frames = frames;
    // The decoder's clean-up empties the buffer it decoded.
    byteArray.clear();
    if (doneCallback)
        doneCallback(frames);
}

void GIFLoader::disposeFrames()
{
    for (auto& f : _frames)
        if (f)
            f->release();
}

} // namespace mirvo
