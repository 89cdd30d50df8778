// Every Lobby screen that shows server content, against the test portal
// scripted as a hostile or broken server would answer: bodies that are no
// JSON, wrong types, missing fields, 0 and 100,000 items, long texts, RTL and
// emoji, HTML naming local, file:, data: and remote pictures, picture
// addresses that are no web addresses, endless, dripping, huge, not
// pictures, enormous in dimensions, and calls that never answer. For every
// row: no crash, nothing outside the application's storage read, a resident
// memory rise under a stated bound, the screen usable again within its
// deadline with no busy overlay or spinner left turning, and only clear
// notices.
#include "lobby/LobbyRoadFixture.h"

#include "PortalPictures.h"
#include "lobby/data/AppData.h"
#include "lobby/manager/WaitingScence.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupevent/PopupEvent.h"
#include "lobby/popup/popuplogin/PopupLogin.h"
#include "lobby/popup/popuplogin/SignInFlow.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "lobby/popup/popuptutorial/PopupTutorial.h"
#include "platform/display/Juggler.h"
#include "platform/display/Touch.h"
#include "platform/ui/PictureFetch.h"
#include "support/DeviceFiles.h"
#include "support/PeakMemory.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace mirvo::lobby;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

namespace {

// A row's peak resident rise may not pass this (the portal building the
// 100,000-item body in this same process included).
constexpr qint64 MEMORY_BOUND_KIB = 160 * 1024;
// Calls that never answer end at the client's time-out, set short here.
constexpr double REQUEST_TIMEOUT_MS = 3000;

// What a row puts into the fields of every record.
struct Row {
    const char* name;
    enum Kind { Body, Fields, Bare, Items, Picture } kind;
    // Body: the whole answer.
    std::function<Answer()> body = {};
    // Fields: the value of every text and number field, and of every picture field.
    QJsonValue value = {};
    QJsonValue picture = {};
    // Items: how many records the screen's list holds.
    int items = 0;
    // Fields: the value in the text fields alone, of one flat record (a
    // long text in every field of every record would pass the reply cap).
    bool textsOnly = false;
};

QString rtlEmoji() { return QStringLiteral("שלום مرحبا 👩🏽‍🚀🇻🇳 \u202Eevil\u202C ‏"); }

QString html(const testsupport::DeviceFiles& device, const QString& remote)
{
    QString out = QStringLiteral("<b>Hi</b>");
    for (const QString& a : device.addresses())
        out += QStringLiteral("<img src='%1'>").arg(a);
    out += QStringLiteral("<img src='data:image/png;base64,iVBORw0KGgo='><img src='%1'>"
                          "<link rel='stylesheet' href='file:///etc/passwd'><a href='file:///etc/passwd'>x</a>")
               .arg(remote);
    return out;
}

// Keys the Lobby's screens read, by kind.
const QStringList TEXT_KEYS{"tit", "sna", "sid", "sde", "dd", "mec", "ti", "tt", "ct", "li", "et", "dn", "ctry",
                            "VipName", "Name", "tn", "tna", "tde", "name", "k", "d", "nn", "tk", "ll", "ph", "em",
                            "vni", "as", "rna", "ms"};
const QStringList NUMBER_KEYS{"mid", "isr", "ttr", "RowNumber", "id", "ui", "vlv", "ec", "uc", "Vip", "VipPoint",
                              "VipLevel", "UserId", "Value", "taid", "tli", "sta", "tav", "tv", "gi", "sgt", "sg",
                              "on", "at", "oi", "vl", "rc", "cb", "cc", "jpt", "sgh", "tp"};
const QStringList PICTURE_KEYS{"lii", "i", "tb", "au", "iu", "vii", "VipImage", "av"};

QJsonObject record(const QJsonValue& v, const QJsonValue& pic, bool nested, bool textsOnly = false)
{
    QJsonObject o;
    for (const QString& k : TEXT_KEYS + NUMBER_KEYS)
        o.insert(k, textsOnly && NUMBER_KEYS.contains(k) ? QJsonValue(7) : v);
    for (const QString& k : PICTURE_KEYS)
        o.insert(k, pic);
    if (nested) {
        const QJsonArray inner{record(v, pic, false), record(v, pic, false)};
        for (const char* k : {"mld", "evtd", "VipInfo", "Bonus", "data"})
            o.insert(k, inner);
        o.insert("UserVipInfo", record(v, pic, false));
    }
    return o;
}

// A small record of a long list: its rank and the screen's own key, so that
// 100,000 of them stay under the client's reply cap.
QJsonObject item(int i, const QString& key) { return QJsonObject{{"id", i + 1}, {key, i + 1}}; }

// The screens' data shapes: where their list stands inside `d`.
enum class Shape {
    List,        // d is the list
    MailPage,    // {"mld": list, "ttr": n}
    Rankings,    // [{"et", "evtd": list}]
    Vip,         // {"UserVipInfo", "VipInfo": list}
    GameGroups,  // [{"name", "data": list}]
    Record,      // d is one record
};

QJsonValue data(Shape shape, const QString& key, const Row& row)
{
    if (row.kind == Row::Items || row.kind == Row::Bare || row.textsOnly) {
        QJsonArray list;
        if (row.textsOnly)
            list << record(row.value, row.picture, false, true);
        for (int i = 0; i < (row.kind == Row::Bare ? 2 : row.kind == Row::Items ? row.items : 0); ++i)
            list << (row.kind == Row::Bare ? QJsonObject() : item(i, key));
        switch (shape) {
        case Shape::List: return list;
        case Shape::MailPage: return QJsonObject{{"mld", list}, {"ttr", row.items}};
        case Shape::Rankings: return QJsonArray{QJsonObject{{"et", "toprich"}, {"evtd", list}}};
        case Shape::Vip: return QJsonObject{{"UserVipInfo", QJsonObject{{"VipLevel", 1}, {"VipPoint", 5}}}, {"VipInfo", list}};
        case Shape::GameGroups: return QJsonArray{QJsonObject{{"name", "t_3"}, {"data", list}}};
        case Shape::Record: return list.isEmpty() ? QJsonValue(QJsonObject()) : list.first();
        }
    }
    const QJsonObject r = record(row.value, row.picture, true);
    if (shape == Shape::Record || shape == Shape::MailPage || shape == Shape::Vip)
        return r;
    return QJsonArray{r, r};
}

class HostilePortal : public lobbytest::LobbyRoad {
protected:
    void SetUp() override
    {
        LobbyRoad::SetUp();
        ASSERT_TRUE(device.ready());
        pictures = testportal::installHostilePictures(portal);
        portal.putFile("/ok.png", lobbytest::png(64, 64, QColor(40, 160, 90)));
        mirvo::WebserviceApi::getInstance().setRequestTimeout(REQUEST_TIMEOUT_MS);
    }

    QList<Row> rows()
    {
        const QString ok = portal.httpsUrl("/ok.png");
        QList<Row> out{
            {"not JSON", Row::Body, [] { return Answer::raw("<html>502 Bad Gateway"); }},
            {"null", Row::Body, [] { return Answer::null(); }},
            {"an envelope of wrong types", Row::Body,
             [] { return Answer::json(QJsonObject{{"r", "1"}, {"c", QJsonArray{}}, {"d", "x"}, {"m", 5}}); }},
            {"a refusal without a code", Row::Body, [] { return Answer::json(QJsonObject{{"r", 0}}); }},
            {"data of another kind", Row::Body, [] { return Answer::ok(QJsonValue(42)); }},
            {"a body over the reply cap (a 10 MB text)", Row::Body,
             [] { return Answer::ok(QJsonObject{{"ti", QString(10 << 20, QChar('x'))}}); }},
            {"never answering", Row::Body, [] { return Answer::hang(); }},
            {"records without their fields", Row::Bare},
            {"nulls", Row::Fields, {}, QJsonValue(), QJsonValue()},
            {"lists and objects for texts and numbers", Row::Fields, {}, QJsonArray{QJsonObject{}}, QJsonObject{{"a", 1}}},
            {"numbers far out of range", Row::Fields, {}, -1e300, 1e300},
            {"numbers as texts", Row::Fields, {}, "2147483648", "12"},
            {"0 items", Row::Items, {}, {}, {}, 0},
            {"100,000 items", Row::Items, {}, {}, {}, 100000},
            {"long texts", Row::Fields, {}, QString(30000, QChar(0x5d0)) + rtlEmoji(), ok, 0, true},
            {"RTL and emoji", Row::Fields, {}, rtlEmoji(), ok},
            {"HTML naming pictures", Row::Fields, {}, html(device, ok), ok},
        };
        for (const QString& a : device.addresses())
            out.push_back({"a device path for a picture", Row::Picture, {}, rtlEmoji(), a});
        out.push_back({"a data: picture", Row::Picture, {}, rtlEmoji(), "data:image/png;base64,iVBORw0KGgo="});
        for (const auto& p : pictures)
            out.push_back({"a hostile picture", Row::Picture, {}, QStringLiteral("pic"), portal.httpsUrl(p.path)});
        return out;
    }

    Answer answerFor(Shape shape, const QString& key, const Row& row)
    {
        return row.kind == Row::Body ? row.body() : Answer::ok(data(shape, key, row));
    }

public:
    bool waitFor(const std::function<bool()>& done, int n = 600) { return runUntil(done, n); }
    void run(int n) { frames(n); }
    void tap(const platform::DisplayObject* o)
    {
        ASSERT_TRUE(o);
        const QPointF c = o->getBounds(stage.get()).center();
        stage->processTouch(9, platform::TouchPhase::Began, c);
        stage->processTouch(9, platform::TouchPhase::Ended, c);
    }

protected:
    bool busy() const { return lobby->waitingScence && lobby->waitingScence->visible(); }
    bool eventSpinning() const
    {
        auto e = lobbytest::contentOf<PopupEvent>(lobby->popupManager.get(), PopupManager::contentEvent);
        return e && e->_panelContent && e->_panelContent->spinner &&
               (e->_panelContent->spinner->visible() || platform::Juggler::main().containsTweens(e->_panelContent->spinner.get()));
    }
    // As runUntil, with more real time per frame: the portal streams hostile
    // bodies on this same thread, and a call must not time out on the
    // virtual clock before the portal could take it.
    bool runPaced(const std::function<bool()>& done, int n)
    {
        for (int i = 0; i < n && !done(); ++i) {
            frame();
            testsupport::spinUntil(done, 10);
        }
        return done();
    }
    // Real time for the streams a row left to wind down.
    static void windDown() { testsupport::spinUntil([] { return false; }, 250); }
    // Frames enough for a call's time-out and a picture's deadline.
    static int deadlineFrames()
    {
        return int((std::max(REQUEST_TIMEOUT_MS, platform::pictureLimits().deadlineMs) / 1000 + 3) * 60);
    }

    // What every row must leave: nothing read from the device, memory
    // within its bound, no overlay or spinner left, clear notices only.
    void expectSound(qint64 peakBefore, qsizetype noticesBefore)
    {
        EXPECT_TRUE(device.fifoUntouched());
        const QImage shot = stage->drawToImage();
        bool local = false;
        for (int y = 0; y < shot.height() && !local; y += 2)
            for (int x = 0; x < shot.width() && !local; x += 2)
                local = shot.pixelColor(x, y).rgb() == testsupport::DeviceFiles::pngColour().rgb();
        EXPECT_FALSE(local) << "the device's picture is on the screen";
        EXPECT_LT(testsupport::peakResidentKiB() - peakBefore, MEMORY_BOUND_KIB);
        EXPECT_FALSE(busy());
        EXPECT_FALSE(eventSpinning());
        static const QRegularExpression garbled(QStringLiteral("NaN|-2147483648|\\[0\\]|undefined|\\[-?\\d{6,}\\]"));
        for (qsizetype i = noticesBefore; i < hub.notify.shown.size(); ++i)
            EXPECT_FALSE(garbled.match(hub.notify.shown.at(i)).hasMatch()) << hub.notify.shown.at(i).toStdString();
    }

    testsupport::DeviceFiles device;
    QList<testportal::HostilePicture> pictures;
};

// --- the popups of a signed-in Lobby -----------------------------------------------------

struct PopupScreen {
    const char* name;
    QString action;
    Shape shape;
    // The key a record of its list is told apart by.
    QString key;
    bool pictures;
    // Opens the screen (its own call then goes out).
    std::function<void(HostilePortal&, Lobby&)> open;
};

void PrintTo(const PopupScreen& s, std::ostream* os) { *os << s.name; }

class HostilePopup : public HostilePortal, public ::testing::WithParamInterface<PopupScreen> {
};

TEST_P(HostilePopup, EveryRowLeavesTheScreenSoundAndUsable)
{
    const PopupScreen& screen = GetParam();
    signedInLobby();
    closeChainPopups();
    settle();
    for (const Row& row : rows()) {
        if (row.kind == Row::Picture && !screen.pictures)
            continue;
        SCOPED_TRACE(std::string(row.name) + " " + platform::json::toText(row.picture).left(60).toStdString());
        // A ranking kept from the last row is fetched again after its five minutes.
        if (screen.action == "EventBoxTop")
            testsupport::advance(AppData::RANK_CACHE_MS + 1, 60000);
        ws.script(screen.action, answerFor(screen.shape, screen.key, row));
        const auto calls = ws.calls(screen.action).size();
        const qsizetype notices = hub.notify.shown.size();
        testsupport::resetPeakResident();
        const qint64 peak = testsupport::peakResidentKiB();
        screen.open(*this, *lobby);
        ASSERT_TRUE(runPaced([&] { return ws.calls(screen.action).size() > calls; }, deadlineFrames()));
        EXPECT_TRUE(runPaced([&] { return !busy() && !eventSpinning(); }, deadlineFrames()));
        frames(30);
        expectSound(peak, notices);
        // Usable: whatever it shows closes, and nothing stays over the Lobby.
        for (PopupManager* layer : {lobby->popupManager.get(), lobby->bannerManager.get()})
            layer->hideAllPopup();
        frames(40);
        EXPECT_FALSE(lobby->popupManager->isShow());
        EXPECT_FALSE(lobby->bannerManager->isShow());
        // The events and guide popups keep themselves and their lists: gone, so the next row asks again.
        if (auto kept = lobby->popupManager->content(PopupManager::contentEvent))
            kept->destroy();
        if (auto kept = lobby->popupManager->content(PopupManager::contentTutorial))
            kept->destroy();
        frames(2);
        windDown();
        hub.notify.onClickClose();
    }
}

void show(void (PopupManager::*fn)(), HostilePortal&, Lobby& lobby) { (lobby.popupManager.get()->*fn)(); }

INSTANTIATE_TEST_SUITE_P(
    Screens, HostilePopup,
    ::testing::Values(
        PopupScreen{"mail_list", "gom", Shape::MailPage, "mid", false,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupMail, t, l); }},
        PopupScreen{"mail_detail", "gomd", Shape::Record, "mid", false,
                    [](HostilePortal& t, Lobby& l) {
                        // Details are kept per language: each row asks anew.
                        AppData::mailDetailData = QJsonObject{{"vi", QJsonObject()}, {"en", QJsonObject()},
                                                              {"ph", QJsonObject()}, {"km", QJsonObject()},
                                                              {"my", QJsonObject()}};
                        l.popupManager->showPopupMail();
                        auto mail = [&] { return lobbytest::contentOf<PopupMail>(l.popupManager.get(), PopupManager::contentMail); };
                        t.waitFor([&] { return mail() && mail()->getMailItem(); });
                        t.run(30);
                        if (mail() && mail()->getMailItem())
                            t.tap(mail()->getMailItem());
                    }},
        PopupScreen{"events", "ge", Shape::List, "ti", true,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupEvent, t, l); }},
        PopupScreen{"banners", "gbn", Shape::List, "k", true, [](HostilePortal&, Lobby& l) { l.bannerManager->showBanner(); }},
        PopupScreen{"guide_articles", "ggi", Shape::List, "ti", false,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupTutorial, t, l); }},
        PopupScreen{"ranking", "EventBoxTop", Shape::Rankings, "ui", true,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupRank, t, l); }},
        PopupScreen{"vip_club", "VipInfoUser", Shape::Vip, "Vip", false,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupVipClub, t, l); }},
        PopupScreen{"mission_tabs", "glts", Shape::List, "taid", false,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupMission, t, l); }},
        PopupScreen{"mission_list", "gtll", Shape::List, "tli", false,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupMission, t, l); }},
        PopupScreen{"profile_card", "gu", Shape::Record, "ui", true,
                    [](HostilePortal& t, Lobby& l) { show(&PopupManager::showPopupProfile, t, l); }}),
    [](const ::testing::TestParamInfo<PopupScreen>& info) { return std::string(info.param.name); });

// --- the Lobby's own road: configuration, lists, sign-in and the chain after it -------------

struct RoadStep {
    const char* name;
    QString action;
    Shape shape;
    QString key;
    bool signedIn; // a cached sign-in at the Lobby's start
    // After the Lobby's start: what sends the call (nothing: the start itself).
    std::function<void(HostilePortal&, Lobby&)> send;
};

void PrintTo(const RoadStep& s, std::ostream* os) { *os << s.name; }

class HostileRoad : public HostilePortal, public ::testing::WithParamInterface<RoadStep> {
};

TEST_P(HostileRoad, EveryRowLeavesTheLobbySoundAndUsable)
{
    const RoadStep& step = GetParam();
    for (const Row& row : rows()) {
        if (row.kind == Row::Picture)
            continue; // these replies name no pictures
        SCOPED_TRACE(row.name);
        if (lobby) {
            lobby->clear();
            lobby->removeFromParent(true);
            lobby.reset();
        }
        // Signed out as the application signs out: a sign-in the last row let
        // through leaves no player id or token that the portal never issued
        // to sign the next Lobby's calls with.
        LoginApi::reset();
        mirvo::UserInfo::clearSignedInIdentity();
        mirvo::AppInfo::getInstance().setKeyLogin(0);
        if (step.signedIn)
            cacheSignIn("nova");
        const auto calls = ws.calls(step.action).size();
        const qsizetype notices = hub.notify.shown.size();
        if (!step.send)
            ws.script(step.action, answerFor(step.shape, step.key, row));
        testsupport::resetPeakResident();
        qint64 peak = testsupport::peakResidentKiB();
        makeLobby();
        if (step.send) {
            ASSERT_TRUE(runPaced([&] { return lobby->isGetConfigSuccess(); }, deadlineFrames()));
            closeChainPopups(step.signedIn ? 300 : 1);
            settle();
            ws.script(step.action, answerFor(step.shape, step.key, row));
            testsupport::resetPeakResident();
            peak = testsupport::peakResidentKiB();
            step.send(*this, *lobby);
        }
        ASSERT_TRUE(runPaced([&] { return ws.calls(step.action).size() > calls; }, deadlineFrames()));
        EXPECT_TRUE(runPaced([&] { return !busy(); }, deadlineFrames()));
        frames(60);
        expectSound(peak, notices);
        // Usable: the layers close and the Lobby answers its own popups.
        closeChainPopups(1);
        lobby->popupManager->hideAllPopup();
        frames(30);
        lobby->popupManager->showPopupSetting();
        frames(30);
        EXPECT_TRUE(lobby->popupManager->isShow());
        lobby->popupManager->hideAllPopup();
        frames(30);
        windDown();
        hub.notify.onClickClose();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HostileRoad,
    ::testing::Values(
        RoadStep{"configuration", "gc", Shape::Record, "ir", false, {}},
        RoadStep{"game_list", "gg", Shape::GameGroups, "gi", false, {}},
        RoadStep{"footer_banners", "gbn", Shape::List, "k", false, {}},
        RoadStep{"cached_sign_in", "gu", Shape::Record, "ui", true, {}},
        RoadStep{"time_bonus", "egh", Shape::Record, "sgh", true, {}},
        RoadStep{"daily_wheel", "edb", Shape::Record, "id", true, {}},
        RoadStep{"sign_in_award", "elpb", Shape::Record, "cb", true, {}},
        RoadStep{"play_now", "pn", Shape::Record, "ui", false,
                 [](HostilePortal& t, Lobby& l) {
                     l.popupManager->showLogin();
                     t.run(30);
                     if (auto login = lobbytest::contentOf<PopupLogin>(l.popupManager.get(), PopupManager::contentLogin))
                         login->flow()->playNow();
                 }},
        RoadStep{"sign_in", "lf", Shape::Record, "ui", false,
                 [](HostilePortal& t, Lobby& l) {
                     l.popupManager->showLogin();
                     t.run(30);
                     if (auto login = lobbytest::contentOf<PopupLogin>(l.popupManager.get(), PopupManager::contentLogin))
                         login->flow()->signInWithUserPass("nova", "nova-pass-1");
                 }}),
    [](const ::testing::TestParamInfo<RoadStep>& info) { return std::string(info.param.name); });

} // namespace
