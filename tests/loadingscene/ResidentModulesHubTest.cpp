// The real hub with the packaged LoadingScene and Plugin first copies (as
// the build places them in the application folder) and the hub's stand-in
// Lobby: the start-up road as the player sees it, and the plugin reached
// through the hub.
#include "HubHarness.h"

#include "game/Preloader.h"
#include "game/PreloaderBridge.h"
#include "general/contract/ILoadingScene.h"
#include "general/contract/IPlugin.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "platform/display/Display.h"
#include "platform/display/Stage.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Label.h"
#include "support/FakeMainMirvo.h"
#include "support/ScreenCheck.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

using namespace mirvo;
using hubfixtures::trace;

namespace {

// What the loading scene shows: its labels in stacking order (phase,
// percentage, version).
struct SceneTexts {
    QString phase, percent, version;
};

SceneTexts textsOf(const platform::DisplayObjectContainer& scene)
{
    QStringList t;
    for (const auto& c : scene.children())
        if (auto l = std::dynamic_pointer_cast<platform::Label>(c))
            t << l->text();
    return t.size() >= 3 ? SceneTexts{t[0], t[1], t[2]} : SceneTexts{};
}

} // namespace

class ResidentModulesHubTest : public hubfixtures::HubHarness {
protected:
    void SetUp() override
    {
        HubHarness::SetUp();
        // The application folder: the build's first copies of the two
        // resident modules and the hub fixtures' stand-in Lobby.
        auto copyModule = [this](const QString& from, const QString& module) {
            for (const QString& f : QDir(from + "/" + module).entryList(QDir::Files))
                writeFile(appDir() + "/" + module + "/" + f, readFile(from + "/" + module + "/" + f));
        };
        copyModule(MIRVO_APP_DIR, "Plugin");
        copyModule(MIRVO_APP_DIR, "LoadingScene");
        copyModule(HUB_FIXTURE_APP_DIR, "Lobby");
        platform::AppFolders::setApplicationDirectory(appDir());
    }

    // Runs frames until `done`, recording what the loading scene showed and
    // checking the first frame that shows `shotPhase` as the screen `shotName`
    // (screenshots/loadingscene/<shotName>_<language>.png).
    bool runUntil(const std::function<bool()>& done, const QString& shotPhase = {}, const QString& shotName = {})
    {
        // The scene is looked at as soon as it is up, between the load's steps.
        auto sceneUp = [this] {
            Preloader* h = bridge ? bridge->hub() : nullptr;
            return h && h->loadingScene() && h->loadingScene()->parent() && !sawScene;
        };
        for (int i = 0; i < 3600 && !done(); ++i) {
            testsupport::advance(1000.0 / 60, 1000.0 / 60);
            testsupport::spinUntil([&] { return done() || sceneUp(); }, 2);
            observe(shotPhase, shotName);
        }
        return done();
    }
    void observe(const QString& shotPhase, const QString& shotName)
    {
        Preloader* h = bridge ? bridge->hub() : nullptr;
        auto scene = h ? h->loadingScene() : nullptr;
        if (!scene || !scene->parent() || !scene->visible())
            return;
        const SceneTexts t = textsOf(*scene);
        phases << t.phase;
        versions << t.version;
        maxAlpha = std::max(maxAlpha, scene->alpha());
        if (!shotName.isEmpty() && t.phase == shotPhase && !shots.contains(shotName)) {
            shotAlpha = scene->alpha();
            shots << shotName;
            check("loadingscene", shotName);
        }
    }
    // The hub's display as the player sees it, through the layout audit.
    void check(const QString& module, const QString& screen)
    {
        testsupport::LayoutAudit audit;
        audit.setScreen(QRectF(0, 0, 1280, 720));
        testsupport::checkScreen(module, screen, AppInfo::getInstance().getKeyLanguage(), bridge->display()->renderToImage(),
                                 *bridge->display()->stage(), audit);
    }
    void startHub(const QString& language, const QString& startingText, const QString& shotName)
    {
        AppInfo::getInstance().setKeyLanguage(language);
        ASSERT_TRUE(AppInfo::getInstance().saveValueSetting().ok());
        bridge = std::make_unique<PreloaderBridge>(nullptr, &shell);
        // A real Lobby takes longer to load than the scene's 0.2-s fade: the
        // fade runs before the load's next step, however fast the steps come.
        bridge->display()->stage()->addEventListener(platform::Event::ADDED, [this](platform::Event& e) {
            Preloader* h = bridge ? bridge->hub() : nullptr;
            if (sawScene || !h || !h->loadingScene() || e.target() != h->loadingScene().get())
                return;
            sawScene = true;
            platform::post([] { platform::Clock::instance().advance(300); });
        });
        ASSERT_TRUE(runUntil([] { return hubfixtures::lobbyEnteredIn(trace()); }, startingText, shotName))
            << trace().join("\n").toStdString();
    }

    QStringList phases, versions, shots;
    double maxAlpha = 0, shotAlpha = 0;
    bool sawScene = false;
};

TEST_F(ResidentModulesHubTest, StartUpShowsTheLoadingSceneInTheChosenLanguageUntilTheLobbyIsIn)
{
    struct Case {
        const char* lang;
        const char* loading;
        const char* starting;
    };
    // The Khmer and Myanmar tables keep the English texts.
    for (const Case& c : {Case{"vi", "Đang tải...", "Bắt đầu game..."}, Case{"en", "Loading...", "Starting game..."},
                          Case{"ph", "Naglo-load...", "Simula ng laro..."}, Case{"km", "Loading...", "Starting game..."},
                          Case{"my", "Loading...", "Starting game..."}}) {
        SCOPED_TRACE(c.lang);
        TearDown();
        SetUp();
        phases.clear();
        versions.clear();
        shots.clear();
        sawScene = false;
        startHub(c.lang, QString::fromUtf8(c.starting), "hub_starting_game");
        Preloader* h = bridge->hub();
        ASSERT_NE(h->loadingScene(), nullptr);
        ASSERT_NE(h->plugin(), nullptr);
        // The scene faded in over the shell's screen, which it then released.
        EXPECT_EQ(shell.destroyLoadingCount, 1);
        EXPECT_TRUE(phases.contains(QString::fromUtf8(c.starting))) << phases.join("|").toStdString();
        EXPECT_FALSE(versions.isEmpty());
        EXPECT_EQ(versions.last(), AppInfo::getInstance().infoUpdateVersion());
        EXPECT_EQ(shots.size(), 1);
        EXPECT_NEAR(shotAlpha, 1, 1e-6);
        // The Lobby's enter hides it: faded out, torn down and armed again.
        ASSERT_TRUE(runUntil([&] { return !h->loadingScene()->parent(); }));
        const SceneTexts after = textsOf(*h->loadingScene());
        EXPECT_EQ(after.percent, "0%");
        EXPECT_EQ(after.phase, "");
        // The module's own text table came with it through the hub.
        auto* ops = dynamic_cast<ILoadingScene*>(h->loadingScene().get());
        ASSERT_NE(ops, nullptr);
        ops->onPhaseText("Loading...");
        EXPECT_EQ(textsOf(*h->loadingScene()).phase, QString::fromUtf8(c.loading));
    }
}

TEST_F(ResidentModulesHubTest, TheReturnToTheLobbyClearsThePluginAndShowsNoStartingText)
{
    startHub("en", "Starting game...", {});
    Preloader* h = bridge->hub();
    // The module library carries its default tutorial table (this test links
    // none of the module's code).
    EXPECT_TRUE(QFile::exists(":/loadingscene/DefaultTutorialTable.json"));
    ASSERT_TRUE(runUntil([&] { return !h->loadingScene()->parent(); }));
    // A game module asks the plugin for the quest notice through the hub.
    auto plugin = h->plugin();
    auto quests = std::dynamic_pointer_cast<IPlugin>(plugin);
    ASSERT_NE(quests, nullptr);
    quests->showFishingAchievement(QJsonObject{{"Current", 3}, {"Target", 10}, {"Award", 0}});
    ASSERT_EQ(plugin->numChildren(), 1);
    EXPECT_TRUE(plugin->stage() != nullptr);
    testsupport::advance(500, 1000.0 / 60);

    trace().clear();
    phases.clear();
    h->returnToLobby();
    EXPECT_EQ(plugin->numChildren(), 0);
    ASSERT_TRUE(runUntil([] { return !trace().filter(QRegularExpression("^Lobby:enter")).isEmpty(); }))
        << trace().join("\n").toStdString();
    EXPECT_FALSE(phases.isEmpty());
    EXPECT_FALSE(phases.contains("Starting game...")) << phases.join("|").toStdString();
    EXPECT_EQ(plugin->numChildren(), 0);
}

// The quest notice a game asks for through the hub, over the stand-in Lobby,
// in every language.
TEST_F(ResidentModulesHubTest, TheQuestNoticeThroughTheHubInEveryLanguage)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        TearDown();
        SetUp();
        sawScene = false;
        startHub(lang, {}, {});
        Preloader* h = bridge->hub();
        ASSERT_TRUE(runUntil([&] { return !h->loadingScene()->parent(); }));
        auto quests = std::dynamic_pointer_cast<IPlugin>(h->plugin());
        ASSERT_NE(quests, nullptr);
        quests->showFishingAchievement(QJsonObject{{"Current", 3}, {"Target", 10}, {"Award", 0}});
        testsupport::advance(500, 1000.0 / 60);
        check("plugin", "hub_quest_notice");
    }
}
