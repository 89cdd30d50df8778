// The Lobby against the test portal: the server configuration (enciphered),
// the cached sign-in with its refresh and renewal, late replies after the
// Lobby was cleared, and the screenshots of what the player sees.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbanner/PopupBanner.h"
#include "platform/runtime/Network.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

using namespace mirvo::lobby;
using lobbytest::LobbyRoad;
using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

namespace {

TEST_F(LobbyRoad, ASignedOutLobbyReadsTheEncipheredConfigurationAndItsLists)
{
    makeLobby();
    EXPECT_EQ(hub.hideLoadingCalls.size(), 1);
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess() && ws.calls().size() >= 4; }));
    frames(10);
    // Sent in this order; the portal may take them in over parallel connections.
    QStringList first = actions().mid(0, 4);
    first.sort();
    EXPECT_EQ(first, (QStringList{"gbc", "gbn", "gc", "gg"}));
    EXPECT_EQ(ws.calls("gbn").first().fields.value("btn"), "6");
    EXPECT_TRUE(ws.calls("gu").isEmpty()); // no sign-in kind stored
    expectCleanCalls();

    const QJsonObject outLink = hub.getConfigData().value("OUT_LINK").toObject();
    EXPECT_EQ(outLink.value("LinkFanpage").toString(), "https://fanpage.example.test/mirvo");
    EXPECT_EQ(outLink.value("LinkPrivacy").toString(), "https://example.test/privacy"); // read outside the cipher
    EXPECT_EQ(LobbyManifest::get().value("AwardRegNormal").toDouble(), 5000);
    EXPECT_FALSE(LobbyManifest::isReview());
    EXPECT_FALSE(mirvo::AppInfo::getInstance().hasLogin());
    EXPECT_FALSE(lobby->header->userInfoVisible());
    // "gg" may be answered after the configuration (parallel connections).
    EXPECT_TRUE(runUntil([&] { return AppData::getListGames().isArray(); }));
    // The usage record of the entry carries the newest announced version.
    ASSERT_TRUE(runUntil([&] { return !ws.beacons().isEmpty(); }));
    EXPECT_TRUE(ws.beacons().first().contains("|2|fl|"));
}

TEST_F(LobbyRoad, AFailedConfigurationIsAskedAgainWhenTheNetworkReturns)
{
    ws.script("gc", Answer::refused(0, 1000));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_FALSE(lobby->isGetConfigSuccess());
    EXPECT_TRUE(hub.notify.shown.first().endsWith("[1000]"));
    mirvo::AppInfo::getInstance().callBackNetwork(true, false);
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    EXPECT_EQ(ws.calls("gc").size(), 2);
    // Once applied, a returning network asks nothing more.
    mirvo::AppInfo::getInstance().callBackNetwork(true, false);
    frames(30);
    EXPECT_EQ(ws.calls("gc").size(), 2);
}

TEST_F(LobbyRoad, AConfigurationThatCannotBeDecipheredIsAFailedOne)
{
    ws.script("gc", Answer::ok(QJsonObject{{"m", 1}, {"e", "not a cipher text"}, {"up", "https://example.test/p"}}));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.first(), hub.lobbyLanguage.textGame("error_code_api_not_return_callback") + " [6666]");
    EXPECT_FALSE(lobby->isGetConfigSuccess());
    EXPECT_FALSE(hub.getConfigData().value("OUT_LINK").toObject().contains("LinkPrivacy")); // nothing applied
    mirvo::AppInfo::getInstance().callBackNetwork(true, false);
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    EXPECT_EQ(ws.calls("gc").size(), 2);
}

TEST_F(LobbyRoad, ThinRepliesShowTheNoReplyNoticeAndChangeNothing)
{
    // A refusal without a code, or with one that is no number, shows 6666.
    for (const QJsonObject& refusal : {QJsonObject{{"r", 0}}, QJsonObject{{"r", 0}, {"c", "1000"}}}) {
        hub.notify.shown.clear();
        ws.script("gc", Answer::json(refusal));
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
        EXPECT_TRUE(hub.notify.shown.first().endsWith("[6666]")) << hub.notify.shown.first().toStdString();
        EXPECT_FALSE(lobby->isGetConfigSuccess());
        lobby->clear();
        lobby->removeFromParent(true);
    }
    // A reward that is not a number leaves the manifest's own.
    lobbyPortal.setPlainConfig(true);
    ws.script("gc", Answer::ok(QJsonObject{{"rb", "500"}, {"rf", QJsonValue()}}));
    hub.notify.shown.clear();
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    EXPECT_EQ(LobbyManifest::get().value("AwardRegNormal").toDouble(), 0);
    EXPECT_EQ(LobbyManifest::get().value("AwardRegFb").toDouble(), 0);
    // A refresh whose success carries no record signs nobody in: no chain, no notice.
    lobby->clear();
    lobby->removeFromParent(true);
    cacheSignIn("nova");
    ws.script("gu", Answer::ok(QJsonValue()));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return !ws.calls("gu").isEmpty(); }));
    settle();
    EXPECT_TRUE(ws.calls("edb").isEmpty());
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), 125000); // the cached record's, untouched
    EXPECT_EQ(lobby->header->shownName(), "Nova");
}

TEST_F(LobbyRoad, AddressesFromTheReplyAreUsedOnlyWhenTheyAreWebAddresses)
{
    lobbyPortal.setPlainConfig(true);
    ws.script("gc", Answer::ok(QJsonObject{{"lf", "javascript:alert(1)"}, {"ls", "http://support.example.test/"},
                                           {"ih", "file:///etc/"}, {"up", "https://"},
                                           {"ah", "https://articles.example.test/"}, {"ir", true}}));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    const QJsonObject outLink = hub.getConfigData().value("OUT_LINK").toObject();
    EXPECT_FALSE(outLink.contains("LinkFanpage"));
    EXPECT_FALSE(outLink.contains("LinkSupport"));
    EXPECT_FALSE(outLink.contains("ImageHost"));
    EXPECT_FALSE(outLink.contains("LinkPrivacy"));
    EXPECT_EQ(outLink.value("ArticleHost").toString(), "https://articles.example.test/");
    EXPECT_TRUE(LobbyManifest::isReview());
    EXPECT_TRUE(lobby->header->isModeReview);
    EXPECT_FALSE(LobbyManifest::get().value("isShowIAP").toBool()); // absent counts as false
}

TEST_F(LobbyRoad, ACachedSignInShowsTheCacheAndRefreshesWithGu)
{
    cacheSignIn("nova");
    makeLobby();
    EXPECT_TRUE(mirvo::AppInfo::getInstance().hasLogin()); // from the cache, before any reply
    EXPECT_EQ(lobby->header->shownName(), "Nova");
    // The refresh's success runs the after-sign-in chain, which checks the daily wheel.
    ASSERT_TRUE(runUntil([&] { return ws.calls("edb").size() == 1 && ws.calls("gbc").size() == 1 && LoginApi::jackpotNum == 7; }));
    QStringList sent = actions();
    sent.removeAll("edb");
    sent.removeAll("elpb");
    sent.removeAll("gbn");
    sent.removeAll("egh"); // the time bonus, asked by the chain
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"gbc", "gc", "gg", "gu"})); // the refresh with false: no deposit refresh, no reload
    EXPECT_EQ(ws.calls("gbn").first().fields.value("btn"), "6");
    EXPECT_EQ(ws.calls("gu").first().tokenUsed, "tok-nova-1");
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), 125000); // nova has no sign-in award
    EXPECT_EQ(lobby->footer->_btnJackpot->badgeText(), "7");
    EXPECT_TRUE(lobby->footer->_btnJackpot->badgeVisible());
    expectCleanCalls();
}

TEST_F(LobbyRoad, AnExpiredTokenIsRenewedOnceAndTheRefreshSentAgain)
{
    cacheSignIn("nova");
    // Answered once the Lobby's other first calls are in: a call still signed
    // with the old token after the renewal would have the client renew on its own.
    ws.script("gu", Answer::ok(QJsonValue(), JsonKeys::ERROR_TOKEN_EXPIRE).after(300));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() == 2 && LoginApi::jackpotNum == 7; }));
    frames(30);
    EXPECT_EQ(ws.calls("ReNewToken").size(), 1);
    EXPECT_EQ(ws.calls("ReNewToken").first().fields.value("tk"), "tok-nova-1");
    EXPECT_EQ(ws.calls("gu").last().tokenUsed, "renewed-1");
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    EXPECT_TRUE(mirvo::AppInfo::getInstance().hasLogin());
    expectCleanCalls();
}

TEST_F(LobbyRoad, ALoginElsewhereAfterARenewalSignsOutOnceInsteadOfLooping)
{
    cacheSignIn("nova");
    ws.script("gu", Answer::ok(QJsonValue(), JsonKeys::ERROR_LOGIN_OTHER).after(300)); // as above
    ws.script("gu", Answer::ok(QJsonValue(), JsonKeys::ERROR_LOGIN_OTHER));
    ws.script("gu", Answer::ok(QJsonValue(), JsonKeys::ERROR_LOGIN_OTHER));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    frames(120);
    EXPECT_EQ(ws.calls("ReNewToken").size(), 1);
    EXPECT_EQ(ws.calls("gu").size(), 2);
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.first(),
              hub.lobbyLanguage.textGame("error_login_other") + " [1005]");
    EXPECT_FALSE(mirvo::AppInfo::getInstance().hasLogin());
    EXPECT_FALSE(lobby->header->userInfoVisible());
    // The stored sign-in stays: the next Lobby tries again.
    EXPECT_EQ(mirvo::AppInfo::getInstance().getKeyLogin(), mirvo::AppInfo::USERNAME_PASSWORD);
}

TEST_F(LobbyRoad, ATokenThatCannotBeRenewedSignsOutOnceAsALoginElsewhere)
{
    signedInLobby();
    hub.notify.shown.clear();
    ws.expireToken();
    for (int i = 0; i < 12; ++i)
        ws.script("ReNewToken", Answer::expired());
    // Calls after the sign-in, all answered 1002, and so is every renewal.
    for (int i = 0; i < 3; ++i)
        lobby->updateDepositInfo();
    ASSERT_TRUE(runUntil([&] { return !mirvo::AppInfo::getInstance().hasLogin(); }));
    settle(400); // the renewals' retries and any late answer
    const QString loginOther = hub.lobbyLanguage.textGame("error_login_other") + " [1005]";
    EXPECT_EQ(hub.notify.shown.count(loginOther), 1) << hub.notify.shown.join(" | ").toStdString();
    for (const QString& shown : hub.notify.shown)
        EXPECT_FALSE(shown.endsWith("[6666]")) << shown.toStdString();
    EXPECT_EQ(hub.notify.shown.last(), loginOther);
    EXPECT_FALSE(lobby->header->userInfoVisible());
    EXPECT_EQ(LoginApi::myCoin(), 0);
}

TEST_F(LobbyRoad, RepliesAfterTheLobbyWasClearedReachNothingOfIt)
{
    cacheSignIn("nova");
    ws.script("gc", Answer::ok(QJsonObject{{"lf", "https://late.example.test/"}}).after(200));
    ws.script("gu", Answer::ok(QJsonValue(), JsonKeys::ERROR_USER_NOT_LOGIN).after(200));
    makeLobby();
    frames(2);
    lobby->clear();
    EXPECT_EQ(lobby->popupManager, nullptr);
    ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() == 1; }));
    frames(60);
    for (int i = 0; i < 20; ++i)
        testsupport::spinUntil([] { return false; }, 5), frames(1);
    EXPECT_FALSE(hub.getConfigData().value("OUT_LINK").toObject().contains("LinkFanpage"));
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

TEST_F(LobbyRoad, ALobbyAfterAnotherTakesOverAndNothingOfTheFirstSurvives)
{
    auto first = makeLobby();
    first->popupManager->showGiftCode();
    first->waitingScence->show();
    EXPECT_EQ(Lobby::getInstance(), first.get());
    const platform::TexturePtr shown = platform::Texture::fromColor(8, 8, Qt::red); // a view still shows it
    AppData::textureCache().add("https://img.example.test/a.png", shown);
    first->clear();
    // The texture cache goes with its textures; the next use makes a new one.
    EXPECT_TRUE(shown->isDisposed());
    EXPECT_FALSE(AppData::hasTextureCache());
    EXPECT_FALSE(AppData::textureCache().has("https://img.example.test/a.png"));
    first->clear(); // a second clear finds nothing left
    EXPECT_EQ(Lobby::getInstance(), first.get()); // until the next one is built
    first->removeFromParent(true);
    lobby.reset();
    std::weak_ptr<Lobby> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(Lobby::getInstance(), nullptr);

    mirvo::AppInfo::getInstance().isNetwork = false;
    auto options = std::make_shared<mirvo::ModuleOptions>();
    options->isOpenPurchase = true;
    makeLobby(options);
    EXPECT_EQ(Lobby::getInstance(), lobby.get());
    EXPECT_TRUE(lobby->isOpenPurchase());
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.first(), hub.lobbyLanguage.textGeneral("CheckInternet"));
    frames(200); // the first Lobby's tweens and timers are gone with it
}

TEST_F(LobbyRoad, SignOutCodesAndTheSettingsSignOut)
{
    cacheSignIn("nova");
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return LoginApi::jackpotNum == 7; }));
    auto& app = mirvo::AppInfo::getInstance();
    // A code that voids the sign-in: signed out first, the shown popup closes, then the notice.
    lobby->popupManager->showGiftCode();
    lobby->popupManager->showNotifyByErrorCode(JsonKeys::ERROR_USER_NOT_LOGIN);
    EXPECT_FALSE(app.hasLogin());
    EXPECT_FALSE(lobby->popupManager->isShow());
    EXPECT_FALSE(lobby->header->userInfoVisible());
    EXPECT_FALSE(lobby->footer->_btnJackpot->badgeVisible());
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGame("error_user_not_login") + " [999]");
    EXPECT_EQ(app.getKeyLogin(), mirvo::AppInfo::USERNAME_PASSWORD); // the quiet sign-out keeps it
    // The same code while signed out shows the notice only.
    lobby->popupManager->showGiftCode();
    lobby->popupManager->showNotifyByErrorCode(JsonKeys::ERROR_USER_NOT_LOGIN);
    EXPECT_TRUE(lobby->popupManager->isShow());
    lobby->popupManager->logoutFromSetting();
    EXPECT_EQ(app.getKeyLogin(), 0);
    frames(2);

    // Refusals of one void sign-in say it once while its notice is up, through
    // any of the Lobby's layers; a later Lobby's own refusal is not silenced
    // by an earlier Lobby's notice.
    const auto notices = hub.notify.shown.size();
    lobby->popupManager->showNotifyByErrorCode(JsonKeys::ERROR_TOKEN_INVALID);
    lobby->popupManager->showNotifyByErrorCode(JsonKeys::ERROR_TOKEN_INVALID);
    lobby->bannerManager->showNotifyByErrorCode(JsonKeys::ERROR_TOKEN_INVALID);
    EXPECT_EQ(hub.notify.shown.size(), notices + 1);
    ASSERT_TRUE(hub.notify.isShow());
    makeLobby();
    lobby->popupManager->showNotifyByErrorCode(JsonKeys::ERROR_TOKEN_INVALID);
    EXPECT_EQ(hub.notify.shown.size(), notices + 2);
    frames(2);
}

TEST_F(LobbyRoad, ThePaymentMenuRefreshReadsItsFlags)
{
    cacheSignIn("nova");
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return LoginApi::jackpotNum == 7; }));
    ws.script("gu", Answer::ok(QJsonObject{{"isd", true}, {"isw", false}, {"hui", 2}}));
    lobby->updateDepositInfo();
    ASSERT_TRUE(runUntil([&] { return hub.userInfo()->HasUpdateInfo() == 2; }));
    EXPECT_TRUE(hub.userInfo()->IsShowDeposit());
    EXPECT_FALSE(hub.userInfo()->IsShowWithdraw());
    EXPECT_FALSE(hub.userInfo()->IsShowTransfer()); // absent counts as false
    ws.script("gu", Answer::ok(QJsonObject{{"m", 1}, {"isd", false}})); // enciphered: ignored
    ws.script("gu", Answer::ok(QJsonValue(), 1000));
    lobby->updateDepositInfo();
    lobby->updateDepositInfo();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_TRUE(hub.userInfo()->IsShowDeposit());
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1000]"));
}

TEST_F(LobbyRoad, OnlyTheMainLayerAnswersTheBackKey)
{
    makeLobby();
    lobby->bannerManager->showGiftCode();
    mirvo::AppInfo::getInstance().callBackHandleBack();
    EXPECT_TRUE(lobby->bannerManager->isShow());
    lobby->popupManager->showGiftCode();
    mirvo::AppInfo::getInstance().callBackHandleBack();
    EXPECT_FALSE(lobby->popupManager->isShow());
    frames(2);
}

TEST_F(LobbyRoad, ThePopupBannerAndTheFooterBannersKeepSeparateSlots)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return AppData::listBannerCached.has_value(); }));
    frames(10);
    const QJsonArray footer = AppData::listBannerCached->value(QString::number(AppData::SLOT_FOOTER)).toArray();
    ASSERT_EQ(footer.size(), 1);
    ws.script("gbn", Answer::refused(0, 1001));
    lobby->bannerManager->showBanner(); // fails: nothing of the footer's list changes
    frames(30);
    lobby->bannerManager->showBanner();
    ASSERT_TRUE(runUntil([&] { return lobby->bannerManager->isShow(); }));
    EXPECT_EQ(AppData::listBannerCached->value(QString::number(AppData::SLOT_FOOTER)).toArray(), footer);
    EXPECT_EQ(AppData::listBannerCached->value(QString::number(AppData::SLOT_POPUP)).toArray().first().toObject().value("k"),
              "p1");
    EXPECT_EQ(ws.calls("gbn").last().fields.value("bnt"), "4");
    expectCleanCalls();
}

// The banner layer takes no touch while its popup's pictures load: the
// player sees the Lobby and can use it. Once shown, its dimmer closes it.
TEST_F(LobbyRoad, TheLobbyTakesTapsWhileTheBannerLoadsAndTheShownBannersDimmerClosesIt)
{
    portal.putFile("/banners/slow.png", lobbytest::png(904, 500, QColor(220, 120, 40)));
    portal.delay("/banners/slow.png", 4000);
    // The popup banner's one picture is slow; the footer keeps the seed's banners.
    const QJsonArray slow{QJsonObject{{"k", "s"}, {"i", portal.httpsUrl("/banners/slow.png")}, {"at", 0}}};
    const QJsonValue footer = lobbyPortal.seed().value("banners").toObject().value("footer");
    ws.handleAction("gbn", [&](const WebServicePortal::Call& call) {
        return Answer::ok(call.fields.value("bnt") == "4" ? QJsonValue(slow) : footer);
    });
    cacheSignIn("nova"); // no sign-in award, no wheel turn: nothing else opens
    makeLobby();
    PopupManager& banners = *lobby->bannerManager;
    ASSERT_TRUE(runUntil([&] { return banners.content(PopupManager::contentBanner) != nullptr; }));
    settle();
    ASSERT_FALSE(banners.isShow());
    auto onBannerLayer = [&](QPointF p) {
        for (platform::DisplayObject* hit = stage->hitTest(p); hit; hit = hit->parent())
            if (hit == &banners)
                return true;
        return false;
    };
    const QPointF setting = lobby->header->btnSetting->getBounds(stage.get()).center();
    for (const QPointF p : {QPointF(3, 3), QPointF(640, 360), setting})
        EXPECT_FALSE(onBannerLayer(p)) << p.x() << "," << p.y();
    stage->processTouch(1, platform::TouchPhase::Began, setting);
    stage->processTouch(1, platform::TouchPhase::Ended, setting);
    ASSERT_TRUE(runUntil([&] { return lobby->popupManager->isShow(); }));
    lobby->popupManager->hidePopup();
    frames(30);

    // The picture arrives: the popup shows over the Lobby, and a tap on its dimmer closes it.
    ASSERT_TRUE(runUntil([&] { return banners.isShow(); }, 600));
    frames(40);
    EXPECT_TRUE(onBannerLayer(QPointF(3, 3)));
    EXPECT_TRUE(onBannerLayer(setting));
    stage->processTouch(2, platform::TouchPhase::Began, QPointF(3, 3));
    stage->processTouch(2, platform::TouchPhase::Ended, QPointF(3, 3));
    frames(30);
    EXPECT_FALSE(banners.isShow());
    EXPECT_FALSE(onBannerLayer(setting));
    expectCleanCalls();
}

TEST_F(LobbyRoad, EveryRankingRequestEndsInExactlyOneAnswer)
{
    AppData::hub = &hub;
    int answers = 0;
    std::optional<mirvo::WebReply> last;
    // A refusal is answered as it came, after one request, and is not kept.
    ws.script("EventBoxTop", Answer::refused(0, 1001));
    AppData::getAPIRankData([&](const std::optional<mirvo::WebReply>& r) { ++answers, last = r; });
    ASSERT_TRUE(runUntil([&] { return answers > 0; }));
    frames(30);
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->handled());
    EXPECT_EQ(last->noticeCode(), 1001);
    EXPECT_EQ(ws.calls("EventBoxTop").size(), 1);

    answers = 0;
    ws.script("EventBoxTop", Answer::hang());
    mirvo::WebserviceApi::getInstance().setRequestTimeout(500);
    AppData::getAPIRankData([&](const std::optional<mirvo::WebReply>& r) { ++answers, last = r; });
    ASSERT_TRUE(runUntil([&] { return answers > 0; }));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(last);

    answers = 0;
    AppData::getAPIRankData([&](const std::optional<mirvo::WebReply>& r) { ++answers, last = r; });
    ASSERT_TRUE(runUntil([&] { return answers > 0; }));
    ASSERT_TRUE(last);
    AppData::getAPIRankData([&](const std::optional<mirvo::WebReply>& r) { ++answers, last = r; });
    ASSERT_TRUE(runUntil([&] { return answers > 1; }));
    EXPECT_EQ(ws.calls("EventBoxTop").size(), 3); // the second came from the cache
}

TEST_F(LobbyRoad, ASignInShowsTheServersBalanceEverywhere)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    mirvo::UserInfo::signedInPlayer()->setBalance(1.0, 0); // what a signed-out record may hold
    bool done = false;
    LoginApi::onCallSignIn("nova", LobbyPortal::passwordDigest("nova-pass-1"), "",
                           [&](const QString&, const QString&) { done = true; }, [&](int) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done && !ws.calls("elpb").isEmpty(); }));
    settle();
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->VipLevel(), 3);
    expectBalanceShown("nova");
    expectCleanCalls();
}

TEST_F(LobbyRoad, PasswordCallsSendTheDigestOverHttpsOnly)
{
    LoginApi::hub = &hub;
    LoginApi::userInfo = hub.userInfo();
    LoginApi::macIdAddress = hub.device.FingerDeviceID();
    const QString digest = hub.web.md5HashPassword("nova-pass-1");
    EXPECT_EQ(digest, LobbyPortal::passwordDigest("nova-pass-1"));
    QString signedInAs;
    LoginApi::onCallSignIn("nova", digest, "push:0:66", [&](const QString& nn, const QString&) { signedInAs = nn; },
                           [](int) {});
    ASSERT_TRUE(runUntil([&] { return !signedInAs.isEmpty(); }));
    EXPECT_EQ(signedInAs, "nova");
    EXPECT_TRUE(ws.calls("lf").first().secure);
    EXPECT_EQ(ws.calls("lf").first().fields.value("pw"), digest);
    EXPECT_EQ(ws.calls("lf").first().fields.value("mid"), "finger-1");
    expectCleanCalls();

    // Over plain HTTP the call is refused before anything is sent.
    hub.config.insert("wsFullPath", ws.httpUrl());
    int code = 0;
    LoginApi::onCallSignIn("nova", digest, "", {}, [&](int c) { code = c; });
    ASSERT_TRUE(runUntil([&] { return code != 0; }));
    EXPECT_EQ(code, JsonKeys::ERROR_CODE_API_NOT_RETURN_CALLBACK);
    EXPECT_EQ(ws.calls("lf").size(), 1);
}

TEST_F(LobbyRoad, TheFingerprintIdGoesAsMidOnlyWithTheCallsThatCarryItAndOnlyWhenPresent)
{
    int round = 0;
    for (const QString finger : {"finger-1", ""}) {
        SCOPED_TRACE(finger.toStdString());
        ++round;
        ws.clearScripts();
        hub.device.finger = finger;
        cacheSignIn("nova");
        const auto refreshes = ws.calls("gu").size();
        makeLobby(); // takes the id from the device
        ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() > refreshes && LoginApi::jackpotNum == 7; }));
        bool done = false;
        LoginApi::onCallPlayNow("push:0:66", [&] { done = true; }, [&](int) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_EQ(ws.calls("pn").size(), round);
        const auto pn = ws.calls("pn").last();
        EXPECT_EQ(pn.fieldOrder.contains("mid"), !finger.isEmpty());
        EXPECT_EQ(pn.fields.value("mid"), finger);
        EXPECT_TRUE(pn.signatureChecked && pn.signatureOk); // mid is not signed
        EXPECT_FALSE(ws.calls("gu").last().fieldOrder.contains("mid")); // the refresh never carries it
        EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        LoginApi::reset();
    }
}

TEST_F(LobbyRoad, GoingBackToTheBannerPopupRestoresItsMappedSize)
{
    // A screen wider than the design: mapped sizes differ from layer units.
    auto& app = mirvo::AppInfo::getInstance();
    app.scaleX = 1.2;
    app.scaleY = 1;
    app.appScale = 1.2;
    makeLobby();
    const QPointF mapped = app.getPointPositionToScreen(904, 500);
    ASSERT_NE(mapped.x(), 904);
    PopupManager& layer = *lobby->bannerManager;
    layer.showBanner();
    ASSERT_TRUE(runUntil([&] { return layer.isShow(); })); // once its pages have loaded
    // The footer's own banner request may come in after it.
    const auto banners = ws.calls("gbn");
    EXPECT_TRUE(std::any_of(banners.begin(), banners.end(), [](const auto& c) { return c.fields.value("bnt") == "4"; }));
    EXPECT_EQ(layer.getPopupMain()->currentContent()->id, JsonKeys::ID_POPUP_BANNER);
    EXPECT_DOUBLE_EQ(layer.getPopupMain()->frameWidth(), 904); // not mapped when first shown
    layer.showGiftCode();
    frames(30);
    EXPECT_DOUBLE_EQ(layer.getPopupMain()->frameWidth(), 640);
    layer.hidePopup();
    EXPECT_EQ(layer.getPopupMain()->currentContent()->id, JsonKeys::ID_POPUP_BANNER);
    EXPECT_DOUBLE_EQ(layer.getPopupMain()->frameWidth(), int(mapped.x()));
    EXPECT_DOUBLE_EQ(layer.getPopupMain()->frameHeight(), int(mapped.y()));
    layer.hideAllPopup();
    frames(2);
}

TEST_F(LobbyRoad, EveryEntryLogsTheShownLobbyWithTheUserOrTheDevice)
{
    makeLobby(); // signed out: the device stands in for the user
    ASSERT_TRUE(runUntil([&] { return ws.beacons().size() == 1; }));
    EXPECT_TRUE(ws.beacons().last().startsWith("66|777|2|fl|hw-lobby-test|")) << ws.beacons().last().toStdString();
    lobby->clear();
    lobby->removeFromParent(true);
    lobby.reset();

    cacheSignIn("nova");
    hub.config.insert("modules", QJsonObject()); // no Lobby record: no announced version
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return ws.beacons().size() == 2; }));
    const int userId = mirvo::UserInfo::signedInPlayer()->UserID();
    ASSERT_GT(userId, 0);
    EXPECT_EQ(ws.beacons().last(), QString("66|777|-1|fl|%1").arg(userId));
}

// --- what the player sees ---------------------------------------------------

TEST_F(LobbyRoad, ScreenshotsOfTheLobby)
{
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
        frames(30);
        EXPECT_FALSE(lobbytest::shootLobbyScreen("signed_out", lang, *stage).isEmpty());
        lobby->popupManager->showChooseLanguage();
        frames(30);
        EXPECT_FALSE(lobbytest::shootLobbyScreen("framed_popup", lang, *stage).isEmpty());
        lobby->popupManager->hideAllPopup();
        lobby->popupManager->showWaiting();
        frames(20);
        EXPECT_FALSE(lobbytest::shootLobbyScreen("busy_overlay", lang, *stage).isEmpty());
        lobby->waitingScence->hide();
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
}

TEST_F(LobbyRoad, ScreenshotsOfAResultCodeBox)
{
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
        auto box = std::make_shared<mirvo::PopupNotify>(&hub, &hub.lobbyLanguage, &hub.assets);
        stage->addChild(box);
        hub.realNotify = box.get();
        lobby->popupManager->showNotifyByErrorCode(JsonKeys::ERROR_LOGIN_OTHER);
        frames(40);
        EXPECT_FALSE(lobbytest::shootLobbyScreen("result_code_box", lang, *stage).isEmpty());
        hub.realNotify = nullptr;
        box->removeFromParent(true);
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
}

} // namespace
