#pragma once

#include "general/delivery/MirvoLoader.h"
#include "general/contract/IPNGCacheLoader.h"
#include "platform/runtime/Result.h"

namespace mirvo {

// Pictures from the portal's image servers kept in application storage, one
// file per address and "?v=" version, in folders by image kind, plus one
// manifest the Lobby writes. File names come from outside addresses, so every
// cached path is confined to storage: an address whose name would leave it
// is never cached (a miss, and saving it writes nothing).
class PNGCacheLoader : public MirvoLoader, public IPNGCacheLoader {
public:
    static constexpr const char* MANIFEST = "image_cache/manifest.json";

    void saveImage(int kind, const QString& url, const QByteArray& bytes) override;
    // A hit is decoded and handed over after the call returns; a miss is
    // answered at once. A cached file that does not decode is removed and
    // answered as a miss, so the caller fetches the picture again.
    void loadImage(int kind, const QString& url, std::function<void(const QImage&)> onHit,
                   std::function<void(const QString&)> onMiss) override;
    QString getExtension(const QString& url) override;
    // A text longer than the 2-byte length field allows is not stored; the
    // previous manifest stays.
    void storeCacheManifest(int kind, const QJsonObject& manifest) override;
    QString getCacheManifest() override;
    void deleteCache(const QString& url, int kind) override;

    QString getImageLocalPath(int kind, const QString& url);

    static QString folderFor(int kind);
    static quint64 versionOf(const QString& url);
    static QString nameOf(const QString& url);
    // The cached file's storage path for a version ("" when not confined).
    QString cachedPath(int kind, const QString& url, quint64 version);

    static inline const QString ERROR_NOT_CONFINED = QStringLiteral("not-confined");

private:
    // The cached file in storage for a version, or why the address has none.
    platform::Result<QString> cachedFile(int kind, const QString& url, quint64 version);
};

} // namespace mirvo
