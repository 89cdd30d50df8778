#pragma once

#include <QString>

#include <optional>

namespace mirvo {

// What the script-game runner is told about the application. Texts that
// were never set are none.
struct CocosGameConfigApp {
    using Text = std::optional<QString>;

    Text coreModulePath;
    Text gameModulePath;
    Text encryptDataKey;
    Text encryptNameKey;
    qint64 appId = 0;
    qint64 channelId = 0;
    qint64 platformId = 0;
    qint64 versionCode = 0;
    Text bundleId;
    Text deviceId;
    Text deviceInfo;
    Text deviceModel;
    Text deviceOsVersion;
    Text pushToken;
    Text wsAPI;
    Text wsAdsKey;
    Text wsAdsAPI;
    Text versionName;
    Text versionGame;
    Text countryCode;
    Text languageCode;
    // A JSON text, inserted as it stands.
    QString extras = QStringLiteral("{}");

    // The record as the runner reads it: fixed key order, no white space,
    // empty texts and zero numbers left out except where always written.
    QString toJSONString() const;
};

namespace cocosjson {
// A JSON string for the text; none is the text "null" in quotes.
QString quoted(const std::optional<QString>& text);
bool hasText(const std::optional<QString>& text);
} // namespace cocosjson

} // namespace mirvo
