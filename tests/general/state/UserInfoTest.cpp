#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/state/UserInfo.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QJsonDocument>

#include <cmath>
#include <map>
#include <sys/inotify.h>
#include <unistd.h>
#include <limits>
#include <optional>
#include <vector>

using namespace mirvo;

class UserInfoTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        AppInfo::resetForTests();
        UserInfo::resetForTests();
        AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(QJsonObject{
            {"OUT_LINK", QJsonObject{{"ImageHost", "https://img.example/"}, {"ImageHostAvatar", "https://av.example/"}}}}));
    }
};

TEST_F(UserInfoTest, ParsesTextValuesOfACachedRecord)
{
    UserInfo* u = UserInfo::makeSignedInPlayer(66, nullptr);
    EXPECT_EQ(u->Coin(), 0); // no balance yet is 0, never NaN
    u->parseDataLogin(QJsonObject{{"ui", "42"}, {"vl", "3"}, {"oi", "1500"}, {"dn", "Bob"}, {"tk", "t1"},
                                  {"au", "x/y.png"}, {"ict", true}, {"ihd", "2"}, {"vii", "vip/3.png"}});
    EXPECT_EQ(u->UserID(), 42);
    EXPECT_EQ(u->VipLevel(), 3);
    EXPECT_EQ(u->Coin(), 1500);
    EXPECT_EQ(u->DisplayName(), "Bob");
    EXPECT_EQ(u->Avatar(), "https://av.example/y.png");
    EXPECT_EQ(u->VipImage(), "https://img.example/vip/3.png");
    EXPECT_TRUE(u->IsFirtsReg());
    EXPECT_EQ(u->HasUpdateInfo(), 2);
    EXPECT_EQ(u->VipInfo()->value("Level").toInt(), 3);
    EXPECT_EQ(u->getFullPathImage("https://cdn.example/a.png"), "https://cdn.example/a.png");
    // Written through to the stores for the next start.
    EXPECT_EQ(AppInfo::getInstance().getDataCustom("Coin"), "1500");
    EXPECT_EQ(InfoStorageData::getData("UserID"), "42");
    EXPECT_EQ(InfoStorageData::getData("Token"), "t1");
    // The token is a secret: not in the named stores' files.
    EXPECT_FALSE(readFile(platform::SharedStore::get("sgkey").filePath()).contains("t1"));
    EXPECT_FALSE(readFile(platform::SharedStore::get("dataUserTelk6").filePath()).contains("\"t1\""));
}

// Each store file that a sign-in reply changes is replaced once, not once a
// field (every replacement waits for the disk), and the record is on disk
// when a watcher of the balance hears of it.
TEST_F(UserInfoTest, ASignInReplyReplacesEachStoreFileOnceBeforeItsWatchersHear)
{
    UserInfo* u = UserInfo::makeSignedInPlayer(66, nullptr);
    u->setBalance(1.0);
    const QString dir = QFileInfo(platform::SharedStore::get("sgkey").filePath()).absolutePath();
    ASSERT_TRUE(QDir(dir).exists());
    const int fd = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(fd, 0);
    // Each replacement is written to a new file of its own name first (the
    // kernel would fold repeated events of one name into one).
    ASSERT_GE(inotify_add_watch(fd, QFile::encodeName(dir).constData(), IN_CREATE), 0);
    QJsonObject onDisk;
    auto watch = u->watchBalance([&](const UserInfo&) {
        onDisk = QJsonDocument::fromJson(readFile(platform::SharedStore::get("dataUserTelk6").filePath())).object();
    });
    u->parseDataLogin(QJsonObject{{"ui", 42}, {"tk", "t1"}, {"dn", "Bob"}, {"nn", "bob"}, {"au", "a.png"}, {"oi", 1500},
                                  {"vl", 2}});
    std::map<std::string, int> replaced;
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            ++replaced[QString::fromUtf8(reinterpret_cast<inotify_event*>(p)->name).section('.', 0, 0).toStdString()];
    close(fd);
    EXPECT_EQ(replaced, (std::map<std::string, int>{{"dataUserTelk6", 1}, {"sgkey", 1}}));
    EXPECT_EQ(onDisk.value("Coin").toString(), "1500");
    EXPECT_EQ(onDisk.value("UserID").toString(), "42");
    EXPECT_EQ(onDisk.value("DisplayName").toString(), "Bob");
    EXPECT_EQ(AppInfo::getInstance().getDataCustom("VipLevel"), "2");
    EXPECT_EQ(InfoStorageData::getData("Token"), "t1");
    // A sign-out's empty record: while it is read, the store answers with its
    // new values already (player 0 no longer pairs with the token).
    u->parseDataLogin(QJsonObject{});
    EXPECT_EQ(u->UserID(), 0);
    EXPECT_EQ(u->Token(), "");
    EXPECT_EQ(InfoStorageData::getData("Token"), "");
    // Outside a reply each change is written at once, as before.
    u->setBalance(1600.0);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(platform::SharedStore::get("dataUserTelk6").filePath()))
                  .object()
                  .value("Coin")
                  .toString(),
              "1600");
}

TEST_F(UserInfoTest, AReplyWithoutTokenOrFlashVarsKeepsThem)
{
    UserInfo* u = UserInfo::makeSignedInPlayer(66, nullptr);
    u->parseDataLogin(QJsonObject{{"ui", 7}, {"tk", "keep-me"}, {"sv", QJsonObject{{"fv", "a=1"}}}});
    u->parseDataLogin(QJsonObject{{"ui", 7}, {"tk", ""}, {"sv", QJsonObject{{"x", 1}}}});
    EXPECT_EQ(u->Token(), "keep-me");
    EXPECT_EQ(InfoStorageData::getData("Token"), "keep-me");
    EXPECT_EQ(u->FlashVars(), "a=1");
    // A reply for another account without a token drops the previous
    // player's token instead of pairing it with the new id.
    u->parseDataLogin(QJsonObject{{"ui", 8}});
    EXPECT_EQ(u->UserID(), 8);
    EXPECT_EQ(u->Token(), "");
    EXPECT_EQ(InfoStorageData::getData("Token"), "");
    u->parseDataLogin(QJsonObject{{"ui", "not a number"}});
    EXPECT_EQ(u->UserID(), 0);
}

TEST_F(UserInfoTest, AStoredTokenIsKeptOnlyForTheStoredUser)
{
    ASSERT_TRUE(InfoStorageData::saveData("UserID", "7").ok());
    ASSERT_TRUE(InfoStorageData::saveData("Token", "stored").ok());
    UserInfo* u = UserInfo::makeSignedInPlayer(66, nullptr);
    u->parseDataLogin(QJsonObject{{"ui", 7}});
    EXPECT_EQ(u->Token(), "stored");
    u->parseDataLogin(QJsonObject{{"ui", 9}});
    EXPECT_EQ(u->Token(), "");
    EXPECT_EQ(InfoStorageData::getData("UserID"), "9");
    EXPECT_EQ(InfoStorageData::getData("Token"), "");
}

TEST_F(UserInfoTest, StoredIdentityAnswersBeforeSignInAndOtherPlayersWriteNothing)
{
    ASSERT_TRUE(InfoStorageData::saveData("UserID", "42").ok());
    ASSERT_TRUE(InfoStorageData::saveData("GameLang", "vi").ok());
    UserInfo* me = UserInfo::makeSignedInPlayer(66, nullptr);
    EXPECT_EQ(me->UserID(), 42);
    EXPECT_EQ(me->GameLang(), "vi");
    EXPECT_EQ(InfoStorageData::getData("ChannelID"), "66");

    UserInfo other(0, nullptr);
    other.parseDataLogin(QJsonObject{{"ui", 9}, {"tk", "theirs"}, {"oi", 5}});
    EXPECT_EQ(other.UserID(), 9);
    EXPECT_EQ(InfoStorageData::getData("UserID"), "42");
    EXPECT_EQ(InfoStorageData::getData("ChannelID"), "66");
    EXPECT_EQ(InfoStorageData::getData("Token"), "");
    EXPECT_EQ(other.GameLang(), "en");
    const auto& list = UserInfo::listUser();
    EXPECT_NE(std::find(list.begin(), list.end(), &other), list.end());
}

TEST_F(UserInfoTest, ClearingSgkeyRemovesItsSecretToo)
{
    ASSERT_TRUE(InfoStorageData::saveData("Token", "abc").ok());
    ASSERT_TRUE(InfoStorageData::saveData("PreloaderConfigJson", "{}").ok());
    InfoStorageData::clearData();
    EXPECT_EQ(InfoStorageData::getData("Token"), "");
    EXPECT_EQ(InfoStorageData::getData("PreloaderConfigJson"), "");
}

TEST_F(UserInfoTest, TheBalanceChangesThroughOneSetterThatItsWatchersFollow)
{
    UserInfo* u = UserInfo::makeSignedInPlayer(66, nullptr);
    std::vector<std::pair<double, int>> heard;
    auto watch = u->watchBalance([&](const UserInfo& r) { heard.emplace_back(r.Coin(), r.VipLevel()); });
    u->setBalance(500.0, 2);
    u->setBalance(500.0);                  // the same value: no change heard
    u->setBalance(std::nullopt, 3);        // the level alone; the coins stay
    u->setBalance(std::nan(""));           // refused: never NaN
    u->setBalance(std::numeric_limits<double>::infinity());
    EXPECT_EQ(heard, (std::vector<std::pair<double, int>>{{500, 2}, {500, 3}}));
    EXPECT_EQ(AppInfo::getInstance().getDataCustom("Coin"), "500");
    // A sign-in record sets both; an empty one empties them.
    u->parseDataLogin(QJsonObject{{"ui", 9}, {"oi", 1200}, {"vl", 4}});
    u->parseDataLogin(QJsonObject{});
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2], std::make_pair(1200.0, 4));
    EXPECT_EQ(heard[3], std::make_pair(0.0, 0));
    // Fractions, huge numbers and texts that are no numbers give 0, not a garbled value.
    u->parseDataLogin(QJsonObject{{"ui", 9}, {"oi", "abc"}, {"vl", 1e12}});
    EXPECT_EQ(u->Coin(), 0);
    EXPECT_EQ(u->VipLevel(), 0);
    u->parseDataLogin(QJsonObject{{"ui", 9}, {"oi", 1e300}, {"vl", 2.5}});
    EXPECT_EQ(u->Coin(), 1e300);
    EXPECT_EQ(u->VipLevel(), 0);

    // A watch that ends, also from inside a change, hears nothing more.
    std::optional<UserInfo::BalanceWatch> second;
    int secondHeard = 0;
    second = u->watchBalance([&](const UserInfo&) {
        ++secondHeard;
        watch.reset();
    });
    const auto before = heard.size();
    u->setBalance(1.0);
    u->setBalance(2.0);
    EXPECT_EQ(secondHeard, 2);
    EXPECT_EQ(heard.size(), before + 1); // the first watch ended during the first change
    second.reset();
    u->setBalance(3.0);
    EXPECT_EQ(secondHeard, 2);
    // A record that goes ends its watches; dropping them later is harmless.
    auto other = std::make_unique<UserInfo>(66, nullptr);
    int otherHeard = 0;
    auto late = other->watchBalance([&](const UserInfo&) { ++otherHeard; });
    other->setBalance(10.0);
    other.reset();
    EXPECT_FALSE(late.active());
    late.reset();
    EXPECT_EQ(otherHeard, 1);
}
