/*
 * Lets components that expect a hub run without the application around them. FakeHub owns its
 * working parts by value and hands out plain pointers to them, so it must outlive whatever uses
 * those pointers; services it does not model come back as null or empty. Layout requests go
 * through a loader made by jsonLoaderClass, which answers from the event loop, so a test has to
 * spin events before it can see a result.
 */
#pragma once

// A hub for tests of the shared components: a real asset manager and
// skeleton factory, a JSON loader that reads files (answering on the next
// turn of the event loop, as a download would), text tables that answer
// their keys and a message box that records what it was asked to show.
#include "game/data/AppInfo.h"
#include "general/ILanguageManager.h"
#include "general/IPopupNotify.h"
#include "general/IPreloader.h"
#include "general/SpineManager.h"
#include "platform/display/AssetManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

namespace testhub {

// Must be owned by a shared_ptr, as the hub's factory makes it, because load calls
// shared_from_this.
class FileJSONLoader : public mirvo::IJSONLoader, public std::enable_shared_from_this<FileJSONLoader> {
public:
    void load(const QString& path, std::function<void(const QJsonObject&)> onSuccess, std::function<void(const QString&)> onError,
              bool) override
    {
        // The queued call keeps this reference, so the caller may drop its loader right after load
        // and still get the answer.
        auto self = shared_from_this();
        // Queuing on qApp needs a running application object and ensures that no callback runs
        // before load has returned.
        QMetaObject::invokeMethod(
            qApp,
            [self, path, onSuccess, onError] {
                QFile f(path);
                QJsonParseError pe{};
                // A file that does not open yields a null document, so a missing file, broken JSON
                // and a root that is an array all fail the isObject test and take the error path.
                // A request runs at most one of its two callbacks.
                const QJsonDocument doc = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &pe) : QJsonDocument();
                if (doc.isObject()) {
                    if (onSuccess)
                        onSuccess(doc.object());
                } else if (onError) {
                    onError(QStringLiteral("cannot read ") + path);
                }
            },
            Qt::QueuedConnection);
    }
};

// With the key as the text, a test can compare labels without a language file.
class KeyLanguage : public mirvo::ILanguageManager {
public:
    QString textModule(const QString&, const QString& key) override { return key; }
    QString textGeneral(const QString& key) override { return key; }
    QString textGame(const QString& key) override { return key; }
    QString textLoading(const QString& key) override { return key; }
    // Answers within the call, unlike the loader above; the icon reload below drops its callback,
    // so nothing may wait on that one.
    void reloadAssetLanguage(std::function<void()> cb, const QString&) override { if (cb) cb(); }
    void reloadIconGame(std::function<void()>) override {}
    void removeModuleDataLoading() override {}
};

// Callbacks are dropped, so no button is ever pressed, and isShow stays false even after a message
// was requested.
class RecordingNotify : public mirvo::IPopupNotify {
public:
    // Messages in the order of the calls. The form of the box is not kept, so an accept and a
    // confirm with the same text look alike.
    QStringList shown;
    void onClickClose() override {}
    void setVericleMode(bool) override {}
    void showNotifyAccept(const QString& m, Callback, bool) override { shown << m; }
    void showNotifyConfirm(const QString& m, Callback, Callback, bool) override { shown << m; }
    void showNotifyWithBuy(const QString& m, Callback, Callback, bool) override { shown << m; }
    void showNotifyLoseNetwork(const QString& m, bool) override { shown << m; }
    void showNotifyCustom(const QString& m, const QString&, Callback, const QString&, Callback, bool) override { shown << m; }
    void show(bool) override {}
    void hide() override {}
    bool isShow() const override { return false; }
    void setCallBackHide(Callback) override {}
    void setCallBackShow(Callback) override {}
    void updateContent(const QString&) override {}
};

class FakeHub : public mirvo::IPreloader {
public:
    // Must stay declared above spines, which takes its address: members are built in this order
    // and destroyed in reverse, so the spine manager goes first.
    platform::AssetManager assets;
    KeyLanguage language;
    RecordingNotify notify;
    mirvo::SpineManager spines{&assets};
    QJsonObject config;
    // Public, so a test can put in another factory before a component asks for a loader. Each call
    // makes a fresh one.
    mirvo::JSONLoaderClass jsonLoaderClass = [] { return std::make_shared<FileJSONLoader>(); };

    // Hands out the member itself, so changes made through the reference stay for later callers.
    QJsonObject& getConfigData() override { return config; }
    std::optional<QJsonObject> configGame() const override { return std::nullopt; }
    std::optional<QJsonObject> getConfigGame(const QString&) const override { return std::nullopt; }
    QJsonObject configLobby() const override { return {}; }
    mirvo::UserInfo* userInfo() override { return nullptr; }
    mirvo::IOneSignal* oneSignal() override { return nullptr; }
    mirvo::IDeviceInfo* deviceInfo() override { return nullptr; }
    std::optional<QJsonObject> memoryInfo() override { return std::nullopt; }
    platform::AssetManager* assetManager() override { return &assets; }
    mirvo::ILanguageManager* languageManager() override { return &language; }
    mirvo::SpineManager* spineManager() override { return &spines; }
    mirvo::ToastManager* toastManager() override { return nullptr; }
    mirvo::IPopupNotify* popupNotify() override { return &notify; }
    mirvo::IPopupWeb* popupWeb() override { return nullptr; }
    mirvo::IMirvoLoader* moduleLoader() override { return nullptr; }
    std::shared_ptr<platform::DisplayObjectContainer> currentModule() const override { return nullptr; }
    QString currentModuleName() const override { return {}; }
    mirvo::SocketController* socketController() override { return nullptr; }
    void setSocketController(std::shared_ptr<mirvo::SocketController>) override {}
    mirvo::JSONLoaderClass ClassJSONLoader() const override { return jsonLoaderClass; }
    std::optional<QJsonObject> cocosExitInfo() const override { return std::nullopt; }
    std::shared_ptr<mirvo::ModuleGame> plugin() const override { return nullptr; }
    mirvo::IPNGCacheLoader* getPNGCacheLoader() override { return nullptr; }
    // The one part that is not the hub's own: this is the process-wide instance, so what a test
    // sets there is still present with the next hub.
    mirvo::AppInfo* getAppInfo() override { return &mirvo::AppInfo::getInstance(); }
    void returnToLobby(mirvo::ModuleOptionsPtr) override {}
    // The loaded callback never runs, so a flow that waits for a module stops here.
    void loadModuleGame(const QString&, ModuleLoadedCallback, int, int) override {}
    void downResourceZipUrlByModuleName(const QString&, const QString&, std::function<void(const QString&)>) override {}
    void loadModuleGameCocos(const QJsonObject&) override {}
    void addChildModuleGame(const QString&, mirvo::ModuleClass, mirvo::ModuleOptionsPtr) override {}
    void hideLoadingScene() override {}
    void hideCurrentModule() override {}
    void exit() override {}
    // Every VIP check passes, whatever level is asked for.
    bool isVipLevelByGameFlash(double, bool) override { return true; }
    int getHotUpdateNumberByModuleName(const QString&) override { return -1; }
    QString findModuleZipUrlByModuleName(const QString&) override { return {}; }
};

} // namespace testhub
