#pragma once

#include "game/extensions/VoiceChatConfig.h"
#include "game/extensions/VoiceChatEvents.h"
#include "platform/extensions/NativeExtension.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace mirvo {

// The voice-chat service of the application's own native extension:
// set-up, pause and resume, connection with the player's credentials and
// audio settings, channels, muting, deafening and ignoring users, user
// lists, and the service's notices as events on one application-wide
// dispatcher. Every operation answers; a failed native call writes a
// diagnostic line and gives the operation's failure value.
class VoiceChat {
public:
    static inline const QString EXTENSION_ID = QStringLiteral("net.mirvo.extensions.voicechat");
    static inline const QString EXTENSION_VERSION = QStringLiteral("0.0.1");

    VoiceChat() = delete;

    // The extension context, opened on first use (none where the extension
    // is missing; the next use tries again).
    static platform::NativeExtension* context();
    static bool isSupported();

    static void init();
    static void deinit();
    static void handleAppResume();
    static void handleAppPause();
    // Without a config nothing reaches the native side.
    static void connect(const QString& host, int port, const QString& username, const QString& password,
                        const QString& accessToken, const std::optional<VoiceChatConfig>& config);
    static void disconnect();
    static int getSelfUserId();
    static QString getSelfUsername();
    static bool isServiceReady();
    static bool isConnected();
    static bool isJoinedChannel(int channelId = -1);
    static void joinChannel(int channelId);
    static void leaveChannel();
    static int getChannelId();
    static void setMuted(bool muted);
    static void setDeafened(bool deafened);
    static void setUserMuted(const QString& username, bool muted);
    static void setUserIgnored(const QString& username, bool ignored);
    static bool isUserMuted(const QString& username);
    static bool isUserLocalMuted(const QString& username);
    static bool isUserIgnored(const QString& username);
    static bool isUserDeafened(const QString& username);
    static bool isUserJoined(const QString& username);
    static QStringList getMutedUsers();
    static QStringList getLocalMutedUsers();
    static QStringList getIgnoredUsers();
    static QStringList getDeafenedUsers();
    static QStringList getChannelUsers();

    static platform::ListenerId addEventListener(const QString& type, platform::Listener listener);
    static void removeEventListener(const QString& type, platform::ListenerId id);
    static bool hasEventListener(const QString& type);

    // Forgets the context and every listener (tests install a new service).
    static void resetForTests();

private:
    static std::optional<QVariant> call(const QString& function, const QVariantList& args = {},
                                        const QString& failure = {});
    static bool callBool(const QString& function, const QVariantList& args = {});
    static int callInt(const QString& function);
    static QStringList callList(const QString& function);
    static void onStatus(const QString& code, const QString& level);
};

} // namespace mirvo
