/*
 * Exercises the AppInfo singleton on screen scaling, language lookup, avatar addresses, stored
 * settings, logout and opening links. The fixture resets AppInfo and UserInfo before a test body
 * runs, because both live for the whole process and would carry state over. Tests then feed
 * AppInfo a screen record or a configuration object and read back the derived values. The storage
 * tests set values, save them, and also read the store files directly, so they cover what reaches
 * the disk as well as what the getters return.
 */
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/state/UserInfo.h"
#include "platform/display/Sprite.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/runtime/Json.h"
#include "support/TestEnv.h"

#include <QJsonDocument>

using namespace mirvo;

namespace {
// The language tables of the embedded configuration.
std::shared_ptr<QJsonObject> embeddedLanguageConfig()
{
    // Each call parses a new object, so a test that writes into the shared configuration does not
    // affect another one. Country codes are in mixed case on purpose of the lookups below: "kh"
    // has to find "KH".
    return std::make_shared<QJsonObject>(*platform::json::parseObject(R"({
        "logVersion": "v1",
        "LANGUAGE": {"Default": "vi", "CountryCodeDefault": "VIETNAM"},
        "LANG_CODE": {"VIETNAM": "vi", "KHMER": "km", "MYANMAR": "my", "ENGLISH": "en", "PHILIPPINES": "ph"},
        "COUNTRY_CODE": {"VIETNAM": "vn", "KHMER": "KH", "MYANMAR": "MM", "ENGLISH": "US", "PHILIPPINES": "PH"},
        "OUT_LINK": {"ImageHost": "https://img.example/", "ImageHostAvatar": "https://av.example/"},
        "modules": {"Preloader": {"v": 2}, "LoadingScene": {"vn": 3}, "Lobby": {"vn": 4}}
    })"));
}
} // namespace

class AppInfoTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        AppInfo::resetForTests();
        UserInfo::resetForTests();
    }
    // Returns AppInfo for a w x h screen against a 1280 x 720 design size. The reset is needed
    // because the scale type and points stay fixed once computed, so a second shape would
    // otherwise report the first one's results.
    AppInfo& screen(double w, double h)
    {
        AppInfo::resetForTests();
        auto& a = AppInfo::getInstance();
        a.setInfoScreen(QJsonObject{{"appRealWidth", 1280}, {"appRealHeight", 720}, {"appScreenWidth", w}, {"appScreenHeight", h}});
        return a;
    }
};

TEST_F(AppInfoTest, ScaleTypesForScreenShapes)
{
    // The expected values follow from scaleX = w / 1280 and scaleY = h / 720. For 2400 x 1080
    // these are 1.875 and 1.5: the ratio is smaller over larger, 0.8, the fill its inverse, 1.25,
    // and the visible width grows to 1280 * 1.25 = 1600, with the center at 800.
    const struct {
        double w, h;
        int type;
        double ratio;
        QPointF center, max;
        double fill;
    } cases[] = {
        {1280, 720, 0, 1, {640, 360}, {1280, 720}, 1},
        {2560, 1440, 0, 1, {640, 360}, {1280, 720}, 1},
        {1280, 800, AppInfo::SCALE_TYPE_1, 0.9, {640, 400}, {1280, 800}, 1 / 0.9},
        {1280, 600, AppInfo::SCALE_TYPE_2, 600.0 / 720, {768, 360}, {1536, 720}, 720.0 / 600},
        {1440, 720, AppInfo::SCALE_TYPE_3, 1 / 1.125, {720, 360}, {1440, 720}, 1.125},
        {2400, 1080, AppInfo::SCALE_TYPE_3, 1.5 / 1.875, {800, 360}, {1600, 720}, 1.875 / 1.5},
        {1024, 768, AppInfo::SCALE_TYPE_4, 0.75, {640, 480}, {1280, 960}, 1 / 0.75},
    };
    for (const auto& c : cases) {
        auto& a = screen(c.w, c.h);
        EXPECT_FALSE(a.isScaleTypeFixed());
        // Setting the screen leaves the type open; asking for the center point is what fixes it,
        // so this call comes before the type is read.
        const QPointF center = a.getCenterPoint();
        EXPECT_EQ(a.scaleType(), c.type) << c.w << "x" << c.h;
        EXPECT_NEAR(a.scaleRatio(), c.ratio, 1e-12) << c.w << "x" << c.h;
        EXPECT_NEAR(center.x(), c.center.x(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(center.y(), c.center.y(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(a.getMaxPoint().x(), c.max.x(), 1e-9);
        EXPECT_NEAR(a.getMaxPoint().y(), c.max.y(), 1e-9);
        EXPECT_NEAR(a.fillScale(), c.fill, 1e-12);
        // A counter-scaled layer shows its content at the smaller factor in
        // both directions; a filled child covers the screen.
        auto layer = std::make_shared<platform::Sprite>();
        auto child = std::make_shared<platform::Sprite>();
        a.scaleToScreen(*layer);
        a.setFillScale(*child);
        EXPECT_NEAR(layer->scaleX() * a.scaleX, std::min(a.scaleX, a.scaleY), 1e-9);
        EXPECT_NEAR(layer->scaleY() * a.scaleY, std::min(a.scaleX, a.scaleY), 1e-9);
        // The sprites are not attached to each other, so the product stands in for nesting child,
        // layer and screen. At 1280 x 800 the vertical factors are 1.111 * 0.9 * 1.111, which
        // gives 1.111, the larger screen factor.
        EXPECT_NEAR(child->scaleX() * layer->scaleX() * a.scaleX, std::max(a.scaleX, a.scaleY), 1e-9);
        EXPECT_NEAR(child->scaleY() * layer->scaleY() * a.scaleY, std::max(a.scaleX, a.scaleY), 1e-9);
    }
}

TEST_F(AppInfoTest, ScaleTypeAndCachedPointsSurviveALaterScreenChange)
{
    auto& a = screen(1280, 800);
    const QPointF first = a.getCenterPoint();
    a.setInfoScreen(QJsonObject{{"appRealWidth", 1280}, {"appRealHeight", 720}, {"appScreenWidth", 1024}, {"appScreenHeight", 768}});
    // Computed afresh, 1024 x 768 would give type 4 and a center of (640, 480); the first answer,
    // (640, 400) with type 1, has to stay.
    EXPECT_EQ(a.getCenterPoint(), first);
    EXPECT_EQ(a.scaleType(), AppInfo::SCALE_TYPE_1);
}

TEST_F(AppInfoTest, LanguageFromSimCountryAndVersionText)
{
    auto& a = AppInfo::getInstance();
    a.setConfigObj(embeddedLanguageConfig());
    EXPECT_EQ(a.convertCountryCodeToLanguageCode("vn"), "vi");
    EXPECT_EQ(a.convertCountryCodeToLanguageCode("kh"), "km");
    EXPECT_EQ(a.convertCountryCodeToLanguageCode("mm"), "my");
    // A country missing from COUNTRY_CODE falls back to the default language.
    EXPECT_EQ(a.convertCountryCodeToLanguageCode("fr"), "vi");
    EXPECT_EQ(a.LANG_CODE_KHMER(), "km");
    // The text is logVersion, a dot, then the module numbers 2, 3 and 4 in the order Preloader,
    // LoadingScene, Lobby. QJsonObject sorts its keys, so plain iteration would give 342 instead.
    EXPECT_EQ(a.infoUpdateVersion(), "v1.234");
    // The record is shared, not copied: a module's write is seen at the next read.
    a.getConfigObj()["LANG_CODE"] = QJsonObject{{"KHMER", "kh2"}};
    EXPECT_EQ(a.LANG_CODE_KHMER(), "kh2");
}

TEST_F(AppInfoTest, MappedAvatarAddresses)
{
    auto& a = AppInfo::getInstance();
    a.setConfigObj(embeddedLanguageConfig());
    // Only the part after the last slash is kept and put behind ImageHostAvatar. When that part is
    // empty, as in "a/b/", the placeholder image is used, while a full https address passes
    // through unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "https://av.example/noimage.gif"},
        {"a/b/c.png", "https://av.example/c.png"},
        {"a/b/", "https://av.example/noimage.gif"},
        {"https://x.example/p.png", "https://x.example/p.png"},
        {"pic.gif", "https://av.example/pic.gif"},
    };
    for (const auto& c : cases) {
        const QString mapped = a.getMappedAvatar(c.in);
        EXPECT_EQ(mapped.toStdString(), c.out);
        // Mapping twice must equal mapping once, so callers may pass an address that is already
        // mapped.
        EXPECT_EQ(a.getMappedAvatar(mapped), mapped);
    }
}

TEST_F(AppInfoTest, StoreDefaultsAndFalseLikeValues)
{
    auto& a = AppInfo::getInstance();
    EXPECT_EQ(a.getKeyRunTypeGame(), 1u);
    // A stored 0 reads back as the default 1, just like a value that was never set.
    a.setKeyRunTypeGame(0);
    EXPECT_EQ(a.getKeyRunTypeGame(), 1u);
    a.setKeyRunTypeGame(2);
    EXPECT_EQ(a.getKeyRunTypeGame(), 2u);
    EXPECT_FALSE(a.getRememberPass().has_value());
    a.setRememberPass(QJsonObject{{"username", "bob"}, {"pass", "pw1"}});
    EXPECT_EQ(a.getRememberPass()->value("pass").toString(), "pw1");
    ASSERT_TRUE(a.saveValueSetting().ok());
    // The password is not in the settings file.
    EXPECT_FALSE(readFile(platform::SharedStore::get("settingTelk6").filePath()).contains("pw1"));
}

TEST_F(AppInfoTest, LogoutForgetsTheAccountEverywhereButKeepsSettings)
{
    auto& a = AppInfo::getInstance();
    // The pointer is kept across logout, so the later checks show that this same object is emptied
    // in place.
    UserInfo* me = UserInfo::makeSignedInPlayer(66, nullptr);
    a.setKeyLogin(AppInfo::USERNAME_PASSWORD);
    a.setLoginSuccessByUserPass("bob", "pw1");
    a.setKeyFacebook("fb-token");
    a.setKeyLanguage("km");
    ASSERT_TRUE(a.saveValueApp().ok());
    ASSERT_TRUE(a.saveValueSetting().ok());
    me->parseDataLogin(QJsonObject{{"ui", 42}, {"tk", "tok-1"}, {"dn", "Bob"}, {"oi", 1500}});
    // Proves that the login data reached the store; without it the empty values after logout would
    // show nothing.
    ASSERT_EQ(a.getUserInfoWhenLogin().value("tk").toString(), "tok-1");

    a.logout();

    EXPECT_EQ(a.getKeyLogin(), 0);
    EXPECT_FALSE(a.isLogin());
    EXPECT_EQ(a.getKeyUserName(), "");
    EXPECT_EQ(a.getKeyPassword(), "");
    EXPECT_EQ(a.getKeyFacebook(), "");
    for (const QString& k : a.getUserInfoWhenLogin().keys())
        EXPECT_EQ(a.getUserInfoWhenLogin().value(k).toString(), "") << k.toStdString();
    EXPECT_EQ(me->Token(), "");
    EXPECT_EQ(me->UserID(), 0);
    EXPECT_EQ(InfoStorageData::getData("Token"), "");
    EXPECT_EQ(InfoStorageData::getData("UserID"), "");
    EXPECT_FALSE(readFile(platform::ProtectedStore::filePath()).contains("tok-1"));
    EXPECT_FALSE(readFile(platform::ProtectedStore::filePath()).contains("pw1"));
    EXPECT_EQ(a.getKeyLanguage(), "km");

    // A new process sees the same: nothing to sign in with.
    platform::SharedStore::resetAll();
    // Dropping the state held in memory makes the following reads depend on what logout left on
    // disk.
    platform::ProtectedStore::resetAll();
    EXPECT_EQ(a.getUserInfoWhenLogin().value("ui").toString(), "");
    EXPECT_EQ(a.getKeyLogin(), 0);
}

TEST_F(AppInfoTest, OpenUrlIgnoresTheEmptyText)
{
    QStringList opened;
    platform::UrlOpener::setOpener([&](const QString& u) { opened << u; });
    AppInfo::getInstance().openUrl("");
    AppInfo::getInstance().openUrl("https://support.example/");
    // The opener captures the local list by reference, so it has to be removed before the list
    // goes out of scope.
    platform::UrlOpener::setOpener({});
    EXPECT_EQ(opened, QStringList{"https://support.example/"});
}
