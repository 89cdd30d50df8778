// The daily wheel against the portal on virtual time: the check after which
// the wheel opens or the continuation runs, the spin to the portal's prize,
// the stop-at-once path, the result strip, the collect into the coin award
// and the continuation of the after-sign-in chain; and the wheel's parts on
// their own.
#include "lobby/popup/RewardsTestKit.h"

#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popupaward/PopupAwardCoin.h"
#include "lobby/popup/popupwheel/PopupWheel.h"

#include <numbers>

using namespace mirvo::lobby;
using namespace rewardstest;

namespace {

constexpr double PI = std::numbers::pi;

double normalised(double a)
{
    while (a <= -PI)
        a += 2 * PI;
    while (a > PI)
        a -= 2 * PI;
    return a;
}

class DailyWheel : public RewardsTest {
protected:
    void SetUp() override
    {
        RewardsTest::SetUp();
        PopupWheel::callBackAfterCheckSpin = nullptr;
        PopupWheel::isHaveLuckySpin = false;
    }
    void TearDown() override
    {
        PopupWheel::callBackAfterCheckSpin = nullptr;
        RewardsTest::TearDown();
    }
    std::shared_ptr<PopupWheel> wheelPopup()
    {
        PopupManager* layer = lobby->wheelManager.get();
        return layer ? layer->content(PopupManager::contentPopupWheel) : nullptr;
    }
    // The check as the Lobby runs it after a sign-in, with the chain parked.
    std::shared_ptr<PopupWheel> openByCheck()
    {
        PopupWheel::callBackAfterCheckSpin = [this] { ++continued; };
        PopupWheel::checkSpinBonus();
        EXPECT_TRUE(waitFor([&] { return wheelPopup() && wheelPopup()->spinEnabled(); }));
        seconds(0.5);
        return wheelPopup();
    }
    int continued = 0;
};

TEST_F(DailyWheel, SpinsToThePortalsPrizeCountsTheResultAndCollectsIntoTheAwardWhileTheChainGoesOn)
{
    signedInLobby("nova"); // user 1001: prize 12 (1000), VIP 3 adds 30 %, first login day adds 0 %
    auto popup = openByCheck();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(PopupWheel::isHaveLuckySpin);
    EXPECT_EQ(continued, 0); // the chain waits for the wheel
    EXPECT_FALSE(lobby->broadCast()->visible());
    EXPECT_FALSE(lobby->header->visible()); // 27 hides the lobby behind
    tapOverlay();
    EXPECT_TRUE(lobby->wheelManager->isShow());
    ASSERT_EQ(popup->wheel->labels().size(), 8u);
    EXPECT_EQ(popup->wheel->labelOf("15")->text(), "10K");
    EXPECT_EQ(popup->wheel->labelOf("18")->text(), "5M");
    EXPECT_EQ(popup->dayBar->ticks.size(), 1u);
    EXPECT_EQ(popup->dayBar->percents.at(6)->text(), "100%");

    tap(*popup->btnSpin);
    EXPECT_FALSE(popup->spinEnabled());
    EXPECT_EQ(popup->closeAction(), PopupWheel::CloseAction::Stop);
    tap(*popup->btnClose); // before the reply: nothing
    EXPECT_TRUE(lobby->wheelManager->isShow());
    ASSERT_TRUE(waitFor([&] { return popup->footer->mode() == PanelWheelFooter::Mode::Stop; }));
    EXPECT_FALSE(PopupWheel::isHaveLuckySpin);
    seconds(2);
    EXPECT_EQ(popup->footer->counters.at(3)->text(), "0");
    seconds(2.1);
    EXPECT_NEAR(popup->wheel->rotation(), normalised(-Wheel::angleOf(1, 8)), 1e-6);
    seconds(0.5);
    EXPECT_EQ(popup->footer->counters.at(0)->text(), "1,000");
    EXPECT_EQ(popup->footer->counters.at(1)->text(), "300");
    EXPECT_EQ(popup->footer->counters.at(2)->text(), "0");
    EXPECT_EQ(popup->footer->counters.at(3)->text(), "1,300");
    EXPECT_EQ(popup->footer->mode(), PanelWheelFooter::Mode::Collect);
    EXPECT_EQ(popup->closeAction(), PopupWheel::CloseAction::Collect);

    tap(*popup->footer->btnCollect);
    EXPECT_EQ(LoginApi::myCoin(), 126300);
    EXPECT_EQ(balanceOf("nova"), 126300); // paid once into the account
    auto award = lobby->wheelManager->content(PopupManager::contentAwardCoin);
    ASSERT_TRUE(award);
    EXPECT_EQ(award->coin, 1300);
    EXPECT_EQ(continued, 1); // the chain went on without a later footer tap
    EXPECT_TRUE(lobby->broadCast()->visible());
    ASSERT_TRUE(waitFor([&] { return award->btnCollect->visible(); }, 120));
    tap(*award->btnCollect);
    seconds(4.1); // the coins land 4 s after the collect
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), 126300);
    EXPECT_EQ(continued, 1);

    // No second turn: the footer's check says so.
    PopupWheel::checkSpinBonus(true);
    ASSERT_TRUE(waitFor([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.last(), "You have no more turns of the daily wheel today");
    EXPECT_EQ(ws.calls("edbr").size(), 1);
    expectCleanCalls();
}

TEST_F(DailyWheel, StopNowShowsTheResultAtOnceAndLandsOnTheSamePrizeOneSecondLater)
{
    signedInLobby("kiri"); // user 1002: prize 13 (2000), no bonus; its sign-in award (1500) is paid at sign-in
    auto popup = openByCheck();
    ASSERT_TRUE(popup);
    tap(*popup->btnSpin);
    ASSERT_TRUE(waitFor([&] { return popup->footer->mode() == PanelWheelFooter::Mode::Stop; }));
    seconds(1);
    tap(*popup->btnClose); // the close button stops too
    EXPECT_EQ(popup->closeAction(), PopupWheel::CloseAction::Collect);
    seconds(0.5);
    EXPECT_EQ(popup->footer->counters.at(3)->text(), "2,000"); // counted at once
    EXPECT_FALSE(popup->wheel->hasPendingStop());
    seconds(0.55);
    EXPECT_NEAR(popup->wheel->rotation(), normalised(-Wheel::angleOf(2, 8)), 1e-6);
    seconds(3);
    EXPECT_EQ(popup->footer->counters.at(3)->text(), "2,000"); // no second count
    popup->wheel->stopImmediately(); // a second stop does nothing
    seconds(1.2);
    EXPECT_NEAR(popup->wheel->rotation(), normalised(-Wheel::angleOf(2, 8)), 1e-6);
    tap(*popup->btnClose); // now it collects
    EXPECT_EQ(LoginApi::myCoin(), 4200 + 1500 + 2000); // the sign-in award came first, the server's balance
    EXPECT_EQ(balanceOf("kiri"), 4200 + 1500 + 2000);
    EXPECT_EQ(continued, 1);
}

TEST_F(DailyWheel, WithoutATurnTheChainRunsAtOnceAndOnlyTheFooterTapSaysSo)
{
    signedInLobby();
    ws.script("edb", Answer::refused(0, 1009));
    PopupWheel::callBackAfterCheckSpin = [this] { ++continued; };
    PopupWheel::checkSpinBonus(); // after sign-in: silent
    ASSERT_TRUE(waitFor([&] { return continued == 1; }));
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    EXPECT_EQ(wheelPopup(), nullptr);
    EXPECT_TRUE(lobby->footer->_btnWheel->touchable()); // told "disabled", the button stays touchable

    ws.script("edb", Answer::raw("", 500)); // a failed transport ends the same way
    PopupWheel::callBackAfterCheckSpin = [this] { ++continued; };
    PopupWheel::checkSpinBonus(true);
    ASSERT_TRUE(waitFor([&] { return continued == 2; }));
    EXPECT_TRUE(hub.notify.shown.isEmpty()); // a transport failure shows nothing
    EXPECT_EQ(PopupWheel::callBackAfterCheckSpin, nullptr);
}

TEST_F(DailyWheel, AClosedWheelRunsTheChainOnceAndAZeroBalanceCollectOpensNoAward)
{
    signedInLobby();
    auto popup = openByCheck();
    ASSERT_TRUE(popup);
    tap(*popup->btnClose);
    tick(2);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(PopupWheel::callBackAfterCheckSpin, nullptr);
    EXPECT_EQ(wheelPopup(), nullptr);
    EXPECT_TRUE(lobby->header->visible());
    EXPECT_TRUE(lobby->wheelManager->touchOverlay); // the next popup on this layer closes by the overlay

    ws.script("edbr", Answer::ok(QJsonObject{{"rrid", 99}, {"ttba", 0}, {"va", 0}, {"ca", 0}, {"tta", 0}, {"cc", 0}}));
    popup = openByCheck();
    ASSERT_TRUE(popup);
    tap(*popup->btnSpin);
    ASSERT_TRUE(waitFor([&] { return popup->footer->mode() == PanelWheelFooter::Mode::Stop; }));
    seconds(5); // prize 99 is not on the wheel: it stays still and reports nothing
    EXPECT_DOUBLE_EQ(popup->wheel->rotation(), 0);
    EXPECT_EQ(popup->footer->mode(), PanelWheelFooter::Mode::Stop);
    tap(*popup->footer->btnCollect); // the stop button still leads to the result
    EXPECT_EQ(popup->footer->mode(), PanelWheelFooter::Mode::Collect);
    tap(*popup->footer->btnCollect);
    EXPECT_EQ(lobby->wheelManager->content(PopupManager::contentAwardCoin), nullptr);
    EXPECT_EQ(continued, 2);
    tick(2);
    EXPECT_EQ(continued, 2);
    EXPECT_EQ(wheelPopup(), nullptr);
}

TEST_F(DailyWheel, AWheelReplacedByANewerCheckKeepsTheChainForTheNewOne)
{
    signedInLobby();
    auto first = openByCheck(); // the sign-in check
    ASSERT_TRUE(first);
    PopupWheel::checkSpinBonus(true); // a footer tap while it is up
    ASSERT_TRUE(waitFor([&] { return wheelPopup() && wheelPopup() != first; }));
    EXPECT_TRUE(first->isDestroyed());
    first.reset(); // nothing but the layer holds a popup
    EXPECT_NE(PopupWheel::callBackAfterCheckSpin, nullptr);
    seconds(0.5);
    ASSERT_TRUE(wheelPopup()->spinEnabled());
    EXPECT_EQ(wheelPopup()->closeAction(), PopupWheel::CloseAction::Close);
    tap(*wheelPopup()->btnClose);
    EXPECT_FALSE(lobby->wheelManager->isShow());
    tick(2);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(PopupWheel::callBackAfterCheckSpin, nullptr);
}

TEST_F(DailyWheel, ARefusedSpinGoesBackToReadyAndTheHintClosesOnAnyTap)
{
    signedInLobby();
    auto popup = openByCheck();
    ASSERT_TRUE(popup);
    ws.script("edbr", Answer::refused(0, 1009));
    tap(*popup->btnSpin);
    ASSERT_TRUE(waitFor([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.last(), "You have no more turns of the daily wheel today");
    EXPECT_TRUE(popup->spinEnabled());
    EXPECT_EQ(popup->closeAction(), PopupWheel::CloseAction::Close);

    tap(*popup->footer->btnHint);
    EXPECT_TRUE(popup->hintOverlay->visible());
    EXPECT_EQ(popup->hintVip->highlighted, 3); // VIP 3: the fourth row
    tap(*popup->hintVip); // a tap on the table closes it too
    EXPECT_FALSE(popup->hintOverlay->visible());
}

// --- the parts on their own -----------------------------------------------------------

class WheelParts : public lobbytest::LobbyTest {};

TEST_F(WheelParts, PrizesLayOutFromTheTopAndAmountsAreWrittenShortAboveTenThousand)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(Wheel::angleOf(i, 8), (2 * i + 1) * PI / 8);
    EXPECT_DOUBLE_EQ(Wheel::angleOf(1, 5), 3 * PI / 8); // fewer than eight: still π/4 apart
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(Wheel::angleOf(i, 9), i * PI / 8);
    const struct {
        double amount;
        const char* text;
    } amounts[] = {{9999, "9,999"}, {10000, "10K"}, {10500, "10K5"}, {5000000, "5M"}};
    for (const auto& a : amounts)
        EXPECT_EQ(Wheel::amountText(a.amount), a.text);

    auto wheel = std::make_shared<Wheel>(&hub);
    stage->addChild(wheel);
    QJsonArray rows;
    for (int i = 0; i < 9; ++i)
        rows.append(QJsonObject{{"rrid", 40 + i}, {"rrnu", 100.9 + i}});
    wheel->update(rows);
    EXPECT_TRUE(wheel->isSixteen());
    EXPECT_EQ(wheel->labelOf("40")->text(), "100"); // the fraction dropped
    // The first label reads outward straight up from the centre.
    EXPECT_NEAR(wheel->labelOf("40")->rotation(), normalised(3 * PI / 2), 1e-9);
    int reports = 0;
    wheel->cbSpinComplete = [&](const QJsonObject&, bool) { ++reports; };
    wheel->spin(QJsonObject{{"rrid", 77}});
    EXPECT_FALSE(wheel->hasPendingStop());
    wheel->stopImmediately();
    for (int i = 0; i < 400; ++i)
        frame();
    EXPECT_EQ(reports, 0);
    EXPECT_DOUBLE_EQ(wheel->rotation(), 0);
    wheel->dispose();
}

TEST_F(WheelParts, TheDayBarMarksTheDaysReachedAndTheVipTableItsLevel)
{
    QJsonArray days;
    for (int i = 0; i < 9; ++i)
        days.append(QJsonObject{{"dlnu", i * 5}});
    for (const auto& c : std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {9, 7}}) {
        PanelDailyBonus bar(&hub);
        bar.updateDayLogin(days, c.first);
        EXPECT_EQ(int(bar.ticks.size()), c.second);
        EXPECT_EQ(int(bar.fills.size()), std::max(0, c.second - 1));
        EXPECT_EQ(bar.pulsing != nullptr, c.second > 0);
        EXPECT_EQ(bar.percents.at(6)->text(), "30%");
    }
    QJsonArray vip;
    for (int i = 0; i < 8; ++i)
        vip.append(QJsonObject{{"vin", i}, {"vnu", i * 10}, {"vip", i % 2 == 0}});
    vip.append(QJsonObject{{"vin", 30}, {"vnu", 99}});
    for (const auto& c : std::vector<std::pair<int, int>>{{2, 2}, {7, 8}}) {
        mirvo::UserInfo::signedInPlayer()->setBalance(std::nullopt, c.first);
        PanelHintVip table(&hub);
        table.update(vip);
        EXPECT_EQ(table.highlighted, c.second);
        EXPECT_EQ(table.values.at(2)->text(), "20%");
        EXPECT_EQ(table.values.at(3)->text(), "30");
        EXPECT_EQ(table.names.at(8)->text(), "Diamond"); // beyond the table: its last name
        EXPECT_DOUBLE_EQ(table.panelHeight(), 9 * 23 + 8);
    }
    EXPECT_EQ(PanelHintVip::levelName(3, true), "Bạch kim");
}

class WheelScreens : public RewardsTest {};

TEST_F(WheelScreens, TheWheelInEveryLanguage)
{
    signedInLobby();
    const QJsonObject wheel = lobbyPortal.seed().value("rewards").toObject().value("wheel").toObject();
    const QJsonObject offer{{"bi", QJsonObject{{"rrb", wheel.value("prizes")}, {"vb", wheel.value("vip")}, {"dlb", wheel.value("days")}}},
                            {"un", QJsonObject{{"cdl", 4}}}};
    for (const QString& lang : languages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        ws.script("edb", Answer::ok(offer));
        ws.script("edbr", Answer::ok(QJsonObject{{"rrid", 16}, {"ttba", 10500}, {"va", 3150}, {"ca", 3150}, {"tta", 16800},
                                                 {"cc", 141800}}));
        PopupWheel::checkSpinBonus();
        ASSERT_TRUE(waitFor([&] {
            auto p = std::dynamic_pointer_cast<PopupWheel>(lobby->wheelManager ? lobby->wheelManager->content(PopupManager::contentPopupWheel) : nullptr);
            return p && p->spinEnabled();
        }));
        seconds(0.6);
        shoot("daily_wheel", lang, *stage);
        auto p = lobby->wheelManager->content(PopupManager::contentPopupWheel);
        tap(*p->footer->btnHint);
        testsupport::LayoutAudit audit;
        for (const auto& label : p->wheel->labels())
            audit.exempt(label.get(), "under the VIP table's opaque panel");
        audit.exempt(p->spinLabel(), "under the VIP table's opaque panel");
        shoot("daily_wheel_vip_table", lang, *stage, audit);
        tap(*p->hintVip);
        tap(*p->btnSpin);
        ASSERT_TRUE(waitFor([&] { return p->footer->mode() == PanelWheelFooter::Mode::Stop; }));
        seconds(1.5);
        shoot("daily_wheel_mid_spin", lang, *stage);
        seconds(3);
        shoot("daily_wheel_result", lang, *stage);
        tap(*p->btnClose); // collects
        lobby->wheelManager->hideAllPopup();
        tick(2);
    }
}

} // namespace
