/*
 * Gives code under test fixed, neutral answers so that it runs without the application. NullHub
 * returns null pointers and empty values, apart from its config object and the shared AppInfo; its
 * languageManager and popupNotify are null too, so a test that needs texts or messages overrides
 * them to return a KeyLanguage or a RecordingNotify. The code then shows its messages through the
 * recorder, and the test reads them there and plays the user by running a kept action or
 * onClickClose.
 */
#pragma once

// Test doubles of the hub and two of its services: a hub that answers
// nothing (tests derive from it and give the few services they need), text
// tables that answer their keys and a message box that records what it shows.

#include "general/state/AppInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace testsupport {

// Expected texts are the keys themselves, whatever the language. The module name is dropped, so
// one key asked for in two modules gives the same text.
class KeyLanguage : public mirvo::ILanguageManager {
public:
    QString textModule(const QString&, const QString& key) override { return key; }
    QString textGeneral(const QString& key) override { return key; }
    QString textGame(const QString& key) override { return key; }
    QString textLoading(const QString& key) override { return key; }
    void reloadAssetLanguage(std::function<void()> cb, const QString&) override
    {
        // Runs before the call returns, so code that waits for the reload goes on without an event
        // loop. reloadIconGame below drops its callback instead.
        if (cb)
            cb();
    }
    void reloadIconGame(std::function<void()>) override {}
    void removeModuleDataLoading() override {}
};

class RecordingNotify : public mirvo::IPopupNotify {
public:
    // Grows together with overlayCloses: entry i of both belongs to the same message. Nothing here
    // clears them, so they hold the whole history of the object.
    QStringList shown;
    QList<bool> overlayCloses;
    // The buttons' actions of the message shown last.
    Callback lastAccept, lastCancel;
    // Counts onClickClose calls only; hide() leaves it alone.
    int closes = 0;

    // As the close button: the cancel action, else the accept action; then hidden.
    void onClickClose() override
    {
        ++closes;
        m_closed = true;
        // The action is copied and everything is reset before it runs, because it may show the
        // next message. Resetting afterwards would wipe that message's actions and mark it closed.
        // A second click finds no action and only counts.
        Callback run = lastCancel ? lastCancel : lastAccept;
        lastAccept = lastCancel = nullptr;
        if (run)
            run();
    }
    void setVericleMode(bool) override {}
    void showNotifyAccept(const QString& m, Callback accept, bool overlay) override
    {
        // Must come before the action is stored, as record clears both. lastCancel stays empty
        // here, so the close button runs the accept action.
        record(m, overlay);
        lastAccept = std::move(accept);
    }
    void showNotifyConfirm(const QString& m, Callback accept, Callback cancel, bool overlay) override
    {
        record(m, overlay);
        lastAccept = std::move(accept);
        lastCancel = std::move(cancel);
    }
    // The actions of this message and of the custom one are not kept: closing them runs nothing,
    // and a test can only check text and overlay flag.
    void showNotifyWithBuy(const QString& m, Callback, Callback, bool overlay) override { record(m, overlay); }
    void showNotifyLoseNetwork(const QString& m, bool overlay) override { record(m, overlay); }
    void showNotifyCustom(const QString& m, const QString&, Callback, const QString&, Callback, bool overlay) override
    {
        record(m, overlay);
    }
    void show(bool) override {}
    void hide() override {}
    // True from a recorded message until onClickClose. Running lastAccept directly, or calling
    // hide(), does not change it.
    bool isShow() const override { return !shown.isEmpty() && !m_closed; }
    void setCallBackHide(Callback) override {}
    void setCallBackShow(Callback) override {}
    void updateContent(const QString&) override {}

private:
    // Clearing the actions keeps those of an earlier message from being run for this one.
    void record(const QString& m, bool overlay)
    {
        shown << m;
        overlayCloses << overlay;
        lastAccept = lastCancel = nullptr;
        m_closed = false;
    }
    bool m_closed = false;
};

// Every method has a body, so a derived test hub overrides just what its code uses. Code that
// follows one of the null services without a check needs that override.
class NullHub : public mirvo::IPreloader {
public:
    // Handed out by reference: a test can fill it beforehand, and what the code writes to it can
    // be read here afterwards.
    QJsonObject config;

    QJsonObject& getConfigData() override { return config; }
    std::optional<QJsonObject> configGame() const override { return std::nullopt; }
    std::optional<QJsonObject> getConfigGame(const QString&) const override { return std::nullopt; }
    QJsonObject configLobby() const override { return {}; }
    mirvo::UserInfo* userInfo() override { return nullptr; }
    mirvo::IOneSignal* oneSignal() override { return nullptr; }
    mirvo::IDeviceInfo* deviceInfo() override { return nullptr; }
    std::optional<QJsonObject> memoryInfo() override { return std::nullopt; }
    platform::AssetManager* assetManager() override { return nullptr; }
    mirvo::ILanguageManager* languageManager() override { return nullptr; }
    mirvo::SpineManager* spineManager() override { return nullptr; }
    mirvo::ToastManager* toastManager() override { return nullptr; }
    mirvo::IPopupNotify* popupNotify() override { return nullptr; }
    mirvo::IPopupWeb* popupWeb() override { return nullptr; }
    mirvo::IMirvoLoader* moduleLoader() override { return nullptr; }
    std::shared_ptr<platform::DisplayObjectContainer> currentModule() const override { return nullptr; }
    QString currentModuleName() const override { return {}; }
    mirvo::SocketController* socketController() override { return nullptr; }
    void setSocketController(std::shared_ptr<mirvo::SocketController>) override {}
    mirvo::JSONLoaderClass ClassJSONLoader() const override { return {}; }
    std::optional<QJsonObject> cocosExitInfo() const override { return std::nullopt; }
    std::shared_ptr<mirvo::ModuleGame> plugin() const override { return nullptr; }
    mirvo::IPNGCacheLoader* getPNGCacheLoader() override { return nullptr; }
    // Not null like the services above: this is the shared instance, so what a test changes in it
    // outlasts the hub.
    mirvo::AppInfo* getAppInfo() override { return &mirvo::AppInfo::getInstance(); }
    void returnToLobby(mirvo::ModuleOptionsPtr) override {}
    // The callback is dropped and not called, as in the resource download below. A test that waits
    // for a loaded module has to override this and call it.
    void loadModuleGame(const QString&, ModuleLoadedCallback, int, int) override {}
    void downResourceZipUrlByModuleName(const QString&, const QString&, std::function<void(const QString&)>) override {}
    void loadModuleGameCocos(const QJsonObject&) override {}
    void addChildModuleGame(const QString&, mirvo::ModuleClass, mirvo::ModuleOptionsPtr) override {}
    void hideLoadingScene() override {}
    void hideCurrentModule() override {}
    void exit() override {}
    // The same answer whatever the arguments, like the -1 and the empty address below; a test of
    // another branch overrides it.
    bool isVipLevelByGameFlash(double, bool) override { return true; }
    int getHotUpdateNumberByModuleName(const QString&) override { return -1; }
    QString findModuleZipUrlByModuleName(const QString&) override { return {}; }
};

} // namespace testsupport
