/*
 * Runs the web-service client against a loopback portal and checks both what reaches the portal
 * and what comes back to the caller. The fixture gives client and portal the same token, points
 * the client singleton at the portal and gathers a call's callbacks in an Outcome, which the tests
 * wait on by spinning the event loop. Portal answers are scripted per action and used up in order;
 * without a script the portal answers normally. Deadlines, retry waits and delayed answers follow
 * a clock that the tests advance by hand, so a request must have arrived, or a timer been set,
 * before the clock is moved.
 */
#include "game/api/ServiceHub.h"
#include "game/api/WebserviceApi.h"
#include "game/api/WebserviceLog.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Network.h"
#include "platform/ui/PictureFetch.h"
#include "support/TestEnv.h"
#include "general/utils/WebService.h"

#include "PortalPictures.h"
#include "TestPortal.h"
#include "WebServicePortal.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <memory>
#include <stdexcept>

using namespace mirvo;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

namespace {

// Counters instead of flags, so that a second answer, or one through each callback, can be seen.
// answered() turns true at the first of them, so a test for exactly one answer lets events settle
// before it reads the counts.
struct Outcome {
    int replies = 0;
    int errors = 0;
    QJsonValue reply;
    QString error;
    bool answered() const { return replies + errors > 0; }
};

// Hashes the UTF-8 bytes, as the request signature does; the password hash further down works on
// UTF-16 bytes instead.
QString md5(const QString& s) { return platform::crypto::md5Hex(s.toUtf8()); }

class WebserviceApiTest : public testsupport::TempFoldersTest {
protected:
    // Singletons keep their state between tests, so they are reset before being filled. Client and
    // portal both start with token t0, which the expected signatures below end with, and the
    // language set here is what field l carries by default.
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        AppInfo::resetForTests();
        AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>());
        AppInfo::getInstance().setKeyLanguage("vi");
        hub = std::make_unique<testhub::ServiceHub>();
        hub->user->setUserID(501);
        hub->user->setToken("t0");
        ws = std::make_unique<WebServicePortal>(portal);
        ws->setToken("t0");
        WebserviceApi::resetForTests();
        api().init(hub.get(), ws->httpUrl(), {"register"});
    }
    void TearDown() override
    {
        // The client goes first because it holds a bare pointer to the hub, and the user record
        // goes after the hub that points to it.
        WebserviceApi::resetForTests();
        ws.reset();
        hub.reset();
        UserInfo::resetForTests();
        TempFoldersTest::TearDown();
    }

    static WebserviceApi& api() { return WebserviceApi::getInstance(); }

    std::shared_ptr<Outcome> call(WebserviceApi::Params params, std::optional<WebserviceApi::Headers> header = {},
                                  WebserviceApi::Params arrSign = {}, QString macId = {})
    {
        // Both callbacks share ownership of the outcome, so an answer that comes after the test
        // let go of it still has a place to land.
        auto o = std::make_shared<Outcome>();
        api().callWebService(
            std::move(params),
            [o](const QJsonValue& r) {
                ++o->replies;
                o->reply = r;
            },
            [o](const QString& e) {
                ++o->errors;
                o->error = e;
            },
            std::move(header), std::move(arrSign), std::move(macId));
        return o;
    }

    // An ASSERT inside a helper leaves only the helper: after a timeout the test is marked failed
    // but carries on with its next line.
    void waitFor(const std::shared_ptr<Outcome>& o) { ASSERT_TRUE(testsupport::spinUntil([o] { return o->answered(); })); }
    // Waits until the portal has received at least n calls of the action, whether answered or not.
    // Tests with hanging or delayed answers need this, since there is no outcome to wait for yet.
    bool waitCalls(const QString& action, int n)
    {
        return testsupport::spinUntil([&] { return ws->calls(action).size() >= n; });
    }
    // Lets stray network events arrive (to show that nothing more happens).
    static void settle() { testsupport::spinUntil([] { return false; }, 150); }

    QString hi() { return hub->device->HardwareID(); }

    testportal::TestPortal portal;
    std::unique_ptr<WebServicePortal> ws;
    std::unique_ptr<testhub::ServiceHub> hub;
};

} // namespace

// The test portal's own check: a call sent before another sign-in replaced
// its session's token, and arriving after it, is refused as a server would
// refuse it, yet is no badly signed call; one signed with a token the portal
// never gave out is.
TEST_F(WebserviceApiTest, ACallOfASessionReplacedOnItsWayIsRefusedButNotBadlySigned)
{
    // Tells the portal which call fields the signature covers, so that it can work out the digest
    // itself and compare.
    ws->signing("gs", {"an"});
    // The call is signed with t0 here but reaches the portal only once the event loop runs, so the
    // token change on the next line comes in between.
    auto sent = call({{{"an", "gs"}}});
    ws->setToken("t1"); // another sign-in, before the call arrives
    waitFor(sent);
    ASSERT_EQ(ws->calls("gs").size(), 1);
    EXPECT_TRUE(ws->calls("gs")[0].staleSession);
    // The signature does not match the new token, yet the failure count below stays 0, because t0
    // is a token the portal once gave out.
    EXPECT_FALSE(ws->calls("gs")[0].signatureOk);
    EXPECT_EQ(ws->calls("gs")[0].answerR, 0);
    EXPECT_EQ(ws->signatureFailures(), 0);

    // Only the client gets t9; the portal has not issued it, so this call does count as badly
    // signed.
    hub->user->setToken("t9");
    waitFor(call({{{"an", "gs"}}}));
    ASSERT_EQ(ws->calls("gs").size(), 2);
    EXPECT_FALSE(ws->calls("gs")[1].staleSession);
    EXPECT_EQ(ws->signatureFailures(), 1);
}

TEST_F(WebserviceApiTest, SignsTheGameStartExampleAndSendsEveryCommonField)
{
    ws->signing("gs", {"an", "gid", "kid", "st"});
    // The fields come as a list of one-field objects because their order matters to the signature,
    // and a QJsonObject sorts its keys.
    auto o = call({{{"an", "gs"}}, {{"gid", 444}}, {{"kid", 0}}, {{"st", 1}}});
    waitFor(o);
    EXPECT_EQ(o->replies, 1);
    EXPECT_EQ(o->reply.toObject().value("r").toInt(), 1);

    const auto calls = ws->calls("gs");
    ASSERT_EQ(calls.size(), 1);
    const auto& f = calls[0].fields;
    EXPECT_TRUE(calls[0].signatureOk);
    EXPECT_EQ(calls[0].method, "GET");
    // The signed text is the values of the call fields in order, then pi, ui, av, the hardware id
    // and the token: gs, 444, 0, 1, 2, 501, 777, hi, t0. The QString in the middle is needed
    // because two string literals cannot be added.
    EXPECT_EQ(f.value("s"), md5("gs44401" + QString("2") + "501" + "777" + hi() + "t0"));
    const QMap<QString, QString> expected{{"an", "gs"},  {"gid", "444"},   {"kid", "0"},   {"st", "1"},
                                          {"ci", "66"},  {"pi", "2"},      {"ui", "501"},  {"av", "777"},
                                          {"hi", hi()},  {"bi", DeviceInfo::applicationId()}, {"l", "vi"},
                                          {"ai", "66"},  {"mn", "BPhone"}, {"mv", "7.1.2"}, {"ipl", ""},
                                          {"co", ""}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(f.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(f.contains("mid"));
    EXPECT_FALSE(f.contains("tk")); // the token closes the signature but is not sent
    // The loop above cannot tell a missing ipl or co from an empty one, since both read as empty
    // text. The count can: 16 expected fields and s make 17, so a field left out or added shows
    // here.
    EXPECT_EQ(f.size(), expected.size() + 1); // + s
}

TEST_F(WebserviceApiTest, SigningListsCallFieldsAndAMissingUserId)
{
    // A separate signing list: only its first object counts; the password is sent, not signed.
    ws->signing("up", {"an"});
    // The last argument is the separate signing list. Its pw must neither enter the digest nor
    // replace the pw that is sent.
    auto up = call({{{"an", "up"}}, {{"pw", "p@ss word&=+"}}, {{"dn", "Bob"}}}, {},
                   {{{"an", "up"}}, {{"pw", "ignored"}}});
    // A call field `l` replaces the language; `mid` goes only when given.
    ws->signing("gg", {"an", "l"});
    auto gg = call({{{"an", "gg"}}, {{"l", "en"}}}, {}, {}, "fp-1");
    // The scratch-card series travels as `s`, in place of the signature.
    ws->withoutSignature("cc");
    auto cc = call({{{"an", "cc"}}, {{"ct", "VT"}}, {{"s", "SERIAL-1"}}, {{"pc", "123"}}, {{"am", 10000}}});
    // All three calls are under way together; they are looked up by action below, so their order
    // of arrival does not matter.
    for (auto& o : {up, gg, cc})
        waitFor(o);

    // value(0) gives an empty record when nothing arrived, so the checks fail instead of reading
    // past the end of the list.
    const auto upCall = ws->calls("up").value(0);
    EXPECT_TRUE(upCall.signatureOk);
    EXPECT_EQ(upCall.fields.value("s"), md5("up2501777" + hi() + "t0"));
    // The password holds a space and the signs that separate query fields. Sent without escaping,
    // the & would cut it off after "word".
    EXPECT_EQ(upCall.fields.value("pw"), "p@ss word&=+");
    const auto ggCall = ws->calls("gg").value(0);
    EXPECT_TRUE(ggCall.signatureOk);
    EXPECT_EQ(ggCall.fields.value("l"), "en");
    EXPECT_EQ(ggCall.fields.value("mid"), "fp-1");
    const auto ccCall = ws->calls("cc").value(0);
    EXPECT_EQ(ccCall.fields.value("s"), "SERIAL-1");
    EXPECT_EQ(ccCall.fields.value("am"), "10000");

    // Before the first sign-in: ui 0 and the signing text ends with the hardware id.
    UserInfo::clearSignedInIdentity();
    ws->signing("gc", {"an"});
    auto gc = call({{{"an", "gc"}}});
    waitFor(gc);
    const auto gcCall = ws->calls("gc").value(0);
    EXPECT_EQ(gcCall.fields.value("ui"), "0");
    // The same order as for a signed-in player, with 0 in place of 501 and nothing after the
    // hardware id, as there is no token to close the text.
    EXPECT_EQ(gcCall.fields.value("s"), md5("gc2" + QString("0") + "777" + hi()));
    EXPECT_TRUE(gcCall.signatureOk);
    EXPECT_EQ(ws->signatureFailures(), 0);
}

TEST_F(WebserviceApiTest, UploadGoesAsAFormPostWithItsBodyUnsigned)
{
    ws->signing("uam", {"an"});
    // The text holds +, / and =. In a form body a bare + reads as a space, so the comparison below
    // also proves the escaping.
    const QString image = "data:image/png;base64,iVBORw0KGgo+/AAA==";
    auto o = std::make_shared<Outcome>();
    api().callWebServiceUploadAvatar(
        {{{"an", "uam"}}}, [o](const QJsonValue&) { ++o->replies; }, [o](const QString&) { ++o->errors; },
        WebserviceApi::Headers{}, {}, {{{"atd", image}}});
    waitFor(o);
    EXPECT_EQ(o->replies, 1);
    const auto c = ws->calls("uam").value(0);
    EXPECT_EQ(c.method, "POST");
    EXPECT_TRUE(c.signatureOk);
    // The signed text is the same as for a GET with the one field an; the picture in the body
    // takes no part in it.
    EXPECT_EQ(c.fields.value("s"), md5("uam2501777" + hi() + "t0"));
    EXPECT_EQ(c.fields.value("atd"), image);
    EXPECT_EQ(c.headers.value("content-type"), "application/x-www-form-urlencoded");
    // The header list passed in was empty, so these two come from the client.
    EXPECT_EQ(c.headers.value("deviceinfo"), hi());
    EXPECT_EQ(c.headers.value("country"), "en");
    // Nothing may travel in the address of an upload: the common fields and the signature go in
    // the body along with the picture.
    EXPECT_TRUE(portal.requests().value(0).query.isEmpty());
}

TEST_F(WebserviceApiTest, EveryReplyEndsInExactlyOneAnswer)
{
    struct Case {
        const char* name;
        Answer answer;
        int replies;
        QString error; // prefix
    };
    // The raw callback takes whatever JSON came, so an array, an empty object and a refusal all
    // count as replies, and judging r is left to the caller. Only null, unreadable text, a failed
    // status and an oversized body become errors. The oversized body is valid JSON with 5 << 20 =
    // 5242880 letters in it, so its size is the only ground for refusing it.
    const QList<Case> cases{
        {"null", Answer::null(), 0, "Api data empty"},
        {"array", Answer::raw("[]"), 1, ""},
        {"empty object", Answer::raw("{}"), 1, ""},
        {"refused", Answer::refused(0, 7, "no"), 1, ""},
        {"not JSON", Answer::raw("<html>oops</html>"), 0, "Api data invalid"},
        {"server error", Answer::raw("{}", 500), 0, "Network error"},
        {"a reply over the size cap", Answer::raw("{\"a\":\"" + QByteArray(5 << 20, 'x') + "\"}"), 0,
         WebserviceApi::TEXT_TOO_LARGE},
    };
    for (const Case& c : cases) {
        ws->script("x", c.answer);
        auto o = call({{{"an", "x"}}});
        EXPECT_FALSE(o->answered()) << c.name; // never inside the call
        waitFor(o);
        // Gives a second, unwanted answer time to arrive before the counts are read.
        settle();
        EXPECT_EQ(o->replies, c.replies) << c.name;
        EXPECT_EQ(o->errors, c.replies ? 0 : 1) << c.name;
        if (!c.replies) {
            EXPECT_TRUE(o->error.startsWith(c.error)) << c.name << " " << o->error.toStdString();
        }
        // Checked for each row, since an entry left behind would stay in the queue for the rows
        // after it.
        EXPECT_EQ(api().queueSize(), 0) << c.name;
    }
}

TEST_F(WebserviceApiTest, AnEndlessReplyEndsAtTheSizeCap)
{
    // This body has no end, so the cap has to act while data is still coming in; a check made on
    // the finished reply would not be reached.
    portal.endless(QUrl(ws->httpUrl()).path());
    auto o = call({{{"an", "x"}}});
    waitFor(o);
    settle();
    EXPECT_EQ(o->errors, 1);
    EXPECT_EQ(o->replies, 0);
    EXPECT_EQ(o->error, WebserviceApi::TEXT_TOO_LARGE);
    // Shows that the load was stopped by its size: more than the cap had been streamed by then.
    EXPECT_GT(portal.streamedBytes(), WebserviceApi::MAX_REPLY_BYTES);
    EXPECT_EQ(api().queueSize(), 0);
}

TEST_F(WebserviceApiTest, AHungReplyTimesOutIntoTheErrorCallback)
{
    api().setRequestTimeout(20000);
    ws->script("x", Answer::hang());
    auto o = call({{{"an", "x"}}});
    // The request must be out before the clock moves, so that its deadline is already running.
    ASSERT_TRUE(waitCalls("x", 1));
    // 19000 of the 20000 have passed, so there must be no answer yet; the next 1500 bring it to
    // 20500, past the deadline.
    testsupport::advance(19000, 1000);
    EXPECT_FALSE(o->answered());
    testsupport::advance(1500, 500);
    waitFor(o);
    EXPECT_EQ(o->errors, 1);
    EXPECT_EQ(o->error, WebserviceApi::TEXT_TIMED_OUT);
    EXPECT_EQ(api().queueSize(), 0);
}

TEST_F(WebserviceApiTest, PicturesHoldingEveryConnectionToTheHostHoldNoCallBack)
{
    // Pictures that never answer keep their connections until their deadline;
    // a call to the same host goes out at once all the same.
    portal.putFile("/pic.png", testportal::encodedPicture({8, 8}));
    portal.noAnswer("/pic.png");
    std::vector<platform::PictureFetchPtr> pictures;
    for (int i = 0; i < 10; ++i)
        pictures.push_back(platform::PictureFetch::getBytes(portal.httpUrl("/pic.png"), {}));
    // The call goes out only after six of the ten pictures have reached the portal, so it really
    // meets connections that are held.
    ASSERT_TRUE(testsupport::spinUntil([&] { return portal.requestsFor("/pic.png").size() >= 6; }));
    auto o = call({{{"an", "x"}}});
    waitFor(o);
    EXPECT_EQ(o->replies, 1);
    EXPECT_EQ(ws->calls("x").size(), 1);
}

TEST_F(WebserviceApiTest, AnExpiredTokenIsRenewedAndTheCallSentOnceMoreWithTheNewToken)
{
    // From here on the portal answers calls with 1002 until the client has renewed its token.
    ws->expireToken();
    auto o = call({{{"an", "gs"}}});
    waitFor(o);
    settle();
    EXPECT_EQ(o->replies, 1);
    EXPECT_EQ(o->errors, 0);
    EXPECT_EQ(o->reply.toObject().value("r").toInt(), 1);

    const auto renew = ws->calls("ReNewToken");
    ASSERT_EQ(renew.size(), 1);
    // The renewal is the one request that sends the token as a field; ordinary calls only sign
    // with it.
    EXPECT_EQ(renew[0].fields.value("tk"), "t0");
    EXPECT_EQ(renew[0].tokenUsed, "t0"); // the expired token also closes its signature
    const auto gs = ws->calls("gs");
    ASSERT_EQ(gs.size(), 2);
    EXPECT_EQ(gs[0].tokenUsed, "t0");
    // The second send is signed afresh with the new token. Repeating the first request unchanged
    // would only expire again.
    EXPECT_EQ(gs[1].tokenUsed, ws->token());
    EXPECT_EQ(hub->user->Token(), ws->token());
    EXPECT_EQ(ws->signatureFailures(), 0);
    EXPECT_FALSE(api().isRenewToken());
    EXPECT_EQ(api().queueSize(), 0);
}

TEST_F(WebserviceApiTest, CallsDuringARenewalWaitAndOnlyExpiredOnesGoAgain)
{
    ws->expireToken();
    // One unsuccessful renewal reply first: the retry waits 1000 ms.
    ws->script("ReNewToken", Answer::refused(0, 1));
    // b is answered late, on the clock: it is in flight through the renewal.
    ws->script("b", Answer::ok().after(3000));
    auto b = call({{{"an", "b"}}});
    // b has to reach the portal before a1 and a2 start the renewal, or it would be held back with
    // the later calls.
    ASSERT_TRUE(waitCalls("b", 1));
    auto a1 = call({{{"an", "a"}}});
    auto a2 = call({{{"an", "a"}}});
    // A timer id other than 0 means that the first renewal was answered without success and its
    // retry is waiting on the clock.
    ASSERT_TRUE(testsupport::spinUntil([] { return api().timeOutId() != 0; }));
    EXPECT_TRUE(api().isRenewToken());

    // Made while a renewal is running, so it must not leave the client yet: signed with the old
    // token it would only expire as well.
    auto held = call({{{"an", "h"}}});
    settle();
    EXPECT_TRUE(ws->calls("h").isEmpty());
    EXPECT_EQ(ws->calls("a").size(), 2);
    EXPECT_EQ(ws->calls("ReNewToken").size(), 1); // two 1002 replies, one renewal

    // Reaches the retry after 1000. b is not due before 3000, so it stays in flight through the
    // second, successful renewal.
    testsupport::advance(1000, 250);
    for (auto& o : {a1, a2, held})
        waitFor(o);
    settle();
    EXPECT_EQ(ws->calls("ReNewToken").size(), 2);
    EXPECT_EQ(ws->renewals(), 1);
    // Each of the two calls went out twice, once with each token. h waited instead, so it went out
    // once and with the new token.
    EXPECT_EQ(ws->calls("a").size(), 4);
    EXPECT_EQ(ws->calls("h").size(), 1);
    EXPECT_EQ(ws->calls("h")[0].tokenUsed, ws->token());
    for (auto& o : {a1, a2, held}) {
        EXPECT_EQ(o->replies, 1);
        EXPECT_EQ(o->errors, 0);
    }

    // Together with the 1000 above the clock stands at 3500, past b's 3000.
    testsupport::advance(2500, 250);
    waitFor(b);
    settle();
    EXPECT_EQ(b->replies, 1);
    EXPECT_EQ(ws->calls("b").size(), 1); // in flight, not answered 1002: never sent again
    EXPECT_EQ(ws->signatureFailures(), 0);
    EXPECT_EQ(api().queueSize(), 0);
}

TEST_F(WebserviceApiTest, ACallSentWithTheOldTokenAndAnswered1002AfterTheRenewalGoesOnceMoreAtOnce)
{
    ws->expireToken();
    // The 1002 for this call is on its way for 3000, long enough for the next call to go through a
    // whole renewal first.
    ws->script("late", Answer::expired().after(3000));
    auto late = call({{{"an", "late"}}});
    ASSERT_TRUE(waitCalls("late", 1));
    auto a = call({{{"an", "a"}}});
    waitFor(a); // renewed and answered
    EXPECT_EQ(ws->renewals(), 1);

    testsupport::advance(3000, 250);
    waitFor(late);
    settle();
    EXPECT_EQ(late->replies, 1);
    const auto calls = ws->calls("late");
    // The delayed 1002 speaks of a token the client has already replaced, so the call is only
    // signed again and resent.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].tokenUsed, ws->token());
    EXPECT_EQ(ws->calls("ReNewToken").size(), 1); // no second renewal
    EXPECT_EQ(api().queueSize(), 0);
}

TEST_F(WebserviceApiTest, ThreeUnsuccessfulRenewalsGiveUpOnceAndAnswerTheWaitingCalls)
{
    ws->expireToken();
    // Three scripted answers for three attempts. A fourth attempt would get the portal's normal
    // answer and succeed, which the counts below would show.
    ws->script("ReNewToken", Answer::refused(0, 1));
    ws->script("ReNewToken", Answer::refused(0, 2));
    ws->script("ReNewToken", Answer::expired()); // 1002 counts as unsuccessful too
    auto o = call({{{"an", "gs"}}});
    // The typed road answers a refusal that voids the sign-in, not a missing reply.
    std::vector<mirvo::WebReply> typed;
    api().call({QJsonObject{{"an", "egh"}}}, [&typed](const mirvo::WebReply& r) { typed.push_back(r); });
    // Waits until the retry timer is set. Moving the clock earlier would not count towards that
    // timer.
    auto retryPending = [] { return testsupport::spinUntil([] { return api().timeOutId() != 0; }); };
    ASSERT_TRUE(retryPending());
    // Stops one short of the 1000 wait to show that the retry does not come early; the single step
    // after it sets it off.
    testsupport::advance(999, 333);
    EXPECT_EQ(ws->calls("ReNewToken").size(), 1);
    testsupport::advance(1, 1);
    ASSERT_TRUE(waitCalls("ReNewToken", 2));
    ASSERT_TRUE(retryPending());
    testsupport::advance(1000, 250);
    ASSERT_TRUE(waitCalls("ReNewToken", 3));
    waitFor(o);
    testsupport::advance(5000, 500);
    settle();
    EXPECT_EQ(ws->calls("ReNewToken").size(), 3);
    // Two calls were waiting, but the player is told once.
    EXPECT_EQ(hub->popup.shown, QStringList{WebserviceApi::TEXT_RENEW_GAVE_UP});
    EXPECT_EQ(hub->popup.overlayCloses, QList<bool>{false});
    EXPECT_EQ(o->errors, 1);
    EXPECT_EQ(o->error, WebserviceApi::TEXT_RENEW_GAVE_UP);
    EXPECT_EQ(o->replies, 0);
    ASSERT_EQ(typed.size(), 1u);
    // Giving up reaches the typed caller as a received refusal with its own code, so it can be
    // told apart from a reply that did not come.
    EXPECT_TRUE(typed[0].received());
    EXPECT_FALSE(typed[0].handled());
    EXPECT_EQ(typed[0].noticeCode(), mirvo::ReplyReader::SIGN_IN_LOST);
    // Without a new token there is no second send, and the user keeps the old token.
    EXPECT_EQ(ws->calls("gs").size(), 1);
    EXPECT_FALSE(api().isRenewToken());
    EXPECT_EQ(api().queueSize(), 0);
    EXPECT_EQ(hub->user->Token(), "t0");
}

TEST_F(WebserviceApiTest, AFailedRenewalLoadAndASecondExpiryEachEndTheCall)
{
    ws->expireToken();
    // A null body is no answer at all. Unlike a refused renewal it is not tried again: the waiting
    // call ends at once.
    ws->script("ReNewToken", Answer::null());
    auto failed = call({{{"an", "gs"}}});
    waitFor(failed);
    EXPECT_EQ(failed->error, WebserviceApi::TEXT_RENEW_FAILED); // a renewal without an answer voids nothing
    EXPECT_EQ(hub->popup.shown, QStringList{WebserviceApi::TEXT_RENEW_FAILED});

    // Answered 1002 again after the renewal: no third send, one answer.
    ws->script("x", Answer::expired());
    // One script for each send: the first 1002 leads to a renewal, which succeeds this time, and
    // the second meets the resent call.
    ws->script("x", Answer::expired());
    auto twice = call({{{"an", "x"}}});
    waitFor(twice);
    settle();
    EXPECT_EQ(twice->error, WebserviceApi::TEXT_TOKEN_EXPIRED);
    EXPECT_EQ(twice->replies, 0);
    EXPECT_EQ(ws->calls("x").size(), 2);
    EXPECT_EQ(api().queueSize(), 0);
}

TEST_F(WebserviceApiTest, ACallbackThatThrowsIsContained)
{
    auto errors = std::make_shared<int>(0);
    api().callWebService(
        {{{"an", "x"}}}, [](const QJsonValue&) { throw std::runtime_error("boom"); },
        [errors](const QString&) { ++*errors; });
    // The throwing callback records nothing, so the test waits for the call to arrive and then
    // lets the answer come through.
    ASSERT_TRUE(waitCalls("x", 1));
    settle();
    // The exception must not be turned into a second answer through the error callback, and the
    // call must still leave the queue.
    EXPECT_EQ(*errors, 0);
    EXPECT_EQ(api().queueSize(), 0);
    // The client still works.
    auto o = call({{{"an", "y"}}});
    waitFor(o);
    EXPECT_EQ(o->replies, 1);
}

TEST_F(WebserviceApiTest, OnlyHttpsOrLoopbackHttpCarriesCalls)
{
    for (const char* ok : {"https://ws.example/api?", "http://127.0.0.1:8080/ws?", "http://localhost/ws?", "http://[::1]/ws?"})
        EXPECT_TRUE(platform::Network::isAllowedAddress(ok)) << ok;
    // The last address only begins like a loopback one: its host is a longer name, so the host has
    // to be compared as a whole.
    for (const char* bad : {"http://ws.example/api?", "ftp://127.0.0.1/ws", "", "127.0.0.1/ws", "http://127.0.0.1.example/ws"})
        EXPECT_FALSE(platform::Network::isAllowedAddress(bad)) << bad;
    // Outside tests plain HTTP is refused even to loopback.
    platform::Network::setLoopbackHttpAllowed(false);
    EXPECT_FALSE(platform::Network::isAllowedAddress("http://127.0.0.1:8080/ws?"));
    EXPECT_TRUE(platform::Network::isAllowedAddress("https://127.0.0.1:8443/ws?"));
    // The permission is shared by the whole process, so it is put back before the client is used
    // again.
    platform::Network::setLoopbackHttpAllowed(true);

    // Replaces the address set in SetUp. The refusal must still arrive later, through the error
    // callback, and nothing may reach the portal.
    api().init(hub.get(), "http://ws.example/api?", {});
    auto o = call({{{"an", "x"}}});
    EXPECT_FALSE(o->answered());
    waitFor(o);
    EXPECT_EQ(o->error, WebserviceApi::TEXT_INSECURE_ADDRESS);
    EXPECT_TRUE(portal.requests().isEmpty());
    EXPECT_EQ(api().queueSize(), 0);
}

TEST_F(WebserviceApiTest, WorksOverHttpsWithTheTrustedTestAuthority)
{
    // The portal's certificate is signed by a test authority, so without this step the connection
    // would fail before any call was read.
    ASSERT_TRUE(platform::Network::addTrustedCertificates(portal.caCertificatePath()));
    api().init(hub.get(), ws->httpsUrl(), {});
    auto o = call({{{"an", "gs"}}});
    waitFor(o);
    EXPECT_EQ(o->replies, 1);
    EXPECT_TRUE(ws->calls("gs").value(0).secure);
    EXPECT_TRUE(ws->calls("gs").value(0).signatureOk);
}

namespace {
QStringList* g_lines = nullptr;
// A Qt message handler is a plain function and cannot capture anything, so the list reaches it
// through g_lines. While that is null, messages are dropped.
void capture(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    if (g_lines)
        *g_lines << msg;
}
} // namespace

TEST_F(WebserviceApiTest, DiagnosticsHoldNoRequestLineBodyPasswordOrToken)
{
    // Turns on every level of these categories, so that messages normally hidden are checked too.
    QLoggingCategory::setFilterRules("mirvo.*=true");
    QStringList lines;
    g_lines = &lines;
    const auto previous = qInstallMessageHandler(capture);

    // Both sides need the marked token, or the calls would be refused before they reach the cases
    // under test.
    hub->user->setToken("tok-SECRET-1");
    ws->setToken("tok-SECRET-1");
    ws->script("a", Answer::raw("<html>BODY-SECRET</html>"));
    auto a = call({{{"an", "a"}}, {{"pw", "PASS-SECRET"}}});
    ws->script("b", Answer::hang());
    // Set between the two calls so that the hanging b runs out of time quickly. The test thus
    // takes three error paths: an unreadable body, a timeout and a failed renewal.
    api().setRequestTimeout(1000);
    auto b = call({{{"an", "b"}}, {{"pw", "PASS-SECRET"}}});
    waitFor(a);
    ASSERT_TRUE(waitCalls("b", 1));
    testsupport::advance(1500, 500);
    waitFor(b);
    ws->expireToken();
    ws->script("ReNewToken", Answer::raw("not json"));
    auto c = call({{{"an", "c"}}});
    waitFor(c);

    // The handler is put back before the pointer is cleared, and both before the local list goes
    // away, so no later message can write to it.
    qInstallMessageHandler(previous);
    g_lines = nullptr;
    QLoggingCategory::setFilterRules("");
    // Without this the search below would also pass if nothing had been logged.
    EXPECT_FALSE(lines.isEmpty());
    const QString all = lines.join('\n');
    // The port stands for the request address and the hardware id for the request's fields:
    // neither may turn up in a message.
    for (const QString& secret : {QString("tok-SECRET-1"), QString("PASS-SECRET"), QString("BODY-SECRET"),
                                  QString::number(portal.httpPort()), hi()})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << "\n" << all.toStdString();
}

TEST(WebserviceApiHashes, PasswordHashAndSignatureDigest)
{
    // The password hash of "abc" covers six bytes, 61 00 62 00 63 00, so it differs from the plain
    // digest of the same text two lines below. Empty text has no bytes in either encoding, so it
    // gives the ordinary MD5 of nothing.
    EXPECT_EQ(WebserviceApi::md5HashPassword("abc"), "ce6c67182861bfe1a99d08a44141c2b9");
    EXPECT_EQ(WebserviceApi::md5HashPassword(""), "d47674ac2c7e54972b55dccb0338e717");
    EXPECT_EQ(WebserviceApi::getMD5HashFromString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // UTF-16LE: non-Latin text hashes its code units, not its UTF-8 bytes.
    const QString km = QString::fromUtf8("ខ្មែរ");
    QByteArray le;
    // Low byte first: the first letter, U+1781, becomes 81 17.
    for (QChar ch : km)
        le.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    EXPECT_EQ(WebserviceApi::md5HashPassword(km), platform::crypto::md5Hex(le));
}

namespace {
// The server side of the payload encoding.
QString encode(const QString& plain, const QString& key)
{
    QString out;
    // Each UTF-16 unit is XORed with the key's unit at the same place, the key repeating, and
    // written as four hex digits: "A" (41) with "k" (6b) gives 002a. The key must not be empty, as
    // its length is the divisor.
    for (qsizetype i = 0; i < plain.size(); ++i)
        out += QStringLiteral("%1").arg(plain[i].unicode() ^ key[i % key.size()].unicode(), 4, 16, QChar('0'));
    return out;
}
} // namespace

TEST_F(WebserviceApiTest, DecryptReadsTheServersEncodingWithTheConfiguredKey)
{
    const QString key = QString::fromLatin1(platform::crypto::randomBytes(11).toHex().left(11));
    // init() takes the key from the hub's settings, so it has to be there before the call.
    hub->config.insert(WebserviceApi::DECRYPT_KEY_SETTING, key);
    api().init(hub.get(), ws->httpUrl(), {});
    const QString plain = QString::fromUtf8(R"({"oi":1500,"dn":"Bé ខ្មែរ"})");
    EXPECT_EQ(api().Decrypt(encode(plain, key)), plain);
    // The encoder writes small hex digits; capital ones must decode alike.
    EXPECT_EQ(api().Decrypt(encode(plain, key).toUpper()), plain);
    EXPECT_EQ(WebService::decrypt(QJsonValue(encode(plain, key)), key), plain);

    struct Case {
        QString input;
        QString expected;
    };
    // Malformed input gives empty text as a whole: "004100" starts with a complete group of four
    // digits, yet nothing of it is returned.
    const QList<Case> cases{
        {"", ""},
        {"00410", ""},              // not a multiple of 4
        {"004100", ""},             // 6 characters
        {QString::fromUtf8("00é1"), ""}, // outside the digit table
    };
    for (const Case& c : cases)
        EXPECT_EQ(api().Decrypt(c.input), c.expected) << c.input.toStdString();
    // A JSON number is not taken for a cipher, even though its digits would make up one group.
    EXPECT_EQ(WebService::decrypt(QJsonValue(1234), key), "");
    EXPECT_EQ(WebService::decrypt(QString("0041"), QString()), ""); // no key, no decoding
    EXPECT_EQ(WebService::hexToDecimal(u"00ff"), 255);
    // Both letters count as -1, so the sum is -1 * 16 - 1 = -17. A character outside the table
    // gives no value at all, as the next line shows.
    EXPECT_EQ(WebService::hexToDecimal(u"zz"), -17); // non-digits below 128 read as -1
    EXPECT_FALSE(WebService::hexToDecimal(QString::fromUtf8("é")).has_value());
}

// Only getInstance() makes the client: a second one cannot even be written.
static_assert(!std::is_default_constructible_v<WebserviceApi>);
// The trait asks from outside the class, so a private constructor counts as none, and making it
// public would stop the build.
static_assert(!std::is_default_constructible_v<WebserviceLog>);

TEST_F(WebserviceApiTest, OneInstance)
{
    EXPECT_EQ(&WebserviceApi::getInstance(), &WebserviceApi::getInstance());
}
