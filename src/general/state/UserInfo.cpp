#include "general/state/UserInfo.h"

#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "platform/runtime/Json.h"
#include "general/utils/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvo {

using namespace platform::json;

namespace {
std::vector<UserInfo*>& registry()
{
    static std::vector<UserInfo*> list;
    return list;
}
UserInfo*& signedIn()
{
    static UserInfo* p = nullptr;
    return p;
}

QString textValue(const QJsonObject& d, const QString& key) { return textOr(d, key, QStringLiteral("")); }
// A number of a sign-in record: a JSON number, or the decimal text of the
// cached record; anything else, and a value that is not finite, is absent.
std::optional<double> recordNumber(const QJsonValue& v)
{
    if (const auto n = ReplyValue::number(v))
        return n;
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
// A whole number of a sign-in record within the 32-bit range; an absent
// field, a fraction and a value out of range all give 0.
int intValue(const QJsonObject& d, const QString& key)
{
    const auto n = recordNumber(d.value(key));
    return n ? ReplyValue::int32(QJsonValue(*n)).value_or(0) : 0;
}
// A field not set in this run reads the signed-in player's stored record.
QString storedText(bool signedIn, const QString& value, const QString& key)
{
    return value.isEmpty() && signedIn ? InfoStorageData::getData(key) : value;
}
int storedInt(bool signedIn, int value, const QString& key)
{
    return value == 0 && signedIn ? toInt(QJsonValue(InfoStorageData::getData(key))) : value;
}
double numberValue(const QJsonObject& d, const QString& key) { return recordNumber(d.value(key)).value_or(0); }
} // namespace

UserInfo::UserInfo(int channelId, IPreloader* hub) : UserInfo(channelId, hub, false) {}

UserInfo::UserInfo(int channelId, IPreloader* hub, bool isSignedIn)
    : m_hub(hub), m_signedIn(isSignedIn), m_GoldBonus(std::numeric_limits<double>::quiet_NaN())
{
    setChannelID(channelId);
    registry().push_back(this);
}

UserInfo::~UserInfo()
{
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    if (signedIn() == this)
        signedIn() = nullptr;
}

UserInfo* UserInfo::makeSignedInPlayer(int channelId, IPreloader* hub)
{
    auto* u = new UserInfo(channelId, hub, true); // lives for the whole run
    signedIn() = u;
    return u;
}

UserInfo* UserInfo::signedInPlayer() { return signedIn(); }

const std::vector<UserInfo*>& UserInfo::listUser() { return registry(); }

void UserInfo::clearSignedInIdentity()
{
    if (UserInfo* u = signedIn()) {
        u->m_Token.clear();
        u->m_UserID = 0;
    }
    // A write that cannot happen now is noted by the store.
    (void)InfoStorageData::saveData("UserID", "");
    (void)InfoStorageData::saveData("Token", "");
}

void UserInfo::resetForTests()
{
    if (UserInfo* u = signedIn())
        u->m_signedIn = false;
    signedIn() = nullptr;
}

void UserInfo::saveSgkey(const QString& key, const QString& value)
{
    if (!m_signedIn)
        return;
    if (m_deferSaves) {
        InfoStorageData::setData(key, value);
        m_sgkeyUnsaved = true;
    } else {
        (void)InfoStorageData::saveData(key, value);
    }
}

void UserInfo::saveUserData(const QString& key, const QString& value)
{
    if (!m_signedIn)
        return;
    if (m_deferSaves) {
        AppInfo::getInstance().setDataUserInfoWhenLogin(key, value);
        m_userDataUnsaved = true;
    } else {
        AppInfo::getInstance().saveDataUserInfoWhenLogin(key, value);
    }
}

void UserInfo::writeDeferredSaves()
{
    m_deferSaves = false;
    if (std::exchange(m_sgkeyUnsaved, false))
        (void)InfoStorageData::save();
    if (std::exchange(m_userDataUnsaved, false))
        AppInfo::getInstance().saveDataUserInfo();
}

QString UserInfo::GameLang()
{
    if (m_GameLang.isEmpty()) {
        m_GameLang = m_signedIn ? InfoStorageData::getData("GameLang") : QString();
        if (m_GameLang.isEmpty())
            m_GameLang = "en";
    }
    return m_GameLang;
}

void UserInfo::setGameLang(const QString& v)
{
    m_GameLang = v;
    saveSgkey("GameLang", v);
}

int UserInfo::ChannelID() { return storedInt(m_signedIn, m_ChannelID, "ChannelID"); }

void UserInfo::setChannelID(int v)
{
    m_ChannelID = v;
    saveSgkey("ChannelID", QString::number(v));
}

QString UserInfo::Token() { return storedText(m_signedIn, m_Token, "Token"); }

void UserInfo::setToken(const QString& v)
{
    m_Token = v;
    saveSgkey("Token", v);
    saveUserData("Token", v);
}

int UserInfo::UserID() { return storedInt(m_signedIn, m_UserID, "UserID"); }

void UserInfo::setUserID(int v)
{
    m_UserID = v;
    saveSgkey("UserID", QString::number(v));
    saveUserData("UserID", QString::number(v));
}

void UserInfo::setBalance(std::optional<double> coin, std::optional<int> vipLevel)
{
    if (coin && !std::isfinite(*coin)) {
        qWarning("UserInfo: a balance that is not a number is refused");
        coin.reset();
    }
    bool changed = false;
    if (coin) {
        changed = changed || *coin != m_Coin;
        m_Coin = *coin;
        saveUserData("Coin", numberText(*coin));
    }
    if (vipLevel) {
        changed = changed || *vipLevel != m_VipLevel;
        m_VipLevel = *vipLevel;
        saveUserData("VipLevel", QString::number(*vipLevel));
    }
    if (m_deferSaves)
        writeDeferredSaves();
    if (!changed)
        return;
    // A listener may end its own watch or another's while it runs.
    const BalanceWatch::Listeners listeners = *m_balanceListeners;
    const std::weak_ptr<BalanceWatch::Listeners> live = m_balanceListeners;
    for (const auto& [id, listener] : listeners) {
        const auto current = live.lock();
        if (!current || !current->count(id))
            continue;
        listener(*this);
    }
}

UserInfo::BalanceWatch UserInfo::watchBalance(std::function<void(const UserInfo&)> listener)
{
    if (!listener)
        return {};
    const int id = m_nextWatch++;
    m_balanceListeners->emplace(id, std::move(listener));
    return BalanceWatch(m_balanceListeners, id);
}

UserInfo::BalanceWatch& UserInfo::BalanceWatch::operator=(BalanceWatch&& other) noexcept
{
    if (this != &other) {
        reset();
        m_listeners = std::move(other.m_listeners);
        m_id = other.m_id;
        other.m_listeners.reset();
    }
    return *this;
}

UserInfo::BalanceWatch::~BalanceWatch() { reset(); }

void UserInfo::BalanceWatch::reset()
{
    if (const auto listeners = m_listeners.lock())
        listeners->erase(m_id);
    m_listeners.reset();
}

void UserInfo::setNickName(const QString& v)
{
    m_NickName = v;
    saveUserData("NickName", v);
}

void UserInfo::setDisplayName(const QString& v)
{
    m_DisplayName = v;
    saveUserData("DisplayName", v);
}

QString UserInfo::Avatar() const { return AppInfo::getInstance().getMappedAvatar(m_Avatar); }

void UserInfo::setAvatar(const QString& v)
{
    m_Avatar = v;
    saveUserData("Avatar", v);
}

QString UserInfo::VipImage() const { return m_VipImage.isEmpty() ? QString("") : getFullPathImage(m_VipImage); }

QString UserInfo::getFullPathImage(const QString& address) const
{
    if (StringUtils::checkUrlRegex(address))
        return address;
    return AppInfo::getInstance().getConfigObj().value("OUT_LINK").toObject().value("ImageHost").toString() + address;
}

void UserInfo::parseDataLogin(const QJsonObject& d)
{
    m_deferSaves = true;
    setLastLogin(textValue(d, "ll"));
    const int previousId = UserID(); // the stored record's, before this reply
    setUserID(intValue(d, "ui"));
    setNickName(textValue(d, "nn"));
    setImei(textValue(d, "imei"));
    const double coin = numberValue(d, "oi");
    setGoldBonus(numberValue(d, "gb"));
    setDisplayName(textValue(d, "dn"));
    // A reply without a token keeps the one the session was made with
    // (storing "" would sign the player out at the next start), but only
    // for the same player: another account's id never pairs with the
    // previous player's token.
    const QString tk = textValue(d, "tk");
    if (!tk.isEmpty())
        setToken(tk);
    else if (previousId == 0 || previousId != UserID())
        setToken(QString());
    setPassword(textValue(d, "pw"));
    setAvatar(textValue(d, "au"));
    setCreateDate(textValue(d, "rd"));
    setIsShowDeposit(boolOr(d, "isd"));
    setIsShowWithdraw(boolOr(d, "isw"));
    setIsShowTransfer(boolOr(d, "ist"));
    setHasUpdateInfo(intValue(d, "ihd"));
    setIsFirtsReg(boolOr(d, "ict"));
    setVipInfo(QJsonObject{{"Level", intValue(d, "vl")}, {"Name", textValue(d, "vni")}, {"Image", textValue(d, "vii")}});
    setVipName(textValue(d, "vni"));
    setVipImage(textValue(d, "vii"));
    setGameId(intValue(d, "gid"));
    m_server = d.value("sv").isObject() ? d.value("sv").toObject() : QJsonObject();
    const QString fv = textOr(m_server, "fv", QString());
    if (!fv.isEmpty())
        setFlashVars(fv);
    // Last, so that a watcher sees the whole record; it is written before
    // any watcher hears of it.
    setBalance(coin, intValue(d, "vl"));
    writeDeferredSaves();
}

} // namespace mirvo
