// The VIP obtain popup and the registration reward: what the obtain record
// shows, its show and its collect over a coin award, the reward's four
// languages, "rrwer" sent once and paid once, the feature flag that shows
// it, and the screenshots in every language.
#include "lobby/popup/RewardsTestKit.h"

#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popupaward/PopupAwardCoin.h"
#include "lobby/popup/popupbonus/PopupBonus.h"
#include "lobby/popup/popupobtain/PopupObtain2.h"

using namespace mirvo::lobby;
using namespace rewardstest;

namespace {

QJsonObject obtainRecord(double cvp, double next, double vpg, int level, int nextLevel, const QList<double>& amounts)
{
    QJsonArray aw;
    for (double a : amounts)
        aw.append(QJsonObject{{"at", 1}, {"av", a}, {"vp", 0}});
    return QJsonObject{{"cvp", cvp}, {"vpg", vpg}, {"cv", QJsonObject{{"vl", level}, {"vp", 0}}},
                       {"nv", QJsonObject{{"vl", nextLevel}, {"vp", next}}}, {"aw", aw}};
}

class Obtain : public RewardsTest {};

TEST_F(Obtain, TheRecordGivesTheBarTheLinesTheLevelsAndTheItemIcons)
{
    PopupObtain2 p(&hub, nullptr, obtainRecord(250, 1000, 50, 0, 1, {5000, 7000, 13000}));
    EXPECT_DOUBLE_EQ(p.percentage, 25);
    EXPECT_EQ(p.txtTop->text(), "You got 50 VP");
    EXPECT_EQ(p.txtBottom->text(), "Need more 750 VP");
    EXPECT_EQ(p.iconCurrent->name(), "vip0");
    EXPECT_EQ(p.iconNext->name(), "vip1");
    EXPECT_EQ(p.nameNext->name(), "localize-text-vip1");
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_EQ(PopupObtain2::itemIcon(5000), "popup-obtain/obtain-icon_0");
    EXPECT_EQ(PopupObtain2::itemIcon(7000), "popup-obtain/obtain-icon_1");
    EXPECT_EQ(PopupObtain2::itemIcon(13000), "popup-obtain/obtain-icon_2");

    PopupObtain2 q(&hub, nullptr, obtainRecord(10, 0, 1, 12, -3, {}));
    EXPECT_EQ(q.currentLevel, 11);
    EXPECT_EQ(q.nextLevel, 0);
    EXPECT_DOUBLE_EQ(q.percentage, 100); // nothing more needed
    EXPECT_EQ(q.txtBottom->text(), "Need more 0 VP");
    PopupObtain2 empty(&hub, nullptr, QJsonObject());
    EXPECT_TRUE(empty.items.empty());
    EXPECT_EQ(empty.txtTop->text(), "You got 0 VP"); // a field left out counts as 0
    PopupObtain2 thin(&hub, nullptr, QJsonObject{{"cvp", 5}});
    EXPECT_EQ(thin.txtBottom->text(), "Need more 0 VP");
    EXPECT_DOUBLE_EQ(thin.percentage, 100);
    mirvo::AppInfo::getInstance().setKeyLanguage("vi");
    PopupObtain2 vi(&hub, nullptr, obtainRecord(0, 10, 0, 2, 3, {}));
    EXPECT_EQ(vi.nameCurrent->name(), "localize-text-vip-vi2");
}

TEST_F(Obtain, ShowsInAFifthOfASecondAndItsCollectTakesTheCoinAwardBeneathDownToo)
{
    signedInLobby();
    lobby->onShowPopupAwardCoin(15000); // an "elpb" reply with both cb and vb
    mirvo::UserInfo::signedInPlayer()->setBalance(140000);
    lobby->onShowPopupObtain(obtainRecord(250, 1000, 50, 3, 4, {15000}));
    PopupManager& layer = *lobby->vipManager;
    auto p = layer.content(PopupManager::contentObtain);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->btnCollect->visible());
    seconds(0.45);
    EXPECT_TRUE(p->btnCollect->visible());
    EXPECT_LT(p->btnCollect->alpha(), 1);
    EXPECT_FALSE(p->anim->visible());
    seconds(0.25);
    EXPECT_DOUBLE_EQ(p->btnCollect->alpha(), 1);
    EXPECT_TRUE(p->anim->visible());
    tapOverlay();
    EXPECT_TRUE(layer.isShow());
    tap(*p->btnCollect);
    EXPECT_FALSE(layer.isShow());
    seconds(4);
    EXPECT_EQ(layer.content(PopupManager::contentObtain), nullptr);
    const ContentPtr beneath = layer.content(PopupManager::contentAwardCoin); // the layer keeps it marked, off screen
    EXPECT_TRUE(!beneath || beneath->isMarked());
    EXPECT_FALSE(layer.isShow());
    EXPECT_EQ(coinFlies(*lobby), 0); // no fly, no notice
    EXPECT_TRUE(notifyCoin(*lobby).isEmpty());
    // The award went without its flight: the card shows the credited balance all the same.
    EXPECT_EQ(lobby->header->coinText(), "140,000");
}

class Bonus : public RewardsTest {
protected:
    std::shared_ptr<PopupBonus> popup()
    {
        return lobby->wheelManager ? lobby->wheelManager->content(PopupManager::contentPopupBonus)
                                   : nullptr;
    }
    std::shared_ptr<PopupBonus> open()
    {
        hub.config.insert("showPopupGetLogWhenReview", true);
        mirvo::AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(hub.config));
        lobby->_afterRegisterSuccess();
        seconds(0.5);
        return popup();
    }
    const platform::Sprite& flag(PopupBonus& p, const QString& code)
    {
        for (const auto& r : p.listDataLang())
            if (r.code == code)
                return *r.item;
        return *p.listDataLang().front().item;
    }
};

TEST_F(Bonus, OpensInPhilippineAndItsFlagsSwitchTheTextsOnly)
{
    signedInLobby();
    mirvo::AppInfo::getInstance().setKeyLanguage("km");
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    auto p = open();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->languageCodeCurrent(), "ph");
    EXPECT_TRUE(p->listDataLang().front().active->visible());
    EXPECT_EQ(p->title, "popup-bonus/txt_bonus_ph");
    EXPECT_TRUE(p->txtContent->text().contains("5,000 Chips")); // the server's rb
    EXPECT_TRUE(p->txtContent->text().contains("OK"));
    EXPECT_EQ(p->txtCancel->text(), "KANSELAHIN");

    tap(flag(*p, "en"));
    EXPECT_EQ(p->languageCodeCurrent(), "en");
    EXPECT_EQ(p->txtContent->text(),
              "Congratulate ! You have received the reward of 5,000 Chips, click OK to get the reward of registration");
    EXPECT_FALSE(p->txtContent->touchable());
    EXPECT_EQ(p->title, "popup-bonus/txt_bonus_en");
    tap(flag(*p, "km"));
    EXPECT_TRUE(p->txtContent->touchable());
    EXPECT_EQ(p->txtContent->format()->font, "KhmerOS");
    const QString before = p->txtContent->text();
    tap(flag(*p, "km")); // the current flag changes nothing
    EXPECT_EQ(p->txtContent->text(), before);
    EXPECT_EQ(mirvo::AppInfo::getInstance().getKeyLanguage(), "km"); // the app's language stays
    EXPECT_FALSE(p->listDataLang().at(1).active->visible());
    // Every language names the amount and what OK does; none promises more for a tap on the text.
    for (const QString code : {"ph", "en", "km", "my"}) {
        SCOPED_TRACE(code.toStdString());
        p->_onChangeLanguage(code);
        EXPECT_TRUE(p->txtContent->text().contains("5,000 Chips"));
        EXPECT_TRUE(p->txtContent->text().contains("OK"));
        EXPECT_FALSE(p->txtContent->text().contains("higit pang"));
    }
}

TEST_F(Bonus, OkSendsTheRequestOnceAndEveryOtherWayOutSendsNothing)
{
    signedInLobby();
    auto p = open();
    ASSERT_TRUE(p);
    tap(*p->btnAccept);
    tap(*p->btnAccept);
    EXPECT_TRUE(p->isSend());
    ASSERT_TRUE(waitFor([&] { return ws.calls("rrwer").size() == 1; }));
    seconds(0.5);
    EXPECT_EQ(ws.calls("rrwer").size(), 1);
    EXPECT_EQ(balanceOf("nova"), 125000 + 5000);
    EXPECT_EQ(popup(), nullptr);
    expectBalanceShown("nova"); // the credit reached the screens

    // Cancel, the text, the close button and the dimmed area only close it.
    const std::vector<std::function<void(PopupBonus&)>> ways{
        [&](PopupBonus& b) { tap(*b.btnCancel); },
        [&](PopupBonus& b) { tap(*b.txtContent); },
        [&](PopupBonus&) { tap(*lobby->wheelManager->getPopupMain()->btnClose); },
        [&](PopupBonus&) { tapOverlay(); }, // also after the sign-in's wheel used this layer
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        auto b = open();
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->isSend()); // a new popup
        ways[i](*b);
        seconds(0.2);
        EXPECT_EQ(popup(), nullptr);
    }
    // A second OK from a new popup is sent, and the portal pays once.
    tap(*open()->btnAccept);
    ASSERT_TRUE(waitFor([&] { return ws.calls("rrwer").size() == 2; }));
    seconds(0.5);
    EXPECT_EQ(balanceOf("nova"), 125000 + 5000);
    expectCleanCalls();
}

TEST_F(Bonus, TheEmbeddedFlagKeepsItAway)
{
    signedInLobby();
    lobby->_afterRegisterSuccess();
    seconds(0.5);
    EXPECT_EQ(popup(), nullptr);
    // The layer may exist (the sign-in's wheel used it); nothing shows on it.
    EXPECT_FALSE(lobby->wheelManager && lobby->wheelManager->isShow());
}

class ObtainBonusScreens : public RewardsTest {};

TEST_F(ObtainBonusScreens, BothInEveryLanguage)
{
    signedInLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    hub.config.insert("showPopupGetLogWhenReview", true);
    mirvo::AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(hub.config));
    for (const QString& lang : languages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        lobby->onShowPopupObtain(obtainRecord(250, 1000, 50, 2, 3, {5000, 7000, 13000}));
        seconds(1);
        shoot("vip_obtain", lang, *stage);
        lobby->vipManager->hideAllPopup();
        tick(3);
        lobby->_afterRegisterSuccess();
        seconds(0.5);
        auto b = lobby->wheelManager->content(PopupManager::contentPopupBonus);
        ASSERT_TRUE(b);
        // The popup shows its own language at first; the shot shows the language of the run.
        b->_onChangeLanguage(lang == "vi" ? QStringLiteral("ph") : lang);
        shoot("registration_reward", lang, *stage);
        lobby->wheelManager->hideAllPopup();
        tick(3);
    }
}

} // namespace
