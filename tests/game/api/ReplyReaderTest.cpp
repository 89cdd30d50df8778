// The one reader of the web service's replies: the field readers against
// every kind of value a server may put where a field stands, the envelope's
// cases, and the typed road of the hub's client over the loopback portal.
#include "game/api/ServiceHub.h"
#include "game/api/ReplyReader.h"
#include "game/api/WebserviceApi.h"
#include "general/contract/WebReply.h"
#include "general/utils/WebService.h"
#include "platform/runtime/Json.h"
#include "support/TestEnv.h"

#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mirvo;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

namespace {

// What a reader answered, as text: "-" for absent.
template <class T>
std::string shown(const std::optional<T>& v)
{
    // Absence has to be settled first, because the branches that print a value dereference v.
    if (!v)
        return "-";
    // Resolved at compile time, so the cast to double in the last branch is not instantiated for
    // text, objects or lists. bool is named ahead of that branch, or true would print as 1. The
    // quotes keep an empty text ('') apart from an absent one (-), and the text '12' apart from
    // the number 12.
    if constexpr (std::is_same_v<T, QString>)
        return "'" + v->toStdString() + "'";
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? "true" : "false";
    else if constexpr (std::is_same_v<T, ReplyFields>)
        return "object";
    else if constexpr (std::is_same_v<T, QJsonArray>)
        return "list";
    else
        return platform::json::numberText(double(*v)).toStdString();
}

// The fields of {"v": <literal>}, or of {} for a missing field.
ReplyFields fieldsOf(const char* literal)
{
    // A missing field cannot be written as a literal: "null" would give a field that is present
    // and holds null, which is a row of its own.
    if (!literal)
        return ReplyFields();
    // The literal is pasted in as raw JSON, so a row for a text must bring its own quotes: 12
    // gives {"v":12}, while "12" in quotes gives {"v":"12"}.
    const auto parsed = platform::json::parseObject(QByteArray("{\"v\":") + literal + "}");
    // A literal that does not parse fails the test by name and then goes on as an empty object, so
    // the dash columns of that row would still match.
    EXPECT_TRUE(parsed) << literal;
    return ReplyFields(parsed.value_or(QJsonObject()));
}

// Each row is asked of all the readers, and a reader that does not recognise the kind must answer
// absent instead of converting. The one overlap is that the numbers 0 and 1 also read as flags.
// int32() stops at 2147483647 and -2147483648, while integer() still takes 9007199254740992 (2 to
// the 53rd) and refuses 9007199254740994, the next value a double can hold.
TEST(ReplyFields, EveryReaderAnswersOnlyItsOwnKind)
{
    const struct {
        const char* literal; // nullptr: the field is missing
        const char *number, *integer, *int32, *text, *flag, *object, *list;
    } rows[] = {
        {nullptr, "-", "-", "-", "-", "-", "-", "-"},
        {"null", "-", "-", "-", "-", "-", "-", "-"},
        {"12", "12", "12", "12", "-", "-", "-", "-"},
        {"-7", "-7", "-7", "-7", "-", "-", "-", "-"},
        {"0", "0", "0", "0", "-", "false", "-", "-"},
        {"1", "1", "1", "1", "-", "true", "-", "-"},
        {"-0", "0", "0", "0", "-", "false", "-", "-"},
        {"2.5", "2.5", "-", "-", "-", "-", "-", "-"},       // never truncated into an integer
        {"\"12\"", "-", "-", "-", "'12'", "-", "-", "-"},  // a number's digits are text, not a number
        {"\"abc\"", "-", "-", "-", "'abc'", "-", "-", "-"}, // the text NaN would come from
        {"\"\"", "-", "-", "-", "''", "-", "-", "-"},
        {"\"NaN\"", "-", "-", "-", "'NaN'", "-", "-", "-"},
        {"true", "-", "-", "-", "-", "true", "-", "-"},
        {"false", "-", "-", "-", "-", "false", "-", "-"},
        {"[]", "-", "-", "-", "-", "-", "-", "list"},
        {"[5]", "-", "-", "-", "-", "-", "-", "list"},
        {"{}", "-", "-", "-", "-", "-", "object", "-"},
        {"{\"v\":1}", "-", "-", "-", "-", "-", "object", "-"},
        // Huge numbers: finite ones are numbers, never integers out of their range.
        {"2147483647", "2147483647", "2147483647", "2147483647", "-", "-", "-", "-"},
        {"2147483648", "2147483648", "2147483648", "-", "-", "-", "-", "-"},
        {"-2147483648", "-2147483648", "-2147483648", "-2147483648", "-", "-", "-", "-"},
        {"-2147483649", "-2147483649", "-2147483649", "-", "-", "-", "-", "-"},
        {"9007199254740992", "9007199254740992", "9007199254740992", "-", "-", "-", "-", "-"},
        {"9007199254740994", "9007199254740994", "-", "-", "-", "-", "-", "-"},
        {"1e300", "1e+300", "-", "-", "-", "-", "-", "-"},
        {"-1e300", "-1e+300", "-", "-", "-", "-", "-", "-"},
    };
    for (const auto& row : rows) {
        // The checks below share their lines across all rows, so the trace is what tells which
        // literal failed.
        SCOPED_TRACE(row.literal ? row.literal : "(missing)");
        const ReplyFields f = fieldsOf(row.literal);
        EXPECT_EQ(shown(f.number("v")), row.number);
        EXPECT_EQ(shown(f.integer("v")), row.integer);
        EXPECT_EQ(shown(f.int32("v")), row.int32);
        EXPECT_EQ(shown(f.text("v")), row.text);
        EXPECT_EQ(shown(f.flag("v")), row.flag);
        EXPECT_EQ(shown(f.object("v")), row.object);
        EXPECT_EQ(shown(f.list("v")), row.list);
        // null counts as not there, just like a missing field, while "", [] and {} do count as
        // there. The pointer is tested first because a std::string must not be built from a null
        // pointer, and the std::string makes this a comparison of characters, not of addresses.
        EXPECT_EQ(f.has("v"), row.literal && std::string(row.literal) != "null");
    }
}

// The test decoder: the portal's cipher with its key.
const QString KEY = QStringLiteral("k3y");
// read() takes a function of the cipher alone, so the key is bound here. It must be the key the
// test ciphers were made with.
QString decode(const QString& cipher) { return WebService::decrypt(cipher, KEY); }

WebReply readBody(const QByteArray& body) { return ReplyReader::read(body, decode); }

// The rows fix how the answers build on each other: received() needs a body that parses to
// something other than null, handled() also needs r to be the number 1, and ok() also needs d to
// be an object. noticeCode() takes c only from a usable number: {"r":0,"c":1005} gives 1005, while
// a missing c, c as text, 2.5 and 0 all give 6666.
TEST(ReplyReader, TheEnvelopeIsReadOnce)
{
    // The value 500 stands only inside the cipher, so seeing it in the payload column proves that
    // the text was decoded.
    const QString cipher = testportal::LobbyPortal::encipher(R"({"ir":true,"rb":500})", KEY);
    const struct {
        const char* name;
        QByteArray body;
        bool received, handled, ok, enciphered;
        int noticeCode;
        const char* code;    // shown(code())
        const char* message; // shown(message())
        const char* payload; // shown(payload().number("rb"))
    } rows[] = {
        {"r 1 with d", R"({"r":1,"c":0,"m":"","d":{"rb":7}})", true, true, true, false, 6666, "0", "''", "7"},
        {"r 1 without d", R"({"r":1,"c":0})", true, true, false, false, 6666, "0", "-", "-"},
        {"r 1 with d null", R"({"r":1,"c":0,"d":null})", true, true, false, false, 6666, "0", "-", "-"},
        {"r 0 with c", R"({"r":0,"c":1005,"m":"taken"})", true, false, false, false, 1005, "1005", "'taken'", "-"},
        {"r 0 without c", R"({"r":0,"m":"no"})", true, false, false, false, 6666, "-", "'no'", "-"},
        {"c as text", R"({"r":0,"c":"1005"})", true, false, false, false, 6666, "-", "-", "-"},
        {"c a fraction", R"({"r":0,"c":2.5})", true, false, false, false, 6666, "-", "-", "-"},
        {"r as text", R"({"r":"1","c":0,"d":{}})", true, false, false, false, 6666, "0", "-", "-"},
        {"m 1 without its cipher", R"({"r":1,"c":0,"d":{"m":1}})", true, true, true, true, 6666, "0", "-", "-"},
        {"enciphered", "{\"r\":1,\"c\":0,\"d\":{\"m\":1,\"e\":\"" + cipher.toLatin1() + "\",\"up\":\"u\"}}", true, true,
         true, true, 6666, "0", "-", "500"},
        {"a cipher that does not decode", R"({"r":1,"c":0,"d":{"m":1,"e":"zz"}})", true, true, true, true, 6666, "0",
         "-", "-"},
        {"m 1 as text is no mark", R"({"r":1,"c":0,"d":{"m":"1","rb":3}})", true, true, true, false, 6666, "0", "-",
         "3"},
        {"not JSON", "<html>oops</html>", false, false, false, false, 6666, "-", "-", "-"},
        {"a number past a double", R"({"r":1,"c":0,"d":{"rb":1e400}})", false, false, false, false, 6666, "-", "-", "-"},
        {"null", "null", false, false, false, false, 6666, "-", "-", "-"},
        {"an array", "[1,2]", true, false, false, false, 6666, "-", "-", "-"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const WebReply r = readBody(row.body);
        EXPECT_EQ(r.received(), row.received);
        EXPECT_EQ(r.handled(), row.handled);
        EXPECT_EQ(r.ok(), row.ok);
        EXPECT_EQ(r.status().ok(), row.ok);
        EXPECT_EQ(r.enciphered(), row.enciphered);
        EXPECT_EQ(r.noticeCode(), row.noticeCode);
        EXPECT_EQ(shown(r.code()), row.code);
        EXPECT_EQ(shown(r.message()), row.message);
        // payload() is d itself for a plain reply and the decoded object for an enciphered one.
        // When the cipher is missing or does not decode, ok() stays true and the payload has no
        // fields, so ok() alone does not promise that a field is there.
        EXPECT_EQ(shown(r.payload().number("rb")), row.payload);
        // A reply that is not ok carries its notice code as text in the status. With r 1 and no d
        // that is "6666", although the server did not refuse.
        if (!row.ok) {
            EXPECT_EQ(r.status().code(), QString::number(row.noticeCode));
        }
    }
    // What stands beside the cipher is read from d itself.
    const WebReply enciphered = readBody("{\"r\":1,\"d\":{\"m\":1,\"e\":\"" + cipher.toLatin1() + "\",\"up\":\"u\"}}");
    EXPECT_EQ(enciphered.data().text("up"), QStringLiteral("u"));
    // data() leaves the cipher closed: rb lies inside e and shows up only through payload().
    EXPECT_FALSE(enciphered.data().has("rb"));
    EXPECT_EQ(enciphered.payload().flag("ir"), true);
    // Token expiry is the client's to renew, as a number or its text.
    for (const char* body : {R"({"r":1002})", R"({"r":"1002"})"})
        EXPECT_TRUE(ReplyReader::isTokenExpired(*platform::json::parse(body))) << body;
    // Only r marks an expired token; the same number in c belongs to an ordinary reply.
    EXPECT_FALSE(ReplyReader::isTokenExpired(*platform::json::parse(R"({"r":1,"c":1002})")));
}

// The typed road of the hub's client: one WebReply per call, no reply included.
class TypedRoad : public testsupport::TempFoldersTest {
protected:
    // The singletons outlive a test, so each is reset before use. The user and the portal must
    // hold the same token, or the portal would not accept the calls' signatures.
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        AppInfo::resetForTests();
        AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>());
        hub = std::make_unique<testhub::ServiceHub>();
        hub->user->setUserID(501);
        hub->user->setToken("t0");
        ws = std::make_unique<WebServicePortal>(portal);
        ws->setToken("t0");
        WebserviceApi::resetForTests();
        WebserviceApi::getInstance().init(hub.get(), ws->httpUrl(), {});
        WebserviceApi::getInstance().setDecryptKey(KEY);
    }
    void TearDown() override
    {
        // The client was given a bare pointer to the hub, so it is reset while the hub still
        // exists.
        WebserviceApi::resetForTests();
        ws.reset();
        hub.reset();
        UserInfo::resetForTests();
        TempFoldersTest::TearDown();
    }
    // Sends one call and returns all the replies its callback received, so a test can tell one
    // answer from two.
    std::vector<WebReply> call(const QString& action)
    {
        // Shared with the callback, so the list stays valid for as long as the client keeps the
        // callback, even past this function's return.
        auto answers = std::make_shared<std::vector<WebReply>>();
        WebserviceApi::getInstance().call({QJsonObject{{"an", action}}},
                                          [answers](const WebReply& r) { answers->push_back(r); });
        EXPECT_TRUE(answers->empty()); // never inside the call
        EXPECT_TRUE(testsupport::spinUntil([answers] { return !answers->empty(); }));
        // The condition is never met, so the loop runs for its whole limit and a second answer
        // would have time to arrive.
        testsupport::spinUntil([] { return false; }, 100);
        return *answers;
    }

    // Declared first and so destroyed last: the web-service portal is built on it.
    testportal::TestPortal portal;
    std::unique_ptr<WebServicePortal> ws;
    std::unique_ptr<testhub::ServiceHub> hub;
};

TEST_F(TypedRoad, EveryCallAnswersOnceWithAReplyOrNone)
{
    const QString cipher = testportal::LobbyPortal::encipher(R"({"rb":9})", KEY);
    // Scripted answers are used up in order, one for each arrival of the action, so the second
    // send of "a" gets the enciphered reply.
    ws->script("a", Answer::expired()); // renewed by the client and sent again: still one answer
    ws->script("a", Answer::ok(QJsonObject{{"m", 1}, {"e", cipher}}));
    ws->script("b", Answer::raw("<html>"));
    ws->script("c", Answer::raw("{}", 500));
    ws->script("d", Answer::refused(0, 7, "locked"));

    const auto a = call("a");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(a[0].ok());
    EXPECT_EQ(a[0].payload().number("rb"), 9.0);
    EXPECT_EQ(ws->calls("ReNewToken").size(), 1);
    EXPECT_EQ(ws->calls("a").size(), 2);

    // "b" has a good status and a body that is not JSON; "c" has readable JSON under status 500.
    // Both must look the same to the caller: no reply, but an error text to show.
    for (const char* action : {"b", "c"}) {
        const auto none = call(action);
        ASSERT_EQ(none.size(), 1u) << action;
        EXPECT_FALSE(none[0].received()) << action;
        EXPECT_EQ(none[0].noticeCode(), WebReply::NO_REPLY_CODE) << action;
        EXPECT_FALSE(none[0].errorText().isEmpty()) << action;
    }
    const auto d = call("d");
    ASSERT_EQ(d.size(), 1u);
    // A refusal is a reply: it keeps the server's own code and message, unlike the two cases
    // above.
    EXPECT_FALSE(d[0].handled());
    EXPECT_EQ(d[0].noticeCode(), 7);
    EXPECT_EQ(d[0].message(), QStringLiteral("locked"));
    EXPECT_EQ(WebserviceApi::getInstance().queueSize(), 0);
}

} // namespace
