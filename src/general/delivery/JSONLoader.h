#pragma once

#include "general/delivery/MirvoLoader.h"
#include "general/contract/IJSONLoader.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <memory>

namespace mirvo {

class HttpFetch;

// Fetches one JSON file, preferring a copy in application storage; a file
// fetched from the network can be kept as a copy in the cache folder
// (CACHE_FOLDER/<SHA-256 of the address>.json). A local path reads a module's
// file of storage, else of the application folder; one that names one of
// storage's own files or a hidden file is refused unread. One instance per file;
// the load in flight keeps it alive until its one callback, which always
// comes after load() has returned. A copy is written only after its text has
// parsed.
class JSONLoader : public MirvoLoader, public IJSONLoader, public std::enable_shared_from_this<JSONLoader> {
public:
    static std::shared_ptr<JSONLoader> create() { return std::shared_ptr<JSONLoader>(new JSONLoader); }
    static JSONLoaderClass loaderClass();

    void load(const QString& path, std::function<void(const QJsonObject&)> onSuccess,
              std::function<void(const QString&)> onError, bool saveToCache = true) override;

    int count = 0;
    static constexpr int maxRetry = 5;
    // The text that arrived is not a JSON object (never retried).
    static inline const QString ParseFailed = QStringLiteral("ParseFailed");
    static constexpr const char* CACHE_FOLDER = "json_cache";
    // The storage path of an address's cached copy.
    static QString cachePath(const QString& address);

private:
    JSONLoader() = default;
    using Body = platform::Result<QByteArray>;

    static QString localStorageFile(const QString& path);
    void attempt();
    void arrived(const Body& body, bool fromNetwork);
    void finish(const platform::Result<QJsonObject>& object);

    QString _path;
    std::function<void(const QJsonObject&)> _callbackSuccess;
    std::function<void(const QString&)> _callbackError;
    bool _isSaveCache = true;
    std::shared_ptr<HttpFetch> m_fetch;
    // Drops the answers of an attempt once the load has answered.
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
