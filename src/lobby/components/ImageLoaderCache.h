#pragma once

#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"
#include "platform/ui/ImageLoader.h"

#include <functional>
#include <vector>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The Lobby's view for remote pictures the device keeps: the hub's image
// cache answers a kept file, or the view downloads the address, shows it and
// hands a re-encoded copy to the cache. Every request ends in one answer:
// `hasCacheCallback` (from the cache), `hasNoCacheCallback` (downloaded) or
// `hasFailCallback` (the download failed or did not decode; nothing saved).
// Answers for an earlier request, or after the view is gone, reach nothing.
class ImageLoaderCache : public platform::ImageLoader {
public:
    static constexpr int OTHER = 0, ICON_GAME = 1, ICON_VIP = 2, ICON_IAP = 3, BANNER = 4, SPRITESHEET = 5;
    static inline const QString ERROR_DOWNLOAD = QStringLiteral("download-failed");
    static inline const QString ERROR_NO_CACHE = QStringLiteral("no-image-cache");

    using Callback = std::function<void(ImageLoaderCache&)>;
    using FailCallback = std::function<void(ImageLoaderCache&, const platform::Error&)>;

    explicit ImageLoaderCache(IPreloader* preloader);
    ~ImageLoaderCache() override;

    void loadImageURL(const QString& url, int type = OTHER);
    // Lets the picture go: the view shows nothing and the request under way
    // answers nothing; a later loadImageURL asks again.
    void release();
    // Frees every texture made from a cached file by any view.
    static void disposeTexture();
    static std::size_t madeTextureCount() { return s_made.size(); }

    IPreloader* preloader = nullptr;
    QString imageUrlPath;
    Callback hasCacheCallback;
    Callback hasNoCacheCallback;
    FailCallback hasFailCallback;

    void dispose() override;

private:
    void hasCache(const QImage& image);
    void hasNoCache(const QString& url);
    void saveDownloaded(const QString& url);
    void stopListening();

    int m_kind = OTHER;
    bool m_sharesTextureCache = false;
    platform::TexturePtr m_fromCache;
    platform::ListenerId m_complete = 0, m_error = 0;
    platform::LifetimeGuard m_guard;
    static inline std::vector<platform::TexturePtr> s_made;
};

} // namespace mirvo::lobby
