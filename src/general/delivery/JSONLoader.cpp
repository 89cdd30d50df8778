#include "general/delivery/JSONLoader.h"

#include "general/delivery/HttpFetch.h"
#include "general/delivery/FileManager.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Crypto.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <utility>

namespace mirvo {

JSONLoaderClass JSONLoader::loaderClass()
{
    return [] { return std::static_pointer_cast<IJSONLoader>(JSONLoader::create()); };
}

void JSONLoader::load(const QString& path, std::function<void(const QJsonObject&)> onSuccess,
                      std::function<void(const QString&)> onError, bool saveToCache)
{
    m_guard.nextStep();
    _path = path;
    _callbackSuccess = std::move(onSuccess);
    _callbackError = std::move(onError);
    _isSaveCache = saveToCache;
    count = 0;
    attempt();
}

QString JSONLoader::cachePath(const QString& address)
{
    return QString(CACHE_FOLDER) + "/" + platform::crypto::sha256Hex(address.toUtf8()) + ".json";
}

// Each attempt's callback holds the loader until it runs.
void JSONLoader::attempt()
{
    auto self = shared_from_this();
    const bool network = isNetworkAddress(_path);
    // A fetched file is kept in the cache folder under a name made from its
    // whole address, so no address names another file of storage, and a
    // copy answers only for the address it came from.
    const QString copy = network ? storageFile(cachePath(_path)) : localStorageFile(_path);
    if (!network && copy.isEmpty()) {
        platform::post(m_guard.wrap([self] {
            self->finish(platform::Error{FileManager::NotFound, "not a module's file: " + self->getFileName(self->_path)});
        }));
        return;
    }
    if (!network || (_isSaveCache && !copy.isEmpty() && QFileInfo(copy).isFile())) {
        // A local read: the storage copy first, else the application folder.
        QString file = !copy.isEmpty() && QFileInfo(copy).isFile() ? copy : QString();
        if (file.isEmpty() && !network)
            file = applicationFile(_path);
        platform::post(m_guard.wrap([self, file] {
            self->arrived(FileManager::readFile(file, HttpFetch::defaultLimits().maxBytes), false);
        }));
        return;
    }
    const QString url = _path + "?v=" + QString::number(QRandomGenerator::global()->generateDouble(), 'g', 17);
    m_fetch = HttpFetch::get(url, {}, m_guard.wrap([self](const Body& body) { self->arrived(body, true); }));
}

void JSONLoader::arrived(const Body& body, bool fromNetwork)
{
    if (!body) {
        if (count < maxRetry) {
            ++count;
            attempt();
            return;
        }
        finish(body.error());
        return;
    }
    QByteArray text = *body;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        finish(platform::Error{ParseFailed, "not a JSON object: " + getFileName(removeDomain(_path))});
        return;
    }
    if (fromNetwork && _isSaveCache)
        writeFileToCacheStorage(cachePath(_path), *body);
    finish(doc.object());
}

QString JSONLoader::localStorageFile(const QString& path)
{
    // Storage's own files (the stores, the caches) and hidden files (the
    // installer's digest lists) are no module's files.
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || platform::AppFolders::isStorageOwnName(parts.first()))
        return {};
    for (const QString& part : parts)
        if (part.startsWith('.'))
            return {};
    return storageFile(path);
}

void JSONLoader::finish(const platform::Result<QJsonObject>& object)
{
    m_guard.nextStep();
    m_fetch.reset();
    auto onSuccess = std::exchange(_callbackSuccess, nullptr);
    auto onError = std::exchange(_callbackError, nullptr);
    if (object) {
        if (onSuccess)
            onSuccess(*object);
    } else if (onError) {
        onError(object.message());
    }
}

} // namespace mirvo
