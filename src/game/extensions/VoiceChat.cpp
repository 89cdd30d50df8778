#include "game/extensions/VoiceChat.h"

#include "game/extensions/StaticExtension.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "platform/runtime/Json.h"

namespace mirvo {

Q_LOGGING_CATEGORY(lcVoiceChat, "mirvo.voicechat")

namespace {
using Statics = StaticExtension<VoiceChat>;

const QString kPrefix = QStringLiteral("[net.mirvo.extensions.voicechat] ");

void diagnostic(const QString& text) { qCWarning(lcVoiceChat).noquote() << kPrefix + text; }

bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

platform::NativeExtension* VoiceChat::context()
{
    auto& context = Statics::context();
    if (!context) {
        context = platform::NativeExtension::open(EXTENSION_ID);
        if (!context) {
            diagnostic("The extension did not load; later calls to it will fail.");
            return nullptr;
        }
        context->setStatusListener(&VoiceChat::onStatus);
    }
    return context.get();
}

bool VoiceChat::isSupported() { return platform::NativeExtension::isAvailable(EXTENSION_ID); }

std::optional<QVariant> VoiceChat::call(const QString& function, const QVariantList& args, const QString& failure)
{
    platform::NativeExtension* ext = context();
    std::optional<QVariant> answer = ext ? ext->call(function, args) : std::nullopt;
    if (!answer)
        diagnostic(failure.isEmpty() ? "Failed to call " + function + " on native side!" : failure);
    return answer;
}

bool VoiceChat::callBool(const QString& function, const QVariantList& args)
{
    const auto answer = call(function, args);
    return answer && answer->typeId() == QMetaType::Bool && answer->toBool();
}

int VoiceChat::callInt(const QString& function)
{
    const auto answer = call(function);
    return answer && isInteger(*answer) ? answer->toInt() : 0;
}

QStringList VoiceChat::callList(const QString& function)
{
    const auto answer = call(function);
    if (!answer || answer->typeId() != QMetaType::QString)
        return {};
    return answer->toString().split(',');
}

void VoiceChat::init() { call("init", {}, "Failed to init voice chat service!"); }
void VoiceChat::deinit() { call("deinit", {}, "Failed to deinit voice chat service!"); }
void VoiceChat::handleAppResume() { call("handleAppResume"); }
void VoiceChat::handleAppPause() { call("handleAppPause"); }

void VoiceChat::connect(const QString& host, int port, const QString& username, const QString& password,
                        const QString& accessToken, const std::optional<VoiceChatConfig>& config)
{
    if (!config) {
        diagnostic("Failed to call connect on native side!");
        return;
    }
    call("connect", {host, port, username, password, accessToken, config->audioSource, config->audioStream,
                     config->noiseSuppression, config->automaticGainControl, config->acousticEchoCancellation});
}

void VoiceChat::disconnect() { call("disconnect"); }

int VoiceChat::getSelfUserId() { return callInt("getSelfUserId"); }

QString VoiceChat::getSelfUsername()
{
    const auto answer = call("getSelfUsername");
    return answer && answer->typeId() == QMetaType::QString ? answer->toString() : QString("");
}

bool VoiceChat::isServiceReady() { return callBool("isServiceReady"); }
bool VoiceChat::isConnected() { return callBool("isConnected"); }
bool VoiceChat::isJoinedChannel(int channelId) { return callBool("isJoinedChannel", {channelId}); }
void VoiceChat::joinChannel(int channelId) { call("joinChannel", {channelId}); }
void VoiceChat::leaveChannel() { call("leaveChannel"); }
int VoiceChat::getChannelId() { return callInt("getChannelId"); }
void VoiceChat::setMuted(bool muted) { call("setMuted", {muted}); }
void VoiceChat::setDeafened(bool deafened) { call("setDeafened", {deafened}); }
void VoiceChat::setUserMuted(const QString& username, bool muted) { call("setUserMuted", {username, muted}); }
void VoiceChat::setUserIgnored(const QString& username, bool ignored) { call("setUserIgnored", {username, ignored}); }
bool VoiceChat::isUserMuted(const QString& username) { return callBool("isUserMuted", {username}); }
bool VoiceChat::isUserLocalMuted(const QString& username) { return callBool("isUserLocalMuted", {username}); }
bool VoiceChat::isUserIgnored(const QString& username) { return callBool("isUserIgnored", {username}); }
bool VoiceChat::isUserDeafened(const QString& username) { return callBool("isUserDeafened", {username}); }
bool VoiceChat::isUserJoined(const QString& username) { return callBool("isUserJoined", {username}); }
QStringList VoiceChat::getMutedUsers() { return callList("getMutedUsers"); }
QStringList VoiceChat::getLocalMutedUsers() { return callList("getLocalMutedUsers"); }
QStringList VoiceChat::getIgnoredUsers() { return callList("getIgnoredUsers"); }
QStringList VoiceChat::getDeafenedUsers() { return callList("getDeafenedUsers"); }
QStringList VoiceChat::getChannelUsers() { return callList("getChannelUsers"); }

platform::ListenerId VoiceChat::addEventListener(const QString& type, platform::Listener listener)
{
    return Statics::dispatcher().addEventListener(type, std::move(listener));
}

void VoiceChat::removeEventListener(const QString& type, platform::ListenerId id)
{
    Statics::dispatcher().removeEventListener(type, id);
}

bool VoiceChat::hasEventListener(const QString& type) { return Statics::dispatcher().hasEventListener(type); }

void VoiceChat::onStatus(const QString& code, const QString& level)
{
    // A level that is not a JSON object gives an event without fields.
    const QJsonObject payload = QJsonDocument::fromJson(level.toUtf8()).object();
    const QString user = payload.value("username").toString();
    const int channel = platform::json::toInt(payload.value("channelId"));
    std::unique_ptr<platform::Event> event;
    if (code == VoiceChatEvents::SERVICE_READY || code == VoiceChatEvents::SERVICE_SHUTDOWN ||
        code == VoiceChatEvents::CONNECTED || code == VoiceChatEvents::DISCONNECTED)
        event = std::make_unique<platform::Event>(code);
    else if (code == VoiceChatEvents::ENTER_CHANNEL)
        event = std::make_unique<EnterChannelEvent>(channel);
    else if (code == VoiceChatEvents::LEAVE_CHANNEL)
        event = std::make_unique<LeaveChannelEvent>(channel);
    else if (code == VoiceChatEvents::USER_CONNECTED)
        event = std::make_unique<UserConnectedEvent>(user);
    else if (code == VoiceChatEvents::USER_REMOVED)
        event = std::make_unique<UserRemovedEvent>(user, payload.value("reason").toString());
    else if (code == VoiceChatEvents::USER_ENTER_CHANNEL)
        event = std::make_unique<UserEnterChannelEvent>(user);
    else if (code == VoiceChatEvents::USER_LEAVE_CHANNEL)
        event = std::make_unique<UserLeaveChannelEvent>(user);
    else if (code == VoiceChatEvents::USER_SPEAKING)
        event = std::make_unique<UserSpeakingEvent>(user);
    else if (code == VoiceChatEvents::USER_STOP_SPEAKING)
        event = std::make_unique<UserStopSpeakingEvent>(user);
    else if (code == VoiceChatEvents::USER_STATE_UPDATED)
        event = std::make_unique<UserStateUpdatedEvent>(user);
    if (!event) {
        diagnostic("unknown event: " + code + ".");
        return;
    }
    Statics::dispatcher().dispatchEvent(*event);
}

void VoiceChat::resetForTests()
{
    Statics::context().reset();
    Statics::dispatcher().removeEventListeners();
}

} // namespace mirvo
