// Tables of the Lobby core: result-code texts, the account calls' reply
// table with their hooks, the remembered password, the key tables.
#include "lobby/LobbyTestHub.h"
#include "game/api/ReplyReader.h"

#include "lobby/FontsLobby.h"
#include "lobby/enum/GAME_SPECIAL.h"
#include "platform/display/FontRegistry.h"
#include "lobby/enum/GAME_STATUS.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/ResultCodes.h"
#include "lobby/popup/popuplogin/RememberPass.h"
#include "platform/runtime/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <optional>

using namespace mirvo::lobby;
using lobbytest::LobbyTest;

namespace {

// Reads the wanted texts straight from the language asset, so the expectations do not pass through
// hub.lobbyLanguage, the object that notice is given.
QJsonObject lobbyTexts(const QString& lang) { return lobbytest::readJson(lobbytest::lobbyAsset("language/" + lang + ".json")); }

TEST_F(LobbyTest, EveryListedResultCodeShowsItsTextWithTheCodeInBrackets)
{
    // The codes whose notice must also end the session. Each one appears in the longer list below
    // too, and every other code there must leave signsOut false.
    const QList<int> signOut{1, 3, 6, 8, 999, 1005};
    const QList<int> codes{0,   1,   2,   3,   4,   5,   6,    7,    8,    9,    10,   11,   12,   13,
                           14,  101, 102, 103, 104, 105, 106,  107,  201,  202,  999,  1000, 1001, 1002,
                           1003, 1004, 1005, 1006, 1007, 1008, 1009, 2000, 6667, 6668, 6669, 9999};
    for (const QString lang : {"en", "vi", "ph", "km", "my"}) {
        // The language has to change before notice is called, because hub.lobbyLanguage is
        // expected to answer in the language now set here.
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        const QJsonObject texts = lobbyTexts(lang);
        for (int code : codes) {
            SCOPED_TRACE(QString("%1 %2").arg(lang).arg(code).toStdString());
            const auto entry = ResultCodes::find(code);
            // An ASSERT, not an EXPECT: entry is dereferenced next, and a failed ASSERT leaves the
            // test first.
            ASSERT_TRUE(entry);
            const QString key = QString::fromLatin1(entry->key);
            // A missing key would read as an empty string and the wanted text would shrink to "
            // [8]" for code 8, so the key's presence is checked by itself.
            ASSERT_TRUE(texts.contains(key)) << "the language file lacks " << key.toStdString();
            const auto n = ResultCodes::notice(code, &hub.lobbyLanguage, true);
            // The two arg calls run one after the other, so a language text must not hold a place
            // marker such as %1: the second call would put the code there.
            EXPECT_EQ(n.text, QString("%1 [%2]").arg(texts.value(key).toString()).arg(code));
            EXPECT_EQ(n.signsOut, signOut.contains(code));
            EXPECT_FALSE(n.networkCase);
        }
    }
}

TEST_F(LobbyTest, UnlistedCodesAndTheNoReplyCodeFollowTheirOwnRules)
{
    // The wanted texts are English and this test sets no language, so it needs hub.lobbyLanguage
    // to be in English when it starts.
    const QString noReply = lobbyTexts("en").value("error_code_api_not_return_callback").toString();
    const struct {
        int code;
        // Passed on as the third argument of notice. It changes the outcome for 6666: with true
        // the no-reply text and its code are shown, with false the network text without brackets.
        bool network;
        QString text;
        bool networkCase;
    } cases[] = {
        {4242, true, noReply + " [4242]", false}, // its own code, not 6666
        {-1, true, noReply + " [-1]", false},
        {6666, true, noReply + " [6666]", false},
        {6666, false, "Please check your network connection and try again later", true},
    };
    for (const auto& c : cases) {
        const auto n = ResultCodes::notice(c.code, &hub.lobbyLanguage, c.network);
        EXPECT_EQ(n.text, c.text) << c.code;
        EXPECT_EQ(n.networkCase, c.networkCase) << c.code;
        EXPECT_FALSE(n.signsOut);
    }
}

// Builds replies through the real ReplyReader, so classify is tested on what the reader makes of a
// body and not on a hand-filled WebReply.
mirvo::WebReply read(const QJsonObject& body) { return mirvo::ReplyReader::read(QJsonValue(body), {}); }

// The default d passes as an account's record because ui is a whole number other than zero; the
// refusals further down show which forms of ui do not. It also carries jpt, which lets a later
// test prove that "pn" leaves it alone.
mirvo::WebReply reply(int r, int c, QJsonValue d = QJsonObject{{"ui", 7}, {"oi", 300}, {"nn", "n"}, {"pw", "digest"}, {"jpt", 4}})
{
    return read(QJsonObject{{"r", r}, {"c", c}, {"d", d}});
}

TEST_F(LobbyTest, TheAccountCallsReplyTable)
{
    using O = LoginApi::Outcome;
    // With r 1, c 0 and no ui this would be an Error for want of a record. Wanting Ignored instead
    // means that the m form has to be recognised before the record is looked for.
    const mirvo::WebReply enciphered = reply(1, 0, QJsonObject{{"m", 1}});
    // The same reply means different things per action. Code 5 is an Error for "gu", "lf" and "rf"
    // but a SignIn for "pn" and "pf", and code 0 makes a new account for "rf", "pn" and "pf" only.
    // The row "pf" with r 0 and c 5 is an Error, so r outranks the code there.
    const struct {
        QString action;
        mirvo::WebReply reply;
        O outcome;
    } rows[] = {
        {"gu", reply(1, 0), O::SignIn},   {"lf", reply(1, 0), O::SignIn},   {"rf", reply(1, 0), O::SignInNewAccount},
        {"pn", reply(1, 0), O::SignInNewAccount}, {"pf", reply(1, 0), O::SignInNewAccount},
        {"gu", reply(1, 5), O::Error},    {"lf", reply(1, 5), O::Error},    {"rf", reply(1, 5), O::Error},
        {"pn", reply(1, 5), O::SignIn},   {"pf", reply(1, 5), O::SignIn},
        {"gu", reply(1, 8), O::Error},    {"lf", reply(1, 8), O::Error},    {"pn", reply(1, 8), O::Error},
        {"pf", reply(1, 8), O::Error},
        {"gu", reply(0, 0), O::SignIn}, // r is not tested for the refresh
        {"lf", reply(0, 0), O::Error},    {"rf", reply(0, 0), O::Error},    {"pn", reply(0, 0), O::Error},
        {"pf", reply(0, 5), O::Error},
        {"gu", enciphered, O::Ignored},   {"lf", enciphered, O::Ignored},   {"pn", enciphered, O::Ignored},
    };
    // The third argument receives the refusal's code; null is allowed when the caller does not
    // want it.
    for (const auto& row : rows)
        EXPECT_EQ(LoginApi::classify(row.action, row.reply, nullptr), row.outcome)
            << row.action.toStdString() << " " << platform::json::stringify(row.reply.raw()).toStdString();

    // A success without the account's record, and a refusal that names no
    // code, are refusals with the no-reply code: never a sign-in of nobody,
    // never a notice of "[0]" or of a garbled number.
    const struct {
        QString action;
        QJsonObject body;
        // What classify must write through its pointer. The code sent is kept when it is a usable
        // number, as 8 is in the last row. The text "1005" is not converted, and "pf" with code 5
        // and ui 7.5 gives 6666 and not 5, because the broken record decides.
        int code;
    } refusals[] = {
        {"lf", QJsonObject{{"r", 1}, {"c", 0}, {"d", QJsonValue()}}, 6666},
        {"gu", QJsonObject{{"r", 1}, {"c", 0}}, 6666},
        {"pn", QJsonObject{{"r", 1}, {"c", 0}, {"d", QJsonArray{1}}}, 6666},
        {"pn", QJsonObject{{"r", 1}, {"c", 0}, {"d", "a record"}}, 6666},
        {"pn", QJsonObject{{"r", 1}, {"c", 0}, {"d", QJsonObject{{"ui", QJsonValue()}, {"dn", QJsonValue()}, {"oi", QJsonValue()}, {"tk", QJsonValue()}}}}, 6666},
        {"lf", QJsonObject{{"r", 1}, {"c", 0}, {"d", QJsonObject{{"ui", 0}, {"oi", 5}}}}, 6666},
        {"gu", QJsonObject{{"r", 1}, {"c", 0}, {"d", QJsonObject{{"ui", "x7"}}}}, 6666},
        {"pf", QJsonObject{{"r", 1}, {"c", 5}, {"d", QJsonObject{{"ui", 7.5}}}}, 6666},
        {"lf", QJsonObject{{"r", 0}}, 6666},
        {"gu", QJsonObject{{"r", 1}, {"c", "1005"}}, 6666},
        {"lf", QJsonObject{{"r", 0}, {"c", 8}}, 8},
    };
    for (const auto& row : refusals) {
        // Starts again at 0 for each row. No row wants 0, so a classify that leaves the pointer's
        // target untouched fails here.
        int code = 0;
        EXPECT_EQ(LoginApi::classify(row.action, read(row.body), &code), O::Error) << platform::json::stringify(row.body).toStdString();
        EXPECT_EQ(code, row.code) << platform::json::stringify(row.body).toStdString();
    }
}

TEST_F(LobbyTest, ASignInFillsTheUserRecordAndCallsTheHooksInOrder)
{
    QStringList hooks;
    // The record and the hooks belong to LoginApi, not to an instance, and must be set before
    // signInFromReply runs. The lambdas hold this test's locals by reference, so they may be
    // called only while the test is running.
    LoginApi::userInfo = hub.userInfo();
    LoginApi::callBackSuccess = [&](bool deposit) { hooks << QString("success %1").arg(deposit); };
    LoginApi::callBackRegisterSuccess = [&] { hooks << "register"; };
    // The last argument reaches callBackSuccess as deposit, hence "success 1". "pn" with code 0 is
    // a new account, so the register hook follows; the plain sign-in by "gu" below calls the
    // success hook alone.
    LoginApi::signInFromReply("pn", reply(1, 0), true);
    EXPECT_EQ(hooks, (QStringList{"success 1", "register"}));
    EXPECT_EQ(LoginApi::myCoin(), 300);
    EXPECT_EQ(hub.userInfo()->Coin(), 300); // myCoin is the record's balance
    EXPECT_EQ(LoginApi::jackpotNum, 0); // only the refresh reads jpt

    hooks.clear();
    LoginApi::signInFromReply("gu", reply(1, 0, QJsonObject{{"ui", 7}, {"oi", 900}, {"tk", "from-reply"}, {"jpt", 4}}),
                              false, "cached-token");
    EXPECT_EQ(hooks, QStringList{"success 0"});
    EXPECT_EQ(hub.userInfo()->Token(), "cached-token"); // the cached token, whatever the reply says
    EXPECT_EQ(LoginApi::jackpotNum, 4);

    // The caller's callback raises this flag and the hook reads it when it runs, so the text
    // stored in hooks tells which of the two came first.
    bool callerFirst = false;
    LoginApi::callBackLogout = [&] { hooks << (callerFirst ? "logout hook after caller" : "logout hook first"); };
    // The balance must already be 0 when the caller's callback runs, and callBackLogout comes
    // after it. Both have to run before onCallLogout returns, since hooks is read straight away.
    LoginApi::onCallLogout([&] {
        callerFirst = true;
        EXPECT_EQ(LoginApi::myCoin(), 0);
    });
    EXPECT_EQ(hooks.last(), "logout hook after caller");
}

TEST_F(LobbyTest, TheRememberedPasswordLivesOnlyInTheProtectedStore)
{
    auto& app = mirvo::AppInfo::getInstance();
    // Flag off: the name is kept, the password is not.
    RememberPass::saveIsRememberPass(false);
    // The flag is consulted at the time of saving: with it off the password is dropped here, which
    // is why switching it on afterwards has nothing to show.
    RememberPass::save("nova", "secret-1");
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "");
    RememberPass::saveIsRememberPass(true);
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), ""); // switching on brings nothing back
    // Flag on: both, and the settings record never holds the password.
    RememberPass::save("nova", "secret-2");
    EXPECT_EQ(RememberPass::getData()->value("username").toString(), "nova");
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "secret-2");
    EXPECT_FALSE(app.settingStorage().get("remember_pass").toObject().contains("pass"));
    // Searches the raw file as well, which catches the password under any key and not only inside
    // remember_pass.
    EXPECT_FALSE(readFile(storageDir() + "/stores/settingTelk6.json").contains("secret-2"));
}

TEST_F(LobbyTest, AnOldClearTextPasswordMovesIntoTheProtectedStoreOnItsFirstRead)
{
    auto& app = mirvo::AppInfo::getInstance();
    // Writes the record directly, past RememberPass::save, because save would not put the password
    // into the settings.
    app.settingStorage().set("remember_pass", QJsonObject{{"username", "kiri"}, {"pass", "old-clear"}});
    ASSERT_TRUE(app.saveValueSetting().ok());
    // Proves that the clear text really reached the disk. Without this the later check that it is
    // gone would also pass if nothing had been written.
    ASSERT_TRUE(readFile(storageDir() + "/stores/settingTelk6.json").contains("old-clear"));

    // The move is a side effect of this read: one call returns the old password, stores it in its
    // new place and rewrites the settings file.
    const auto data = RememberPass::getData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->value("username").toString(), "kiri");
    EXPECT_EQ(data->value("pass").toString(), "old-clear");
    EXPECT_FALSE(readFile(storageDir() + "/stores/settingTelk6.json").contains("old-clear"));
    // The settings file no longer holds the password, so this second read shows that the move kept
    // it and did not merely erase it.
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "old-clear");
}

TEST_F(LobbyTest, KeyTablesAnswerTheirEdgeCases)
{
    // The values do not form one range: 3 and 13 use Spine while 10 and 15 to 17 do not, and the
    // unbroken run starts at 18.
    for (int s : {1, 10, 15, 16, 17, 0, 99})
        EXPECT_FALSE(GAME_STATUS::isUsingSpine(s)) << s;
    for (int s : {3, 13, 18, 19, 20, 21, 22})
        EXPECT_TRUE(GAME_STATUS::isUsingSpine(s)) << s;
    auto& app = mirvo::AppInfo::getInstance();
    app.setKeyLanguage("vi");
    // The current language is answered only if the list offers it. With "vi" set and only "en" on
    // offer the answer is "en", and so it is for "km" below.
    EXPECT_EQ(GAME_SPECIAL::getCurrentIconLanguage({"en"}), "en");
    EXPECT_EQ(GAME_SPECIAL::getCurrentIconLanguage({"en", "vi"}), "vi");
    app.setKeyLanguage("km");
    EXPECT_EQ(GAME_SPECIAL::getCurrentIconLanguage({"en", "vi"}), "en");
    // Case matters: the small đ counts as special but the capital Đ below does not, so changing a
    // text's case before the call can change the answer. The signs + and ~ do not count either.
    for (const QString t : {"a b", "a.b", "it's", "đi", "ưu"})
        EXPECT_TRUE(JsonKeys::hasSpecialSymbol(t)) << t.toStdString();
    for (const QString t : {"abc123", "a+b", "ĐI", "x~y"})
        EXPECT_FALSE(JsonKeys::hasSpecialSymbol(t)) << t.toStdString();
    EXPECT_EQ(AppData::getIconVip(0), "vip0");
    EXPECT_EQ(AppData::getIconVip(8), "vip8");
    // Levels above 8 share the icon of level 8.
    EXPECT_EQ(AppData::getIconVip(12), "vip8");
}

TEST_F(LobbyTest, TheGameListCacheFollowsTheManifest)
{
    // A list is made of groups, each with its games under data. In the second list game 464
    // appears twice, once as text and once as a number with "as", so that the lookup's choice can
    // be told from the result.
    const QJsonArray one{QJsonObject{{"name", "t_5"}, {"data", QJsonArray{QJsonObject{{"gi", 500}}}}}};
    const QJsonArray two{QJsonObject{{"name", "t_3"}, {"data", QJsonArray{QJsonObject{{"gi", "464"}}}}},
                         QJsonObject{{"name", "t_5"}, {"data", QJsonArray{QJsonObject{{"gi", 464}, {"as", "late"}}}}}};
    // No manifest: the first list is stored, and every answer is null for this module's life.
    AppData::setCacheManifest(QString());
    EXPECT_TRUE(AppData::setListGames(one).isNull());
    EXPECT_TRUE(AppData::setListGames(two).isNull());
    EXPECT_TRUE(AppData::listGamesCached.isNull());
    // The manifest follows the newest list even while listGamesCached stays null; the two are
    // separate state and only the manifest moves here.
    EXPECT_EQ(AppData::cacheManifest().value("1").toArray(), two);
    // The first group wins, and a numeric text matches its number.
    EXPECT_FALSE(AppData::getGameDataById(464)->contains("as"));
    EXPECT_FALSE(AppData::getGameDataById(999));
    EXPECT_EQ(AppData::setListGames(one, true), QJsonValue(one)); // a language reload answers the list

    // Clears what the calls above left behind; the answers null for the module's life would
    // otherwise carry over into the case with a manifest.
    AppData::reset();
    AppData::setCacheManifest(QString::fromUtf8(QJsonDocument(QJsonObject{{"1", one}}).toJson()));
    EXPECT_EQ(AppData::listGamesCached, QJsonValue(one));
    // With a cached list present, a different list is both answered and taken over as the new
    // cached one.
    EXPECT_EQ(AppData::setListGames(two), QJsonValue(two));
    EXPECT_EQ(AppData::listGamesCached, QJsonValue(two));
    AppData::reset();
    // Text that does not parse counts as no manifest: the cached list is null, with no error to
    // handle.
    AppData::setCacheManifest("not json");
    EXPECT_TRUE(AppData::listGamesCached.isNull());
}

TEST_F(LobbyTest, BannerListsAreComparedAndStoredPerSlot)
{
    const QJsonObject a{{"k", "a"}, {"i", "https://i/a.png"}, {"tb", "https://i/a-tb.png"}, {"on", 1}};
    const QJsonObject b{{"k", "b"}, {"i", "https://i/b.png"}, {"tb", "https://i/b-tb.png"}};
    // Null means that there is nothing to update, which covers a first list as well as an
    // unchanged one. Otherwise the answer is a pair: the new or changed banners, then the removed
    // ones.
    EXPECT_TRUE(AppData::setListBanner(QJsonArray{a, b}, AppData::SLOT_FOOTER).isNull()); // the first list
    EXPECT_TRUE(AppData::setListBanner(QJsonArray{a}, AppData::SLOT_POPUP).isNull()); // its own slot
    EXPECT_TRUE(AppData::setListBanner(QJsonArray{a, b}, AppData::SLOT_FOOTER).isNull()); // identical
    QJsonObject a2 = a;
    a2.insert("on", "1"); // the same number as text: unchanged
    EXPECT_TRUE(AppData::setListBanner(QJsonArray{a2, b}, AppData::SLOT_FOOTER).isNull());
    a2.insert("extra", 3); // a field the cached banner lacks: changed
    EXPECT_EQ(AppData::setListBanner(QJsonArray{a2, b}, AppData::SLOT_FOOTER), QJsonValue(QJsonArray{QJsonArray{a2}, QJsonArray{}}));
    // Lists a2 and not a as removed, so the call before has replaced the cached list with the
    // fresh one. An empty fresh list removes everything in its slot.
    EXPECT_EQ(AppData::setListBanner(QJsonArray{}, AppData::SLOT_FOOTER), QJsonValue(QJsonArray{QJsonArray{}, QJsonArray{a2, b}}));
    // The slots are keys of one object: "1" is the footer and "2" the popup. The whole object is
    // mirrored in the manifest under "4".
    EXPECT_EQ(AppData::listBannerCached->value("1").toArray(), QJsonArray{});
    EXPECT_EQ(AppData::listBannerCached->value("2").toArray(), QJsonArray{a}); // untouched
    EXPECT_EQ(AppData::cacheManifest().value("4").toObject(), *AppData::listBannerCached);
}

namespace {
// The comparison as the banner lists' rules state it, one pair at a time:
// the oracle for the hashed one.
QJsonArray pairwiseBannerDiff(const QJsonArray& cached, const QJsonArray& fresh)
{
    // The order is part of the rule: a banner's address is the first of these fields that it has.
    // One with both i and tb is known by tb.
    const char* fields[] = {"tb", "i", "Thumbnail", "Image"};
    auto address = [&](const QJsonObject& b) {
        for (const char* f : fields)
            if (b.contains(QLatin1String(f)))
                return b.value(QLatin1String(f));
        // Undefined and not null, because a default QJsonValue is null and a null field is a real
        // address here: two banners with a null tb match each other, while banners without any of
        // the fields match nothing.
        return QJsonValue(QJsonValue::Undefined);
    };
    // Looks in all four fields, not just the one that gives b its own address, so an address may
    // match across differently named fields. The relation is therefore not symmetric.
    auto holds = [&](const QJsonObject& b, const QJsonValue& a) {
        if (a.isUndefined())
            return false;
        for (const char* f : fields)
            if (b.contains(QLatin1String(f)) && b.value(QLatin1String(f)) == a)
                return true;
        return false;
    };
    // Looser than == for plain values: a missing field equals null, and 1 equals the text "1". Two
    // texts are still compared as texts, so "1" and "1.0" differ.
    auto same = [](const QJsonValue& x, const QJsonValue& y) {
        const bool xn = x.isNull() || x.isUndefined(), yn = y.isNull() || y.isUndefined();
        if (xn || yn)
            return xn && yn;
        // Nested values are never the same, not even as equal copies, so a banner that carries one
        // in a field is reported as changed each time.
        if (x.isObject() || x.isArray() || y.isObject() || y.isArray())
            return false;
        if (x.isDouble() || y.isDouble())
            return platform::json::toNumber(x) == platform::json::toNumber(y);
        return x == y;
    };
    QJsonArray removed, changed;
    for (const QJsonValue& c : cached) {
        bool found = false;
        // A cached banner survives if either side holds the other's address, whereas the match
        // further down asks only whether the cached one holds the fresh one's. Take cached {tb:
        // b.png} and fresh {i: b.png, tb: b-tb.png}: the fresh one holds b.png, so nothing is
        // removed, but the cached one lacks b-tb.png, so the fresh banner counts as changed.
        for (const QJsonValue& n : fresh)
            found = found || holds(c.toObject(), address(n.toObject())) || holds(n.toObject(), address(c.toObject()));
        if (!found)
            removed << c;
    }
    for (const QJsonValue& n : fresh) {
        const QJsonObject nb = n.toObject();
        std::optional<QJsonObject> match;
        for (const QJsonValue& c : cached)
            if (!match && holds(c.toObject(), address(nb)))
                match = c.toObject();
        bool isChanged = !match;
        // Walks the fresh banner's fields only: one that the cached banner has and the fresh one
        // lacks is not a change. The test of match also keeps the body from reading an empty
        // optional.
        for (auto it = nb.begin(); match && it != nb.end(); ++it)
            isChanged = isChanged || !same(it.value(), match->value(it.key()));
        if (isChanged)
            changed << nb;
    }
    return QJsonArray{changed, removed};
}
} // namespace

TEST_F(LobbyTest, BannerListsAreComparedInLinearTime)
{
    // Lists that cross their address fields, repeat addresses and mix kinds.
    const QJsonObject a{{"tb", "https://i/a.png"}, {"k", 1}};
    // Shares the address of a under another field name, and its k is the text "1", so the pair
    // must come out as unchanged.
    const QJsonObject aAsImage{{"Image", "https://i/a.png"}, {"k", "1"}};
    const QJsonObject bByI{{"i", "https://i/b.png"}, {"tb", "https://i/b-tb.png"}};
    const QJsonObject bByTb{{"tb", "https://i/b.png"}};
    const QJsonObject number{{"tb", 7}, {"k", 0}};
    // Matches the banner before it, as 7.0 equals 7 and -0.0 equals 0. The text "7" below is a
    // different address, because addresses are compared with == and without conversion.
    const QJsonObject numberAsDouble{{"i", 7.0}, {"k", -0.0}};
    const QJsonObject numberAsText{{"tb", "7"}};
    const QJsonObject nullAddress{{"tb", QJsonValue::Null}, {"k", "x"}};
    const QJsonObject none{{"k", "no address"}};
    const QJsonObject aAgain{{"tb", "https://i/a.png"}, {"k", 2}};
    const std::vector<QJsonArray> lists{
        {}, {a}, {aAsImage}, {a, aAgain}, {aAgain, a}, {bByI}, {bByTb}, {number}, {numberAsDouble}, {numberAsText},
        {nullAddress, none}, {none}, {a, bByI, number, nullAddress}, {aAsImage, bByTb, numberAsDouble, none},
    };
    // Every ordered pair is tried, each list against itself included, since swapping cached and
    // fresh can change the result. Comparing the JSON texts makes the order of the entries count
    // as well.
    for (size_t i = 0; i < lists.size(); ++i)
        for (size_t j = 0; j < lists.size(); ++j)
            EXPECT_EQ(QJsonDocument(AppData::checkDiffDataBannerCache(lists[i], lists[j])).toJson(QJsonDocument::Compact).toStdString(),
                      QJsonDocument(pairwiseBannerDiff(lists[i], lists[j])).toJson(QJsonDocument::Compact).toStdString())
                << "cached " << i << ", fresh " << j;

    // 100,000 banners against the same shifted by one, one changed: a
    // pairwise comparison would not end within the test's time-out.
    QJsonArray cached, fresh;
    auto banner = [](int n) { return QJsonObject{{"k", n}, {"tb", QStringLiteral("https://cdn.example.test/b/%1.png").arg(n)}}; };
    for (int n = 0; n < 100000; ++n)
        cached << banner(n);
    // Cached runs from 0 to 99,999 and fresh from 1 to 100,000. So 0 is removed, 100,000 is new
    // and 500 has gained a field, and the answer lists 500 before 100,000 as fresh does.
    for (int n = 1; n <= 100000; ++n) {
        QJsonObject b = banner(n);
        if (n == 500)
            b.insert("at", 1000);
        fresh << b;
    }
    QJsonObject changed500 = banner(500);
    changed500.insert("at", 1000);
    EXPECT_EQ(AppData::checkDiffDataBannerCache(cached, fresh),
              (QJsonArray{QJsonArray{changed500, banner(100000)}, QJsonArray{banner(0)}}));
}

TEST_F(LobbyTest, TheTextureCacheKeepsHeldTexturesAndDropsTheOldestUnheldBeyondItsLimit)
{
    EXPECT_EQ(AppData::textureCache().maxUnretained(), 1000);
    // A small cache of its own brings the limit within a few adds and leaves the shared one alone.
    TextureCache cache(3);
    auto tex = [] { return platform::Texture::fromColor(4, 4, Qt::blue); };
    const platform::TexturePtr held = tex();
    cache.add("held", held); // the oldest, but a view holds it
    for (const char* key : {"a", "b", "c"})
        cache.add(key, tex());
    // One more than the limit of 3: only unheld textures count towards it, and "held" is kept
    // outside that count by the pointer above.
    EXPECT_EQ(cache.size(), 4);
    EXPECT_TRUE(cache.get("a")); // a hit makes "a" the latest
    // A fourth unheld texture. After the hit on "a" the order from the oldest is b, c, a, so b has
    // to go.
    cache.add("d", tex());
    EXPECT_FALSE(cache.has("b")); // the least recently used unheld one
    for (const char* key : {"held", "a", "c", "d"})
        EXPECT_TRUE(cache.has(key)) << key;
    EXPECT_EQ(cache.unretainedCount(), 3);
    // Replacing an address keeps one entry.
    cache.add("d", tex());
    // Replacing "d" left three unheld entries: a, c and d. Adding e and then f pushes out c and a,
    // leaving held, d, e and f.
    cache.add("e", tex());
    cache.add("f", tex());
    EXPECT_FALSE(cache.has("c"));
    EXPECT_FALSE(cache.has("a"));
    EXPECT_EQ(cache.size(), 4);
    EXPECT_FALSE(cache.get("missing"));
    // A null texture is not stored, so a key that is present stands for a real texture.
    cache.add("null", nullptr);
    EXPECT_FALSE(cache.has("null"));
    cache.dispose();
    // Disposing the cache disposes held textures too. The local pointer still owns the object,
    // which is why it can be asked here, but its holder must not go on drawing with it.
    EXPECT_TRUE(held->isDisposed());
    EXPECT_EQ(cache.size(), 0);
}

TEST_F(LobbyTest, EveryFaceTheLobbysTextsNameResolvesToAnInstalledFamily)
{
    QStringList faces = FontsLobby::getAllFonts();
    // Added by hand so that this face is checked whatever getAllFonts returns; a repeat would only
    // be checked twice.
    faces << "KhmerOS";
    for (const QString& face : faces)
        EXPECT_TRUE(platform::FontRegistry::isAvailable(platform::FontRegistry::resolve(face))) << face.toStdString();
}

} // namespace
