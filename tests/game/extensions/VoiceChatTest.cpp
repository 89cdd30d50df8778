/*
 * Checks the static VoiceChat interface against a scripted native extension. Calls go out with
 * their arguments in a fixed order, and the native answer comes back only if it is of the expected
 * kind; otherwise the caller gets a failure value such as false, 0 or an empty text. Native
 * notices take the other way: a code with a JSON text becomes a typed event, delivered on the
 * event loop to the listeners of its type. Since VoiceChat is static, the fixture resets it around
 * each test, and LogCapture collects the lines it logs on failures.
 */
#include "game/extensions/VoiceChat.h"
#include "platform/extensions/NativeExtension.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

// Collects the diagnostic lines of one logging category.
class LogCapture {
public:
    explicit LogCapture(const char* category)
    {
        s_category = category;
        s_lines.clear();
        // Qt takes a plain function as message handler, with no room for an object. The category
        // and the lines are therefore static, so only one capture may be active at a time.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        // The category can be null, so it is tested first. Messages of other categories are
        // dropped while the capture lives, not passed on to the previous handler.
        if (context.category && s_category == context.category)
            s_lines << text;
    }
    static inline QString s_category;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class VoiceChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts each test without an opened context, so the first use opens the one installed on
        // the next line.
        VoiceChat::resetForTests();
        platform::NativeExtension::install(VoiceChat::EXTENSION_ID, service);
    }
    void TearDown() override
    {
        platform::NativeExtension::install(VoiceChat::EXTENSION_ID, nullptr);
        VoiceChat::resetForTests();
    }
    std::shared_ptr<platform::ScriptedNativeExtension> service =
        std::make_shared<platform::ScriptedNativeExtension>();
};

} // namespace

TEST_F(VoiceChatTest, OperationsPassTheirArgumentsInOrderAndGiveTheNativeAnswer)
{
    VoiceChatConfig config;
    config.noiseSuppression = true;
    VoiceChat::connect("voice.example", 6000, "ann", "pw", "tok", config);
    // The first five values are the call's own arguments. The other five come from the config,
    // where only noise suppression was changed, so 7, 3 and the two false values are its defaults.
    EXPECT_EQ(service->lastArgs("connect"),
              (QVariantList{"voice.example", 6000, "ann", "pw", "tok", 7, 3, true, false, false}));

    VoiceChat::isJoinedChannel();
    // Called without a channel, the function sends -1 to the native side.
    EXPECT_EQ(service->lastArgs("isJoinedChannel"), QVariantList{-1});
    VoiceChat::setUserIgnored("bob", true);
    EXPECT_EQ(service->lastArgs("setUserIgnored"), (QVariantList{"bob", true}));

    service->setAnswer("isConnected", true);
    service->setAnswer("getChannelId", 12);
    service->setAnswer("getSelfUsername", "ann");
    // QVariant itself would turn these texts into true and 7. The expected false and 0 show that
    // the kind of an answer is checked before its value is used.
    service->setAnswer("isServiceReady", "yes"); // another kind: false
    service->setAnswer("getSelfUserId", "7");    // another kind: 0
    EXPECT_TRUE(VoiceChat::isConnected());
    EXPECT_EQ(VoiceChat::getChannelId(), 12);
    EXPECT_EQ(VoiceChat::getSelfUsername(), "ann");
    EXPECT_FALSE(VoiceChat::isServiceReady());
    EXPECT_EQ(VoiceChat::getSelfUserId(), 0);
}

TEST_F(VoiceChatTest, ListAnswersAreSplitAtEveryComma)
{
    struct Case {
        QVariant answer;
        QStringList expected;
    };
    // An empty text and a missing answer differ: splitting an empty text leaves one empty part,
    // while no answer, or one that is no text, gives an empty list.
    const QList<Case> cases{
        {"ann,bob", {"ann", "bob"}},
        {"", {""}},      // an empty text: one empty name
        {QVariant(), {}}, // no answer
        {42, {}},
    };
    for (const Case& c : cases) {
        service->setAnswer("getChannelUsers", c.answer);
        EXPECT_EQ(VoiceChat::getChannelUsers(), c.expected) << c.answer.toString().toStdString();
    }
    service->setAnswer("getMutedUsers", "a,,b");
    // Empty parts are kept, so two commas in a row give an empty name in the middle and three
    // entries in all.
    EXPECT_EQ(VoiceChat::getMutedUsers(), (QStringList{"a", "", "b"}));
}

TEST_F(VoiceChatTest, WithoutTheServiceEveryOperationGivesItsFailureValueAndItsLine)
{
    platform::NativeExtension::install(VoiceChat::EXTENSION_ID, nullptr);
    // SetUp has already installed the service, so it is taken out and any context opened from it
    // is dropped.
    VoiceChat::resetForTests();
    EXPECT_FALSE(VoiceChat::isSupported());
    LogCapture log("mirvo.voicechat");
    VoiceChat::init();
    VoiceChat::deinit();
    EXPECT_EQ(VoiceChat::getSelfUserId(), 0);
    EXPECT_EQ(VoiceChat::getSelfUsername(), "");
    EXPECT_FALSE(VoiceChat::isUserMuted("x"));
    EXPECT_TRUE(VoiceChat::getIgnoredUsers().isEmpty());
    const QStringList lines = LogCapture::lines();
    EXPECT_TRUE(lines.contains("[net.mirvo.extensions.voicechat] Failed to init voice chat service!"));
    EXPECT_TRUE(lines.contains("[net.mirvo.extensions.voicechat] Failed to deinit voice chat service!"));
    EXPECT_TRUE(lines.contains("[net.mirvo.extensions.voicechat] Failed to call getSelfUserId on native side!"));
    EXPECT_TRUE(lines.contains("[net.mirvo.extensions.voicechat] Failed to call getIgnoredUsers on native side!"));

    // The service arrives later: the next use opens it.
    platform::NativeExtension::install(VoiceChat::EXTENSION_ID, service);
    service->setAnswer("getSelfUserId", 5);
    // No init is called here. A failed attempt to open the service is not remembered, so the next
    // call tries again and succeeds.
    EXPECT_EQ(VoiceChat::getSelfUserId(), 5);
}

TEST_F(VoiceChatTest, NativeErrorsAndAConnectWithoutConfigFailQuietly)
{
    LogCapture log("mirvo.voicechat");
    service->setFailing("isConnected");
    EXPECT_FALSE(VoiceChat::isConnected());
    // Without a config nothing is sent to the native side. The call ends in the same log line as a
    // native failure.
    VoiceChat::connect("h", 1, "u", "p", "t", std::nullopt);
    EXPECT_EQ(service->callCount("connect"), 0);
    // The whole list is compared, so each failure has to log exactly one line.
    EXPECT_EQ(LogCapture::lines(),
              (QStringList{"[net.mirvo.extensions.voicechat] Failed to call isConnected on native side!",
                           "[net.mirvo.extensions.voicechat] Failed to call connect on native side!"}));
}

TEST_F(VoiceChatTest, NoticesBecomeEventsForTheListenersOfTheirType)
{
    VoiceChat::init(); // opens the context and its notice listener
    QStringList got;
    VoiceChat::addEventListener(VoiceChatEvents::USER_REMOVED, [&](platform::Event& e) {
        // The cast is to a reference, so an event of another class throws instead of giving empty
        // fields.
        auto& removed = dynamic_cast<UserRemovedEvent&>(e);
        got << "removed:" + removed.username + ":" + removed.reason;
    });
    // No such notice is sent below, so this listener must stay silent. An event reaching listeners
    // of another type would add a fifth text.
    VoiceChat::addEventListener(VoiceChatEvents::USER_CONNECTED, [&](platform::Event&) { got << "connected"; });
    VoiceChat::addEventListener(VoiceChatEvents::ENTER_CHANNEL, [&](platform::Event& e) {
        got << "enter:" + QString::number(dynamic_cast<EnterChannelEvent&>(e).channelId);
    });
    VoiceChat::addEventListener(VoiceChatEvents::SERVICE_READY, [&](platform::Event& e) { got << e.type(); });

    LogCapture log("mirvo.voicechat");
    service->sendStatus("USER_REMOVED", R"({"username":"bob","reason":"kicked"})");
    service->sendStatus("BOGUS", "{}");
    // A text that cannot be parsed still gives an event, with its fields at their defaults, so the
    // channel id is 0.
    service->sendStatus("ENTER_CHANNEL", "not json"); // no fields, and later notices still come
    service->sendStatus("ENTER_CHANNEL", R"({"channelId":9})");
    service->sendStatus("SERVICE_READY", "");
    EXPECT_TRUE(got.isEmpty()); // on the event loop, not inside the send
    ASSERT_TRUE(testsupport::spinUntil([&] { return got.size() == 4; }));
    // Five notices were sent and four arrive, in the order of sending. The unknown code gives no
    // event, only its log line.
    EXPECT_EQ(got, (QStringList{"removed:bob:kicked", "enter:0", "enter:9", "SERVICE_READY"}));
    EXPECT_EQ(LogCapture::lines(), QStringList{"[net.mirvo.extensions.voicechat] unknown event: BOGUS."});
}
