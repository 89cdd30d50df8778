/*
 * Turns a picture's address into a file under image_cache and reads, writes or deletes that file.
 * Saving, loading and deleting all take the version from the address and build the path in
 * cachedPath, so one address leads each of them to the same file. Loading also removes the version
 * just below, then decodes on a worker and answers through one of two callbacks. The manifest
 * stands apart as a single file with a length in front of its text.
 */
#include "game/PNGCacheLoader.h"

#include "general/state/AppInfo.h"
#include "general/delivery/FileManager.h"
#include "platform/ui/PictureFetch.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace mirvo {

QString PNGCacheLoader::folderFor(int kind)
{
    // Game icons get one folder per language, so a language change looks in another folder.
    // Unknown kinds land beside the manifest, but cannot overwrite it because cachedPath puts "_v"
    // and a number into each picture's name.
    switch (kind) {
    case KIND_GAME_ICON: return "image_cache/icon_game/" + AppInfo::getInstance().getKeyLanguage() + "/";
    case KIND_VIP_ICON: return "image_cache/icon_vip/";
    case KIND_STORE_ICON: return "image_cache/icon_iap/";
    case KIND_BANNER: return "image_cache/banner/";
    case KIND_SPRITE_SHEET: return "image_cache/spritesheet/";
    default: return "image_cache/";
    }
}

quint64 PNGCacheLoader::versionOf(const QString& url)
{
    const int at = int(url.indexOf("?v="));
    // An address without "?v=", or starting with it, counts as version 0.
    if (at <= 0)
        return 0;
    QString text = url.mid(at + 3);
    // A doubled suffix counts once: "a.png?v=3?v=4" gives 3. Other trailing text fails the number
    // parse, so "?v=3&x=1" gives 0.
    const int again = int(text.indexOf("?v="));
    if (again >= 0)
        text = text.left(again);
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The negated test also turns away NaN, and the upper bound is 2^64, the first value a quint64
    // cannot hold; converting either would be undefined.
    if (!ok || !(v >= 0) || v >= 18446744073709551616.0)
        return 0;
    return quint64(v);
}

QString PNGCacheLoader::nameOf(const QString& url)
{
    QString name = url.mid(url.lastIndexOf('/') + 1);
    const int q = int(name.indexOf('?'));
    if (q > 0)
        name = name.left(q);
    return name;
}

QString PNGCacheLoader::getExtension(const QString& url)
{
    QString cut = url;
    const int q = int(cut.indexOf('?'));
    if (q > 0)
        cut = cut.left(q);
    const int dot = int(cut.lastIndexOf('.'));
    // Without a dot the whole address comes back, not an empty text; cachedPath then finds no such
    // ending in the name and appends the version at the end.
    return dot < 0 ? cut : cut.mid(dot + 1);
}

QString PNGCacheLoader::getImageLocalPath(int kind, const QString& url) { return folderFor(kind) + nameOf(url); }

QString PNGCacheLoader::cachedPath(int kind, const QString& url, quint64 version)
{
    const QString base = getImageLocalPath(kind, url);
    const QString ext = getExtension(url);
    const int at = int(base.indexOf("." + ext));
    // For a banner, "promo.png?v=12" becomes "image_cache/banner/promo_v12.png".
    const QString path = at < 0 ? base + "_v" + QString::number(version)
                                : base.left(at) + "_v" + QString::number(version) + "." + ext;
    // Names from addresses must stay one plain part of the kind's folder.
    const QString name = nameOf(url);
    if (name.isEmpty() || name == "." || name == ".." || storageFile(path).isEmpty())
        return {};
    return path;
}

platform::Result<QString> PNGCacheLoader::cachedFile(int kind, const QString& url, quint64 version)
{
    const QString path = cachedPath(kind, url, version);
    if (path.isEmpty())
        return platform::Result<QString>::fail(ERROR_NOT_CONFINED, "the address names no file of the cache");
    return storageFile(path);
}

void PNGCacheLoader::saveImage(int kind, const QString& url, const QByteArray& bytes)
{
    const QString path = cachedPath(kind, url, versionOf(url));
    if (!bytes.isEmpty() && !path.isEmpty())
        writeFileToCacheStorage(path, bytes);
}

void PNGCacheLoader::loadImage(int kind, const QString& url, std::function<void(const QImage&)> onHit,
                               std::function<void(const QString&)> onMiss)
{
    const quint64 version = versionOf(url);
    const auto cached = cachedFile(kind, url, version);
    if (!cached) {
        if (onMiss)
            onMiss(url);
        return;
    }
    // Version 0 has no predecessor, and subtracting 1 from the unsigned value would wrap to the
    // largest number. Removal comes before the lookup, so it happens on a miss too.
    if (version > 0) {
        if (const auto older = cachedFile(kind, url, version - 1))
            QFile::remove(older.value());
    }
    const QString file = cached.value();
    if (!QFileInfo(file).isFile()) {
        if (onMiss)
            onMiss(url);
        return;
    }
    // Read and decoded off the application thread, within the picture
    // limits; a file that does not decode is removed and answered as a miss.
    const platform::PictureLimits limits = platform::pictureLimits();
    platform::runPictureWork([file, url, limits, onHit, onMiss]() -> std::function<void()> {
        // A failed read becomes a failed picture, so it shares the removal and the onMiss call
        // below.
        const auto bytes = FileManager::readFile(file, limits.maxBytes);
        auto image = std::make_shared<platform::Result<QImage>>(
            bytes ? platform::decodePicture(*bytes, {}, limits)
                  : platform::Result<QImage>::fail(bytes.code(), bytes.message()));
        return [file, url, image, onHit, onMiss] {
            if (!*image) {
                QFile::remove(file);
                if (onMiss)
                    onMiss(url);
            } else if (onHit) {
                onHit(image->value());
            }
        };
    });
}

void PNGCacheLoader::storeCacheManifest(int, const QJsonObject& manifest)
{
    const QByteArray text = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    if (text.size() > 0xffff)
        return;
    QByteArray bytes;
    // The length is big-endian and counts UTF-8 bytes, not characters: 300 bytes are stored as
    // 0x01 0x2C.
    bytes.append(char((text.size() >> 8) & 0xff));
    bytes.append(char(text.size() & 0xff));
    bytes.append(text);
    writeFileToCacheStorage(MANIFEST, bytes);
}

QString PNGCacheLoader::getCacheManifest()
{
    auto bytes = FileManager::readFile(storageFile(MANIFEST));
    if (!bytes || bytes->size() < 2)
        return {};
    // The quint8 casts keep bytes from 0x80 up from turning negative where char is signed. A file
    // shorter than its stated length gives an empty text.
    const int n = (quint8(bytes->at(0)) << 8) | quint8(bytes->at(1));
    if (bytes->size() < 2 + n)
        return {};
    return QString::fromUtf8(bytes->mid(2, n));
}

void PNGCacheLoader::deleteCache(const QString& url, int kind)
{
    if (const auto cached = cachedFile(kind, url, versionOf(url)))
        QFile::remove(cached.value());
}

} // namespace mirvo
