#pragma once

#include <QString>

#include <functional>

namespace mirvo {

// Text tables per module and language. A lookup whose table or key is
// missing, or whose text is empty, answers the key itself; it never fails.
class ILanguageManager {
public:
    virtual ~ILanguageManager() = default;
    virtual QString textModule(const QString& moduleName, const QString& key) = 0;
    virtual QString textGeneral(const QString& key) = 0;
    virtual QString textGame(const QString& key) = 0;
    virtual QString textLoading(const QString& key) = 0;
    // Reloads the tables of the hub, the LoadingScene, the Plugin and then of
    // the named module for the language now set, then calls back once.
    virtual void reloadAssetLanguage(std::function<void()> callback, const QString& moduleName) = 0;
    // Does nothing and never calls back.
    virtual void reloadIconGame(std::function<void()> callback) = 0;
    virtual void removeModuleDataLoading() = 0;
};

} // namespace mirvo
