#pragma once

#include "general/contract/ILanguageManager.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>

namespace mirvo {

// One text table per module for the current language. Lookups never fail:
// a missing table or key, or an empty text, answers the key.
class LanguageManager : public ILanguageManager {
public:
    static LanguageManager& getInstance();

    QString textModule(const QString& moduleName, const QString& key) override;
    QString textGeneral(const QString& key) override;
    QString textGame(const QString& key) override;
    QString textLoading(const QString& key) override;
    // Reloads "Preloader", "LoadingScene", "Plugin" and then `moduleName`,
    // each from the completion of the one before, then calls back once. Each
    // chain keeps its own module and receiver: a chain started while another
    // runs does not redirect the first one.
    void reloadAssetLanguage(std::function<void()> callback, const QString& moduleName) override;
    void reloadIconGame(std::function<void()> callback) override;
    void removeModuleDataLoading() override;

    void setLangGame(const QString& moduleName, const QJsonObject& table);
    void removeModuleData(const QString& moduleName);
    // The current module's table as JSON text, "" when it has none.
    QString moduleData();
    bool hasTable(const QString& moduleName) const { return !dataGame.value(moduleName).isEmpty(); }

    // The hub's current module (`currentModuleName`), installed by the hub.
    std::function<QString()> currentModuleName;
    // The module and receiver of the chain started last.
    QString _moduleName;
    std::function<void()> _callback;

    void resetForTests();

private:
    LanguageManager() = default;
    QMap<QString, QJsonObject> dataGame;
};

} // namespace mirvo
