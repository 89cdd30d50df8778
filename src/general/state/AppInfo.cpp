/*
 * Keeps one shared AppInfo object that maps the design stage onto the device screen and fronts
 * three local stores for login, settings and user data. setInfoScreen fills in sizes and factors;
 * the first mapping call then fixes the scale type, and later calls reuse it, so the sizes must be
 * in place before anything is mapped. setConfigObj supplies the record behind the language codes,
 * the version text and the avatar host. Store setters change plain values in memory and need a
 * later save, while secret keys go straight to protected storage.
 */
#include "general/state/AppInfo.h"

#include "general/state/InfoStorageData.h"
#include "general/state/UserInfo.h"
#include "platform/display/DisplayObject.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/Json.h"

#include <QUrl>

#include <cmath>

namespace mirvo {

using platform::json::isTruthy;
using platform::json::toInt;
using platform::json::toText;

namespace {
std::unique_ptr<AppInfo>& instanceSlot()
{
    static std::unique_ptr<AppInfo> slot;
    return slot;
}

// Lets the configuration readers run before setConfigObj: lookups here find nothing and end in
// empty text.
QJsonObject& emptyConfig()
{
    static QJsonObject o;
    return o;
}
} // namespace

AppInfo& AppInfo::getInstance()
{
    auto& slot = instanceSlot();
    // The constructor is private, so std::make_unique could not reach it.
    if (!slot)
        slot.reset(new AppInfo);
    return *slot;
}

// References taken from getInstance before this call dangle afterwards. The three LocalStore
// objects are function statics and outlive the swap.
void AppInfo::resetForTests() { instanceSlot().reset(new AppInfo); }

AppInfo::AppInfo() = default;

LocalStore& AppInfo::appStorage() const
{
    static LocalStore store(APP_STORAGE, {"password", "facebook", "google"});
    return store;
}

LocalStore& AppInfo::settingStorage() const
{
    // The dotted key is the password half of remember_pass, held as a protected item of its own.
    static LocalStore store(SETTING_STORAGE, {"remember_pass.pass"});
    return store;
}

LocalStore& AppInfo::userDataStorage() const
{
    static LocalStore store(DATA_USER, {"Token"});
    return store;
}

void AppInfo::setInfoScreen(const QJsonObject& info)
{
    appRealWidth = platform::json::numberOr(info, "appRealWidth", 1280);
    appRealHeight = platform::json::numberOr(info, "appRealHeight", 720);
    // The real size must be read first: a record without screen sizes falls back to it, which
    // gives factors of 1.
    appScreenWidth = platform::json::numberOr(info, "appScreenWidth", appRealWidth);
    appScreenHeight = platform::json::numberOr(info, "appScreenHeight", appRealHeight);
    minW = std::min(appRealWidth, appScreenWidth);
    minH = std::min(appRealHeight, appScreenHeight);
    maxW = std::max(appRealWidth, appScreenWidth);
    maxH = std::max(appRealHeight, appScreenHeight);
    // A 2400 x 1080 screen on the 1280 x 720 stage gives scaleX 1.875, scaleY 1.5 and appScale
    // 1.875.
    scaleX = appScreenWidth / appRealWidth;
    scaleY = appScreenHeight / appRealHeight;
    appScale = std::max(scaleX, scaleY);
}

void AppInfo::setStorage()
{
    // Opening reads the files once; the stores then live in memory.
    platform::SharedStore::get(APP_STORAGE);
    platform::SharedStore::get(SETTING_STORAGE);
}

void AppInfo::setConfigObj(std::shared_ptr<QJsonObject> config)
{
    m_config = std::move(config);
    const QJsonObject& c = getConfigObj();
    const QJsonObject modules = c.value("modules").toObject();
    // A missing module or key gives empty text, so that part simply drops out of the version
    // string.
    auto field = [&](const QString& module, const QString& key) {
        const QJsonValue v = modules.value(module).toObject().value(key);
        return v.isUndefined() || v.isNull() ? QString() : toText(v);
    };
    const int preloaderV = toInt(modules.value("Preloader").toObject().value("v"));
    // logVersion "1.2", Preloader v 3, LoadingScene vn "a" and Lobby vn "b" give "1.2.3ab"; a
    // Preloader v of 0 counts as 1. The text is built here once and does not follow later edits of
    // the shared record.
    m_infoUpdateVersion = toText(c.value("logVersion").isUndefined() ? QJsonValue("") : c.value("logVersion")) + "."
        + (preloaderV != 0 ? QString::number(preloaderV) : QStringLiteral("1")) + field("LoadingScene", "vn")
        + field("Lobby", "vn");
}

QJsonObject& AppInfo::getConfigObj() { return m_config ? *m_config : emptyConfig(); }

// --- screen mapping ---------------------------------------------------------

void AppInfo::fixScaleType()
{
    if (m_scaleFixed)
        return;
    m_scaleFixed = true;
    // Types 1 and 4 stand for a screen relatively taller than the stage, types 2 and 3 for a
    // relatively wider one. Equal factors need no correction and give 0.
    if (scaleX == scaleY)
        m_scaleType = 0;
    else if (scaleX == 1)
        m_scaleType = scaleY > 1 ? SCALE_TYPE_1 : SCALE_TYPE_2;
    else if (scaleX > scaleY)
        m_scaleType = SCALE_TYPE_3;
    else
        m_scaleType = SCALE_TYPE_4;
}

double AppInfo::scaleRatio()
{
    fixScaleType();
    switch (m_scaleType) {
    case SCALE_TYPE_1:
    case SCALE_TYPE_2:
        // The widths are equal here, so the heights alone give the ratio: 1280 x 800 yields 720 /
        // 800 = 0.9.
        return minH / maxH;
    case SCALE_TYPE_3:
    case SCALE_TYPE_4:
        // Equals the smaller factor over the larger: 1.875 and 1.5 give 1 - 0.375 / 1.875 = 0.8.
        return 1 - std::abs(scaleX - scaleY) / appScale;
    default:
        return 1;
    }
}

// Stretches the coordinate on the axis with room to spare. For type 3 with ratio 0.8 the corner
// (1280, 720) becomes (1600, 720): at scale 1.5 a 2400 pixel width holds 1600 stage units.
QPointF AppInfo::getPointPositionToScreen(double x, double y)
{
    // Must come before the switch, since the first scaleRatio call is what settles m_scaleType.
    const double r = scaleRatio();
    switch (m_scaleType) {
    case SCALE_TYPE_1:
    case SCALE_TYPE_4:
        return {x, y / r};
    case SCALE_TYPE_2:
    case SCALE_TYPE_3:
        return {x / r, y};
    default:
        return {x, y};
    }
}

// Applies the inverse of the stretch in getPointPositionToScreen, squeezing the longer axis: at
// ratio 0.8 a width of 1600 units shrinks to 1280.
void AppInfo::scaleToScreen(platform::DisplayObject& target)
{
    const double r = scaleRatio();
    switch (m_scaleType) {
    case SCALE_TYPE_1:
    case SCALE_TYPE_4:
        target.setScaleY(r);
        break;
    case SCALE_TYPE_2:
    case SCALE_TYPE_3:
        target.setScaleX(r);
        break;
    default:
        break;
    }
}

void AppInfo::setFillScale(platform::DisplayObject& target)
{
    if (scaleRatio() != 1 && m_scaleType != 0)
        target.setScale(1 / scaleRatio());
}

double AppInfo::fillScale()
{
    const double r = scaleRatio();
    return m_scaleType == 0 ? 1 : 1 / r;
}

// Computed on the first call and cached, like getMaxPoint, so sizes set later do not move it.
QPointF AppInfo::getCenterPoint()
{
    if (!m_centerPoint)
        m_centerPoint = getPointPositionToScreen(appRealWidth / 2, appRealHeight / 2);
    return *m_centerPoint;
}

QPointF AppInfo::getMaxPoint()
{
    if (!m_maxPoint)
        m_maxPoint = getPointPositionToScreen(appRealWidth, appRealHeight);
    return *m_maxPoint;
}

// --- language ---------------------------------------------------------------

QString AppInfo::langCode(const QString& country) const
{
    const QJsonObject& c = m_config ? *m_config : emptyConfig();
    return c.value("LANG_CODE").toObject().value(country).toString();
}

QString AppInfo::convertCountryCodeToLanguageCode(const QString& simCountry) const
{
    const QJsonObject& c = m_config ? *m_config : emptyConfig();
    const QJsonObject countries = c.value("COUNTRY_CODE").toObject();
    QString key;
    for (auto it = countries.begin(); it != countries.end(); ++it) {
        // Only the configured code is lowered, so simCountry must arrive in lower case. With
        // VIETNAM mapped to "VN", "vn" matches and "VN" does not.
        if (toText(it.value()).toLower() == simCountry) {
            key = it.key();
            break;
        }
    }
    // An unknown country falls back to the configured default key; if that is missing too, the
    // result is empty.
    if (key.isEmpty())
        key = c.value("LANGUAGE").toObject().value("CountryCodeDefault").toString();
    return c.value("LANG_CODE").toObject().value(key).toString();
}

// --- sign-in and user data ---------------------------------------------------

int AppInfo::getKeyLogin() const
{
    const QJsonValue v = appStorage().get("login");
    return isTruthy(v) ? toInt(v) : NOT_LOGIN;
}

unsigned AppInfo::getKeyNumberRoulette() const
{
    const QJsonValue v = appStorage().get("number_roulette");
    return isTruthy(v) ? static_cast<unsigned>(toInt(v)) : 0u;
}

unsigned AppInfo::getKeyRunTypeGame() const
{
    const QJsonValue v = settingStorage().get("typeGame");
    // The default is 1 here, not 0 as in the other numeric getters, so a false-like stored value
    // also reads as 1.
    return isTruthy(v) ? static_cast<unsigned>(toInt(v)) : 1u;
}

bool AppInfo::settingFlag(const QString& key) const { return isTruthy(settingStorage().get(key)); }

// The settings store is left alone, so the language and remembered credentials survive a logout.
void AppInfo::logout()
{
    appStorage().clear();
    userDataStorage().clear();
    // A write that cannot happen now is noted by the store and retried at the
    // next save or at exit.
    (void)saveValueApp();
    // The emptied user data must reach the disk too, or the next start would
    // sign in again from the cached copy.
    (void)userDataStorage().save(STORE_RESERVE);
    // The signed-in identity goes from memory and from "sgkey" as well.
    UserInfo::clearSignedInIdentity();
}

QJsonObject AppInfo::getUserInfoWhenLogin() const
{
    const LocalStore& s = userDataStorage();
    return QJsonObject{{"ui", s.text("UserID")},      {"dn", s.text("DisplayName")}, {"vl", s.text("VipLevel")},
                       {"oi", s.text("Coin")},        {"au", s.text("Avatar")},      {"tk", s.text("Token")},
                       {"nn", s.text("NickName")}};
}

// Writes the store on each call; for several fields, use setDataUserInfoWhenLogin and then
// saveDataUserInfo once.
void AppInfo::saveDataUserInfoWhenLogin(const QString& key, const QString& value)
{
    userDataStorage().set(key, value);
    (void)userDataStorage().save(STORE_RESERVE);
}

void AppInfo::setDataUserInfoWhenLogin(const QString& key, const QString& value) { userDataStorage().set(key, value); }

void AppInfo::saveDataUserInfo() { (void)userDataStorage().save(STORE_RESERVE); }

QString AppInfo::getDataCustom(const QString& key, const QString& storeName) const
{
    // The three stores owned here are matched by name first; other names go to the registry in
    // InfoStorageData.
    if (storeName == DATA_USER)
        return userDataStorage().text(key);
    if (storeName == APP_STORAGE)
        return appStorage().text(key);
    if (storeName == SETTING_STORAGE)
        return settingStorage().text(key);
    return InfoStorageData::getDataCustom(key, storeName);
}

void AppInfo::clearDataUserInfo() { userDataStorage().clear(); }

// The password is overwritten in protected storage at once, but the emptied user name reaches the
// disk with the next saveValueApp.
void AppInfo::clearAllUserPass()
{
    setKeyUserName("");
    setKeyPassword("");
}

void AppInfo::clearAllFaceBook()
{
    setKeyFacebook("");
    setKeyDisplayNameFacebook("");
    setKeyUserIdFacebook("");
}

void AppInfo::setLoginSuccessByUserPass(const QString& userName, const QString& password)
{
    setKeyUserName(userName);
    setKeyPassword(password);
}

QJsonArray AppInfo::getRecentGame() const
{
    const QJsonValue v = settingStorage().get("recent_game");
    return v.isArray() ? v.toArray() : QJsonArray();
}

std::optional<QJsonObject> AppInfo::getRememberPass() const
{
    const QJsonValue v = settingStorage().get("remember_pass");
    // The visible record decides whether credentials exist; a password item without it is not
    // reported.
    if (!v.isObject())
        return std::nullopt;
    QJsonObject o = v.toObject();
    o.insert("pass", settingStorage().text("remember_pass.pass"));
    return o;
}

void AppInfo::setRememberPass(const std::optional<QJsonObject>& credentials)
{
    if (!credentials) {
        settingStorage().remove("remember_pass");
        // Both halves must go, or the password would stay behind in protected storage.
        settingStorage().set("remember_pass.pass", QString());
        return;
    }
    QJsonObject visible = *credentials;
    // Dropped from the copy so the password does not land in the plain settings store. If the
    // caller gives no "pass", the line below stores empty text over the old one.
    visible.remove("pass");
    settingStorage().set("remember_pass", visible);
    settingStorage().set("remember_pass.pass", credentials->value("pass").toString());
}

// The user-data store is not touched; clearDataUserInfo handles that one.
void AppInfo::clearData()
{
    clearAppStorage();
    clearSettingStorage();
}

// --- other ------------------------------------------------------------------

QString AppInfo::getMappedAvatar(const QString& avatar) const
{
    const QJsonObject& c = m_config ? *m_config : emptyConfig();
    const QString host = c.value("OUT_LINK").toObject().value("ImageHostAvatar").toString();
    if (avatar.isEmpty())
        return host + "noimage.gif";
    if (avatar.contains("http://") || avatar.contains("https://"))
        return avatar;
    // Keeps the part after the last slash: "img/a/12.png" gives "12.png", and a name without a
    // slash stays whole because -1 + 1 is 0. The host is joined without a separator, so it must
    // bring its own trailing slash.
    const QString last = avatar.mid(avatar.lastIndexOf('/') + 1);
    return last.isEmpty() ? host + "noimage.gif" : host + last;
}

// The target argument is ignored.
void AppInfo::openUrl(const QString& url, const QString&)
{
    if (url.isEmpty())
        return;
    // Links come from replies and the configuration: only what passes the
    // one address check reaches the opener (and the message composer's sms:).
    const QUrl u(url, QUrl::StrictMode);
    if (!platform::Network::isAllowedAddress(u) && u.scheme().compare(QLatin1String("sms"), Qt::CaseInsensitive) != 0) {
        qWarning("openUrl: refused an address that fails the address check");
        return;
    }
    platform::UrlOpener::open(url);
}

} // namespace mirvo
