/*
 * Pairs the type strings of voice-chat events with classes that carry their data. A constructor
 * hands its fixed type string to the Event base and keeps the payload in a public field, so a
 * receiver that knows the type can cast to the matching class and read it. The two channel events
 * carry a number, while the user events share a base that holds the name.
 */
#pragma once

#include "platform/display/Event.h"

#include <QString>

namespace mirvo {

// The voice-chat service's event types; SERVICE_READY, SERVICE_SHUTDOWN,
// CONNECTED and DISCONNECTED travel as plain events.
struct VoiceChatEvents {
    // Inline gives the whole program one copy of these strings, although several source files may
    // include the header.
    static inline const QString SERVICE_READY = QStringLiteral("SERVICE_READY");
    static inline const QString SERVICE_SHUTDOWN = QStringLiteral("SERVICE_SHUTDOWN");
    static inline const QString CONNECTED = QStringLiteral("CONNECTED");
    static inline const QString DISCONNECTED = QStringLiteral("DISCONNECTED");
    static inline const QString ENTER_CHANNEL = QStringLiteral("ENTER_CHANNEL");
    static inline const QString LEAVE_CHANNEL = QStringLiteral("LEAVE_CHANNEL");
    static inline const QString USER_CONNECTED = QStringLiteral("USER_CONNECTED");
    static inline const QString USER_REMOVED = QStringLiteral("USER_REMOVED");
    static inline const QString USER_ENTER_CHANNEL = QStringLiteral("USER_ENTER_CHANNEL");
    static inline const QString USER_LEAVE_CHANNEL = QStringLiteral("USER_LEAVE_CHANNEL");
    static inline const QString USER_SPEAKING = QStringLiteral("USER_SPEAKING");
    static inline const QString USER_STOP_SPEAKING = QStringLiteral("USER_STOP_SPEAKING");
    static inline const QString USER_STATE_UPDATED = QStringLiteral("USER_STATE_UPDATED");
};

class EnterChannelEvent : public platform::Event {
public:
    // Explicit, so that a bare number is not turned into an event by accident. The id is stored as
    // given, with no range check.
    explicit EnterChannelEvent(int id) : Event(VoiceChatEvents::ENTER_CHANNEL), channelId(id) {}
    int channelId;
};

// Has the same payload as the enter event but no class relation to it, so a cast to
// EnterChannelEvent fails for this one.
class LeaveChannelEvent : public platform::Event {
public:
    explicit LeaveChannelEvent(int id) : Event(VoiceChatEvents::LEAVE_CHANNEL), channelId(id) {}
    int channelId;
};

// Base of the events about one user.
class VoiceChatUserEvent : public platform::Event {
public:
    // The name is taken by value and moved, so a temporary string reaches the field without a deep
    // copy.
    VoiceChatUserEvent(const QString& type, QString user) : Event(type), username(std::move(user)) {}
    QString username;
};

class UserConnectedEvent : public VoiceChatUserEvent {
public:
    explicit UserConnectedEvent(QString user) : VoiceChatUserEvent(VoiceChatEvents::USER_CONNECTED, std::move(user)) {}
};

class UserRemovedEvent : public VoiceChatUserEvent {
public:
    // The reason is kept as passed and may be empty.
    UserRemovedEvent(QString user, QString why)
        : VoiceChatUserEvent(VoiceChatEvents::USER_REMOVED, std::move(user)), reason(std::move(why)) {}
    QString reason;
};

class UserEnterChannelEvent : public VoiceChatUserEvent {
public:
    explicit UserEnterChannelEvent(QString user)
        : VoiceChatUserEvent(VoiceChatEvents::USER_ENTER_CHANNEL, std::move(user)) {}
};

class UserLeaveChannelEvent : public VoiceChatUserEvent {
public:
    explicit UserLeaveChannelEvent(QString user)
        : VoiceChatUserEvent(VoiceChatEvents::USER_LEAVE_CHANNEL, std::move(user)) {}
};

class UserSpeakingEvent : public VoiceChatUserEvent {
public:
    explicit UserSpeakingEvent(QString user) : VoiceChatUserEvent(VoiceChatEvents::USER_SPEAKING, std::move(user)) {}
};

class UserStopSpeakingEvent : public VoiceChatUserEvent {
public:
    explicit UserStopSpeakingEvent(QString user)
        : VoiceChatUserEvent(VoiceChatEvents::USER_STOP_SPEAKING, std::move(user)) {}
};

// Names the user but not what changed, so a receiver has to get the new state elsewhere.
class UserStateUpdatedEvent : public VoiceChatUserEvent {
public:
    explicit UserStateUpdatedEvent(QString user)
        : VoiceChatUserEvent(VoiceChatEvents::USER_STATE_UPDATED, std::move(user)) {}
};

} // namespace mirvo
