// The road as a person walks it: the real application (bin/mirvo) in a real
// window of an X server of its own, against the development portal as a
// process, played only with X events (a mouse that presses and releases, a
// wheel, a keyboard) and seen only through the X server's window dumps,
// saved as build/screenshots/x11/<nn>-<step>.png. What the player did is
// asserted on the portal's request log; what the player saw, on the dumps.
//
// Each step is one call of step(name, action). Every step's screen also
// passes the layout audit, on the display trees the application describes
// (its layout dump), and buttons inside popups are found there by their text.
#include "DumpedTree.h"
#include "X11Session.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace x11road;

namespace {

// Real time passes with the event loop turning (the portal's log is read).
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

// The share of pixels (0..1) that differ between two dumps of one size.
double changed(const QImage& a, const QImage& b, QRect area = {})
{
    if (a.isNull() || a.size() != b.size())
        return 1;
    const QRect r = area.isNull() ? a.rect() : area.intersected(a.rect());
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differ = 0;
    for (int j = r.top(); j <= r.bottom(); ++j) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = r.left(); i <= r.right(); ++i)
            differ += (qAbs(qRed(p[i]) - qRed(q[i])) + qAbs(qGreen(p[i]) - qGreen(q[i])) + qAbs(qBlue(p[i]) - qBlue(q[i]))) > 24;
    }
    return double(differ) / std::max<qint64>(1, qint64(r.width()) * r.height());
}

// Design points of the 1280 x 720 stage (on a 16:9 screen the Lobby lays
// out at design size).
namespace at {
const QPointF languageEnglish{535, 295}, languageConfirm{640, 560};
const QPointF avatar{188, 53}, buy{640, 56}, mail{1135, 50}, settings{1228, 50};
const QPointF playNow{957, 217}, signInPanel{957, 620}, userName{900, 186}, password{880, 256}, login{1138, 219};
const QPointF bannerClose{1108, 160}, wheelClose{1186, 79}, noticeCancel{498, 558};
const QPointF centreBack{40, 48}, mailBack{48, 55}, profileClose{1071, 202}, settingsClose{1085, 160};
const QPointF signOut{915, 521}, fishingTile{230, 297}, grid{640, 400};
const QPointF footerWheel{122, 636}, jackpot{838, 630}, ranking{962, 640}, events{1088, 640}, missions{1212, 640};
} // namespace at

class X11Road : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        const QString missing = missingTools();
        ASSERT_TRUE(missing.isEmpty()) << "missing " << missing.toStdString() << ": tools/setup installs them";
        shots = testsupport::buildDir() + "/screenshots/x11";
        QDir(shots).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shots));
        ASSERT_TRUE(x.start({2400, 1400}));
        preparePackages();
    }

    // The packages tools/run serves: the build's, with the hub tests' sample
    // game behind the Lobby's game 500.
    void preparePackages()
    {
        const QString build = testsupport::buildDir();
        packages = work.path() + "/packages";
        QDir().mkpath(packages);
        for (const QString& m : QDir(build + "/packages").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::link(build + "/packages/" + m, packages + "/" + m);
        QFile::link(QStringLiteral(HUB_FIXTURE_APP_DIR "/SampleGame"), packages + "/SampleGame");
        config = work.path() + "/remote-config.json";
        writeFile(config, R"({"rootPath":"@ROOT@","logFullPath":"@ROOT@api/r?","wsFullPath":"@ROOT@api/ws?","channelId":66,
            "appVersion":777,"modules":{"Preloader":{"vn":3},"LoadingScene":{"vn":2},
            "SampleGame":{"gt":9,"gi":500,"v":1,"vn":1,"configPath":"SampleGame/SampleGame.json"}}})");
        state = work.path() + "/portal-state.json";
        // The application folder as tools/run lays it.
        QDir(appDir()).removeRecursively();
        for (const QString& m : QDir(QStringLiteral(MIRVO_APP_DIR)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& f : QDir(QStringLiteral(MIRVO_APP_DIR) + "/" + m).entryList(QDir::Files))
                writeFile(appDir() + "/" + m + "/" + f, readFile(QStringLiteral(MIRVO_APP_DIR) + "/" + m + "/" + f));
        for (const char* f : {"Preloader_full_1.zip", "Preloader_full_1.zip.sig"})
            writeFile(appDir() + "/Preloader/" + f, readFile(build + "/packages/Preloader/" + f));
    }

    // One start of the portal and the application, as one tools/run.
    void startRun(App::Options options = {})
    {
        ended = false;
        ASSERT_TRUE(portal.start(packages, config, state)) << portal.lines().join('\n').toStdString();
        ASSERT_TRUE(app.start(x, appDir(), storageDir(), portal.configUrl(), options, work.path() + "/layout.json"))
            << app.output().toStdString();
    }
    void endRun()
    {
        app.stop();
        portal.stop();
    }

    // A step: the action, a dump of the window saved under its number and name.
    QImage step(const QString& name, const std::function<void()>& action = {}, int settleMs = 1500)
    {
        // An application that ended has nothing more to walk: said once, with what it wrote.
        if (!app.isRunning()) {
            if (!ended)
                ADD_FAILURE() << name.toStdString() << ": the application ended\n" << app.output().toStdString();
            ended = true;
            return {};
        }
        if (action)
            action();
        settle(settleMs);
        const QImage shot = player.grab();
        EXPECT_FALSE(shot.isNull()) << name.toStdString();
        shot.save(QStringLiteral("%1/%2-%3.png").arg(shots).arg(++count, 2, 10, QChar('0')).arg(name));
        audit(name);
        return shot;
    }
    // The design point (of the 1280 x 720 stage) of the middle of the
    // topmost text matching `pattern` that the Lobby's tree held at the last
    // step.
    std::optional<QPointF> textPoint(const QString& pattern) const
    {
        const DumpedTree::Text* t = hub.find(QRegularExpression(pattern));
        if (!t || hub.screen.isEmpty())
            return std::nullopt;
        const QPointF c = t->onScreen().center();
        return QPointF(c.x() * 1280 / hub.screen.width(), c.y() * 720 / hub.screen.height());
    }
    bool shows(const QString& pattern) const { return hub.find(QRegularExpression(pattern)) != nullptr; }
    // The design point of the middle of the topmost shown object of that
    // name (a button whose caption is a picture) at the last step.
    std::optional<QPointF> namedPoint(const QString& name) const
    {
        const QRectF r = hub.named(name);
        if (r.isEmpty() || hub.screen.isEmpty())
            return std::nullopt;
        return QPointF(r.center().x() * 1280 / hub.screen.width(), r.center().y() * 720 / hub.screen.height());
    }
    bool showsNamed(const QString& name) const { return !hub.named(name).isEmpty(); }
    bool clickNamed(const QString& name)
    {
        const auto at = namedPoint(name);
        return at && player.click(*at);
    }
    // Clicks a text of the last step (a button's caption): false when none matches.
    bool clickText(const QString& pattern)
    {
        const auto at = textPoint(pattern);
        return at && player.click(*at);
    }
    // The layout audit over what the application has laid out (its display
    // trees, as it describes them), as the in-process screens are audited.
    void audit(const QString& name)
    {
        const QJsonObject dump = app.layout();
        ASSERT_TRUE(dump.contains("shell")) << name.toStdString() << ": the application wrote no layout";
        // Kept beside the picture, to read what a failing step laid out.
        QFile keep(QStringLiteral("%1/%2-%3.layout.json").arg(shots).arg(count, 2, 10, QChar('0')).arg(name));
        if (keep.open(QIODevice::WriteOnly))
            keep.write(QJsonDocument(dump).toJson(QJsonDocument::Compact));
        hub = rebuild(dump.value("hub").toObject());
        for (const char* which : {"hub", "shell"}) {
            if (!dump.contains(which))
                continue;
            DumpedTree tree = rebuild(dump.value(which).toObject());
            // What a popup's overlay or background covers is audited where it is on top.
            exemptTextsUnderFullScreenPlates(tree);
            // The ticker's window (60 high, at most 670 wide, shortened to
            // end before the filter bar) cuts the rows that enter and leave it.
            exemptTextsCutBy(
                tree,
                [](const platform::DisplayObjectContainer& c) {
                    const QRectF w = *c.clipRect();
                    return w.topLeft() == QPointF(0, 0) && w.height() == 60 && w.width() > 0 && w.width() <= 670;
                },
                "a ticker row crossing its window's edge, cut by the window");
            // The settings' icon captions scroll inside their windows.
            exemptTextsCutBy(
                tree, [](const platform::DisplayObjectContainer& c) { return c.name() == "window"; },
                "a caption scrolling in its window, cut by the window");
            const auto findings = tree.audit.run(*tree.root);
            EXPECT_TRUE(findings.empty())
                << testsupport::LayoutAudit::report(QStringLiteral("%1 (%2)").arg(name, which), "x11", findings).toStdString();
        }
    }
    // Waits for a web-service answer counted from a log line on.
    bool answered(const QString& action, int from, const QString& more = {}, int timeoutMs = 30000)
    {
        return !portal.waitFor(QRegularExpression("^ws " + action + " r=1 c=0" + more), timeoutMs, from).isEmpty();
    }
    QJsonObject account(const QString& ui) const
    {
        QFile f(state);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QJsonValue& a : QJsonDocument::fromJson(f.readAll()).object().value("accounts").toArray())
            if (a.toObject().value("ui").toString() == ui)
                return a.toObject();
        return {};
    }
    // A button of the Lobby opens something, where `inside` presses a
    // button of it; Escape (the back key) or `close` (a button of it) takes
    // the player back to the Lobby.
    void openAndClose(const QString& name, QPointF button, const QImage& lobby, const QString& request = {},
                      const std::function<void()>& close = {}, const std::function<void()>& inside = {})
    {
        SCOPED_TRACE(name.toStdString());
        const int from = portal.lineCount();
        const QImage open = step(name, [&] { player.click(button); }, 2500);
        EXPECT_GT(changed(lobby, open), 0.05) << "nothing opened";
        if (!request.isEmpty()) {
            EXPECT_TRUE(answered(request, from, {}, 10000)) << "no " << request.toStdString();
        }
        if (inside)
            inside();
        const QImage back = step(name + "-closed", [&] { close ? close() : (void)player.key("Escape"); }, 2000);
        EXPECT_LT(changed(lobby, back, QRect(0, 160, back.width(), back.height() - 160)), 0.05) << "not back at the Lobby";
    }

    QTemporaryDir work; // the served packages, the configuration, the portal's kept state
    XServer x;
    Portal portal;
    App app;
    Player player{x, app};
    QString shots, packages, config, state;
    int count = 0;
    bool ended = false;
    DumpedTree hub; // the Lobby's tree at the last step
};

} // namespace

TEST_F(X11Road, APersonPlaysTheRoadWithAMouseAWheelAndAKeyboard)
{
    startRun();
    // First run: the language chooser over the Lobby.
    ASSERT_TRUE(answered("gg", 0, {}, 60000)) << portal.lines().join('\n').toStdString();
    step("first-run-language", {}, 3000);
    step("language-english", [&] { player.click(at::languageEnglish); }, 500);
    step("language-confirmed", [&] { player.click(at::languageConfirm); });
    step("sign-in-popup", [&] { player.click(at::avatar); });

    // Play now makes a guest, whose first run leads through the tutorial.
    int from = portal.lineCount();
    step("play-now", [&] { player.click(at::playNow); }, 500);
    ASSERT_TRUE(answered("pn", from)) << portal.lines().join('\n').toStdString();
    const QString guestLine = portal.waitFor(QRegularExpression("^ws gu r=1 c=0 ui=\\d+"), 30000, from);
    const QString guest = QRegularExpression("ui=(\\d+)").match(guestLine).captured(1);
    ASSERT_FALSE(guest.isEmpty());
    EXPECT_FALSE(account(guest).value("ict").toBool());
    // The popup banner (whose pictures all fail) comes over the tutorial's
    // first step and would take the first click; the player closes it.
    ASSERT_TRUE(answered("gbn", from, " ui=" + guest));
    step("tutorial-banner-over-step-1", {}, 2500);
    step("banner-closed", [&] { player.click(at::bannerClose); }, 1000);

    // The ten steps, each a click on what the step lifts.
    step("tutorial-step-02-profile", [&] { player.click(at::avatar); }, 2500);
    step("tutorial-step-03-buy", [&] { player.click(at::profileClose); }, 2000);
    step("tutorial-step-04-centre", [&] { player.click(at::buy); }, 3000);
    step("tutorial-step-05-mail", [&] { player.click(at::centreBack); }, 2000);
    from = portal.lineCount();
    step("tutorial-step-06-mail-list", [&] { player.click(at::mail); }, 2500);
    EXPECT_TRUE(answered("gom", from, {}, 10000));
    step("tutorial-step-07-settings", [&] { player.click(at::mailBack); }, 2000);
    step("tutorial-step-08-settings-popup", [&] { player.click(at::settings); }, 3500);
    step("tutorial-step-09-footer", [&] { player.click(at::settingsClose); }, 1500);
    step("tutorial-step-10-fishing-tile", {}, 3500);

    // The fishing tile into the game, and Escape back to a new Lobby.
    from = portal.lineCount();
    step("game", [&] { player.click(at::fishingTile); }, 500);
    ASSERT_TRUE(answered("gs", from));
    ASSERT_FALSE(portal.waitFor(QRegularExpression("^GET /SampleGame/SampleGame_full_1.zip.sig"), 30000, from).isEmpty());
    settle(3000);
    step("game-shown", {}, 500);
    // The server counts the first run as done.
    EXPECT_TRUE(account(guest).value("ict").toBool());
    from = portal.lineCount();
    step("back-from-game", [&] { player.key("Escape"); }, 500);
    ASSERT_TRUE(answered("gu", from, " ui=" + guest));
    ASSERT_TRUE(answered("gbn", from, " ui=" + guest));
    step("lobby-after-game-banner", {}, 2500);
    // The back key answers the main layer only: over the banner (a layer of
    // its own) it asks whether to leave, above the banner; the banner stays.
    step("banner-back-key-exit-question", [&] { player.key("Escape"); });
    EXPECT_TRUE(shows("^Do you want to leave the game\\?$"));
    step("banner-stayed", [&] { EXPECT_TRUE(clickText("(?i)^cancel$")); });
    EXPECT_FALSE(shows("^Do you want to leave the game\\?$"));
    EXPECT_TRUE(app.isRunning());
    const QImage lobby = step("lobby-after-game", [&] { player.click(at::bannerClose); }, 1500);

    // The wheel scrolls the grid and back; the header and footer stay.
    const QRect gridArea(0, 170, lobby.width(), 400);
    const QImage scrolled = step("grid-wheel-down", [&] { player.wheel(at::grid, 3); }, 1200);
    EXPECT_GT(changed(lobby, scrolled, gridArea), 0.1) << "the wheel did not scroll the grid";
    const QImage back = step("grid-wheel-up", [&] { player.wheel(at::grid, -3); }, 1200);
    EXPECT_LT(changed(lobby, back, gridArea), 0.05) << "the wheel did not scroll the grid back";

    // Every header and footer button takes a real click.
    // The profile card asks for the player's record; its VIP badge opens the
    // VIP club over it, which asks for the player's standing.
    openAndClose("header-avatar-profile", at::avatar, lobby, "gu", {}, [&] {
        const int from = portal.lineCount();
        step("profile-vip-club", [&] { EXPECT_TRUE(clickNamed("vip0")); }, 2500);
        EXPECT_TRUE(answered("VipInfoUser", from, {}, 10000)) << "the VIP badge asked for nothing";
    });
    // The payment centre's Store: a price button shows its notice (this
    // desktop has no store to pay through).
    openAndClose("header-buy-centre", at::buy, lobby, {}, {}, [&] {
        step("centre-store-tab", [&] { EXPECT_TRUE(clickText("^Store$")); }, 2500);
        EXPECT_TRUE(answered("gi", 0, {}, 10000));
        step("centre-store-price", [&] { EXPECT_TRUE(clickText("^\\$\\d")); }, 2000);
        EXPECT_TRUE(shows("^Google Play connection failed$")) << "the price button showed no notice";
        EXPECT_TRUE(portal.calls("CreditGoogleV2").isEmpty()) << "a purchase went out";
        step("centre-store-notice-closed", [&] { EXPECT_TRUE(clickText("(?i)^accept$")); });
        EXPECT_FALSE(shows("^Google Play connection failed$"));
    });
    openAndClose("header-mail", at::mail, lobby, "gom");
    // The settings' sound switch turns the sound off (the popup opens with
    // it off again below).
    openAndClose("header-settings", at::settings, lobby, {}, {}, [&] {
        ASSERT_TRUE(shows("^ON$")) << "the sound switch is not on";
        step("settings-sound-off", [&] { EXPECT_TRUE(clickText("^ON$")); }, 1000);
        EXPECT_TRUE(shows("^OFF$") && !shows("^ON$")) << "the sound switch did not turn";
    });
    // The guest has no turn of the daily wheel: the check says so in a
    // notice, which its own button closes.
    from = portal.lineCount();
    openAndClose("footer-wheel", at::footerWheel, lobby, {}, [&] { EXPECT_TRUE(clickText("(?i)^accept$")); }, [&] {
        EXPECT_FALSE(portal.waitFor(QRegularExpression("^ws edb r=0 c=\\d+ ui=" + guest), 10000, from).isEmpty());
        EXPECT_TRUE(shows("^You have no more turns of the daily wheel"));
    });
    // No jackpot game is configured: the button says so, and starts nothing.
    from = portal.lineCount();
    openAndClose("footer-jackpot", at::jackpot, lobby, {}, [&] { EXPECT_TRUE(clickText("(?i)^accept$")); }, [&] {
        EXPECT_TRUE(shows("^Coming soon$"));
    });
    EXPECT_TRUE(portal.waitFor(QRegularExpression("^ws gs "), 1, from).isEmpty()) << "the jackpot button started a game";
    // The ranking's list (longer than its window) scrolls under the wheel and
    // back; its second tab shows its own table.
    openAndClose("footer-ranking", at::ranking, lobby, "EventBoxTop", {}, [&] {
        const QString row = "^Player 2$";
        const auto top = textPoint(row);
        ASSERT_TRUE(top) << "no ranking row shows";
        step("ranking-wheel-down", [&] { player.wheel(*top, 3); }, 1200);
        const auto scrolled = textPoint(row);
        EXPECT_TRUE(!scrolled || scrolled->y() < top->y() - 20) << "the wheel did not scroll the ranking list";
        const QImage rich = step("ranking-wheel-up", [&] { player.wheel(*top, -3); }, 1200);
        const auto back = textPoint(row);
        ASSERT_TRUE(back) << "the wheel did not scroll the ranking list back";
        EXPECT_NEAR(back->y(), top->y(), 2) << "the wheel did not scroll the ranking list back";
        // The tables came in one answer: the tab shows its own.
        const QImage vip = step("ranking-top-vip-tab", [&] { EXPECT_TRUE(clickText("(?i)^top vip$")); }, 2000);
        EXPECT_GT(changed(rich, vip), 0.02) << "the tab showed no other table";
    });
    // The events list: another row shows its own picture.
    openAndClose("footer-events", at::events, lobby, "ge", {}, [&] {
        const QImage first = player.grab();
        const int from = portal.lineCount();
        const QImage other = step("events-second-row", [&] { EXPECT_TRUE(clickText("^FISHING WEEK$")); }, 2500);
        EXPECT_FALSE(portal.waitFor(QRegularExpression("^GET /events/fishing\\.png"), 10000, from).isEmpty())
            << "the row asked for no picture";
        EXPECT_GT(changed(first, other, QRect(380, 130, 760, 480)), 0.05) << "the row's picture does not show";
    });
    // The missions' second tab asks for its list.
    openAndClose("footer-missions", at::missions, lobby, "glts", {}, [&] {
        const int from = portal.lineCount();
        step("missions-achievements-tab", [&] { EXPECT_TRUE(clickText("(?i)^achievements$")); }, 2000);
        EXPECT_TRUE(answered("gtll", from, {}, 10000)) << "the tab asked for nothing";
    });

    // Escape at the Lobby asks whether to leave; the player stays.
    const QImage question = step("back-key-exit-question", [&] { player.key("Escape"); });
    EXPECT_GT(changed(lobby, question), 0.05);
    step("stayed", [&] { player.click(at::noticeCancel); });

    // Signed out, the player signs in as a seed account, typing both fields.
    step("settings", [&] { player.click(at::settings); }, 2000);
    EXPECT_TRUE(shows("^OFF$")) << "the sound setting was not kept";
    step("signed-out", [&] { player.click(at::signOut); }, 2500);
    step("sign-in-again", [&] { player.click(at::avatar); });
    const QImage panel = step("sign-in-panel", [&] { player.click(at::signInPanel); });
    const QRect nameField(700, 156, 360, 60);
    const QImage typedName = step("typed-user-name", [&] {
        player.click(at::userName);
        player.type("nova");
    });
    EXPECT_GT(changed(panel, typedName, nameField), 0.02) << "the typed name does not show in its field";
    step("typed-password", [&] {
        player.click(at::password);
        player.type("nova-pass-1");
    });
    from = portal.lineCount();
    step("signed-in-as-nova", [&] { player.click(at::login); }, 500);
    ASSERT_TRUE(answered("lf", from)) << "the sign-in did not go out: the typed fields were lost";
    ASSERT_TRUE(answered("gu", from, " ui=1001"));
    settle(3000);
    step("nova-daily-wheel", {}, 500);
    // Nova has a turn: the spin asks the server, stop shows the win at once,
    // collect trades the wheel for the coin award, whose button pays it.
    const double coinsBefore = account("1001").value("oi").toDouble();
    from = portal.lineCount();
    step("nova-wheel-spin", [&] { EXPECT_TRUE(clickNamed("btnSpin")); }, 1000);
    EXPECT_TRUE(answered("edbr", from, " ui=1001", 10000)) << "the spin button sent no edbr";
    const qint64 won = qint64(account("1001").value("oi").toDouble() - coinsBefore);
    EXPECT_GT(won, 0) << "the spin won nothing";
    const QString wonText = "^" + QRegularExpression::escape(QLocale(QLocale::English).toString(won)) + "$";
    step("nova-wheel-stopped", [&] { EXPECT_TRUE(clickNamed("btnCollect")); }, 1500);
    EXPECT_TRUE(shows(wonText)) << "stop did not show the server's award";
    // The collect also lets the sign-in's award road go on: the popup banner
    // comes beneath the coin award, whose button pays the award.
    from = portal.lineCount();
    step("nova-wheel-collected", [&] { EXPECT_TRUE(clickNamed("btnCollect")); }, 2500);
    EXPECT_FALSE(showsNamed("btnSpin")) << "the wheel stayed";
    EXPECT_TRUE(shows(wonText)) << "the coin award does not show the award";
    EXPECT_TRUE(answered("gbn", from, " ui=1001"));
    step("nova-lobby-banner", [&] { EXPECT_TRUE(clickNamed("btnCollect")); }, 3000);
    EXPECT_FALSE(showsNamed("btnCollect")) << "the coin award stayed";
    step("nova-lobby", [&] { player.click(at::bannerClose); }, 1500);

    // Nova has mail (a page of rows): a row opens its letter.
    from = portal.lineCount();
    step("nova-mail", [&] { player.click(at::mail); }, 2500);
    ASSERT_TRUE(answered("gom", from, {}, 10000));
    from = portal.lineCount();
    step("nova-mail-letter", [&] { EXPECT_TRUE(clickText("^Weekly reward 2(\\D|$)")); }, 2000);
    EXPECT_TRUE(answered("gomd", from, {}, 10000)) << "the row did not open its letter";
    step("nova-mail-closed", [&] { player.key("Escape"); }, 2000);
    if (shows("^Weekly reward 2(\\D|$)")) // the letter closes first, then the list
        step("nova-mail-list-closed", [&] { player.key("Escape"); }, 2000);

    // Nova's balance covers a withdrawal: its price button sends "lwd".
    from = portal.lineCount();
    step("nova-centre", [&] { player.click(at::buy); }, 2500);
    step("nova-centre-withdraw-tab", [&] { EXPECT_TRUE(clickText("^Withdraw$")); }, 2500);
    ASSERT_TRUE(answered("gwd", from, {}, 10000));
    from = portal.lineCount();
    step("nova-withdraw-price", [&] { EXPECT_TRUE(clickText("^100 PHP$")); }, 2500);
    EXPECT_TRUE(answered("lwd", from, {}, 10000)) << "the withdrawal's price button sent no lwd";
    step("nova-withdraw-form-closed", [&] { player.key("Escape"); }, 2000);
    step("nova-centre-closed", [&] { player.key("Escape"); }, 2000);
    endRun();

    // A second start, at another window size and scale: the cached record
    // signs in against the restarted portal, with no sign-in dialog.
    startRun({{1600, 900}, 1.25});
    ASSERT_TRUE(answered("gu", 0, " ui=1001", 60000)) << portal.lines().join('\n').toStdString();
    EXPECT_TRUE(portal.calls("lf").isEmpty() && portal.calls("pn").isEmpty());
    // The turn was spun in the first run: the server offers none now, and
    // the banner comes at once.
    EXPECT_FALSE(portal.waitFor(QRegularExpression("^ws edb r=0 c=\\d+ ui=1001"), 30000).isEmpty());
    settle(3000);
    step("second-start-banner", {}, 500);
    step("second-start-lobby", [&] { player.click(at::bannerClose); }, 1500);
    from = portal.lineCount();
    step("second-start-mail", [&] { player.click(at::mail); }, 2500);
    EXPECT_TRUE(answered("gom", from, {}, 10000)) << "a click at 1.25 scale missed the mail button";
    step("second-start-mail-closed", [&] { player.key("Escape"); });
    // A resized window keeps the stage's shape, letterboxed; clicks follow it.
    ASSERT_TRUE(player.resize({1000, 700}));
    step("resized-window", {}, 1500);
    from = portal.lineCount();
    step("resized-mail", [&] { player.click(at::mail); }, 2500);
    EXPECT_TRUE(answered("gom", from, {}, 10000)) << "a click in the resized window missed the mail button";
    step("resized-mail-closed", [&] { player.key("Escape"); });
    endRun();
}
