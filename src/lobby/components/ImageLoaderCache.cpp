/*
 * Shows one remote picture at a time. loadImageURL asks the hub's image cache first: a hit goes to
 * hasCache, which makes a texture from the kept file, and a miss goes to hasNoCache, which reuses
 * a texture from the Lobby's memory cache or has the base loader download the address. A finished
 * download is re-encoded by saveDownloaded and handed to the device cache. Every request and every
 * release steps m_guard, so only the latest request can answer. The list s_made is shared by all
 * views and holds the textures made from kept files.
 */
#include "lobby/components/ImageLoaderCache.h"

#include "general/contract/IPNGCacheLoader.h"
#include "general/contract/IPreloader.h"
#include "lobby/data/AppData.h"
#include "lobby/data/TextureCache.h"

#include <QBuffer>

namespace mirvo::lobby {

ImageLoaderCache::ImageLoaderCache(IPreloader* hub) : preloader(hub) {}

// The cache may still hold wrapped answers that capture this view; once the guard is invalid they
// no longer run.
ImageLoaderCache::~ImageLoaderCache() { m_guard.invalidate(); }

void ImageLoaderCache::loadImageURL(const QString& url, int type)
{
    // A new request: answers for the previous one are dropped.
    m_guard.nextStep();
    stopListening();
    imageUrlPath = url;
    m_kind = type;
    IPNGCacheLoader* cache = preloader ? preloader->getPNGCacheLoader() : nullptr;
    if (!cache) {
        hasNoCache(url);
        return;
    }
    cache->loadImage(type, url, m_guard.wrap([this](const QImage& image) { hasCache(image); }),
                     m_guard.wrap([this](const QString& missed) { hasNoCache(missed); }));
}

void ImageLoaderCache::release()
{
    // m_fromCache is not touched here: its texture is disposed when the next cached picture
    // replaces it, or by disposeTexture().
    m_guard.nextStep();
    stopListening();
    imageUrlPath.clear();
    setSource(platform::TexturePtr());
}

void ImageLoaderCache::hasCache(const QImage& image)
{
    const platform::TexturePtr previous = m_fromCache;
    m_fromCache.reset();
    platform::TexturePtr texture = platform::Texture::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    setSource(texture);
    // The older texture goes once the view no longer shows it.
    if (previous) {
        std::erase(s_made, previous);
        previous->dispose();
    }
    m_fromCache = texture;
    // From now on this view reads and fills the Lobby's texture cache; a view that has only
    // downloaded does neither.
    m_sharesTextureCache = true;
    s_made.push_back(texture);
    if (hasCacheCallback)
        hasCacheCallback(*this);
}

void ImageLoaderCache::hasNoCache(const QString& url)
{
    // A view that has shown a cached file shares the Lobby's texture cache
    // for addresses: a picture it downloaded this run is not fetched again.
    platform::TexturePtr kept = m_sharesTextureCache ? AppData::textureCache().get(url) : nullptr;
    if (kept) {
        setSource(kept);
        if (hasNoCacheCallback)
            hasNoCacheCallback(*this);
        return;
    }
    // Both listeners are added before setSource(url) starts the download, so that an early answer
    // is not missed, and whichever runs first removes the two.
    m_complete = addEventListener(platform::Event::COMPLETE, m_guard.wrap([this, url](platform::Event&) {
        stopListening();
        saveDownloaded(url);
        if (m_sharesTextureCache && texture())
            AppData::textureCache().add(url, texture());
        if (hasNoCacheCallback)
            hasNoCacheCallback(*this);
    }));
    m_error = addEventListener(IO_ERROR, m_guard.wrap([this](platform::Event& e) {
        stopListening();
        if (hasFailCallback)
            hasFailCallback(*this, platform::Error{ERROR_DOWNLOAD, e.data().toString()});
    }));
    setSource(url);
}

void ImageLoaderCache::saveDownloaded(const QString& url)
{
    IPNGCacheLoader* cache = preloader ? preloader->getPNGCacheLoader() : nullptr;
    if (!cache || !texture())
        return;
    // The extension picks the encoder; for one that is neither "jpeg" nor "png" the format stays
    // null and nothing is saved.
    const QString ext = cache->getExtension(url).toLower();
    const char* format = nullptr;
    int quality = -1;
    if (ext == QLatin1String("jpeg")) {
        format = "JPG";
        quality = 80;
    } else if (ext == QLatin1String("png")) {
        // Fast compression (zlib level 1).
        format = "PNG";
        quality = 90;
    }
    if (!format)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!texture()->image().save(&buffer, format, quality) || bytes.isEmpty())
        return;
    cache->saveImage(m_kind, url, bytes);
}

void ImageLoaderCache::stopListening()
{
    if (m_complete)
        removeEventListener(m_complete);
    if (m_error)
        removeEventListener(m_error);
    // Zero stands for no listener, so a repeated call does nothing.
    m_complete = m_error = 0;
}

void ImageLoaderCache::disposeTexture()
{
    for (const auto& t : s_made)
        t->dispose();
    s_made.clear();
}

void ImageLoaderCache::dispose()
{
    // The guard goes first, so that no late answer finds the callbacks half cleared.
    m_guard.invalidate();
    stopListening();
    hasCacheCallback = nullptr;
    hasNoCacheCallback = nullptr;
    hasFailCallback = nullptr;
    // A texture made from a cached file stays listed until disposeTexture().
    m_fromCache.reset();
    ImageLoader::dispose();
}

} // namespace mirvo::lobby
