#pragma once

#include "general/socket/InfoSocketModel.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mirvo {

class IPreloader;

// The record of a player, filled from the short keys of the sign-in replies.
// Only the signed-in player's record (the one the hub makes with
// makeSignedInPlayer) writes its values into the stores, so records made
// for other players never overwrite the cached identity.
class UserInfo {
public:
    // A record of another player (the profile screen's).
    UserInfo(int channelId, IPreloader* hub);
    ~UserInfo();
    UserInfo(const UserInfo&) = delete;
    UserInfo& operator=(const UserInfo&) = delete;

    // The signed-in player's record, made once by the hub.
    static UserInfo* makeSignedInPlayer(int channelId, IPreloader* hub);
    static UserInfo* signedInPlayer();
    // Every live record, in order of construction.
    static const std::vector<UserInfo*>& listUser();
    // Signing out: forgets the token and user id in memory and in "sgkey".
    static void clearSignedInIdentity();
    // Tests: forget the signed-in record (it stays alive for holders).
    static void resetForTests();

    bool isSignedInPlayer() const { return m_signedIn; }

    QString GameLang();
    void setGameLang(const QString& v);
    int ChannelID();
    void setChannelID(int v);
    QString Token();
    void setToken(const QString& v);
    QString Country() const { return QStringLiteral("km-KH"); }
    int UserID();
    void setUserID(int v);
    double Coin() const { return m_Coin; }
    // The one way the balance (coins and VIP level) changes: each value
    // given replaces the record's (a coin amount that is not finite is
    // refused with a warning), the stored sign-in record follows, and every
    // watcher hears a change once. Screens follow the balance through
    // watchBalance; nothing else writes it.
    void setBalance(std::optional<double> coin, std::optional<int> vipLevel = std::nullopt);

    // A watch on the balance: the listener runs after each change while the
    // watch lives (dropping it, or the record going, ends it).
    class BalanceWatch {
    public:
        BalanceWatch() = default;
        BalanceWatch(BalanceWatch&&) noexcept = default;
        BalanceWatch& operator=(BalanceWatch&& other) noexcept;
        ~BalanceWatch();
        void reset();
        bool active() const { return !m_listeners.expired(); }

    private:
        friend class UserInfo;
        using Listeners = std::map<int, std::function<void(const UserInfo&)>>;
        BalanceWatch(std::weak_ptr<Listeners> listeners, int id) : m_listeners(std::move(listeners)), m_id(id) {}
        std::weak_ptr<Listeners> m_listeners;
        int m_id = 0;
    };
    [[nodiscard]] BalanceWatch watchBalance(std::function<void(const UserInfo&)> listener);
    double GoldBonus() const { return m_GoldBonus; }
    void setGoldBonus(double v) { m_GoldBonus = v; }
    QString NickName() const { return m_NickName; }
    void setNickName(const QString& v);
    QString Password() const { return m_Password; }
    void setPassword(const QString& v) { m_Password = v; }
    QString Imei() const { return m_Imei; }
    void setImei(const QString& v) { m_Imei = v; }
    QString FlashVars() const { return m_FlashVars; }
    void setFlashVars(const QString& v) { m_FlashVars = v; }
    int GameId() const { return m_GameId; }
    void setGameId(int v) { m_GameId = v; }
    int RoomKind() const { return m_RoomKind; }
    void setRoomKind(int v) { m_RoomKind = v; }
    QString DisplayName() const { return m_DisplayName; }
    void setDisplayName(const QString& v);
    // The stored avatar mapped to its address.
    QString Avatar() const;
    QString rawAvatar() const { return m_Avatar; }
    void setAvatar(const QString& v);
    std::optional<QJsonObject> VipInfo() const { return m_VipInfo; }
    void setVipInfo(const std::optional<QJsonObject>& v) { m_VipInfo = v; }
    QString VipName() const { return m_VipName; }
    void setVipName(const QString& v) { m_VipName = v; }
    QString VipImage() const;
    void setVipImage(const QString& v) { m_VipImage = v; }
    QString CreateDate() const { return m_CreateDate; }
    void setCreateDate(const QString& v) { m_CreateDate = v; }
    int VipLevel() const { return m_VipLevel; }
    bool CanUpdate() const { return m_CanUpdate; }
    void setCanUpdate(bool v) { m_CanUpdate = v; }
    QString LastLogin() const { return m_LastLogin; }
    void setLastLogin(const QString& v) { m_LastLogin = v; }
    QString email() const { return m_email; }
    void setEmail(const QString& v) { m_email = v; }
    QString phone() const { return m_phone; }
    void setPhone(const QString& v) { m_phone = v; }
    double age() const { return m_age; }
    void setAge(double v) { m_age = v; }
    bool gender() const { return m_gender; }
    void setGender(bool v) { m_gender = v; }
    bool IsShowDeposit() const { return m_IsShowDeposit; }
    void setIsShowDeposit(bool v) { m_IsShowDeposit = v; }
    bool IsShowWithdraw() const { return m_IsShowWithdraw; }
    void setIsShowWithdraw(bool v) { m_IsShowWithdraw = v; }
    bool IsShowTransfer() const { return m_IsShowTransfer; }
    void setIsShowTransfer(bool v) { m_IsShowTransfer = v; }
    bool IsFirtsReg() const { return m_IsFirtsReg; }
    void setIsFirtsReg(bool v) { m_IsFirtsReg = v; }
    int HasUpdateInfo() const { return m_HasUpdateInfo; }
    void setHasUpdateInfo(int v) { m_HasUpdateInfo = v; }
    QJsonObject serverRecord() const { return m_server; }
    // The game server of the game being launched (the Lobby writes it).
    InfoSocketModel& ServerGame() { return m_ServerGame; }

    // Fills the record from the data of a sign-in reply.
    void parseDataLogin(const QJsonObject& data);
    // A full link unchanged; anything else after the configured image host.
    QString getFullPathImage(const QString& address) const;

private:
    UserInfo(int channelId, IPreloader* hub, bool signedIn);
    void saveSgkey(const QString& key, const QString& value);
    void saveUserData(const QString& key, const QString& value);
    // While a sign-in reply is read, its fields are set in the stores at once
    // and each store file is written once at the end: a write replaces the
    // whole file and waits for the disk.
    void writeDeferredSaves();

    bool m_deferSaves = false;
    bool m_sgkeyUnsaved = false;
    bool m_userDataUnsaved = false;

    IPreloader* m_hub = nullptr;
    bool m_signedIn = false;
    std::shared_ptr<BalanceWatch::Listeners> m_balanceListeners = std::make_shared<BalanceWatch::Listeners>();
    int m_nextWatch = 1;

    QString m_GameLang;
    int m_ChannelID = 0;
    QString m_Token;
    int m_UserID = 0;
    double m_Coin = 0;
    double m_GoldBonus;
    QString m_NickName;
    QString m_Password;
    QString m_Imei;
    QString m_FlashVars;
    int m_GameId = 0;
    int m_RoomKind = 0;
    QJsonObject m_server;
    QString m_DisplayName;
    QString m_Avatar = QStringLiteral("");
    std::optional<QJsonObject> m_VipInfo;
    QString m_VipName;
    QString m_VipImage;
    QString m_CreateDate;
    int m_VipLevel = 0;
    bool m_CanUpdate = true;
    QString m_LastLogin = QStringLiteral("");
    QString m_email = QStringLiteral("");
    QString m_phone = QStringLiteral("");
    double m_age = 0;
    bool m_gender = true;
    bool m_IsShowDeposit = false;
    bool m_IsShowWithdraw = false;
    bool m_IsShowTransfer = false;
    bool m_IsFirtsReg = false;
    int m_HasUpdateInfo = 0;
    InfoSocketModel m_ServerGame;
};

} // namespace mirvo
