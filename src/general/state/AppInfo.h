#pragma once

#include "general/state/LocalStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class DisplayObject;
}

namespace mirvo {

// The application-wide state shared by the hub and every module: the mapping
// of the 1280 x 720 design stage onto the screen, the language codes of the
// configuration, run-time flags, the module callbacks and the login,
// settings and user-data stores.
class AppInfo {
public:
    // Sign-in kinds.
    static constexpr int NOT_LOGIN = 0;
    static constexpr int INSTANT = 1;
    static constexpr int USERNAME_PASSWORD = 2;
    static constexpr int FACEBOOK = 3;
    static constexpr int GOOGLE = 4;
    // Scale types.
    static constexpr int SCALE_TYPE_1 = 1;
    static constexpr int SCALE_TYPE_2 = 2;
    static constexpr int SCALE_TYPE_3 = 3;
    static constexpr int SCALE_TYPE_4 = 4;
    static inline const QString DATA_USER = QStringLiteral("dataUserTelk6");
    static inline const QString APP_STORAGE = QStringLiteral("myAppMirvo");
    static inline const QString SETTING_STORAGE = QStringLiteral("settingTelk6");
    // Bytes the runtime is asked to reserve when a store is saved.
    static constexpr qint64 STORE_RESERVE = 10000;

    static AppInfo& getInstance();
    // Replaces the instance by a fresh one (tests start each case anew).
    static void resetForTests();

    double appRealWidth = 1280, appRealHeight = 720;
    double appScreenWidth = 1280, appScreenHeight = 720;
    double minW = 1280, minH = 720, maxW = 1280, maxH = 720;
    double scaleX = 1, scaleY = 1, appScale = 1;
    bool isNetwork = true;

    // Module callbacks: the hub calls them for the module on screen.
    std::function<void(bool reachable, bool mobileData)> callBackNetwork;
    std::function<void()> callBackHandleBack;
    std::function<void(bool active)> callBackActiveApp;
    std::function<void()> callBackLowMemory;

    // --- set-up ---
    // Record with appRealWidth, appRealHeight, appScreenWidth, appScreenHeight.
    void setInfoScreen(const QJsonObject& info);
    void setStorage();
    // Shares the live configuration record with the hub and builds the version text.
    void setConfigObj(std::shared_ptr<QJsonObject> config);
    QJsonObject& getConfigObj();
    std::shared_ptr<QJsonObject> configPointer() const { return m_config; }
    QString infoUpdateVersion() const { return m_infoUpdateVersion; }

    // --- screen mapping ---
    int scaleType() const { return m_scaleType; }
    bool isScaleTypeFixed() const { return m_scaleFixed; }
    // The ratio of the smaller to the larger scale factor for the fixed type.
    double scaleRatio();
    void scaleToScreen(platform::DisplayObject& target);
    QPointF getPointPositionToScreen(double x, double y);
    void setFillScale(platform::DisplayObject& target);
    // The uniform scale setFillScale gives (1 for type 0).
    double fillScale();
    QPointF getCenterPoint();
    QPointF getMaxPoint();

    // --- language ---
    QString LANG_CODE_VIETNAM() const { return langCode("VIETNAM"); }
    QString LANG_CODE_KHMER() const { return langCode("KHMER"); }
    QString LANG_CODE_MYANMAR() const { return langCode("MYANMAR"); }
    QString LANG_CODE_ENGLISH() const { return langCode("ENGLISH"); }
    QString LANG_CODE_PHILIPPINES() const { return langCode("PHILIPPINES"); }
    QString convertCountryCodeToLanguageCode(const QString& simCountry) const;

    // --- sign-in and user data ---
    bool hasLogin() const { return m_hasLogin; }
    void setHasLogin(bool v) { m_hasLogin = v; }
    bool isLogin() const { return getKeyLogin() > 0; }
    void logout();
    QJsonObject getUserInfoWhenLogin() const;
    void saveDataUserInfoWhenLogin(const QString& key, const QString& value);
    // Sets a value in memory (a secret is written at once); the next save
    // writes it.
    void setDataUserInfoWhenLogin(const QString& key, const QString& value);
    void saveDataUserInfo();
    QString getDataCustom(const QString& key, const QString& storeName = DATA_USER) const;
    void clearDataUserInfo();
    void clearAllUserPass();
    void clearAllFaceBook();
    void setLoginSuccessByUserPass(const QString& userName, const QString& password);

    // Login store (myAppMirvo).
    int getKeyLogin() const;
    void setKeyLogin(int kind) { appStorage().set("login", kind); }
    QString getKeyUserName() const { return appStorage().text("username"); }
    void setKeyUserName(const QString& v) { appStorage().set("username", v); }
    QString getKeyPassword() const { return appStorage().text("password"); }
    void setKeyPassword(const QString& v) { appStorage().set("password", v); }
    QString getKeyInstant() const { return appStorage().text("instant"); }
    void setKeyInstant(const QString& v) { appStorage().set("instant", v); }
    QString getKeyFacebook() const { return appStorage().text("facebook"); }
    void setKeyFacebook(const QString& v) { appStorage().set("facebook", v); }
    QString getKeyGoogle() const { return appStorage().text("google"); }
    void setKeyGoogle(const QString& v) { appStorage().set("google", v); }
    QString getKeyUserIdFacebook() const { return appStorage().text("userid_facebook"); }
    void setKeyUserIdFacebook(const QString& v) { appStorage().set("userid_facebook", v); }
    QString getKeyDisplayNameFacebook() const { return appStorage().text("displayname_facebook"); }
    void setKeyDisplayNameFacebook(const QString& v) { appStorage().set("displayname_facebook", v); }
    unsigned getKeyNumberRoulette() const;
    void setKeyNumberRoulette(unsigned v) { appStorage().set("number_roulette", static_cast<double>(v)); }

    // Settings store (settingTelk6).
    QString getKeyLanguage() const { return settingStorage().text("language"); }
    void setKeyLanguage(const QString& v) { settingStorage().set("language", v); }
    unsigned getKeyRunTypeGame() const;
    void setKeyRunTypeGame(unsigned v) { settingStorage().set("typeGame", static_cast<double>(v)); }
    bool getKeyIsMute() const { return settingFlag("isMute"); }
    void setKeyIsMute(bool v) { settingStorage().set("isMute", v); }
    bool getKeyIsEnabledVolumnChat() const { return settingFlag("isEnableVolumnChat"); }
    void setKeyIsEnabledVolumnChat(bool v) { settingStorage().set("isEnableVolumnChat", v); }
    bool getKeyIsEnabledVoiceChat() const { return settingFlag("isEnableVoiceChat"); }
    void setKeyIsEnabledVoiceChat(bool v) { settingStorage().set("isEnableVoiceChat", v); }
    bool getKeyImgHeight() const { return settingFlag("imgHeight"); }
    void setKeyImgHeight(bool v) { settingStorage().set("imgHeight", v); }
    bool getKeyFpsHeight() const { return settingFlag("fpsHeight"); }
    void setKeyFpsHeight(bool v) { settingStorage().set("fpsHeight", v); }
    QJsonArray getRecentGame() const;
    void setRecentGame(const QJsonArray& games) { settingStorage().set("recent_game", games); }
    // {username, pass}: the password part lives in the protected store.
    std::optional<QJsonObject> getRememberPass() const;
    void setRememberPass(const std::optional<QJsonObject>& credentials);
    bool getIsRememberPass() const { return settingFlag("is_remember_pass"); }
    void setIsRememberPass(bool v) { settingStorage().set("is_remember_pass", v); }
    bool getIsChooseLanguage() const { return settingFlag("is_choose_language"); }
    void setIsChooseLanguage(bool v) { settingStorage().set("is_choose_language", v); }

    // --- stores as a whole ---
    // A write that is pending or failed is noted by the store; its values stay
    // in memory for the next save.
    platform::Status saveValueApp() { return appStorage().save(STORE_RESERVE); }
    platform::Status saveValueSetting() { return settingStorage().save(STORE_RESERVE); }
    void clearAppStorage() { appStorage().clear(); }
    void clearSettingStorage() { settingStorage().clear(); }
    void clearData();

    // --- other ---
    QString getMappedAvatar(const QString& avatar) const;
    void openUrl(const QString& url, const QString& target = QStringLiteral("_blank"));
    void setKeyBoardActive(bool flag) { m_keyboardActive = flag; }
    bool getKeyBoardActive() const { return m_keyboardActive; }

    LocalStore& appStorage() const;
    LocalStore& settingStorage() const;
    LocalStore& userDataStorage() const;

private:
    AppInfo();
    QString langCode(const QString& country) const;
    bool settingFlag(const QString& key) const;
    void fixScaleType();

    std::shared_ptr<QJsonObject> m_config;
    QString m_infoUpdateVersion;
    int m_scaleType = 0;
    bool m_scaleFixed = false;
    std::optional<QPointF> m_centerPoint;
    std::optional<QPointF> m_maxPoint;
    bool m_hasLogin = false;
    bool m_keyboardActive = false;
};

} // namespace mirvo
