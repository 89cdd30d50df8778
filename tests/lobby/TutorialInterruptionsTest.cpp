// The tutorial interrupted at each of its ten steps, as a new player who taps
// too fast or loses the network would: the back key before, during and after
// each popup's pop-in (and where no popup is open), the network lost at the
// step's request, a notice closing the popup, a late and a failed reply, a
// sign-out and a return from the background. After each, the player goes on
// by taps through the stage only: every step offers its control within a few
// seconds (never the overlay with nothing to tap), the step the Lobby counts
// is the one shown, and the tutorial ends by the last tap with every control
// given back, or ends at once with the sign-out.
#include "lobby/TutorialFixture.h"

#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popuplogin/PopupLogin.h"

#include <ostream>

namespace {

using namespace tutorialtest;
using K = mirvo::lobby::JsonKeys;

enum class Kind { BackBefore, BackDuring, BackAfter, Back, NetworkLost, Notice, Late, Failed, SignOut, Background };

struct Row {
    const char* name;
    unsigned step;
    Kind kind;
    const char* action = nullptr; // the request a failed reply answers
    double lateMs = 0;
    double patience = 4; // seconds a step may take to offer its control again
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The steps whose tap opens a popup (the next step lives in it).
bool opensPopup(unsigned step) { return step == 1 || step == 3 || step == 5 || step == 7; }

const Row rows[] = {
    // The back key before the pop-in's first tick, half way and after it, for each popup.
    {"profile_back_before", 1, Kind::BackBefore},
    {"profile_back_during", 1, Kind::BackDuring},
    {"profile_back_after", 1, Kind::BackAfter},
    {"centre_back_before", 3, Kind::BackBefore},
    {"centre_back_during", 3, Kind::BackDuring},
    {"centre_back_after", 3, Kind::BackAfter},
    {"mail_back_before", 5, Kind::BackBefore},
    {"mail_back_during", 5, Kind::BackDuring},
    {"mail_back_after", 5, Kind::BackAfter},
    {"settings_back_before", 7, Kind::BackBefore},
    {"settings_back_during", 7, Kind::BackDuring},
    {"settings_back_after", 7, Kind::BackAfter},
    // The back key at rest: with a popup open it closes it; without, the exit question, cancelled.
    {"step1_back", 1, Kind::Back},
    {"step2_back", 2, Kind::Back},
    {"step3_back", 3, Kind::Back},
    {"step4_back", 4, Kind::Back},
    {"step5_back", 5, Kind::Back},
    {"step6_back", 6, Kind::Back},
    {"step7_back", 7, Kind::Back},
    {"step8_back", 8, Kind::Back},
    {"step9_back", 9, Kind::Back},
    {"step10_back", 10, Kind::Back},
    // The network lost as the step's tap sends its request, back a moment later.
    {"profile_network_lost", 1, Kind::NetworkLost},
    {"centre_network_lost", 3, Kind::NetworkLost},
    {"mail_network_lost", 5, Kind::NetworkLost},
    {"detail_network_lost", 6, Kind::NetworkLost},
    {"game_network_lost", 10, Kind::NetworkLost},
    // A notice that closes every popup: during a pop-in, and over an open popup.
    {"profile_notice_during", 1, Kind::Notice},
    {"centre_notice_during", 3, Kind::Notice},
    {"mail_notice_during", 5, Kind::Notice},
    {"settings_notice_during", 7, Kind::Notice},
    {"step2_notice", 2, Kind::Notice},
    {"step4_notice", 4, Kind::Notice},
    {"step6_notice", 6, Kind::Notice},
    {"step8_notice", 8, Kind::Notice},
    // Late replies (the mail list's later than the step's own 8 s wait too) and refusals.
    {"profile_late", 1, Kind::Late, nullptr, 2000, 6},
    {"centre_late", 3, Kind::Late, nullptr, 2500, 6.5},
    {"mail_late", 5, Kind::Late, nullptr, 3000, 7},
    {"mail_later_than_its_wait", 5, Kind::Late, nullptr, 10000, 11},
    {"detail_late", 6, Kind::Late, nullptr, 2500, 6.5},
    {"game_late", 10, Kind::Late, nullptr, 2000, 6},
    {"profile_failed", 1, Kind::Failed, "gu"},
    {"centre_failed", 3, Kind::Failed, "gi"},
    {"mail_failed", 5, Kind::Failed, "gom"},
    {"detail_failed", 6, Kind::Failed, "gomd"},
    {"game_failed", 10, Kind::Failed, "gs"},
    // A sign-out at every step ends the tutorial.
    {"step1_sign_out", 1, Kind::SignOut},
    {"step2_sign_out", 2, Kind::SignOut},
    {"step3_sign_out", 3, Kind::SignOut},
    {"step4_sign_out", 4, Kind::SignOut},
    {"step5_sign_out", 5, Kind::SignOut},
    {"step6_sign_out", 6, Kind::SignOut},
    {"step7_sign_out", 7, Kind::SignOut},
    {"step8_sign_out", 8, Kind::SignOut},
    {"step9_sign_out", 9, Kind::SignOut},
    {"step10_sign_out", 10, Kind::SignOut},
    // Back from the background: the clock jumps half a minute in one frame, the network is asked again.
    {"step1_background", 1, Kind::Background},
    {"step2_background", 2, Kind::Background},
    {"step3_background", 3, Kind::Background},
    {"step4_background", 4, Kind::Background},
    {"step5_background", 5, Kind::Background},
    {"step6_background", 6, Kind::Background},
    {"step7_background", 7, Kind::Background},
    {"step8_background", 8, Kind::Background},
    {"step9_background", 9, Kind::Background},
    {"step10_background", 10, Kind::Background},
};

class Interrupted : public Tutorial {
protected:
    void SetUp() override
    {
        Tutorial::SetUp();
        useRealNotice();
    }
    void backKey()
    {
        auto back = mirvo::AppInfo::getInstance().callBackHandleBack;
        ASSERT_TRUE(back);
        back();
    }
    void network(bool reachable)
    {
        auto& app = mirvo::AppInfo::getInstance();
        app.isNetwork = reachable;
        if (auto cb = app.callBackNetwork)
            cb(reachable, false);
    }
    void tapStep()
    {
        platform::DisplayObject* t = tappable();
        ASSERT_TRUE(t);
        testsupport::click(*stage, t->getBounds(stage.get()).center());
    }
    // One frame that carries the whole time the application spent in the background.
    void backFromBackground()
    {
        testsupport::advance(30000, 30000);
        platform::Juggler::main().advanceTime(30);
        network(true);
    }
    void interrupt(const Row& r)
    {
        switch (r.kind) {
        case Kind::BackBefore:
            tapStep();
            backKey();
            break;
        case Kind::BackDuring:
            tapStep();
            wait(0.2);
            backKey();
            break;
        case Kind::BackAfter:
            tapStep();
            wait(0.6);
            backKey();
            break;
        case Kind::Back:
            backKey();
            break;
        case Kind::NetworkLost:
            network(false);
            portal.truncate("/ws", 1);
            tapStep();
            wait(1.5);
            network(true);
            break;
        case Kind::Notice:
            if (opensPopup(r.step)) {
                tapStep();
                wait(0.2);
            }
            // What a failed request's handler shows with no network: the notice closes every popup.
            network(false);
            popups().showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
            wait(0.5);
            network(true);
            break;
        case Kind::Late:
            portal.delay("/ws", r.lateMs, 1);
            tapStep();
            break;
        case Kind::Failed:
            ws.script(r.action, Answer::refused(0, 4));
            tapStep();
            break;
        case Kind::SignOut:
            popups().showNotifyByErrorCode(K::ERROR_LOGIN_OTHER);
            break;
        case Kind::Background:
            if (opensPopup(r.step)) {
                tapStep();
                wait(0.1);
            }
            backFromBackground();
            break;
        }
    }
    // Signed out: no overlay, every control back, and the Lobby takes taps again (the header's mail
    // button asks for a sign-in).
    void expectEndedBySignOut()
    {
        runUntil([&] { return !closeNotice() && !(notice && notice->isShow()); }, 120);
        EXPECT_EQ(lobby->stepTutorialPlay, 0u);
        EXPECT_FALSE(scene());
        wait(0.5);
        expectAllGivenBack();
        testsupport::click(*stage, *lobby->header->btnMail);
        EXPECT_TRUE(runUntil([&] { return popups().isShow() && popups().content(PopupManager::contentLogin); }, 60));
    }
    void run(const Row& r, const std::function<void()>& atRest = {})
    {
        reach(r.step);
        if (HasFatalFailure())
            return;
        interrupt(r);
        if (HasFatalFailure())
            return;
        // A player's next move comes a frame later at the soonest.
        frame();
        if (r.kind == Kind::SignOut) {
            expectEndedBySignOut();
            return;
        }
        // The first step the player is offered after the interruption, then the rest.
        bool first = true;
        finishByTaps(r.patience, [&] {
            if (first && atRest)
                atRest();
            first = false;
        });
    }
};

class EveryStepInterrupted : public Interrupted, public ::testing::WithParamInterface<Row> {};

TEST_P(EveryStepInterrupted, LeadsOnByTapsOrEndsCleanly) { run(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Tutorial, EveryStepInterrupted, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// One recovered step per kind of interruption, in the five languages: the first step offered
// after it, as the player sees it.
class RecoveredStepScreens : public Interrupted, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecoveredStepScreens, InEveryLanguage)
{
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (std::string(r.name) == GetParam())
            row = &r;
    ASSERT_TRUE(row);
    for (const char* lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang);
        anewIn(lang);
        shots = true;
        if (row->kind == Kind::SignOut) {
            reach(row->step);
            ASSERT_FALSE(HasFatalFailure());
            interrupt(*row);
            runUntil([&] { return !closeNotice() && !(notice && notice->isShow()); }, 120);
            wait(0.5);
            shootStep(QStringLiteral("recovered_%1").arg(QString::fromLatin1(row->name)));
            continue;
        }
        run(*row, [&] { shootStep(QStringLiteral("recovered_%1").arg(QString::fromLatin1(row->name))); });
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Tutorial, RecoveredStepScreens,
                         ::testing::Values("profile_back_before", "settings_back_during", "centre_back_after",
                                           "step6_back", "centre_network_lost", "mail_notice_during",
                                           "mail_later_than_its_wait", "detail_failed", "step4_sign_out",
                                           "step2_background"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
