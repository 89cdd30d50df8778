#pragma once

#include "general/contract/WebReply.h"
#include "lobby/data/TextureCache.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <memory>
#include <optional>

namespace mirvo {
class IPreloader;
class UserInfo;
} // namespace mirvo

namespace mirvo::lobby {

// The Lobby's class-level data cache: the game list and the two banner lists
// (also kept in the image cache's manifest so a new Lobby shows them before
// the server answers), the ranking reply for five minutes, mail details,
// the users-online rows and the signed-in user.
class AppData {
public:
    static constexpr int MANIFEST_GAMES = 1;
    static constexpr int MANIFEST_BANNERS = 4;
    static constexpr double RANK_CACHE_MS = 300000;
    // The most entries a list from a reply keeps (games over all groups,
    // missions, ranking rows): far more than a screen lists, few enough that
    // building and comparing them stays short. The rest is dropped with one
    // warning in the log.
    static constexpr qsizetype LIST_ENTRY_CAP = 2000;
    // Banner slots of the manifest's banner object: the middle list, the
    // footer's horizontal list ("gbn" btn 6) and the popup banner's list
    // ("gbn" bnt 4). Each request writes only its own slot.
    static constexpr int SLOT_MIDDLE = 0, SLOT_FOOTER = 1, SLOT_POPUP = 2;

    static inline QJsonValue listGamesCached = QJsonValue(QJsonValue::Null);
    // Slot "0": the middle list; slot "1": the horizontal list (footer pager
    // and banner popup). Each slot is stored on its own.
    static inline std::optional<QJsonObject> listBannerCached;
    static inline QJsonObject mailDetailData{{"vi", QJsonObject()}, {"en", QJsonObject()}, {"ph", QJsonObject()},
                                             {"km", QJsonObject()}, {"my", QJsonObject()}};
    static inline QJsonArray listUserOnline;
    // The hub that holds the image cache; set by the Lobby.
    static inline IPreloader* hub = nullptr;

    static void setCacheManifest(const QString& text);
    static void setCacheManifest(int type, const QJsonValue& obj);
    static QJsonObject cacheManifest() { return s_manifest; }

    static QJsonValue setListGames(const QJsonValue& list, bool reloadLanguage = false);
    static QJsonValue checkDiffDataGameCache(const QJsonValue& list);
    static QJsonValue getListGames() { return s_listGames; }
    static std::optional<QJsonObject> getGameDataById(int gameId);

    static UserInfo* user() { return s_user; }
    static void setUser(UserInfo* u) { s_user = u; }

    // Null (nothing to redraw) or [changed, removed].
    static QJsonValue setListBanner(const QJsonArray& list, int slot);
    static QJsonValue setListBanner(const QJsonArray& list, bool isHorizontal = false)
    {
        return setListBanner(list, isHorizontal ? SLOT_FOOTER : SLOT_MIDDLE);
    }
    static QJsonArray checkDiffDataBannerCache(const QJsonArray& cached, const QJsonArray& fresh);
    static void deleteBannerMiddleCache();
    static void deleteBannerCache();
    static void deleteBannerCacheByArray(const QJsonArray& diff);

    // The first LIST_ENTRY_CAP entries of a list from a reply; `what` names
    // the list in the one warning a longer list gives.
    static QJsonArray capEntries(const QJsonArray& list, const char* what);
    // A game list ("gg": groups each with its "data") with at most
    // LIST_ENTRY_CAP games over all its groups, in order.
    static QJsonArray capGameList(const QJsonArray& groups);

    // Exactly one answer per call, after at most one request: the reply (a
    // refusal too, which is not kept: asking again would only be refused
    // again), the fresh kept reply, or null after a transport failure.
    static void getAPIRankData(std::function<void(const std::optional<WebReply>&)> callback);

    static QString getIconVip(int level);

    // The texture cache of the Lobby's remote-image views, created on first
    // use; disposed with its textures when the Lobby clears, after which the
    // next use creates a new one.
    static TextureCache& textureCache();
    static bool hasTextureCache() { return s_textureCache != nullptr; }
    static void dispseTextureCache();

    // Tests and module start: everything back to empty.
    static void reset();

private:
    static void writeManifest();
    static bool looseEqual(const QJsonValue& a, const QJsonValue& b);

    static inline QJsonObject s_manifest;
    static inline QJsonValue s_listGames = QJsonValue(QJsonValue::Null);
    static inline UserInfo* s_user = nullptr;
    static inline std::optional<WebReply> s_apiRankData;
    static inline double s_apiRankCallTime = 0;
    static inline bool s_apiRankCalled = false;
    static inline std::unique_ptr<TextureCache> s_textureCache;
};

} // namespace mirvo::lobby
