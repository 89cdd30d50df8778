#pragma once

// The rewards popups' tests: a Lobby signed in by its cached record against
// the test portal, the Lobby's skeletons in the asset store, taps on display
// objects and frames that move the skeletons with the tween clock.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/manager/PopupManager.h"
#include "lobby/manager/WaitingScence.h"
#include "support/LayoutAudit.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupwheel/PopupWheel.h"
#include "platform/display/Touch.h"
#include "platform/runtime/Network.h"

#include <gtest/gtest.h>

namespace rewardstest {

using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

inline void addSkeletons(platform::AssetManager& assets)
{
    for (const char* name : {"award_coin", "award_spin_turn", "effect_spin_chip", "AwardMission", "popup_obtain_icon",
                             "award_item_frame"}) {
        const QString base = lobbytest::lobbyAsset(QStringLiteral("res/spine/") + QString::fromLatin1(name));
        assets.addObject(QString::fromLatin1(name), lobbytest::readJson(base + ".json"));
        QFile atlas(base + ".atlas");
        if (atlas.open(QIODevice::ReadOnly))
            assets.addByteArray(QString::fromLatin1(name), atlas.readAll());
    }
}

class RewardsTest : public lobbytest::PortalLobbyTest {
protected:
    void SetUp() override
    {
        PortalLobbyTest::SetUp();
        addSkeletons(hub.assets);
    }
    // A Lobby whose player signed in earlier (the cached record) and whose
    // refresh has come back.
    void signedInLobby(const QString& nick = QStringLiteral("nova"))
    {
        // The rewards cases' player has the day's wheel turn.
        if (QJsonObject* account = lobbyPortal.accountByField("nn", nick))
            account->insert("wheelTurn", true);
        cacheSignIn(nick);
        const auto awards = ws.calls("elpb").size();
        makeLobby();
        // Signed in from the cache at once; the refresh's reply sets the balances again.
        bool refreshed = false;
        auto lobbyHook = mirvo::lobby::LoginApi::callBackSuccess;
        mirvo::lobby::LoginApi::callBackSuccess = [&refreshed, lobbyHook](bool deposit) {
            refreshed = true;
            if (lobbyHook)
                lobbyHook(deposit);
        };
        const bool ok = runUntil([&] { return refreshed; });
        mirvo::lobby::LoginApi::callBackSuccess = lobbyHook;
        ASSERT_TRUE(ok);
        tick(5);
        closeSignInChain(awards);
    }
    // The after-sign-in chain opens the daily wheel (the player has a turn),
    // then asks for the sign-in award and the popup banner. The player closes
    // each, so a case starts from a quiet Lobby with its turn unspent and no
    // continuation of the chain left over.
    void closeSignInChain(qsizetype awardsBefore)
    {
        using mirvo::lobby::PopupWheel;
        auto chainWheel = [&]() -> std::shared_ptr<PopupWheel> {
            mirvo::lobby::PopupManager* layer = lobby->wheelManager.get();
            return layer ? layer->content(mirvo::lobby::PopupManager::contentPopupWheel) : nullptr;
        };
        auto awardAsked = [&] { return ws.calls("elpb").size() > awardsBefore; };
        ASSERT_TRUE(waitFor([&] { return (chainWheel() && chainWheel()->spinEnabled()) || awardAsked(); }));
        if (auto wheel = chainWheel()) {
            seconds(0.5);
            tap(*wheel->btnClose);
            ASSERT_TRUE(waitFor(awardAsked));
        }
        // The popup banner shows once its pictures have answered.
        const auto popupBanner = [&] {
            const auto banners = ws.calls("gbn");
            return std::any_of(banners.begin(), banners.end(), [](const auto& c) { return c.fields.value("bnt") == "4"; });
        };
        ASSERT_TRUE(waitFor(popupBanner));
        waitFor([&] { return lobby->bannerManager->isShow(); }, 300);
        for (mirvo::lobby::PopupManager* layer : {lobby->bannerManager.get(), lobby->vipManager.get(), lobby->spinManager.get()})
            if (layer)
                layer->hideAllPopup();
        seconds(0.5);
        ASSERT_EQ(chainWheel(), nullptr);
        ASSERT_EQ(PopupWheel::callBackAfterCheckSpin, nullptr);
    }
    // Frames that also move the skeletons (they advance with the stage's frames).
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            frame();
            stage->advanceTime(1.0 / 60);
        }
    }
    void seconds(double s) { tick(int(std::lround(s * 60))); }
    bool waitFor(const std::function<bool()>& done, int n = 1200)
    {
        for (int i = 0; i < n && !done(); ++i) {
            tick();
            testsupport::spinUntil(done, 2);
        }
        return done();
    }
    // Runs `show`, waits until the main layer's content in `field` is
    // `ready`, then lets `after` frames pass.
    template <class T>
    std::shared_ptr<T> openMain(mirvo::lobby::ContentKey<T> field, const std::function<void()>& show,
                                const std::function<bool(T&)>& ready, int after)
    {
        show();
        auto content = [&] { return lobbytest::contentOf<T>(lobby->popupManager.get(), field); };
        EXPECT_TRUE(waitFor([&] {
            auto c = content();
            return c && ready(*c);
        }));
        tick(after);
        return content();
    }
    static QPointF centreOf(const platform::DisplayObject& o)
    {
        return o.getBounds(o.stage()).center();
    }
    void tap(const platform::DisplayObject& o) { tapAt(centreOf(o)); }
    void tapAt(QPointF p)
    {
        stage->processTouch(7, platform::TouchPhase::Began, p);
        stage->processTouch(7, platform::TouchPhase::Ended, p);
    }
    void tapOverlay() { tapAt(QPointF(3, 3)); }
    QStringList actions() const
    {
        QStringList out;
        for (const auto& c : ws.calls())
            out << c.action;
        return out;
    }
    double balanceOf(const QString& nick) { return lobbyPortal.account(nick).value("oi").toDouble(); }
};

// What the effect layer and the news ticker were asked to do: the one place
// the rewards tests read the bars' records.
inline int coinFlies(const mirvo::lobby::Lobby& l) { return l.effectManager->coinFlightsPlayed(); }
inline QStringList notifyCoin(const mirvo::lobby::Lobby& l) { return l.effectManager->lastNotice(); }
inline QStringList tickerMessage(const mirvo::lobby::Lobby& l) { return l.broadCast()->lastRepeat(); }

inline const QStringList& languages()
{
    static const QStringList all{"vi", "en", "ph", "km", "my"};
    return all;
}

} // namespace rewardstest

namespace rewardstest {

// A popup layer of its own on the stage, with the Lobby's art, for the
// screenshots of one popup in every language.
class BareHost : public mirvo::lobby::ILobbyHost {
public:
    explicit BareHost(mirvo::IPreloader* hub) : busy(std::make_shared<mirvo::lobby::WaitingScence>(hub)) {}
    void showBehindLobby(bool v) override { barsVisible = v; }
    mirvo::lobby::WaitingScence* waiting() override { return busy.get(); }
    void logoutNotClearCache() override {}
    std::shared_ptr<mirvo::lobby::WaitingScence> busy;
    bool barsVisible = true;
};

inline void installLobbyArt(platform::AssetManager& assets)
{
    mirvo::PlaceholderArt::install(assets, QStringLiteral("LobbyPlaceholderArt"),
                                   lobbytest::readJson(lobbytest::lobbyAsset("res/LobbyArt.json")));
}

// Saves build/screenshots/rewards/<screen>_<lang>.png through the layout
// audit, by the Lobby's one screenshot path (it knows the running ticker).
inline void shoot(const QString& screen, const QString& lang, platform::Stage& root,
                  testsupport::LayoutAudit audit = {})
{
    lobbytest::shootLobbyScreen(screen, lang, root, {}, &audit, QStringLiteral("rewards"));
}

} // namespace rewardstest
