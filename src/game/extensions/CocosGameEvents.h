#pragma once

#include "platform/display/Event.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace mirvo {

struct CocosGameEvents {
    static inline const QString ENTER_GAME = QStringLiteral("COCOS_ENTER_GAME");
    static inline const QString EXIT_GAME = QStringLiteral("COCOS_EXIT_GAME");
};

// The runner shows the game.
class CocosGameEnterEvent : public platform::Event {
public:
    CocosGameEnterEvent() : Event(CocosGameEvents::ENTER_GAME) {}
};

// The runner has ended the game.
class CocosGameExitEvent : public platform::Event {
public:
    // From the native notice's text {location, reason, extras} whose extras
    // is itself a JSON text; fields after a part that does not parse keep
    // 0, 0 and none.
    explicit CocosGameExitEvent(const QString& text);
    CocosGameExitEvent(int location, int reason, std::optional<QJsonObject> extras)
        : Event(CocosGameEvents::EXIT_GAME), location(location), reason(reason), extras(std::move(extras)) {}

    int location = 0;
    int reason = 0;
    std::optional<QJsonObject> extras;

    // The exit record this event carries: {location, reason, extras}.
    QJsonObject toRecord() const;
};

} // namespace mirvo
