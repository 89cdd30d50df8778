#include "game/data/LanguageManager.h"

#include "game/ModuleLoader.h"

#include <QJsonDocument>

#include <memory>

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
// One reload chain: its own modules and receiver.
struct ReloadChain : std::enable_shared_from_this<ReloadChain> {
    QStringList modules;
    std::function<void()> callback;

    void step()
    {
        if (modules.isEmpty()) {
            if (callback)
                callback();
            return;
        }
        const QString module = modules.takeFirst();
        ModuleLoader::getInstance().reloadAssetLanguage(module, [self = shared_from_this()] { self->step(); });
    }
};
} // namespace

void LanguageManager::reloadAssetLanguage(std::function<void()> callback, const QString& moduleName)
{
    _moduleName = moduleName;
    _callback = callback;
    auto chain = std::make_shared<ReloadChain>();
    chain->modules = QStringList{"Preloader", "LoadingScene", "Plugin", moduleName};
    chain->callback = std::move(callback);
    chain->step();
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
