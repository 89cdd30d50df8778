#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace mirvo {

// The remote-image disk cache. Image kind: 0 plain, 1 game icon (per
// language), 2 VIP icon, 3 store icon, 4 banner, 5 sprite sheet; the cached
// file name carries the version of the URL's "?v=" query.
class IPNGCacheLoader {
public:
    enum Kind { KIND_PLAIN = 0, KIND_GAME_ICON = 1, KIND_VIP_ICON = 2, KIND_STORE_ICON = 3, KIND_BANNER = 4, KIND_SPRITE_SHEET = 5 };

    virtual ~IPNGCacheLoader() = default;
    virtual void saveImage(int kind, const QString& url, const QByteArray& bytes) = 0;
    virtual void loadImage(int kind, const QString& url, std::function<void(const QImage&)> onHit,
                           std::function<void(const QString&)> onMiss) = 0;
    virtual QString getExtension(const QString& url) = 0;
    virtual void storeCacheManifest(int kind, const QJsonObject& manifest) = 0;
    virtual QString getCacheManifest() = 0;
    virtual void deleteCache(const QString& url, int kind) = 0;
};

} // namespace mirvo
