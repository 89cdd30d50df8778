/*
 * Drives a loading scene as its hub would and checks the progress texts, the logo animation, the
 * tutorial slides and the table they come from. A test first prepares what the constructor reads,
 * such as the language, the hub's memory report and root path or the stored table, and then builds
 * the scene. parserDataLoading() opens a game's tutorial, and destroy() or returnToScene() leads
 * back to the default look. Timers and fades move on with wait(), while spinUntil() waits for
 * traffic with a local HTTPS portal. Animations run on the one main juggler, so loops that build
 * several scenes purge it first.
 */
#include "loadingscene/ModuleTestHub.h"

#include "TestPortal.h"
#include "general/state/InfoStorageData.h"
#include "loadingscene/LoadingScene.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/runtime/Network.h"
#include "platform/ui/Label.h"

#include <QBuffer>
#include <QImage>

using namespace mirvo;
using moduletest::ModuleStageTest;

namespace {

// Bytes in a gibibyte. It is a double like the numbers in JSON, and 3 * GIB = 3221225472 would not
// fit a signed 32-bit integer.
constexpr double GIB = 1073741824.0;

// Encodes a plain coloured picture in memory, so the portal can serve it without a file on disk.
QByteArray png(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// One slide of a tutorial entry: an image and an English text.
QJsonObject slide(const QString& img, const QString& text)
{
    // The text is filed under the language key "en", so a test that counts on it must run in
    // English. A slide built from this has two children, or one if the image's texture is not
    // found.
    return QJsonObject{{"bg", QJsonObject{{"a", QJsonObject{{"x", 200}, {"y", 300}, {"img", img}}}}},
                       {"text", QJsonObject{{"en", QJsonObject{{"t", QJsonObject{{"x", 200}, {"y", 450}, {"content", text},
                                                                                  {"tf", QJsonObject{{"font", "Aileron"}, {"size", "25"}, {"color", "0xffffff"}}}}}}}}}};
}

} // namespace

class LoadingSceneTest : public ModuleStageTest {
protected:
    // Leaves the scene unbuilt, because many tests must change the hub or the store before the
    // constructor runs.
    void SetUp() override
    {
        ModuleStageTest::SetUp();
        setUpModule("LoadingScene");
    }
    void TearDown() override
    {
        // The scene is still null if an assertion ended the test before one was built.
        if (scene)
            scene->removeFromParent();
        // The scene was given a pointer to the fixture's hub, so it is released before the base
        // class is torn down.
        scene.reset();
        ModuleStageTest::TearDown();
    }
    void make()
    {
        scene = std::make_shared<LoadingScene>(&hub, nullptr);
        stage->addChild(scene);
    }
    QString percent() const { return scene->loadingText->text(); }
    QString phase() const { return scene->phaseText->text(); }
    // Both conditions are needed: the clip must be on the main juggler, which moves it forward,
    // and it must not be stopped.
    bool logoRuns() const
    {
        return platform::Juggler::main().contains(scene->_spineLogo->asAnimatable().get()) && scene->_spineLogo->isPlaying();
    }
    // Gives one slide at rest and two during a cross-fade, when the old one is still fading out.
    std::vector<platform::SpritePtr> visibleSlides() const
    {
        std::vector<platform::SpritePtr> out;
        for (auto& s : scene->_arrayItem)
            if (s->visible())
                out.push_back(s);
        return out;
    }

    std::shared_ptr<LoadingScene> scene;
};

TEST_F(LoadingSceneTest, ProgressAndPhaseTextsFollowTheArmedStartingText)
{
    make();
    EXPECT_EQ(percent(), "0%");
    EXPECT_EQ(phase(), "");
    // Driven as the hub drives it: through its typed operations.
    ILoadingScene& ops = *scene;
    using Op = std::function<void()>;
    // The operation keeps the bare pointer, so it must be given string literals or other text that
    // outlives the steps.
    auto phaseText = [&](const char* t) { return Op([&ops, t] { ops.onPhaseText(t); }); };
    auto process = [&](double p) { return Op([&ops, p] { ops.onProcess(p); }); };
    struct Step {
        const char* what;
        Op op;
        const char* percent;
        const char* phase;
    };
    // The steps share one scene, so their order matters. Percentages are rounded: 42.5 shows 43%,
    // 99.4 shows 99% and 99.5 shows 100%. The starting text follows the rounded value, so it
    // already appears at 99.5. A new scene and resetScene() arm it; showing it or calling
    // returnToScene() disarms it, after which 100 leaves the phase text alone.
    const std::vector<Step> steps{
        {"phase Loading...", phaseText("Loading..."), "0%", "Loading..."},
        {"phase Unzip...", phaseText("Unzip..."), "0%", "Unzip..."},
        {"42.5", process(42.5), "43%", "Unzip..."},
        {"99.4", process(99.4), "99%", "Unzip..."},
        {"99.5", process(99.5), "100%", "Starting game..."},
        {"phase Loading... again", phaseText("Loading..."), "100%", "Loading..."},
        {"100", process(100), "100%", "Loading..."}, // shown once per arming
        {"returnToScene", [&ops] { ops.returnToScene(); }, "0%", ""},
        {"100 after the return", process(100), "100%", ""}, // disarmed by the return
        {"resetScene", [&ops] { ops.resetScene(); }, "0%", ""},
        {"100 after the reset", process(100), "100%", "Starting game..."},
    };
    for (const Step& s : steps) {
        s.op();
        EXPECT_EQ(percent(), s.percent) << s.what;
        EXPECT_EQ(phase(), s.phase) << s.what;
    }
}

TEST_F(LoadingSceneTest, LabelsAreCentredOnTheirPointsAfterEachReport)
{
    make();
    scene->onProcess(57);
    // The labels' boxes, as drawn in the scene.
    auto box = [&](platform::Label& l) { return l.getBounds(scene.get()); };
    auto& t = *scene->loadingText;
    // The middle of the 1280 px stage plus an offset of 15.
    EXPECT_NEAR(box(t).center().x(), 640 + 15, 0.01);
    // The box is as wide as the text itself, so it is the text that is centred and not a wider
    // empty field.
    EXPECT_NEAR(box(t).width(), t.labelWidth(), 0.01);
    EXPECT_NEAR(box(t).top(), 640, 0.01);
    // A longer text widens the label, so its left edge has to move for the centre to stay at 660.
    scene->onPhaseText("A longer phase text");
    auto& p = *scene->phaseText;
    EXPECT_NEAR(box(p).center().x(), 640 + 20, 0.01);
    EXPECT_NEAR(box(p).top(), 590, 0.01);
}

TEST_F(LoadingSceneTest, PhaseTextsInTheChosenLanguage)
{
    struct Case {
        const char* lang;
        const char* loading;
        const char* starting;
    };
    // Khmer and Myanmar are expected to show the English texts.
    for (const Case& c : {Case{"vi", "Đang tải...", "Bắt đầu game..."}, Case{"ph", "Naglo-load...", "Simula ng laro..."},
                          Case{"km", "Loading...", "Starting game..."}, Case{"my", "Loading...", "Starting game..."}}) {
        AppInfo::getInstance().setKeyLanguage(c.lang);
        // The scene is not put on the stage, as the texts change without it. A new scene is armed
        // again, so 100 brings up the starting text in each round.
        scene = std::make_shared<LoadingScene>(&hub, nullptr);
        scene->onPhaseText("Loading...");
        EXPECT_EQ(phase(), QString::fromUtf8(c.loading)) << c.lang;
        scene->onProcess(100);
        EXPECT_EQ(phase(), QString::fromUtf8(c.starting)) << c.lang;
    }
}

TEST_F(LoadingSceneTest, VersionLabelNamesTheGameModule)
{
    make();
    const QString base = AppInfo::getInstance().infoUpdateVersion();
    EXPECT_EQ(base, "v7.312");
    EXPECT_EQ(scene->_txtVersion->text(), base);
    struct Case {
        int type, id;
        const char* version;
    };
    // The order counts: game 777 has no record and is expected to show the text left by 514, which
    // also shows that destroy() does not reset the version label.
    for (const Case& c : {Case{5, 500, "v7.312.Fishing.3"}, Case{6, 514, "v7.312.SlotGold.2"},
                          Case{7, 777, "v7.312.SlotGold.2"} /* no record: the label keeps its text */}) {
        scene->parserDataLoading(QJsonObject{{"gameType", c.type}, {"gameId", c.id}, {"txtPercent", ""}});
        EXPECT_EQ(scene->_txtVersion->text(), c.version) << c.id;
        // An empty percent text from the caller falls back to 0%.
        EXPECT_EQ(percent(), "0%");
        EXPECT_EQ(scene->_gameId, c.id);
        scene->destroy();
    }
    // The shell's texts carry over; the type and id match numerically, also as texts.
    scene->parserDataLoading(QJsonObject{{"gameType", "5"}, {"gameId", "500"}, {"txtPercent", "37%"}, {"txtPhase", "Loading..."}});
    EXPECT_EQ(percent(), "37%");
    EXPECT_EQ(phase(), "Loading...");
    EXPECT_EQ(scene->_txtVersion->text(), "v7.312.Fishing.3");
    // Unlike destroy(), this puts the version label back to the text without a game.
    scene->returnToScene();
    EXPECT_EQ(scene->_txtVersion->text(), base);
}

TEST_F(LoadingSceneTest, MemoryGateDecidesWhetherTheLogoAnimates)
{
    struct Case {
        std::optional<QJsonObject> report;
        bool runs;
    };
    // The limit of 3 GiB is inclusive, and one byte less stops the logo. A total of 0, a report
    // without the field and no report at all count as unknown and let it animate.
    const std::vector<Case> cases{
        {QJsonObject{{"totalMemory", 3 * GIB}}, true},
        {QJsonObject{{"totalMemory", 3 * GIB - 1}}, false},
        {QJsonObject{{"totalMemory", 0}}, true},
        {QJsonObject{}, true},
        {std::nullopt, true},
    };
    for (const Case& c : cases) {
        // Takes the previous scene's animations off the shared juggler, so they cannot affect this
        // case.
        platform::Juggler::main().purge();
        hub.memory = c.report;
        scene = std::make_shared<LoadingScene>(&hub, nullptr);
        // With a single frame, the frame checks below could not tell a running logo from a stopped
        // one.
        ASSERT_GT(scene->_spineLogo->numFrames(), 1);
        wait(200);
        EXPECT_EQ(logoRuns(), c.runs) << (c.report ? platform::json::stringify(*c.report).toStdString() : "none");
        if (c.runs)
            EXPECT_GT(scene->_spineLogo->currentFrame(), 0);
        else
            EXPECT_EQ(scene->_spineLogo->currentFrame(), 0);
        EXPECT_NEAR(scene->_spineLogo->alpha(), 1, 1e-6); // faded in either way
    }
}

TEST_F(LoadingSceneTest, LogoRestartsAfterTheClockWasClearedOnReturnAndForGamesWithoutSlides)
{
    make();
    platform::Juggler::main().purge(); // a module's clear stops every animation
    EXPECT_FALSE(platform::Juggler::main().contains(scene->_spineLogo->asAnimatable().get()));
    scene->returnToScene();
    EXPECT_TRUE(logoRuns());
    platform::Juggler::main().purge();
    // The table has no entry for game 999, so there are no slides to cover the logo: it stays
    // visible and has to be put back on the juggler.
    scene->parserDataLoading(QJsonObject{{"gameType", 6}, {"gameId", 999}});
    EXPECT_TRUE(logoRuns());
    EXPECT_TRUE(scene->_spineLogo->visible());
    EXPECT_TRUE(scene->_arrayItem.empty());
}

// --- tutorial table -----------------------------------------------------------

TEST_F(LoadingSceneTest, TutorialTableComesFromTheStoreOrTheBuiltInCopy)
{
    make();
    EXPECT_EQ(scene->configData, LoadingScene::defaultTutorialTable());
    // The time is in milliseconds, so a slide of this entry would show for 30 s.
    EXPECT_EQ(scene->configData.value("500").toObject().value("showTime").toInt(), 30000);

    // Stored before the scene is built, because the constructor reads it. A readable table
    // replaces the built-in one completely: 777 is the one key left.
    ASSERT_TRUE(InfoStorageData::saveData(LoadingScene::KEY_CONFIG, R"({"777": {"showTime": 1000, "tutorial": []}})").ok());
    scene = std::make_shared<LoadingScene>(&hub, nullptr);
    EXPECT_EQ(scene->configData.keys(), QStringList{"777"});

    // Text that does not parse is treated as if no table were stored.
    ASSERT_TRUE(InfoStorageData::saveData(LoadingScene::KEY_CONFIG, "{not json").ok());
    scene = std::make_shared<LoadingScene>(&hub, nullptr);
    EXPECT_EQ(scene->configData, LoadingScene::defaultTutorialTable());
    // The unreadable text stays until a refresh overwrites it.
    EXPECT_EQ(InfoStorageData::getData(LoadingScene::KEY_CONFIG), "{not json");
}

TEST_F(LoadingSceneTest, RemoteTableReplacesWholeEntriesAndIsStored)
{
    testportal::TestPortal portal;
    // The portal uses a certificate from its own authority, so without this the HTTPS requests
    // would fail.
    ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
    const QJsonObject remote514{{"showTime", 1000}, {"tutorial", QJsonArray{slide("ld_514_img_1", "remote")}}};
    portal.putFile("/cdn/tutorial/tutorial.json", platform::json::stringify(QJsonObject{{"514", remote514}}).toUtf8());
    // Has to be set before make(), since the table's address is formed from it when the scene is
    // built.
    hub.config["rootPath"] = portal.httpsUrl("/cdn/");
    make();
    EXPECT_EQ(scene->configPath, portal.httpsUrl("/cdn/tutorial/tutorial.json"));
    // The stored text was empty at the start, so text appearing there is the sign that the refresh
    // has been taken in.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !InfoStorageData::getData(LoadingScene::KEY_CONFIG).isEmpty(); }));
    // The entry equals the remote one exactly, so no field of the built-in entry 514 is mixed in.
    EXPECT_EQ(scene->configData.value("514").toObject(), remote514);
    // Entries that the remote table does not name stay as they were.
    EXPECT_EQ(scene->configData.value("500"), LoadingScene::defaultTutorialTable().value("500"));
    const auto stored = platform::json::parseObject(InfoStorageData::getData(LoadingScene::KEY_CONFIG).toUtf8());
    ASSERT_TRUE(stored);
    // What is stored is the merged table, not the single entry that was served.
    EXPECT_EQ(*stored, scene->configData);
    // Fetched without a cache and without a stored copy.
    const auto reqs = portal.requestsFor("/cdn/tutorial/tutorial.json");
    ASSERT_FALSE(reqs.isEmpty());
    EXPECT_TRUE(reqs.first().query.startsWith("v="));
}

TEST_F(LoadingSceneTest, UnreachableRemoteTableKeepsTheTableAndStoresNothing)
{
    testportal::TestPortal portal;
    ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
    hub.config["rootPath"] = portal.httpsUrl("/cdn/"); // nothing served: 404
    make();
    // A failed fetch is tried again. Waiting for six requests makes sure that the later attempts
    // also leave the table alone.
    ASSERT_TRUE(testsupport::spinUntil([&] { return portal.requestsFor("/cdn/tutorial/tutorial.json").size() >= 6; }));
    // Gives the scene a chance to handle the last reply, which may still be on its way when the
    // portal has counted the request.
    testsupport::spinEvents();
    EXPECT_EQ(scene->configData, LoadingScene::defaultTutorialTable());
    EXPECT_EQ(InfoStorageData::getData(LoadingScene::KEY_CONFIG), "");
}

// --- slides ---------------------------------------------------------------------

TEST_F(LoadingSceneTest, SlidesCycleEveryShowTimeWithCrossFades)
{
    scene = std::make_shared<LoadingScene>(&hub, nullptr);
    // Put into the table after construction and before the game is opened. It names no files to
    // download, so its slides exist as soon as parserDataLoading() returns.
    scene->configData["600"] = QJsonObject{{"showTime", 30000},
                                           {"tutorial", QJsonArray{slide("ld_500_img_1", "one"), slide("ld_500_img_2", "two"),
                                                                   slide("ld_500_img_3", "three")}}};
    stage->addChild(scene);
    scene->parserDataLoading(QJsonObject{{"gameType", 5}, {"gameId", 600}});
    ASSERT_EQ(scene->_arrayItem.size(), 3u);
    EXPECT_FALSE(scene->_spineLogo->visible());
    EXPECT_EQ(visibleSlides(), std::vector{scene->_arrayItem[0]});
    // Images under texts; the slides sit above the labels.
    EXPECT_GT(scene->getChildIndex(scene->_arrayItem[0].get()), scene->getChildIndex(scene->_txtVersion.get()));
    const auto& s0 = scene->_arrayItem[0];
    ASSERT_EQ(s0->numChildren(), 2);
    EXPECT_NE(std::dynamic_pointer_cast<platform::Image>(s0->getChildAt(0)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<platform::Label>(s0->getChildAt(1)), nullptr);

    // Ten milliseconds before the first change is due.
    wait(29990);
    EXPECT_EQ(scene->_currentIndex, 0u);
    // Now at 30200 ms, halfway through the 400 ms cross-fade, when both slides are visible.
    wait(10 + 200);
    EXPECT_EQ(scene->_currentIndex, 1u);
    EXPECT_TRUE(scene->_arrayItem[0]->visible()); // still fading out
    EXPECT_GT(scene->_arrayItem[1]->alpha(), 0.0);
    EXPECT_LT(scene->_arrayItem[1]->alpha(), 1.0);
    // At 30450 ms the fade is over and the old slide is hidden.
    wait(250);
    EXPECT_EQ(visibleSlides(), std::vector{scene->_arrayItem[1]});
    EXPECT_NEAR(scene->_arrayItem[1]->alpha(), 1, 1e-6);
    // At 60450 ms the second fade, from 60000 to 60400, has just ended. This holds because the
    // show time is counted from change to change and not from the end of a fade.
    wait(30000);
    EXPECT_EQ(visibleSlides(), std::vector{scene->_arrayItem[2]});
    // After the last slide the cycle wraps round to the first.
    wait(30000);
    EXPECT_EQ(visibleSlides(), std::vector{scene->_arrayItem[0]});

    // The hub's hide ends the slides and restores the default look.
    scene->destroy();
    EXPECT_TRUE(scene->_arrayItem.empty());
    EXPECT_EQ(scene->_timeOutId, 0u);
    EXPECT_TRUE(scene->_spineLogo->visible());
    EXPECT_EQ(scene->_gameId, 0);
    EXPECT_EQ(scene->_bgLoading->texture(), hub.assets.getTexture("LoadingScene_BackGround"));
    const int children = scene->numChildren();
    // Two full show times pass, so a timer that outlived destroy() would have fired.
    wait(60000);
    EXPECT_EQ(scene->numChildren(), children);
}

TEST_F(LoadingSceneTest, OneSlideOrNoPositiveShowTimeStartsNoTimer)
{
    scene = std::make_shared<LoadingScene>(&hub, nullptr);
    const QJsonArray two{slide("ld_500_img_1", "one"), slide("ld_500_img_2", "two")};
    // Entry 601 has a valid time but a single slide. The other three have two slides with a time
    // that is zero, absent or negative.
    scene->configData["601"] = QJsonObject{{"showTime", 1000}, {"tutorial", QJsonArray{slide("ld_500_img_1", "one")}}};
    scene->configData["602"] = QJsonObject{{"showTime", 0}, {"tutorial", two}};
    scene->configData["603"] = QJsonObject{{"tutorial", two}};
    scene->configData["604"] = QJsonObject{{"showTime", -5}, {"tutorial", two}};
    for (int id : {601, 602, 603, 604}) {
        scene->parserDataLoading(QJsonObject{{"gameType", 5}, {"gameId", id}});
        // An id of 0 means that no timer is set.
        EXPECT_EQ(scene->_timeOutId, 0u) << id;
        // Five times the show time of 601, enough for an unwanted change to show.
        wait(5000);
        ASSERT_FALSE(scene->_arrayItem.empty()) << id;
        EXPECT_EQ(visibleSlides(), std::vector{scene->_arrayItem[0]}) << id;
        scene->destroy();
    }
}

TEST_F(LoadingSceneTest, FishingEntryShowsItsBackgroundAndBuiltInSlide)
{
    make();
    // The first frame's art is drawn with the scene, a game's tutorial art only once a game asks for it.
    EXPECT_NE(hub.assets.getTexture("LoadingScene_BackGround"), nullptr);
    EXPECT_EQ(hub.assets.getTextures("LoadingScene_SpineLogo_").size(), 12u);
    // Checked before the game is opened, so finding the texture afterwards proves that opening the
    // game drew it.
    EXPECT_EQ(hub.assets.getTexture("LoadingScene_BackGroundFishing"), nullptr);
    EXPECT_EQ(hub.assets.getTexture("ld_500_img_1"), nullptr);
    scene->parserDataLoading(QJsonObject{{"gameType", 5}, {"gameId", 500}, {"txtPercent", "12%"}, {"txtPhase", "Loading..."}});
    ASSERT_NE(hub.assets.getTexture("LoadingScene_BackGroundFishing"), nullptr);
    EXPECT_EQ(scene->_bgLoading->texture(), hub.assets.getTexture("LoadingScene_BackGroundFishing"));
    ASSERT_EQ(scene->_arrayItem.size(), 1u);
    // The entry has a show time of 30000, but with a single slide there is nothing to change to.
    EXPECT_EQ(scene->_timeOutId, 0u);
    // Eight pictures and the English texts.
    int images = 0;
    // The cast gives null for the labels, so each child adds 1 for a picture and 0 for a text.
    for (const auto& c : scene->_arrayItem[0]->children())
        images += std::dynamic_pointer_cast<platform::Image>(c) != nullptr;
    EXPECT_EQ(images, 8);
    wait(300);
    scene->onProcess(64);
    picture();
}

TEST_F(LoadingSceneTest, SlideAnimationsRunOnlyOnDevicesThatMayAnimate)
{
    // One value on each side of the 3 GiB limit that also decides about the logo.
    for (double memory : {4 * GIB, 2 * GIB}) {
        platform::Juggler::main().purge();
        hub.memory = QJsonObject{{"totalMemory", memory}};
        scene = std::make_shared<LoadingScene>(&hub, nullptr);
        scene->parserDataLoading(QJsonObject{{"gameType", 6}, {"gameId", 514}});
        ASSERT_EQ(scene->_arrayItem.size(), 3u);
        // This shared pointer keeps the clip alive after the slide is gone, so the last check can
        // still look it up.
        std::shared_ptr<platform::MovieClip> clip;
        for (const auto& c : scene->_arrayItem[0]->children())
            if (auto m = std::dynamic_pointer_cast<platform::MovieClip>(c))
                clip = m;
        ASSERT_NE(clip, nullptr);
        wait(500);
        if (memory > 3 * GIB)
            EXPECT_GT(clip->currentFrame(), 0);
        else
            EXPECT_EQ(clip->currentFrame(), 0);
        scene->destroy();
        // Hiding the scene must take the clip off the juggler, which would otherwise go on
        // animating a slide nobody sees.
        EXPECT_FALSE(platform::Juggler::main().contains(clip->asAnimatable().get()));
    }
}

TEST_F(LoadingSceneTest, PerGameFilesComeFromTheServerAndAFailedOneIsSkipped)
{
    testportal::TestPortal portal;
    ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
    portal.putFile("/cdn/tutorial/700/one.png", png(100, 60, Qt::red));
    // The second file is answered with a server error on purpose.
    portal.failWith("/cdn/tutorial/700/two.png", 500);
    hub.config["rootPath"] = portal.httpsUrl("/cdn/");
    scene = std::make_shared<LoadingScene>(&hub, nullptr);
    // The assets map texture names to files in the game's own folder: "pic1" is fetched from
    // tutorial/700/one.png under the root path, and the slides refer to it by that name.
    scene->configData["700"] = QJsonObject{{"showTime", 1000},
                                           {"assets", QJsonObject{{"pic1", "one.png"}, {"pic2", "two.png"}}},
                                           {"tutorial", QJsonArray{slide("pic1", "first"), slide("pic2", "second")}}};
    scene->parserDataLoading(QJsonObject{{"gameType", 5}, {"gameId", 700}});
    EXPECT_FALSE(scene->_isLoadByLoading);
    // The files are still being fetched, so no slide has been built yet.
    EXPECT_TRUE(scene->_arrayItem.empty());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !scene->_arrayItem.empty(); }));
    // The failed download costs its slide the picture, but the slide itself is kept.
    ASSERT_EQ(scene->_arrayItem.size(), 2u);
    auto first = std::dynamic_pointer_cast<platform::Image>(scene->_arrayItem[0]->getChildAt(0));
    ASSERT_NE(first, nullptr);
    // Any pixel would do, as the served picture is red all over; this one shows that the served
    // file is what is drawn.
    EXPECT_EQ(first->texture()->image().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(first->texture(), scene->_manager->getTexture("pic1"));
    // The failed file's slide shows its text only.
    EXPECT_EQ(scene->_arrayItem[1]->numChildren(), 1);
    scene->destroy();
    // The game's downloaded textures are let go together with its slides.
    EXPECT_EQ(scene->_manager, nullptr);
    EXPECT_EQ(scene->_gameAssets, nullptr);
}

TEST_F(LoadingSceneTest, FilesArrivingAfterTheHideBuildNothing)
{
    testportal::TestPortal portal;
    ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
    portal.putFile("/cdn/tutorial/701/one.png", png(100, 60, Qt::green));
    // The delay holds the file back long enough for destroy() to come first.
    portal.delay("/cdn/tutorial/701/one.png", 2000);
    hub.config["rootPath"] = portal.httpsUrl("/cdn/");
    make();
    scene->configData["701"] = QJsonObject{{"assets", QJsonObject{{"pic1", "one.png"}}},
                                           {"tutorial", QJsonArray{slide("pic1", "first")}}};
    scene->parserDataLoading(QJsonObject{{"gameType", 5}, {"gameId", 701}});
    // Waits until the request has reached the portal, so the hide really happens during the
    // download.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !portal.requestsFor("/cdn/tutorial/701/one.png").isEmpty(); }));
    // No slide exists yet, so the number of children must be the same at the end.
    const int children = scene->numChildren();
    scene->destroy(); // the hub's hide ends before the file is in
    // Longer than the 2000 ms delay. The event and timer rounds after it give a late reply the
    // chance to be handled before the checks.
    wait(3000);
    testsupport::spinEvents();
    wait(100);
    EXPECT_TRUE(scene->_arrayItem.empty());
    EXPECT_EQ(scene->numChildren(), children);
}

TEST_F(LoadingSceneTest, ScreenshotsOfTheLoadingStates)
{
    make();
    wait(300);
    scene->onPhaseText("Loading...");
    scene->onProcess(47.6);
    picture();
    scene->onProcess(100);
    EXPECT_EQ(phase(), "Starting game...");
    picture();
    // make() replaces the fixture's pointer but not the child on the stage, so the first scene
    // would otherwise still be drawn along with the second.
    scene->removeFromParent();

    AppInfo::getInstance().setKeyLanguage("km");
    make();
    wait(300);
    scene->onPhaseText("Loading...");
    scene->onProcess(100);
    picture();
}

TEST_F(LoadingSceneTest, ANewGameWithoutAHideInBetweenReplacesTheEarlierSlides)
{
    make();
    scene->parserDataLoading(QJsonObject{{"gameType", 6}, {"gameId", 514}}); // three slides, cycling
    ASSERT_EQ(scene->_arrayItem.size(), 3u);
    // The number of children without slides, taken while the three slides of the first game are
    // present.
    const int base = scene->numChildren() - 3;
    scene->configData["601"] = QJsonObject{{"showTime", 1000}, {"tutorial", QJsonArray{slide("ld_500_img_1", "one")}}};
    // Opened without destroy(), so this call has to clear away the first game's slides and timer
    // itself.
    scene->parserDataLoading(QJsonObject{{"gameType", 5}, {"gameId", 601}});
    ASSERT_EQ(scene->_arrayItem.size(), 1u);
    EXPECT_EQ(scene->numChildren(), base + 1);
    // The first game's timer must be gone too, not just its slides, because the new entry starts
    // none.
    EXPECT_EQ(scene->_timeOutId, 0u);
    // The first game changed slides every 5 s, so its timer would have fired several times in this
    // span.
    wait(20000);
    EXPECT_EQ(visibleSlides(), std::vector{scene->_arrayItem[0]});
}
