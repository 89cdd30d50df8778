#include "core/LogKeys.h"
#include "core/Main.h"
#include "core/MirvoScreenScale.h"
#include "core/ShellArt.h"
#include "core/ShellBuildConfig.h"
#include "general/utils/WebService.h"
#include "general/widgets/PlaceholderArt.h"
#include "platform/extensions/NetworkReachability.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/SharedStore.h"
#include "support/KeyringSession.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mirvo::core;

namespace {

struct FakeBridge : mirvo::IPreloaderBridge {
    int* activations;
    int* deactivations;
    FakeBridge(int* a, int* d) : activations(a), deactivations(d) {}
    void activate() override { ++*activations; }
    void deactivate() override { ++*deactivations; }
    platform::Display* display() const override { return nullptr; }
};

struct FakeLoader : IShellModuleLoader {
    Loaded loaded;
    int loads = 0, unpacks = 0;
    void unzipModuleFromFolderBin(const QString&, Unpacked done) override
    {
        ++unpacks;
        done({});
    }
    void loadModule(const QString&, Loaded done) override
    {
        ++loads;
        loaded = std::move(done);
    }
    void loadFailed(const QString& code) { loaded(platform::Error{code, {}}); }
};

class MainShell : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        network = std::make_shared<platform::ScriptedNetworkReachability>(true, true);
        platform::NetworkReachability::setInstance(network);
        LogKeys::setSender([this](const QString& url) { beacons << url.section('|', -3, -3); });
    }
    void TearDown() override
    {
        shell.reset();
        LogKeys::setSender({});
        platform::NetworkReachability::setInstance(nullptr);
        TempFoldersTest::TearDown();
    }
    void make(QSize screen = {1280, 720}, bool window = false)
    {
        ShellOptions o;
        o.embedConfig = R"({"channelId":66,"appVersion":777,"logFullPath":"https://log/r?",
            "modules":{"Preloader":{"configPath":"Preloader/Preloader.json","v":-1,"vn":1}}})";
        o.configUrl = "https://cfg.example/c.json";
        o.backupConfigUrl = "https://backup.example/c.json";
        o.screenSize = screen;
        o.window = window;
        o.loader = &loader;
        o.fetch = [this](const QString& url, auto done) {
            fetchUrls << url;
            pendingFetch = done;
        };
        o.quit = [this] { ++quits; };
        o.hasFreeSpace = [this] { return freeSpace; };
        shell = std::make_unique<Main>(o);
    }
    void laterRun() { ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok()); }
    // A tap (began and ended) at a screen point of the shell's stage.
    void tap(QPointF p)
    {
        shell->stage()->processTouch(1, platform::TouchPhase::Began, p);
        shell->stage()->processTouch(1, platform::TouchPhase::Ended, p);
    }
    static QPointF centre(const platform::DisplayObject& o)
    {
        const QRectF b = o.getBounds(nullptr);
        return b.center();
    }
    void answerConfig() { pendingFetch(QJsonObject{}); }
    mirvo::PreloaderBridgeClass bridgeClass()
    {
        return [this](QWidget*, mirvo::IMainMirvo* s) {
            ++bridges;
            EXPECT_EQ(s, shell.get());
            return std::make_unique<FakeBridge>(&activations, &deactivations);
        };
    }
    bool noticeShown() { return shell->popupSprite() && shell->popupSprite()->visible(); }

    std::shared_ptr<platform::ScriptedNetworkReachability> network;
    FakeLoader loader;
    std::unique_ptr<Main> shell;
    QStringList fetchUrls, beacons;
    std::function<void(const platform::Result<QJsonObject>&)> pendingFetch;
    int quits = 0, bridges = 0, activations = 0, deactivations = 0;
    bool freeSpace = true;
};

TEST_F(MainShell, LandscapeScreen)
{
    EXPECT_EQ(Main::landscape({720, 1280}), QSize(1280, 720));
    EXPECT_EQ(Main::landscape({2400, 1080}), QSize(2400, 1080));
}

TEST_F(MainShell, NoticeLayoutOnTheDesignScreen)
{
    laterRun();
    make();
    const auto& n = *shell->popupSprite();
    EXPECT_FALSE(n.visible());
    EXPECT_DOUBLE_EQ(n.panel()->x(), 320);
    EXPECT_DOUBLE_EQ(n.panel()->y(), 171);
    EXPECT_DOUBLE_EQ(n.panel()->width(), 640);
    EXPECT_DOUBLE_EQ(n.panel()->height(), 378);
    EXPECT_NEAR(n.retryArea()->x(), 691.2, 1e-9);
    EXPECT_NEAR(n.retryArea()->y(), 409.14, 1e-9);
    EXPECT_NEAR(n.quitArea()->x(), 441.6, 1e-9);
    EXPECT_NEAR(n.quitArea()->y(), 409.14, 1e-9);
}

TEST_F(MainShell, WideScreenFillsTheBackgroundAndFitsTheRest)
{
    laterRun();
    make({2400, 1080});
    const auto& l = *shell->loadingScreen();
    EXPECT_DOUBLE_EQ(l.background()->scaleX(), 1.875);
    EXPECT_DOUBLE_EQ(l.background()->y(), (1080 - 720 * 1.875) / 2); // cropped top and bottom
    EXPECT_DOUBLE_EQ(l.logo()->scaleX(), 1.5);
    EXPECT_DOUBLE_EQ(l.phaseField()->scaleX(), 1.5);
    EXPECT_DOUBLE_EQ(shell->popupSprite()->panel()->scaleX(), 1.5);
    // A long phase text stays centred on design x 657.
    shell->loadingScreen()->onPhaseText("Loading a rather long phase text for the module...");
    const QRectF b = l.phaseField()->getBounds(nullptr);
    EXPECT_NEAR(b.center().x(), 657 * MirvoScreenScale::scaleX, 1.0);
    EXPECT_DOUBLE_EQ(l.phaseField()->y(), 590 * 1.5);
    EXPECT_EQ(l.txtPercent(), "0%");
}

TEST_F(MainShell, NoticeTextsAndWhereRetryGoes)
{
    laterRun();
    make();
    auto& n = *shell->popupSprite();
    n.setContentOverStorage("");
    EXPECT_EQ(n.content(), MirvoPopupNotify::TEXT_STORAGE);
    n.setContentOverStorage();
    EXPECT_EQ(n.content(), MirvoPopupNotify::TEXT_STORAGE);
    n.setContentOverStorage("Free 20 MB");
    EXPECT_EQ(n.content(), "Free 20 MB");

    // Disk-space mode: Retry takes the notice away for 500 ms (no step of the
    // start is waiting on space here).
    shell->showPopupNotifyOverStorage("Free 20 MB");
    tap(centre(*n.retryLabel()));
    EXPECT_FALSE(noticeShown());
    testsupport::advance(499);
    EXPECT_FALSE(noticeShown());
    testsupport::advance(2);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(n.content(), "Free 20 MB");

    // Quit by its touch area or its label.
    tap(centre(*n.quitArea()));
    tap(centre(*n.quitLabel()));
    EXPECT_EQ(quits, 2);
    // A hidden notice takes no taps.
    n.hide();
    tap(centre(*n.quitArea()));
    EXPECT_EQ(quits, 2);
}

// Quit ends the process itself, at once, with the stores written.
class MainShellQuit : public testsupport::TempFoldersTest {};

TEST_F(MainShellQuit, EndsTheProcessAtOnceWithTheStoresWritten)
{
    const QString file = platform::SharedStore::get("quitTest").filePath();
    EXPECT_EXIT(
        {
            platform::SharedStore::get("quitTest").setValue("k", "written");
            ShellOptions o;
            o.embedConfig = R"({"channelId":66,"appVersion":777,"modules":{}})";
            o.configUrl = o.backupConfigUrl = "https://cfg.example/c.json";
            o.window = false;
            o.fetch = [](const QString&, auto) {};
            Main shell(o);
            shell.exitApp();
            // Not reached: nothing after Quit runs.
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("written"));
}

// The same against a real Secret Service (run on the session bus of
// tests/support/keyring-session), for the secret written just before the
// end: a tap on the notice's QUIT, and a termination signal.
class ShellQuitKeyringTest : public testsupport::TempFoldersTest {};

TEST_F(ShellQuitKeyringTest, QuitAndATerminationSignalKeepATokenWrittenJustBefore)
{
    const QString problem = testsupport::keyring::sessionProblem();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const QString service = testsupport::keyring::serviceForThisTest();
    for (const QString mode : {"quit", "signal"}) {
        SCOPED_TRACE(mode.toStdString());
        const QString storage = storageDir() + "/" + mode;
        const QString token = "tok-before-" + mode;
        QProcess child;
        child.start(testsupport::buildDir() + "/bin/shell_quit_child", {storage, service, mode, token});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        // A fresh process reads the token back from the keyring.
        QProcess next;
        next.start(testsupport::buildDir() + "/bin/protected_store_child", {storage, service, "sgkey.Token"});
        ASSERT_TRUE(next.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(next.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                  QStringList({"backing=keyring", "sgkey.Token=" + token}));
        EXPECT_EQ(testsupport::keyring::filesHolding(storage, token), QStringList());
    }
}

TEST_F(MainShell, NoNetworkAtStartThenRetryThenTheNetworkReturns)
{
    laterRun();
    network->setReachable(false);
    testsupport::spinEvents();
    make();
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(shell->popupSprite()->mode(), MirvoPopupNotify::Mode::Network);
    EXPECT_TRUE(fetchUrls.isEmpty());
    EXPECT_FALSE(shell->isNetwork());

    // Retry while still offline: hidden now, back 500 ms later.
    tap(centre(*shell->popupSprite()->retryArea()));
    EXPECT_FALSE(noticeShown());
    testsupport::advance(510);
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(fetchUrls.isEmpty());

    // A second Retry replaces the pending timer; the network returning hides
    // the notice and fetches at once.
    tap(centre(*shell->popupSprite()->retryArea()));
    tap(centre(*shell->popupSprite()->retryArea()));
    EXPECT_EQ(platform::Clock::instance().pendingCount(), 1u);
    network->setReachable(true);
    testsupport::spinEvents();
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(fetchUrls.size(), 1);
    // The pending retry finds a fetch under way and starts nothing.
    testsupport::advance(510);
    EXPECT_EQ(fetchUrls.size(), 1);
    answerConfig();
    // Once the configuration is in, network changes start no fetch.
    network->setReachable(false);
    network->setReachable(true);
    testsupport::spinEvents();
    EXPECT_EQ(fetchUrls.size(), 1);
    EXPECT_EQ(loader.loads, 1);
}

TEST_F(MainShell, HandOverOnceThenForwardsActivationAndNetwork)
{
    laterRun();
    make();
    shell->onActivate(); // before the hand-over: ignored
    answerConfig();
    loader.loaded(bridgeClass());
    EXPECT_EQ(bridges, 1);
    EXPECT_EQ(beacons, (QStringList{"lch", "gc", "clib"}));
    ASSERT_NE(shell->preloaderBridge(), nullptr);
    shell->onActivate();
    shell->onDeactivate();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(deactivations, 1);

    QList<bool> hub;
    shell->setNetworkFunction([&](bool reachable, bool) { hub << reachable; });
    // The hub's disk-space notice; the network returning hides it too.
    shell->showPopupNotifyOverStorage("");
    network->setReachable(true);
    testsupport::spinEvents();
    EXPECT_FALSE(noticeShown());

    shell->destroyLoading();
    shell->destroyLoading();
    EXPECT_EQ(shell->loadingSprite(), nullptr);
    EXPECT_EQ(shell->popupSprite(), nullptr);
    shell->showPopupNotifyOverStorage("x"); // nothing left to show
    network->setReachable(false);
    testsupport::spinEvents();
    EXPECT_EQ(hub, (QList<bool>{true, false}));
    EXPECT_FALSE(shell->isNetwork());
    EXPECT_EQ(bridges, 1);
}

// A widget of the hub's display, under the shell's view, that counts its paints.
struct CountingView : QWidget {
    using QWidget::QWidget;
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::red);
    }
    int paints = 0;
};

TEST_F(MainShell, TheHubsDisplayIsPaintedOnlyOnceTheLoadingScreenThatCoversItGoes)
{
    laterRun();
    make({1280, 720}, true);
    answerConfig();
    QPointer<CountingView> hubView;
    loader.loaded(mirvo::PreloaderBridgeClass([&](QWidget* window, mirvo::IMainMirvo*) {
        hubView = new CountingView(window);
        hubView->setAttribute(Qt::WA_OpaquePaintEvent);
        hubView->setGeometry(window->rect());
        hubView->lower();
        hubView->show();
        return std::unique_ptr<mirvo::IPreloaderBridge>(std::make_unique<FakeBridge>(&activations, &deactivations));
    }));
    ASSERT_TRUE(hubView);
    for (int frame = 0; frame < 3; ++frame) {
        hubView->update();
        testsupport::spinEvents();
    }
    EXPECT_EQ(hubView->paints, 0);
    // The window shows the loading screen, not the display below it.
    const QImage shown = shell->window()->grab().toImage();
    EXPECT_NE(shown.pixelColor(640, 100), QColor(Qt::red));
    // Pixel for pixel the loading screen on black, though only what its
    // backdrop leaves is filled black first.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), shell->grabScreen().convertToFormat(QImage::Format_RGB32));

    shell->destroyLoading();
    testsupport::spinEvents();
    EXPECT_GE(hubView->paints, 1);
    const int afterUncover = hubView->paints;
    hubView->update();
    testsupport::spinEvents();
    EXPECT_GT(hubView->paints, afterUncover);
    EXPECT_EQ(shell->window()->grab().toImage().pixelColor(640, 100), QColor(Qt::red));
}

TEST_F(MainShell, DiskSpaceNoticeTheStartWaitsOnStaysUntilThereIsRoom)
{
    laterRun();
    make();
    answerConfig();
    freeSpace = false;
    loader.loadFailed(StartFailure::DiskSpace);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(shell->popupSprite()->mode(), MirvoPopupNotify::Mode::Storage);
    // The network returning does not take it away: only its Retry moves on.
    network->setReachable(true);
    testsupport::spinEvents();
    EXPECT_TRUE(noticeShown());
    tap(centre(*shell->popupSprite()->retryArea()));
    testsupport::advance(510);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(loader.loads, 1);
    freeSpace = true;
    tap(centre(*shell->popupSprite()->retryArea()));
    testsupport::advance(510);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(loader.loads, 2);
}

} // namespace

// The payload decoder's key is a setting of the embedded configuration, the
// same in every build kind, so enciphered replies decode on the real road.
TEST(EmbeddedConfiguration, CarriesThePayloadKeyOfEveryBuildKind)
{
    const QJsonObject built = QJsonDocument::fromJson(mirvo::core::ShellBuildConfig::embedConfig().toUtf8()).object();
    const QString key = built.value("decryptKey").toString();
    EXPECT_EQ(key.size(), 11);
    for (const char* kind : {"development", "release"}) {
        QFile f(QStringLiteral(MIRVO_SOURCE_DIR "/src/core/config/%1.json.in").arg(kind));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kind;
        const QString text = QString::fromUtf8(f.readAll()).replace(QRegularExpression("@\\w+@"), "1");
        EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object().value("decryptKey").toString(), key) << kind;
    }
    QString encoded;
    const QString plain = QStringLiteral(R"({"gc":[1,2]})");
    for (qsizetype i = 0; i < plain.size(); ++i)
        encoded += QStringLiteral("%1").arg(plain[i].unicode() ^ key[i % key.size()].unicode(), 4, 16, QChar('0'));
    EXPECT_EQ(mirvo::WebService::decrypt(encoded, key), plain);
}

TEST(ShellArt, TheLogoKeepsItsCanvasAndLosesNoInkToItsTrimmedFrame)
{
    const auto logo = ShellArt::logo();
    EXPECT_DOUBLE_EQ(logo->width(), 1006);
    EXPECT_DOUBLE_EQ(logo->height(), 1062);
    // The kept pixels' border is clear: the emblem and its name lie inside.
    const QImage kept = logo->image().copy(logo->region().toAlignedRect());
    int inkOnBorder = 0;
    for (int x = 0; x < kept.width(); ++x)
        inkOnBorder += (qAlpha(kept.pixel(x, 0)) > 0) + (qAlpha(kept.pixel(x, kept.height() - 1)) > 0);
    for (int y = 0; y < kept.height(); ++y)
        inkOnBorder += (qAlpha(kept.pixel(0, y)) > 0) + (qAlpha(kept.pixel(kept.width() - 1, y)) > 0);
    EXPECT_EQ(inkOnBorder, 0);
    // On the whole canvas the emblem stands where it always stood.
    const QImage whole = logo->toImage();
    EXPECT_EQ(whole.size(), QSize(1006, 1062));
    EXPECT_GT(qAlpha(whole.pixel(503, 200)), 0);
    EXPECT_EQ(qAlpha(whole.pixel(503, 100)), 0);
    EXPECT_EQ(qAlpha(whole.pixel(503, 700)), 0);
}

// The logo the build draws into the application folder is the picture the
// shell draws; the shell takes it from there, but only one of its size.
TEST(ShellArt, TheLogoTheBuildDrewIsTakenFromTheApplicationFolder)
{
    QTemporaryDir app;
    ASSERT_TRUE(app.isValid());
    const QString before = platform::AppFolders::applicationDirectory();
    platform::AppFolders::setApplicationDirectory(app.path());
    const QString built = app.path() + "/ShellArt/logo.argb";
    const QImage drawn = ShellArt::logo()->image();
    ASSERT_FALSE(drawn.isNull());
    ASSERT_TRUE(ShellArt::writeBuiltPictures(app.path() + "/ShellArt"));
    EXPECT_EQ(mirvo::PlaceholderArt::readPicture(built), drawn);

    QImage other(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    other.fill(Qt::red);
    ASSERT_TRUE(mirvo::PlaceholderArt::writePicture(built, other));
    EXPECT_EQ(ShellArt::logo()->image(), other);
    QImage small(10, 10, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::red);
    ASSERT_TRUE(mirvo::PlaceholderArt::writePicture(built, small));
    EXPECT_EQ(ShellArt::logo()->image(), drawn);
    platform::AppFolders::setApplicationDirectory(before);
}
