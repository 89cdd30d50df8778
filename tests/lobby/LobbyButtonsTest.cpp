// The Lobby's buttons through the stage, as a mouse or a finger uses them: the
// touch table of the one button model over real Lobby buttons (the VIP club's
// back button, the payment centre's back button, the store's and the
// withdrawal's price buttons), every touch target of the payment centre's
// tabs and the VIP club taking a click at its middle, and no layer that
// shows nothing taking a click.
#include "lobby/popup/PaymentTestHub.h"

#include "PortalPictures.h"
#include "lobby/popup/popupvip/PopupVip.h"
#include "support/LayoutAudit.h"
#include "support/TapCheck.h"

using namespace mirvo::lobby;
using namespace paytest;
using platform::TouchPhase;

namespace {

// Shared by the three tests below, which all start from a signed-in Lobby. The helpers look popups
// up again on every call instead of keeping pointers, because the tests close and reopen them many
// times.
class LobbyButtons : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        signedInLobby();
    }
    // A borrowed pointer, null while the VIP club is not there. The touch table relies on that
    // null: it is how a back button's tap is counted.
    PopupVip* vip() { return popups().content(PopupManager::contentPopupVipClub).get(); }
    PopupVip* openVip()
    {
        popups().showPopupVipClub();
        // Header cells appear once the table has been filled, so they mark the popup as built. The
        // frames after the wait give it time to come to rest before a caller measures a button's
        // middle. If the wait runs out, the caller still gets whatever vip() finds, null included.
        runUntil([&] { return vip() && !vip()->panelTable->headerCells.empty(); });
        frames(30);
        return vip();
    }
    // Needs an open payment centre, as centre() is dereferenced unchecked; null means that no tab
    // has this type.
    ItemTabIAP* tabOf(int type)
    {
        for (auto& t : centre()->panelListTab->tabs)
            if (t->type == type)
                return t.get();
        return nullptr;
    }
    PanelListItemPayIAP& prices() { return *centre()->panelContent->panelListItemPay; }
    // The centre on a tab chosen by a click, its price list loaded.
    bool openTab(int type)
    {
        // The order matters: openCentre() has to succeed before tabOf() may look inside the
        // centre.
        if (!openCentre() || !tabOf(type))
            return false;
        testsupport::click(*stage, *tabOf(type));
        // Gives the click time to raise the waiting overlay. Without these frames the next wait
        // could find no overlay yet and end before the price list was asked for.
        frames(5);
        runUntil([&] { return !lobby->waiting()->visible(); });
        frames(10);
        // Comparing the type tells this tab's list from one left by the tab before. An empty list
        // counts as a failure too, since callers go straight to rows.at(0).
        return prices().dataInfo.value("type").toInt() == type && !prices().rows.empty();
    }
    void closeAll()
    {
        popups().hideAllPopup();
        frames(40);
        // Notices are emptied as well, so those of one gesture or screen do not pile up into the
        // next.
        hub.notify.shown.clear();
    }
    // What a click anywhere on the stage (a point every 20 px) would land on
    // inside a popup layer that shows no popup.
    QStringList takenByLayersShowingNothing()
    {
        // The grid has 64 by 36 points, 2,304 hit tests in all, from (5, 5) to (1265, 705). A
        // target narrower than 20 px can lie between two points and go unnoticed.
        QStringList out;
        for (double y = 5; y < 720; y += 20)
            for (double x = 5; x < 1280; x += 20) {
                platform::DisplayObject* hit = stage->hitTest({x, y});
                // Climbs from the object hit to the root. A layer that is showing a popup is
                // passed over and the climb goes on; a point that hits nothing skips the loop.
                for (platform::DisplayObject* o = hit; o; o = o->parent())
                    if (auto* layer = dynamic_cast<PopupManager*>(o); layer && !layer->isShow()) {
                        // Names the object hit, not its layer, and lists each name once, so one
                        // large cover gives a single entry instead of hundreds.
                        const QString what = testsupport::nameOf(*hit);
                        if (!out.contains(what))
                            out << what;
                        break;
                    }
            }
        return out;
    }
};

// Runs 18 rows: four buttons by five gestures, less the scroll gesture for the two back buttons,
// which stand in no list.
TEST_F(LobbyButtons, TheTouchTableOverTheLobbysButtons)
{
    struct Button {
        const char* name;
        std::function<platform::DisplayObject*()> open; // shows the button, answers it
        // Only the difference before and after a gesture counts. For a back button it goes from 0
        // to 1 when the popup is gone; the purchase and withdrawal calls add up over the whole
        // test.
        std::function<int()> actions;                   // what its tap does, counted
        bool inList;                                    // in a scrolling list
    };
    const Button buttons[] = {
        {"the VIP club's back button", [&]() -> platform::DisplayObject* {
             PopupVip* p = openVip();
             return p ? p->btnBack.get() : nullptr;
         }, [&] { return vip() ? 0 : 1; }, false},
        {"the payment centre's back button", [&]() -> platform::DisplayObject* {
             return openCentre() ? centre()->btnHome.get() : nullptr;
         }, [&] { return centre() ? 0 : 1; }, false},
        {"the store's $0.99 button", [&]() -> platform::DisplayObject* {
             return openTab(pay::IAP_ID) ? prices().rows.at(0)->btnPrice.get() : nullptr;
         }, [&] { return int(billing->callsOf("purchase:").size()); }, true},
        {"the withdrawal's 100 PHP button", [&]() -> platform::DisplayObject* {
             return openTab(pay::WITHDRAW_ID) ? prices().rows.at(0)->btnPrice.get() : nullptr;
         }, [&] { return int(ws.calls("lwd").size()); }, true},
    };
    using Steps = std::vector<std::pair<TouchPhase, QPointF>>; // from the button's middle
    struct Gesture {
        const char* name;
        Steps steps;
        // Such a gesture has no Ended step; cancelTouches() finishes it instead.
        bool systemCancel;
        bool listOnly;
        bool acts;
    };
    const double out = 200; // far past the slop of every button here
    const Gesture gestures[] = {
        {"released outside", {{TouchPhase::Began, {}}, {TouchPhase::Moved, {out, 0}}, {TouchPhase::Ended, {out, 0}}}, false,
         false, false},
        {"dragged past the slop and back",
         {{TouchPhase::Began, {}}, {TouchPhase::Moved, {out, 0}}, {TouchPhase::Moved, {0, 0}}, {TouchPhase::Ended, {0, 0}}},
         false, false, false},
        {"claimed by the list's scroll",
         {{TouchPhase::Began, {}}, {TouchPhase::Moved, {0, -20}}, {TouchPhase::Moved, {0, -40}}, {TouchPhase::Ended, {0, -40}}},
         false, true, false},
        {"cancelled by the system", {{TouchPhase::Began, {}}, {TouchPhase::Moved, {1, 1}}}, true, false, false},
        {"a mouse click that moves a pixel or two",
         {{TouchPhase::Began, {}}, {TouchPhase::Moved, {1, 0}}, {TouchPhase::Moved, {2, 1}}, {TouchPhase::Ended, {2, 1}}},
         false, false, true},
    };
    for (const Button& b : buttons) {
        for (const Gesture& g : gestures) {
            if (g.listOnly && !b.inList)
                continue;
            SCOPED_TRACE(std::string(b.name) + ": " + g.name);
            platform::DisplayObject* target = b.open();
            ASSERT_TRUE(target);
            // Holds the button alive after its popup is gone, so that target->stage() can still be
            // asked at the end of the row.
            const auto keep = target->shared_from_this();
            // The press is measured against the button's own resting scale, which need not be 1: a
            // button resting at 0.8 has to reach 0.72.
            const double rest = target->scaleX();
            // Counted after opening, so that calls made while the screen opened are not taken for
            // the tap's.
            const int before = b.actions();
            // Measured once, before the press shrinks the button. Every step's offset is from this
            // point, not from the step before: the scroll gesture ends 40 px up, not 60.
            const QPointF middle = target->getBounds(stage.get()).center();
            for (const auto& [phase, offset] : g.steps) {
                stage->processTouch(3, phase, middle + offset);
                if (phase == TouchPhase::Began) {
                    frames(12);
                    EXPECT_NEAR(target->scaleX(), 0.9 * rest, 1e-9) << "shrinks while pressed";
                }
            }
            if (g.systemCancel)
                stage->cancelTouches();
            // For a gesture that must not act, the wait below is met at once when no overlay is up
            // (0 >= 0), so these frames are the time in which an unwanted action can show itself.
            frames(30);
            // A tap's answer may take the network's time.
            runUntil([&] { return b.actions() - before >= (g.acts ? 1 : 0) && !lobby->waiting()->visible(); });
            // Equality also catches a tap that acts twice, which the wait above would let through.
            EXPECT_EQ(b.actions() - before, g.acts ? 1 : 0);
            if (target->stage()) { // a back button goes with its popup
                EXPECT_NEAR(target->scaleX(), rest, 1e-9) << "the face comes back";
            }
            closeAll();
        }
    }
}

TEST_F(LobbyButtons, NoLayerThatShowsNothingTakesAClick)
{
    frames(60);
    EXPECT_EQ(takenByLayersShowingNothing(), QStringList()) << "after the sign-in's popups closed";

    // The popup banner while its pictures are out, and once they have all failed.
    testportal::installHostilePictures(portal);
    for (const char* picture : {"/hostile/silent.png", "/hostile/missing.png"}) {
        SCOPED_TRACE(picture);
        const QJsonObject banner{{"k", "x"}, {"i", portal.httpsUrl(picture)}, {"at", 0}, {"d", ""}};
        ws.script("gbn", Answer::json(QJsonObject{{"r", 1}, {"c", 0}, {"d", QJsonArray{banner, banner}}}));
        // Both records are marked off here, the requests by clearing and the calls by their count,
        // so the second picture's round cannot be satisfied by the first's.
        portal.clearRequests();
        const auto asked = ws.calls("gbn").size();
        lobby->bannerManager->showBanner();
        // Waits for the picture's own request, not just the banner call; otherwise the layer could
        // be checked before any picture was under way.
        ASSERT_TRUE(runUntil([&] {
            const auto all = portal.requests();
            return ws.calls("gbn").size() > asked &&
                   std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.path == picture; });
        }));
        frames(60);
        // With no picture loaded the banner must not count as shown, which is also what makes the
        // grid check below look at its layer.
        EXPECT_FALSE(lobby->bannerManager->isShow());
        EXPECT_EQ(takenByLayersShowingNothing(), QStringList());
    }

    // A main-layer popup and a daily wheel, once closed.
    popups().showPopupMail();
    frames(60);
    popups().hidePopup();
    frames(60);
    EXPECT_EQ(takenByLayersShowingNothing(), QStringList()) << "after the mail closed";
    lobby->wheelLayer()->showPopupAwardCoin(1000);
    frames(60);
    lobby->wheelLayer()->hideAllPopup();
    frames(60);
    EXPECT_EQ(takenByLayersShowingNothing(), QStringList()) << "after the award closed";
}

TEST_F(LobbyButtons, EveryTouchTargetOfTheLobbyAndItsPopupsTakesAClick)
{
    frames(30);
    // The bare Lobby goes first, before any popup can cover its buttons. Comparing with an empty
    // list makes a failure print the names of the targets missed.
    EXPECT_EQ(testsupport::tapsThatFallThrough(*stage, *lobby), QStringList());
    auto tab = [&](int type) {
        // The inner function runs long after tab() has returned, so it copies the type; a
        // reference to it would dangle.
        return [this, type] {
            if (openCentre() && tabOf(type)) {
                testsupport::click(*stage, *tabOf(type));
                frames(5);
            }
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"payments: SMS", tab(pay::SMS_ID)},
        {"payments: card", tab(pay::CARD_ID)},
        {"payments: store", tab(pay::IAP_ID)},
        {"payments: withdrawal", tab(pay::WITHDRAW_ID)},
        {"payments: history", [&] { popups().showHistory(); }},
        {"withdrawal form", [&] { popups().showPopupWithdrawStep1(); }},
        {"deposit form", [&] { popups().showPopupDepositStep1(); }},
        {"peso deposit", [&] { popups().showPopupDepositPhStep1(); }},
        {"VIP club", [&] { popups().showPopupVipClub(); }},
        {"events", [&] { popups().showPopupEvent(); }},
        {"mail", [&] { popups().showPopupMail(); }},
        {"profile", [&] { popups().showPopupProfile(); }},
        {"profile edit", [&] { popups().showPopupEditProfile(); }},
        {"full profile edit", [&] { popups().showPopupEditProfileFull(); }},
        {"display name", [&] { popups().showPopupEditDisplayName(); }},
        {"password", [&] { popups().showPopupChangePassword(); }},
        {"rankings", [&] { popups().showPopupRank(); }},
        {"settings", [&] { popups().showPopupSetting(); }},
        {"language", [&] { popups().showChooseLanguage(); }},
        {"guide articles", [&] { popups().showPopupTutorial(); }},
        {"customer service", [&] { popups().showPopupService(); }},
        {"users online", [&] { popups().showPopupUserOnline(); }},
        {"daily wheel", [&] { popups().showPopupWheel(); }},
        {"missions", [&] { popups().showPopupMission(); }},
        {"gift code", [&] { popups().showGiftCode(); }},
        {"coin award", [&] { popups().showPopupAwardCoin(1000); }},
        {"registration reward", [&] { popups().showPopupBonus(); }},
        {"sign-in", [&] { popups().showLogin(); }},
    };
    for (const auto& [name, open] : screens) {
        SCOPED_TRACE(name);
        open();
        frames(60);
        // A waiting overlay still up could take the taps meant for the popup, so it has to go
        // first; the 60 frames before give it time to appear.
        runUntil([&] { return !lobby->waiting()->visible(); }, 200);
        frames(30);
        // Guards the next check: a layer with no popup open could offer no targets and so pass
        // with an empty list.
        EXPECT_TRUE(popups().isShow());
        EXPECT_EQ(testsupport::tapsThatFallThrough(*stage, popups()), QStringList());
        closeAll();
    }
}

} // namespace
