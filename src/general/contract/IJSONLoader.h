#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace mirvo {

// One JSON load: a caller makes a new instance per load. Exactly one of the
// two callbacks runs, once; the loader keeps itself alive until then.
class IJSONLoader {
public:
    virtual ~IJSONLoader() = default;
    virtual void load(const QString& path, std::function<void(const QJsonObject&)> onSuccess,
                      std::function<void(const QString&)> onError, bool saveToCache) = 0;
};

using JSONLoaderClass = std::function<std::shared_ptr<IJSONLoader>()>;

} // namespace mirvo
