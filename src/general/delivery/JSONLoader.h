#pragma once

#include "general/delivery/MirvoLoader.h"
#include "general/contract/IJSONLoader.h"

#include <memory>

namespace mirvo {

class HttpFetch;

// Fetches one JSON file, preferring a copy in application storage; a file
// fetched from the network can be kept as that copy. One instance per file;
// it keeps itself alive until its one callback, which always comes after
// load() has returned. A copy is written only after its text has parsed.
class JSONLoader : public MirvoLoader, public IJSONLoader, public std::enable_shared_from_this<JSONLoader> {
public:
    static std::shared_ptr<JSONLoader> create() { return std::shared_ptr<JSONLoader>(new JSONLoader); }
    static JSONLoaderClass loaderClass();

    void load(const QString& path, std::function<void(const QJsonObject&)> onSuccess,
              std::function<void(const QString&)> onError, bool saveToCache = true) override;

    int count = 0;
    static constexpr int maxRetry = 5;

private:
    JSONLoader() = default;
    void attempt();
    void arrived(const QByteArray& bytes, bool fromNetwork);
    void failed(const QString& why);
    void finish(std::optional<QJsonObject> object, const QString& error);

    QString _path;
    std::function<void(const QJsonObject&)> _callbackSuccess;
    std::function<void(const QString&)> _callbackError;
    bool _isSaveCache = true;
    bool m_done = false;
    std::shared_ptr<JSONLoader> m_self;
    std::shared_ptr<HttpFetch> m_fetch;
};

} // namespace mirvo
