/*
 * Drives the quest notice, the reward overlay and the quest-done overlay by advancing time and
 * tapping, then reads their fields and the plugin's children. A completed quest with an award runs
 * as a chain: the notice slides out, FishingCongrat takes its place, its closing brings
 * FishingDoneAchievement, and the OK button there asks the hub to return to the lobby. Waits
 * within a test add up, so changing one moves every later check along that timeline.
 */
#include "plugin/PluginStageTest.h"

#include "general/state/InfoStorageData.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/ui/Label.h"
#include "plugin/Plugin.h"
#include "plugin/notify/FishingCongrat.h"
#include "plugin/notify/FishingDoneAchievement.h"
#include "plugin/notify/FishingNotify.h"

#include <QFile>

using namespace mirvo;

namespace {

// Values are passed as raw JSON so that a test can send numbers or strings; the default award of 0
// counts as no award.
QJsonObject quest(QJsonValue current, QJsonValue target, QJsonValue award = 0)
{
    return QJsonObject{{"Current", current}, {"Target", target}, {"Award", award}, {"FishScore", 0}};
}

} // namespace

class PluginTest : public moduletest::PluginStageTest {
protected:
    void SetUp() override
    {
        ModuleStageTest::SetUp();
        // Must follow the stage's SetUp: it fills the hub's assets and adds the plugin to the
        // stage.
        setUpPlugin();
    }

    // Collects the direct children of one type, in child order. The returned pointers share
    // ownership, so a test can still read an overlay after it has left the stage.
    template <typename T>
    std::vector<std::shared_ptr<T>> shown() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& c : plugin->children())
            if (auto t = std::dynamic_pointer_cast<T>(c))
                out.push_back(t);
        return out;
    }
    std::shared_ptr<FishingNotify> notice() const { return plugin->fishingAchievement; }
    // Needs a live notice, as the pointer is not checked. The share is the fill's width over the
    // bar's, so 0.3 means 3 of 10.
    double fillShare() const { return notice()->_fill->width() / notice()->_barBg->width(); }
    // Presses and releases at the object's centre in stage coordinates. The point is taken once,
    // so the release lands where the press did even if the object moves. Each tap uses up 50 ms,
    // which the timing sums must include.
    void tap(const platform::DisplayObject& obj)
    {
        const QPointF p = obj.getBounds(nullptr).center();
        stage->processTouch(1, platform::TouchPhase::Began, p);
        wait(50);
        stage->processTouch(1, platform::TouchPhase::Ended, p);
    }

};

TEST_F(PluginTest, QuestValuesAreWholeNumbersAndTheFillStaysInsideTheBar)
{
    struct Value {
        QJsonValue in;
        int out;
    };
    // Fractions are cut, not rounded (3.9 gives 3), and text is read up to the first character
    // that is no digit, after leading spaces and a sign. What holds no number gives 0, and so does
    // 1e12, which does not fit an int.
    for (const Value& v : {Value{3, 3}, Value{3.9, 3}, Value{"12", 12}, Value{" 12 fish", 12}, Value{"-4", -4},
                           Value{"fish", 0}, Value{QJsonValue::Null, 0}, Value{QJsonValue::Undefined, 0},
                           Value{QJsonObject{}, 0}, Value{1e12, 0}})
        EXPECT_EQ(FishingNotify::leadingInt(v.in), v.out) << platform::json::toText(v.in).toStdString();
    struct Share {
        int current, target;
        double share;
    };
    // The share is held between 0 and 1: 12 of 10 would be 1.2 and gives 1, while -2 of 10 gives
    // 0. A target of 0 or less gives 0 without dividing.
    for (const Share& s : {Share{3, 10, 0.3}, Share{0, 1, 0}, Share{12, 10, 1}, Share{-2, 10, 0}, Share{5, 0, 0}, Share{5, -3, 0}})
        EXPECT_DOUBLE_EQ(FishingNotify::fillRatio(s.current, s.target), s.share) << s.current << "/" << s.target;
}

TEST_F(PluginTest, AnAwardMarksTheFirstRegistrationQuestAsPaid)
{
    for (const QJsonValue& award : {QJsonValue(0), QJsonValue("0"), QJsonValue(QJsonValue::Undefined)}) {
        QJsonObject q{{"Current", 1}, {"Target", 10}};
        // An undefined award leaves the key out altogether, so the third pass covers a record
        // without an award.
        if (!award.isUndefined())
            q["Award"] = award;
        plugin->showFishingAchievement(q);
        EXPECT_EQ(InfoStorageData::getData("IsFirtsReg"), "") << platform::json::toText(award).toStdString();
    }
    plugin->clearPlugin();
    plugin->showFishingAchievement(quest(10, 10, "5000"));
    EXPECT_EQ(InfoStorageData::getData("IsFirtsReg"), "11");
    // No record: nothing to show.
    plugin->clearPlugin();
    plugin->showFishingAchievement();
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(PluginTest, ProgressNoticeSlidesInUpdatesAndStays)
{
    plugin->showFishingAchievement(quest(3, 10));
    ASSERT_NE(notice(), nullptr);
    EXPECT_FALSE(notice()->touchable());
    // Taken before any time passes, as the later checks measure the slide-in against this starting
    // place.
    const double hidden = notice()->hiddenPlace().x();
    EXPECT_NEAR(notice()->x(), hidden, 0.01);
    EXPECT_GE(notice()->getBounds(nullptr).left(), 1280 - 0.01); // wholly beyond the right edge
    EXPECT_EQ(notice()->_txtBar->text(), "3/10");
    EXPECT_NEAR(fillShare(), 0.3, 1e-6);
    EXPECT_EQ(notice()->_txtProgressContent->text(), "Kill 10 any fish by the weakest gun");
    wait(200);
    EXPECT_LT(notice()->x(), hidden);
    wait(250);
    // After 450 ms the 400 ms slide-in is over. The notice's x is its right edge, resting 20 short
    // of the 1280 wide stage.
    EXPECT_NEAR(notice()->x(), 1260, 0.01);
    EXPECT_NEAR(notice()->y(), 20, 0.01);
    EXPECT_NEAR(notice()->getBounds(nullptr).right(), 1260, 0.5);
    picture();

    // A second report updates the notice already in place. The old values hold at 80 ms, the text
    // has changed by 300 ms and the fill has reached 0.4 by 550 ms.
    plugin->showFishingAchievement(quest(4, 10));
    wait(80);
    EXPECT_EQ(notice()->_txtBar->text(), "3/10");
    EXPECT_NEAR(fillShare(), 0.3, 1e-6);
    wait(20 + 200);
    EXPECT_EQ(notice()->_txtBar->text(), "4/10"); // changed while faded out
    wait(250);
    EXPECT_NEAR(notice()->_txtBar->alpha(), 1, 1e-6);
    EXPECT_NEAR(fillShare(), 0.4, 1e-6);
    // The light is as wide as the fill and the icon rides on the fill's right end, so both must
    // follow each change of the bar.
    EXPECT_NEAR(notice()->_light->width(), notice()->_fill->width(), 1e-6);
    EXPECT_NEAR(notice()->_icon->x(), notice()->_fill->x() + notice()->_fill->width(), 1e-6);
    // An unfinished quest has no time limit: far beyond the 3 s rest of a completed one, the
    // notice is still there.
    wait(20000);
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(notice()->visible());
    EXPECT_NEAR(notice()->x(), 1260, 0.01);
}

TEST_F(PluginTest, CompletionLeadsToTheRewardAndThenTheQuestDoneOverlayWhoseOkReturnsOnce)
{
    // A finished quest first appears one step short, 10 - 1 = 9 of 10, so that the bar is seen to
    // fill once the notice has slid in.
    plugin->showFishingAchievement(quest(10, 10, 5000));
    EXPECT_EQ(notice()->_txtBar->text(), "9/10");
    EXPECT_NEAR(fillShare(), 0.9, 1e-6);
    wait(400 + 350); // slide-in, then the bar's update
    EXPECT_EQ(notice()->_txtBar->text(), "10/10");
    EXPECT_NEAR(fillShare(), 1.0, 1e-6);
    EXPECT_TRUE(notice()->_panelComplete->visible());
    // The completion page is already visible here but fully transparent, waiting for the
    // cross-fade.
    EXPECT_NEAR(notice()->_panelComplete->alpha(), 0, 1e-6);
    wait(850); // 0.75 s after the completion began, the pages cross-fade over 0.4 s
    EXPECT_NEAR(notice()->_panelComplete->alpha(), 1, 1e-6);
    EXPECT_NEAR(notice()->_panelProgress->alpha(), 0, 1e-6);
    wait(120); // the tick pops
    EXPECT_NEAR(notice()->_tick->alpha(), 1, 1e-6);
    EXPECT_NEAR(notice()->_tick->scale(), 1, 1e-6);
    picture();
    // The tick is done at 400 + 750 + 400 + 100 = 1650 ms and the notice then rests 3000 ms, until
    // 4650. This wait ends at 4570, just before the slide-out, and the next one at 4770, inside
    // it.
    wait(2850);
    EXPECT_NEAR(notice()->x(), 1260, 0.01); // still resting
    EXPECT_FALSE(notice()->_isBusy);
    wait(200);
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(notice()->_isBusy); // sliding out
    EXPECT_TRUE(shown<FishingCongrat>().empty());
    wait(350);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_TRUE(shown<FishingNotify>().empty());
    ASSERT_EQ(shown<FishingCongrat>().size(), 1u);
    auto congrat = shown<FishingCongrat>().front();
    EXPECT_EQ(congrat->_txtCoin->text(), "+5,000");

    // The reward pops in, shows the coin animation and closes by itself.
    wait(350);
    ASSERT_NE(congrat->_spineCoin, nullptr);
    EXPECT_TRUE(congrat->_spineCoin->visible());
    picture();
    wait(2900);
    // The waits since the reward appeared fall just short of its 3.5 s life, so the next overlay
    // must not be up yet; 400 ms later it must be.
    EXPECT_TRUE(shown<FishingDoneAchievement>().empty());
    wait(400);
    EXPECT_TRUE(shown<FishingCongrat>().empty());
    ASSERT_EQ(shown<FishingDoneAchievement>().size(), 1u);
    auto done = shown<FishingDoneAchievement>().front();
    wait(400);
    picture();
    tap(*done->btnOk);
    EXPECT_EQ(hub.returnToLobbyCount, 1);
    // A second tap on the same button must not ask for the lobby again.
    tap(*done->btnOk);
    EXPECT_EQ(hub.returnToLobbyCount, 1);
}

TEST_F(PluginTest, ACompletionOfAOneFishQuestSlidesInFromAnEmptyBar)
{
    // The values come as text, and 1 - 1 = 0 makes the starting label "0/1" with an empty bar.
    plugin->showFishingAchievement(quest("1", "1", "300"));
    EXPECT_EQ(notice()->_txtBar->text(), "0/1");
    EXPECT_NEAR(fillShare(), 0, 1e-9);
    wait(800);
    EXPECT_EQ(notice()->_txtBar->text(), "1/1");
    EXPECT_NEAR(fillShare(), 1, 1e-6);
    // A goal of 0 divides nothing: an empty bar.
    plugin->clearPlugin();
    plugin->showFishingAchievement(quest(4, 0));
    wait(500);
    EXPECT_EQ(notice()->_txtBar->text(), "4/0");
    EXPECT_NEAR(fillShare(), 0, 1e-9);
}

TEST_F(PluginTest, AReportWhileSlidingOutBringsTheNoticeBackWithoutAReward)
{
    plugin->showFishingAchievement(quest(10, 10, 5000));
    // The sum is 4800 ms, which is 150 ms after the slide-out began at 4650.
    wait(400 + 750 + 400 + 100 + 3000 + 150); // into the slide-out
    ASSERT_NE(notice(), nullptr);
    ASSERT_TRUE(notice()->_isBusy);
    const double from = notice()->x();
    EXPECT_GT(from, 1260);
    plugin->showFishingAchievement(quest(5, 10));
    wait(420);
    EXPECT_NEAR(notice()->x(), 1260, 0.5);
    wait(350);
    EXPECT_EQ(notice()->_txtBar->text(), "5/10");
    EXPECT_TRUE(notice()->_panelComplete->visible()); // the completion page stays in view
    wait(3000 + 450);
    EXPECT_EQ(notice(), nullptr);
    // Long enough for a reward left over from the completion to show itself; the interrupted
    // slide-out must have dropped it.
    wait(5000);
    EXPECT_TRUE(shown<FishingCongrat>().empty());
    EXPECT_EQ(plugin->numChildren(), 0);
}

TEST_F(PluginTest, AProgressReportDuringTheRestKeepsTheSlideOutAndTheReward)
{
    plugin->showFishingAchievement(quest(10, 10, 7000));
    wait(400 + 750 + 400 + 100 + 1000); // resting after the completion
    // This report carries an award of 0, yet the reward below still shows the 7,000 of the
    // completion.
    plugin->showFishingAchievement(quest(11, 10));
    wait(500);
    EXPECT_EQ(notice()->_txtBar->text(), "11/10");
    EXPECT_NEAR(fillShare(), 1.0, 1e-6); // clamped
    // The clock now stands at 2650 + 500 + 2000 = 5150 ms. Had the report restarted the 3000 ms
    // rest, the notice would stay until at least 5650, so its absence shows that the first timer
    // kept running.
    wait(1500 + 500);
    EXPECT_EQ(notice(), nullptr);
    ASSERT_EQ(shown<FishingCongrat>().size(), 1u);
    EXPECT_EQ(shown<FishingCongrat>().front()->_txtCoin->text(), "+7,000");
}

TEST_F(PluginTest, ClearPluginInEveryStateLeavesNothingPending)
{
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    // Each wait picks the state to interrupt: 4800 ms falls in the slide-out that starts at 4650,
    // and 3400 ms falls in the reward's closing, between 3300 and 3500.
    const std::vector<Case> cases{
        {"notice sliding in", [&] { plugin->showFishingAchievement(quest(3, 10)); wait(200); }},
        {"notice resting", [&] { plugin->showFishingAchievement(quest(3, 10)); wait(1000); }},
        {"completion cross-fade", [&] { plugin->showFishingAchievement(quest(10, 10, 5000)); wait(1600); }},
        {"slide-out after completion", [&] { plugin->showFishingAchievement(quest(10, 10, 5000)); wait(4800); }},
        {"reward popping in", [&] { plugin->showFishingCongrat(100); wait(100); }},
        {"reward up", [&] { plugin->showFishingCongrat(100); wait(1000); }},
        {"reward closing", [&] { plugin->showFishingCongrat(100); wait(3400); }},
        {"quest done up", [&] { plugin->showFishingDoneAchievement(); wait(500); }},
        {"all three at once", [&] {
             plugin->showFishingAchievement(quest(10, 10, 5000));
             plugin->showFishingCongrat(100);
             plugin->showFishingDoneAchievement();
             wait(200);
         }},
    };
    for (const Case& c : cases) {
        // The main juggler is shared by all the cases, so it is emptied first; what the size check
        // below finds can then only come from this case.
        platform::Juggler::main().purge();
        c.reach();
        ASSERT_GT(plugin->numChildren(), 0) << c.name;
        plugin->clearPlugin();
        EXPECT_EQ(plugin->numChildren(), 0) << c.name;
        EXPECT_EQ(notice(), nullptr) << c.name;
        EXPECT_EQ(platform::Juggler::main().size(), 0) << c.name;
        // Outlasts the whole chain from notice to quest-done overlay, so a timer that survived the
        // clear would put a child back.
        wait(15000);
        EXPECT_EQ(plugin->numChildren(), 0) << c.name;
        EXPECT_EQ(hub.returnToLobbyCount, 0) << c.name;
    }
    // A report after the clear makes a new notice.
    plugin->showFishingAchievement(quest(1, 10));
    EXPECT_NE(notice(), nullptr);
}

TEST_F(PluginTest, RewardOverlayClosesOnceWhateverCollectDoes)
{
    struct Case {
        const char* name;
        std::vector<double> collectsAt; // ms after play
    };
    for (const Case& c : {Case{"no touch", {}}, Case{"during the pop-in", {100}}, Case{"twice in a row", {1000, 1050}},
                          Case{"during the fade", {1000, 1100}}}) {
        plugin->clearPlugin();
        plugin->showFishingCongrat(2.999);
        auto congrat = shown<FishingCongrat>().front();
        // Amounts are cut to two decimals, not rounded: 2.999 must not read as 3.
        EXPECT_EQ(congrat->_txtCoin->text(), "+2.99");
        double t = 0;
        for (double at : c.collectsAt) {
            // t is the time since the overlay was shown, including the 50 ms of each tap. For
            // {1000, 1050} the second wait is 0 and the taps follow each other directly; for
            // {1000, 1100} it is 50.
            wait(at - t);
            t = at;
            // An earlier tap may have closed and released the overlay, and then there is no button
            // left to press.
            if (!congrat->isReleased())
                tap(*congrat->_btnCollect), t += 50;
        }
        if (c.collectsAt.empty()) {
            wait(3450);
            EXPECT_TRUE(shown<FishingDoneAchievement>().empty()) << c.name;
            wait(100); // 0.3 + 3 + 0.2 s after play
        } else {
            wait(400);
        }
        EXPECT_EQ(shown<FishingDoneAchievement>().size(), 1u) << c.name;
        EXPECT_TRUE(shown<FishingCongrat>().empty()) << c.name;
        // Runs past the overlay's own 3 s timer: after an early collect it must not open a second
        // quest-done overlay.
        wait(6000);
        EXPECT_EQ(shown<FishingDoneAchievement>().size(), 1u) << c.name;
    }
}

TEST_F(PluginTest, QuestDoneTextsAndTheCloseButtonLeaveTheGameRunning)
{
    struct Case {
        const char* lang;
        const char* title;
    };
    for (const Case& c : {Case{"vi", "ĐÃ HOÀN THÀNH NHIỆM VỤ TÂN THỦ"}, Case{"en", "BEGINNER'S QUEST COMPLETED"},
                          Case{"km", "បានបញ្ចប់បេសកកម្មអ្នកលេងថ្មី"}, Case{"my", "စသုံးသူ ရှာဖွေမှုပြီးပါပြီ"}}) {
        AppInfo::getInstance().setKeyLanguage(c.lang);
        // Removes the overlay of the previous language, so that front() below is the one just
        // made.
        plugin->clearPlugin();
        plugin->showFishingDoneAchievement();
        auto done = shown<FishingDoneAchievement>().front();
        EXPECT_EQ(done->txtTitle->text(), QString::fromUtf8(c.title)) << c.lang;
        wait(400);
        if (QString(c.lang) == "km")
            picture();
    }
    // The loop leaves its last overlay up; closing it, unlike OK, must not send the player to the
    // lobby.
    auto done = shown<FishingDoneAchievement>().front();
    tap(*done->btnClose);
    wait(300);
    EXPECT_TRUE(shown<FishingDoneAchievement>().empty());
    EXPECT_EQ(hub.returnToLobbyCount, 0);
}

TEST_F(PluginTest, KhmerNoticeAndRewardScreenshots)
{
    // Set before the notice and the reward are made, so that both are built with the Khmer texts.
    AppInfo::getInstance().setKeyLanguage("km");
    plugin->showFishingAchievement(quest(2, 10));
    wait(500);
    EXPECT_EQ(notice()->_txtProgressTitle->text(), QString::fromUtf8("បេសកកម្មអ្នកលេងថ្មី"));
    picture();
    plugin->clearPlugin();
    plugin->showFishingCongrat(1250000);
    wait(400);
    picture();
}

TEST_F(PluginTest, PlaceholderArtIsDrawnWithTheFirstNoticeNotAtStartUp)
{
    // Start-up never waits for the plugin's art: it shows nothing until a notice.
    EXPECT_EQ(hub.assets.getChildManager(Plugin::ART_STORE), nullptr);
    EXPECT_EQ(hub.assets.getTexture("plugin-fishing-btn"), nullptr);
    plugin->showFishingAchievement(quest(3, 10));
    const auto store = hub.assets.getChildManager(Plugin::ART_STORE);
    ASSERT_NE(store, nullptr);
    EXPECT_NE(hub.assets.getTexture("plugin-fishing-btn"), nullptr);
    // Later notices and a second plugin share the art drawn first.
    plugin->showFishingCongrat(5);
    Plugin second(&hub, nullptr);
    second.showFishingDoneAchievement();
    // The same pointer as before shows that the store was reused, not drawn again and replaced.
    EXPECT_EQ(hub.assets.getChildManager(Plugin::ART_STORE), store);
    second.clearPlugin();
}
