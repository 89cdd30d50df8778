#include "general/delivery/JSONLoader.h"

#include "general/delivery/HttpFetch.h"
#include "general/delivery/FileManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

namespace mirvo {

JSONLoaderClass JSONLoader::loaderClass()
{
    return [] { return std::static_pointer_cast<IJSONLoader>(JSONLoader::create()); };
}

void JSONLoader::load(const QString& path, std::function<void(const QJsonObject&)> onSuccess,
                      std::function<void(const QString&)> onError, bool saveToCache)
{
    _path = path;
    _callbackSuccess = std::move(onSuccess);
    _callbackError = std::move(onError);
    _isSaveCache = saveToCache;
    count = 0;
    m_done = false;
    m_self = shared_from_this();
    attempt();
}

void JSONLoader::attempt()
{
    const QString copy = storageFile(removeDomain(_path));
    const bool network = isNetworkAddress(_path);
    if (!network || (_isSaveCache && !copy.isEmpty() && QFileInfo(copy).isFile())) {
        // A local read: the storage copy first, else the application folder.
        QString file = !copy.isEmpty() && QFileInfo(copy).isFile() ? copy : QString();
        if (file.isEmpty() && !network)
            file = applicationFile(_path);
        std::weak_ptr<JSONLoader> weak = weak_from_this();
        QTimer::singleShot(0, QCoreApplication::instance(), [weak, file] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto bytes = FileManager::readFile(file))
                self->arrived(*bytes, false);
            else
                self->failed("file cannot be read");
        });
        return;
    }
    const QString url = _path + "?v=" + QString::number(QRandomGenerator::global()->generateDouble(), 'g', 17);
    std::weak_ptr<JSONLoader> weak = weak_from_this();
    m_fetch = HttpFetch::get(url, {}, [weak](bool ok, const QByteArray& bytes, const QString& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (ok)
            self->arrived(bytes, true);
        else
            self->failed(error);
    });
}

void JSONLoader::arrived(const QByteArray& bytes, bool fromNetwork)
{
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        finish(std::nullopt, "not a JSON object: " + getFileName(removeDomain(_path)));
        return;
    }
    if (fromNetwork && _isSaveCache) {
        const QString copy = removeDomain(_path);
        if (!storageFile(copy).isEmpty())
            writeFileToCacheStorage(copy, bytes);
    }
    finish(doc.object(), {});
}

void JSONLoader::failed(const QString& why)
{
    if (count < maxRetry) {
        ++count;
        attempt();
        return;
    }
    finish(std::nullopt, why);
}

void JSONLoader::finish(std::optional<QJsonObject> object, const QString& error)
{
    if (m_done)
        return;
    m_done = true;
    auto keep = std::move(m_self); // released when this call returns
    m_fetch.reset();
    if (object) {
        if (_callbackSuccess)
            _callbackSuccess(*object);
    } else if (_callbackError) {
        _callbackError(error);
    }
}

} // namespace mirvo
