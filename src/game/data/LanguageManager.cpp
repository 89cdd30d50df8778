#include "game/data/LanguageManager.h"

#include "game/ModuleLoader.h"

#include <QJsonDocument>


namespace mirvo {

LanguageManager& LanguageManager::getInstance()
{
    static LanguageManager manager;
    return manager;
}

QString LanguageManager::textModule(const QString& moduleName, const QString& key)
{
    const QString text = dataGame.value(moduleName).value(key).toString();
    return text.isEmpty() ? key : text;
}

QString LanguageManager::textGeneral(const QString& key) { return textModule("Preloader", key); }
QString LanguageManager::textLoading(const QString& key) { return textModule("LoadingScene", key); }

QString LanguageManager::textGame(const QString& key)
{
    const QString current = currentModuleName ? currentModuleName() : QString();
    return current.isEmpty() ? key : textModule(current, key);
}

void LanguageManager::setLangGame(const QString& moduleName, const QJsonObject& table) { dataGame.insert(moduleName, table); }
void LanguageManager::removeModuleData(const QString& moduleName) { dataGame.insert(moduleName, QJsonObject()); }
void LanguageManager::removeModuleDataLoading() { removeModuleData("LoadingScene"); }

QString LanguageManager::moduleData()
{
    const QString current = currentModuleName ? currentModuleName() : QString();
    const QJsonObject table = dataGame.value(current);
    return table.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact));
}

namespace {
// One reload chain: reloads the first of its own modules, then the rest, then
// calls its own receiver.
void reloadNext(QStringList modules, std::function<void()> callback)
{
    if (modules.isEmpty()) {
        if (callback)
            callback();
        return;
    }
    const QString module = modules.takeFirst();
    ModuleLoader::getInstance().reloadAssetLanguage(
        module, [modules = std::move(modules), callback = std::move(callback)] { reloadNext(modules, callback); });
}
} // namespace

void LanguageManager::reloadAssetLanguage(std::function<void()> callback, const QString& moduleName)
{
    _moduleName = moduleName;
    _callback = callback;
    reloadNext(QStringList{"Preloader", "LoadingScene", "Plugin", moduleName}, std::move(callback));
}

void LanguageManager::reloadIconGame(std::function<void()>) {}

void LanguageManager::resetForTests()
{
    dataGame.clear();
    _moduleName.clear();
    _callback = nullptr;
    currentModuleName = nullptr;
}

} // namespace mirvo
