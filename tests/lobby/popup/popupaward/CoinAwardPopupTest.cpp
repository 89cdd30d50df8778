// The coin award and the spin and roulette awards on virtual time: the
// reveal, the collect with its coin fly and the header brought to the
// stored balance once the coins land, the ticker message of a marked award,
// and the screenshots in every language.
#include "lobby/popup/RewardsTestKit.h"

#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popupaward/PopupAwardCoin.h"

using namespace mirvo::lobby;
using namespace rewardstest;

namespace {

// Fixture for the tests that run a whole lobby. An award is opened through the lobby or its spin
// layer and then looked up among that layer's contents, not taken from the opening call.
class CoinAward : public RewardsTest {
protected:
    // Gives null both when the lobby has no such layer and when the layer holds no coin award, so
    // null also serves as the sign that an award is gone. The caller shares ownership, so the
    // tests reset their copy after collecting.
    std::shared_ptr<PopupAwardCoin> award()
    {
        PopupManager* layer = lobby->vipManager.get();
        return layer ? layer->content(PopupManager::contentAwardCoin) : nullptr;
    }
};

TEST_F(CoinAward, RevealsThenCollectsAndBringsTheHeaderToTheStoredBalanceOnceTheCoinsLand)
{
    signedInLobby();
    mirvo::UserInfo* user = mirvo::UserInfo::signedInPlayer();
    ASSERT_EQ(user->Coin(), 125000);
    ASSERT_EQ(lobby->header->storedCoin(), 125000);
    lobby->onShowPopupAwardCoin(5000, JsonKeys::A_TYPE_BROADCAST_SHOW_EVENT_SPECIAL);
    // From here the record holds 130,000 while the header still holds 125,000; the checks on both
    // sides of the landing depend on this gap.
    user->setBalance(130000); // as the reply that paid the award does, right after opening it
    EXPECT_EQ(LoginApi::myCoin(), 130000);
    auto popup = award();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->banner->visible());
    EXPECT_FALSE(popup->btnCollect->visible());
    EXPECT_EQ(popup->txtCoin->text(), "5,000");

    seconds(0.4 + 0.1); // the frame's show, then 0.1 s of the reveal
    EXPECT_FALSE(popup->anim->visible());
    EXPECT_FALSE(popup->banner->visible());
    // Two steps of 0.07 s cross the two thresholds one at a time: 0.1 + 0.07 = 0.17 s is past 0.15
    // but short of 0.2, and 0.24 s is past both.
    seconds(0.07);
    EXPECT_TRUE(popup->anim->visible()); // 0.15 s
    EXPECT_FALSE(popup->banner->visible());
    seconds(0.07);
    EXPECT_TRUE(popup->banner->visible()); // 0.2 s
    EXPECT_FALSE(popup->btnCollect->visible()); // "open" still playing
    tapOverlay(); // the dimmed area never closes an award
    EXPECT_TRUE(lobby->vipManager->isShow());
    ASSERT_TRUE(waitFor([&] { return popup->btnCollect->visible(); }, 120));
    EXPECT_TRUE(popup->txtInfo->visible());
    EXPECT_TRUE(popup->txtCoin->visible());
    EXPECT_EQ(popup->anim->state().current()->name(), "idle");

    mirvo::AppInfo::getInstance().setKeyBoardActive(true); // a stale keyboard notice must not keep it up
    tap(*popup->btnCollect);
    EXPECT_FALSE(lobby->vipManager->isShow());
    EXPECT_EQ(coinFlies(*lobby), 1);
    EXPECT_EQ(notifyCoin(*lobby).value(0), "You got");
    tick(2);
    // The test's own pointer still keeps the object alive here, so null means that the layer has
    // let go of it.
    EXPECT_EQ(award(), nullptr); // destroyed at the end of its hide
    popup.reset();
    // Together with the 0.7 s further down this brackets the landing: about 3.8 s in nothing has
    // changed, about 4.5 s in both the header and the ticker have.
    seconds(3.8);
    EXPECT_EQ(lobby->header->storedCoin(), 125000); // the card counts when the coins land, 4 s after the collect
    EXPECT_EQ(lobby->header->coinText(), "125,000");
    EXPECT_TRUE(tickerMessage(*lobby).isEmpty());
    seconds(0.7);
    EXPECT_EQ(lobby->header->storedCoin(), 130000); // to the record's balance, not old balance plus award
    EXPECT_EQ(lobby->header->coinText(), "130,000");
    const QStringList message = tickerMessage(*lobby);
    // The message comes as separate pieces that carry their own blanks, so a lost space in "Nova
    // won " would fail here.
    ASSERT_EQ(message.size(), 5);
    EXPECT_EQ(message.at(0), "Congratulations ");
    EXPECT_EQ(message.at(1), "Nova won ");
    EXPECT_EQ(message.at(2), "5,000");
    EXPECT_EQ(message.at(3), " Coin in the special event");
    EXPECT_EQ(message.at(4), "5");
}

TEST_F(CoinAward, OnlyTypeOneBroadcastsAndAHeldPopupShowsItsFirstAmount)
{
    signedInLobby();
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        lobby->onShowPopupAwardCoin(10.567, type);
        auto popup = award();
        ASSERT_TRUE(popup);
        // Cut after two decimals, not rounded: 10.567 reads "10.56" where rounding would give
        // "10.57". The coin field checked below keeps the full value.
        EXPECT_EQ(popup->txtCoin->text(), "10.56");
        lobby->onShowPopupAwardCoin(99); // still held: the first amount again
        EXPECT_EQ(award(), popup);
        EXPECT_EQ(popup->coin, 10.567);
        ASSERT_TRUE(waitFor([&] { return popup->btnCollect->visible(); }, 120));
        tap(*popup->btnCollect);
        popup.reset();
        // Past the 4 s landing, when a marked award posts its message; an earlier look would find
        // the ticker empty for that type too.
        seconds(4.1);
        EXPECT_TRUE(tickerMessage(*lobby).isEmpty());
    }
}

TEST_F(CoinAward, SpinAwardNamesItsTurnsAndTheRouletteVariantCanBeCollectedAtOnce)
{
    const struct {
        double turns;
        const char* text;
    } cases[] = {{0, "You got 0 free turn"}, {1, "You got 1 free turn"}, {2, "You got 2 free turns"},
                 {1500, "You got 1500 free turns"}};
    // Zero takes the singular, the plural starts at 2, and the count has no thousands separator:
    // 1500, not 1,500.
    for (const auto& c : cases)
        EXPECT_EQ(PopupAwardSpin::infoText(&hub, c.turns), c.text);

    signedInLobby();
    PopupManager* layer = lobby->getSpinManager();
    layer->showPopupAwardSpin(3);
    auto spin = layer->content(PopupManager::contentAwardSpin);
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->id, JsonKeys::ID_POPUP_AWARD_SPIN);
    seconds(0.45);
    tap(*spin->btnCollect); // hidden until "open" has played
    EXPECT_TRUE(layer->isShow());
    ASSERT_TRUE(waitFor([&] { return spin->btnCollect->visible(); }, 120));
    tapOverlay();
    EXPECT_TRUE(layer->isShow());
    tap(*spin->btnCollect);
    EXPECT_FALSE(layer->isShow());
    tick(2);
    EXPECT_EQ(layer->content(PopupManager::contentAwardSpin), nullptr);

    layer->showPopupAwardRoulette(2);
    auto roulette = layer->content(PopupManager::contentAwardRoulette);
    ASSERT_TRUE(roulette);
    EXPECT_EQ(roulette->id, JsonKeys::ID_POPUP_AWARD_ROULETTE);
    // Checked before any time has passed: this variant does not hold its button back until an
    // animation ends, as the spin award does.
    EXPECT_TRUE(roulette->btnCollect->visible());
    seconds(0.5);
    tap(*roulette->btnCollect);
    EXPECT_FALSE(layer->isShow());
    tick(2);
    EXPECT_EQ(layer->content(PopupManager::contentAwardRoulette), nullptr);
}

TEST_F(CoinAward, TheAwardMidFlightInEveryLanguage)
{
    signedInLobby();
    for (const QString& lang : languages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        lobby->onShowPopupAwardCoin(2500);
        // The record is not reset between languages, so it climbs by 2,500 a pass: from 125,000 to
        // 127,500, then 130,000 and so on.
        mirvo::UserInfo::signedInPlayer()->setBalance(mirvo::UserInfo::signedInPlayer()->Coin() + 2500);
        auto popup = award();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(waitFor([&] { return popup->btnCollect->visible(); }, 120));
        tap(*popup->btnCollect);
        popup.reset();
        // Well inside the 4 s flight, so the coins are in the picture; the 3.3 s after it brings
        // the total to 4.1 s.
        seconds(0.8);
        shoot("coin_award_mid_flight", lang, *stage);
        seconds(3.3); // landed before the next language's award
    }
}

// Puts the awards on a bare popup layer with a stand-alone host, without signing in or building a
// lobby.
class AwardScreens : public lobbytest::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        LobbyManifest::load(&hub);
        addSkeletons(hub.assets);
        installLobbyArt(hub.assets);
        host = std::make_unique<BareHost>(&hub);
        // The layer is given a raw pointer to the host, so the host has to exist first and outlive
        // it.
        layer = std::make_shared<PopupManager>(&hub, host.get());
        stage->addChild(layer);
    }
    void TearDown() override
    {
        // The layer goes first, while its host is still there, and the base fixture last, because
        // the stage the layer hangs on comes from it.
        layer->destroy();
        layer->removeFromParent(true);
        host->busy->destroy();
        LobbyTest::TearDown();
    }
    void tick(int n)
    {
        for (int i = 0; i < n; ++i) {
            frame();
            // Sixty ticks add up to one second of these advances, so the tick(90) before a
            // screenshot makes 1.5 s.
            stage->advanceTime(1.0 / 60);
        }
    }
    std::unique_ptr<BareHost> host;
    std::shared_ptr<PopupManager> layer;
};

TEST_F(AwardScreens, EachAwardInEveryLanguage)
{
    for (const QString& lang : languages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        layer->showPopupAwardCoin(125000.5);
        tick(90);
        shoot("coin_award", lang, *stage);
        // The same layer serves the three awards in turn; hiding and ticking clears it so that the
        // next picture shows one award alone.
        layer->hideAllPopup();
        tick(2);
        layer->showPopupAwardSpin(5);
        tick(90);
        shoot("spin_award", lang, *stage);
        layer->hideAllPopup();
        tick(2);
        layer->showPopupAwardRoulette(1);
        tick(30);
        shoot("roulette_award", lang, *stage);
        layer->hideAllPopup();
        tick(2);
    }
}

} // namespace
