/*
 * Writes the game and player record as one JSON object in a fixed key order, sharing the
 * application record's quoting helpers. Unlike that record, it keeps zero numbers and unset texts,
 * apart from the country and language codes.
 */
#include "game/cocos/CocosGameConfigGame.h"

#include "game/cocos/CocosGameConfigApp.h"

#include <QStringList>

namespace mirvo {

QString CocosGameConfigGame::toJSONString() const
{
    using cocosjson::hasText;
    using cocosjson::quoted;
    QStringList parts;
    auto text = [&](const char* key, const Text& value) { parts << QStringLiteral("\"%1\":%2").arg(key, quoted(value)); };
    auto number = [&](const char* key, qint64 value) { parts << QStringLiteral("\"%1\":%2").arg(key).arg(value); };
    auto boolean = [&](const char* key, bool value) {
        parts << QStringLiteral("\"%1\":%2").arg(key, value ? "true" : "false");
    };
    number("gameId", gameId);
    // An unset host comes out as the text "null" in quotes, not as a JSON null.
    text("gameHost", gameHost);
    number("gamePort", gamePort);
    text("gameFlashVar", gameFlashVar);
    number("userId", userId);
    text("userToken", userToken);
    text("userName", userName);
    text("userDisplayName", userDisplayName);
    // Unset and empty codes are both left out, key included.
    if (hasText(countryCode))
        text("countryCode", countryCode);
    if (hasText(languageCode))
        text("languageCode", languageCode);
    boolean("isMusicEnabled", isMusicEnabled);
    boolean("isSoundEnabled", isSoundEnabled);
    // Inserted as a nested object, so the caller must supply valid JSON.
    parts << QStringLiteral("\"extras\":") + (extras.isEmpty() ? QStringLiteral("{}") : extras);
    return '{' + parts.join(',') + '}';
}

} // namespace mirvo
