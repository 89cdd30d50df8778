#pragma once

// A hub for the resident modules' tests: the shared test hub with a real
// asset store holding the module's art manifest, text tables read from the
// module's own language files for the current language, a scripted memory
// report and the hub's real JSON loader. A 1280 x 720 stage runs on the
// virtual clock.
#include "support/FakeHub.h"

#include "general/delivery/JSONLoader.h"
#include "general/state/AppInfo.h"
#include "platform/display/Display.h"
#include "platform/display/Juggler.h"
#include "platform/display/Screenshot.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Json.h"
#include "support/TestEnv.h"

#include <QFile>

namespace moduletest {

inline QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return platform::json::parseObject(f.readAll()).value_or(QJsonObject{});
}

// Text tables of one module, read from its language folder on every lookup
// (so a language change shows at once); a missing key answers the key.
class ModuleLanguage : public testhub::KeyLanguage {
public:
    QString module; // "LoadingScene" or "Plugin"
    QString text(const QString& key) const
    {
        const QString code = mirvo::AppInfo::getInstance().getKeyLanguage();
        const QString t = readJson(QStringLiteral(MIRVO_SOURCE_DIR "/assets/") + module + "/language/" + code + ".json")
                              .value(key)
                              .toString();
        return t.isEmpty() ? key : t;
    }
    QString textLoading(const QString& key) override { return module == "LoadingScene" ? text(key) : key; }
    QString textModule(const QString& m, const QString& key) override { return m == module ? text(key) : key; }
};

class ModuleHub : public testhub::FakeHub {
public:
    ModuleLanguage moduleLanguage;
    std::optional<QJsonObject> memory;
    std::shared_ptr<mirvo::ModuleGame> pluginInstance;
    int returnToLobbyCount = 0;
    mirvo::ILanguageManager* languageManager() override { return &moduleLanguage; }
    std::optional<QJsonObject> memoryInfo() override { return memory; }
    std::shared_ptr<mirvo::ModuleGame> plugin() const override { return pluginInstance; }
    void returnToLobby(mirvo::ModuleOptionsPtr) override { ++returnToLobbyCount; }
};

class ModuleStageTest : public testsupport::TempFoldersTest {
protected:
    void setUpModule(const QString& module, const QString& language = QStringLiteral("en"))
    {
        platform::Juggler::main().purge();
        mirvo::AppInfo::resetForTests();
        hub.moduleLanguage.module = module;
        hub.jsonLoaderClass = mirvo::JSONLoader::loaderClass();
        hub.config = *platform::json::parseObject(R"({
            "logVersion": "v7", "rootPath": "",
            "LANG_CODE": {"VIETNAM": "vi", "KHMER": "km", "MYANMAR": "my", "ENGLISH": "en", "PHILIPPINES": "ph"},
            "modules": {
                "Preloader": {"gt": 9, "gi": 2222, "v": 3},
                "LoadingScene": {"gt": 9, "gi": 3333, "v": 1, "vn": 1},
                "Lobby": {"gt": 9, "gi": 4444, "v": 1, "vn": 2},
                "CocosFishing": {"gt": 5, "gi": 500, "v": 3},
                "SlotGold": {"gt": 6, "gi": 514, "v": 2}
            }
        })");
        auto& app = mirvo::AppInfo::getInstance();
        app.setConfigObj(std::make_shared<QJsonObject>(hub.config));
        app.setStorage();
        app.setKeyLanguage(language);
        const QJsonObject art = readJson(QStringLiteral(MIRVO_SOURCE_DIR "/assets/") + module + "/res/" + module + "Art.json");
        hub.assets.addObject(module + "Art", art);
        stage = std::make_shared<platform::Stage>(1280, 720, QColor(0, 0, 0));
        display = std::make_unique<platform::Display>(nullptr, stage);
        display->start();
    }
    void TearDown() override
    {
        display.reset();
        stage.reset();
        platform::Juggler::main().purge();
        TempFoldersTest::TearDown();
    }

    // Virtual time: frames (tweens) and timers, with the event loop turning.
    static void wait(double ms) { testsupport::advance(ms, 1000.0 / 60); }

    // What the stage shows, for pixel probes. The screens tests save and
    // audit the pictures a player sees, in every language.
    QImage picture() { return stage->drawToImage(); }

    ModuleHub hub;
    platform::StagePtr stage;
    std::unique_ptr<platform::Display> display;
};

} // namespace moduletest
