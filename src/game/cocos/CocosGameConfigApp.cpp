/*
 * Writes the application record as one JSON object by collecting "key":value pieces and joining
 * them with commas. The cocosjson helpers decide how a text is quoted and whether it counts as
 * set; the game record's writer uses them too.
 */
#include "game/cocos/CocosGameConfigApp.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mirvo {

namespace cocosjson {
QString quoted(const std::optional<QString>& text)
{
    if (!text)
        return QStringLiteral("\"null\"");
    // The JSON writer's escaping, without the array around it.
    const QByteArray array = QJsonDocument(QJsonArray{*text}).toJson(QJsonDocument::Compact);
    // Cuts the one-byte brackets off: a"b is written as ["a\"b"] and returned as "a\"b" with its
    // quotes.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }
} // namespace cocosjson

QString CocosGameConfigApp::toJSONString() const
{
    using cocosjson::hasText;
    using cocosjson::quoted;
    QStringList parts;
    // Both markers are filled in one pass, so a "%1" inside the value stays as it is.
    auto text = [&](const char* key, const Text& value) { parts << QStringLiteral("\"%1\":%2").arg(key, quoted(value)); };
    auto textIfSet = [&](const char* key, const Text& value) {
        if (hasText(value))
            text(key, value);
    };
    auto numberIfSet = [&](const char* key, qint64 value) {
        if (value != 0)
            parts << QStringLiteral("\"%1\":%2").arg(key).arg(value);
    };
    // The paths are written even when unset: a default record gives
    // {"coreModulePath":"null","gameModulePath":"null","extras":{}}.
    text("coreModulePath", coreModulePath);
    text("gameModulePath", gameModulePath);
    textIfSet("encryptDataKey", encryptDataKey);
    textIfSet("encryptNameKey", encryptNameKey);
    // Some keys end in "ID" where the members end in "Id", so renaming a member must not change
    // its key.
    numberIfSet("appID", appId);
    numberIfSet("channelID", channelId);
    numberIfSet("platformID", platformId);
    numberIfSet("versionCode", versionCode);
    textIfSet("bundleID", bundleId);
    textIfSet("deviceID", deviceId);
    textIfSet("deviceInfo", deviceInfo);
    textIfSet("deviceModel", deviceModel);
    textIfSet("deviceOsVersion", deviceOsVersion);
    textIfSet("pushToken", pushToken);
    textIfSet("wsAPI", wsAPI);
    textIfSet("wsAdsAPI", wsAdsAPI);
    textIfSet("wsAdsKey", wsAdsKey);
    textIfSet("versionName", versionName);
    textIfSet("versionGame", versionGame);
    textIfSet("countryCode", countryCode);
    textIfSet("languageCode", languageCode);
    // Goes in unquoted and unchecked, so it must already be valid JSON; an empty text would leave
    // the key without a value.
    parts << QStringLiteral("\"extras\":") + (extras.isEmpty() ? QStringLiteral("{}") : extras);
    return '{' + parts.join(',') + '}';
}

} // namespace mirvo
