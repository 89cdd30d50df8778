/*
 * Keeps the Lobby's shared data in static members. Lists from the server enter through
 * setListGames() and setListBanner(), are checked against the cached copy and go through
 * s_manifest to the image cache of the current hub. setCacheManifest(text) works the other way and
 * fills the cached lists from stored text, so it has to run before a server list if that list is
 * to be checked against stored data. The pair returned by setListBanner() can be handed to
 * deleteBannerCacheByArray(), which drops the removed banners' pictures. The ranking reply and the
 * texture cache are not part of the manifest.
 */
#include "lobby/data/AppData.h"

#include "platform/runtime/Clock.h"

#include "general/contract/IPNGCacheLoader.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Json.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace mirvo::lobby {

namespace json = platform::json;

namespace {
// Where a banner may keep its picture's address, the first one present being its own.
const char* const kAddressFields[] = {"tb", "i", "Thumbnail", "Image"};

// Without a hub there is no image cache, so callers test the result for null and skip their work.
IPNGCacheLoader* imageCache() { return AppData::hub ? AppData::hub->getPNGCacheLoader() : nullptr; }
} // namespace

// Brings the static fields back to their initial values, mailDetailData to its five keyed empty
// objects. The texture cache takes more than an assignment, because its textures are disposed
// before it is released.
void AppData::reset()
{
    hub = nullptr;
    listGamesCached = QJsonValue(QJsonValue::Null);
    listBannerCached.reset();
    mailDetailData = QJsonObject{{"vi", QJsonObject()}, {"en", QJsonObject()}, {"ph", QJsonObject()},
                                 {"km", QJsonObject()}, {"my", QJsonObject()}};
    listUserOnline = QJsonArray();
    s_manifest = QJsonObject();
    s_listGames = QJsonValue(QJsonValue::Null);
    s_user = nullptr;
    hub = nullptr; // a test's hub does not outlive its test
    s_apiRankData.reset();
    s_apiRankCallTime = 0;
    s_apiRankCalled = false;
    // A hub of an earlier Lobby is gone by now.
    hub = nullptr;
    dispseTextureCache();
    // The hub of an earlier Lobby (or test) may be gone.
    hub = nullptr;
}

// The reference is valid until dispseTextureCache() runs, so fetch it anew for each use rather
// than storing it.
TextureCache& AppData::textureCache()
{
    if (!s_textureCache)
        s_textureCache = std::make_unique<TextureCache>();
    return *s_textureCache;
}

void AppData::dispseTextureCache()
{
    if (!s_textureCache)
        return;
    s_textureCache->dispose();
    s_textureCache.reset();
}

// Loads the stored manifest, whose keys are the manifest types as text, for example {"1": [...],
// "4": {"0": [...], "1": [...]}}. Empty text changes nothing. Text that does not parse to an
// object leaves an empty manifest, while the cached lists keep what they held.
void AppData::setCacheManifest(const QString& text)
{
    if (text.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    s_manifest = doc.isObject() ? doc.object() : QJsonObject();
    const QString games = QString::number(MANIFEST_GAMES);
    if (s_manifest.contains(games)) {
        // Both copies are set: a non-null listGamesCached makes setListGames() return the next
        // list, and s_listGames serves getGameDataById() at once.
        listGamesCached = s_manifest.value(games);
        s_listGames = listGamesCached;
    }
    const QJsonValue banners = s_manifest.value(QString::number(MANIFEST_BANNERS));
    if (banners.isObject())
        listBannerCached = banners.toObject();
}

// Replaces the entry of one type in memory and then hands over the whole manifest, so the entries
// of other types are stored again unchanged.
void AppData::setCacheManifest(int type, const QJsonValue& obj)
{
    s_manifest.insert(QString::number(type), obj);
    writeManifest();
}

void AppData::writeManifest()
{
    if (IPNGCacheLoader* cache = imageCache())
        cache->storeCacheManifest(MANIFEST_GAMES, s_manifest);
}

// The list is stored on each path; the paths differ in the result. A language reload gets the list
// back without touching listGamesCached, a call with no cached list gets null, and otherwise the
// result comes from checkDiffDataGameCache().
QJsonValue AppData::setListGames(const QJsonValue& list, bool reloadLanguage)
{
    if (reloadLanguage) {
        s_listGames = list;
        setCacheManifest(MANIFEST_GAMES, list);
        return list;
    }
    if (listGamesCached.isNull()) {
        s_listGames = list;
        setCacheManifest(MANIFEST_GAMES, list);
        return QJsonValue(QJsonValue::Null);
    }
    const QJsonValue out = checkDiffDataGameCache(list);
    setCacheManifest(MANIFEST_GAMES, list);
    s_listGames = list;
    return out;
}

// No entries are compared: once a cached list exists, the whole new list replaces it and is
// returned, even when it is identical.
QJsonValue AppData::checkDiffDataGameCache(const QJsonValue& list)
{
    if (listGamesCached.isNull())
        return QJsonValue(QJsonValue::Null);
    listGamesCached = list;
    return list;
}

// Searches the groups in order and returns the first game whose "gi" equals the id as a number. A
// group or "data" of the wrong type acts as empty, so an unset list gives nullopt.
std::optional<QJsonObject> AppData::getGameDataById(int gameId)
{
    for (const QJsonValue& group : s_listGames.toArray())
        for (const QJsonValue& game : group.toObject().value("data").toArray()) {
            const double id = json::toNumber(game.toObject().value("gi"));
            if (std::isfinite(id) && id == gameId)
                return game.toObject();
        }
    return std::nullopt;
}

// Stores the list in its slot and returns what changed against the slot's previous list. The first
// list of a slot has nothing to be compared with, so it is stored and gives null, the same result
// as an unchanged list.
QJsonValue AppData::setListBanner(const QJsonArray& list, int slotIndex)
{
    const QString slot = QString::number(slotIndex);
    if (!listBannerCached) {
        listBannerCached = QJsonObject{{slot, list}};
        setCacheManifest(MANIFEST_BANNERS, *listBannerCached);
        return QJsonValue(QJsonValue::Null);
    }
    if (!listBannerCached->contains(slot) || !listBannerCached->value(slot).isArray()) {
        listBannerCached->insert(slot, list);
        setCacheManifest(MANIFEST_BANNERS, *listBannerCached);
        return QJsonValue(QJsonValue::Null);
    }
    // The diff has to be taken before the insert below, which overwrites the old list it reads.
    const QJsonArray diff = checkDiffDataBannerCache(listBannerCached->value(slot).toArray(), list);
    if (diff.at(0).toArray().isEmpty() && diff.at(1).toArray().isEmpty())
        return QJsonValue(QJsonValue::Null);
    // Only this slot changes: the other list stays exactly as it was.
    listBannerCached->insert(slot, list);
    setCacheManifest(MANIFEST_BANNERS, *listBannerCached);
    return diff;
}

// Compares two banner fields. Null and a missing field are equal. Objects and arrays are never
// equal, not even to an identical one, so a banner with a nested value counts as changed each
// time. When either side is a number, both are compared as numbers; otherwise type and value must
// agree.
bool AppData::looseEqual(const QJsonValue& a, const QJsonValue& b)
{
    const bool aNull = a.isNull() || a.isUndefined();
    const bool bNull = b.isNull() || b.isUndefined();
    if (aNull || bNull)
        return aNull && bNull;
    if (a.isObject() || a.isArray() || b.isObject() || b.isArray())
        return false;
    if (a.isDouble() || b.isDouble()) {
        const double x = json::toNumber(a), y = json::toNumber(b);
        // A finite x that equals y makes y finite too, so one check covers both sides.
        return std::isfinite(x) && x == y;
    }
    return a == b;
}

namespace {
// A text that two JSON values share exactly when they compare equal (numbers
// by value, whatever their form), so banners are matched through hashes and
// a comparison of two lists is linear in their lengths.
QString valueKey(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("n");
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("b1") : QStringLiteral("b0");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Both zeros share one key, since -0 would otherwise print with its sign. 17 significant
        // digits keep distinct doubles apart. The number 1 gives "d1" and the string "1" gives
        // "s1", so the two do not match as addresses.
        return QStringLiteral("d") + (d == 0 ? QStringLiteral("0") : QString::number(d, 'g', 17));
    }
    case QJsonValue::String: return QStringLiteral("s") + v.toString();
    case QJsonValue::Array: return QStringLiteral("a") + QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QStringLiteral("o") + QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined: break;
    }
    return {};
}

// A banner with the keys of its address fields in their order: the first is
// its own address.
struct KeyedBanner {
    QJsonObject banner;
    QStringList keys;
};

// Fields are tried in the order of kAddressFields, not of the object: {"i": "b", "tb": "a"} gives
// the keys "sa" and "sb", and its own address is a. An entry that is not an object becomes an
// empty banner without keys.
std::vector<KeyedBanner> keyed(const QJsonArray& list)
{
    std::vector<KeyedBanner> out;
    out.reserve(size_t(list.size()));
    for (const QJsonValue& v : list) {
        KeyedBanner k{v.toObject(), {}};
        for (const char* f : kAddressFields)
            if (const auto it = k.banner.constFind(QLatin1String(f)); it != k.banner.constEnd())
                k.keys << valueKey(it.value());
        out.push_back(std::move(k));
    }
    return out;
}
} // namespace

// Returns [changed, removed]. With cached {"tb": "a", "i": "b"} and fresh {"i": "b"}, the fresh
// address b is found in the cached "i" and that field agrees, so nothing changed. The cached
// address a is in no fresh banner, but its b is a fresh banner's own address, so nothing is
// removed either. A banner without an address field matches nothing and is always listed.
QJsonArray AppData::checkDiffDataBannerCache(const QJsonArray& cached, const QJsonArray& fresh)
{
    // A banner matches an address when one of its address fields holds it.
    const std::vector<KeyedBanner> oldList = keyed(cached), newList = keyed(fresh);
    // The two sets serve the two directions of a match: freshAddresses holds just the own address
    // of each fresh banner, freshValues the values of all its address fields.
    QSet<QString> freshAddresses, freshValues;
    freshAddresses.reserve(qsizetype(newList.size()));
    freshValues.reserve(qsizetype(newList.size()) * 2);
    for (const KeyedBanner& n : newList) {
        if (!n.keys.isEmpty())
            freshAddresses.insert(n.keys.first());
        for (const QString& k : n.keys)
            freshValues.insert(k);
    }
    // Several cached banners may hold the same address; the earliest in the list wins and is the
    // one a fresh banner is compared with.
    QHash<QString, size_t> firstCachedHolding;
    firstCachedHolding.reserve(qsizetype(oldList.size()) * 2);
    for (size_t i = 0; i < oldList.size(); ++i)
        for (const QString& k : oldList[i].keys)
            if (!firstCachedHolding.contains(k))
                firstCachedHolding.insert(k, i);

    QJsonArray removed, changed;
    for (size_t i = 0; i < oldList.size(); ++i) {
        const QStringList& keys = oldList[i].keys;
        bool found = !keys.isEmpty() && freshValues.contains(keys.first());
        for (qsizetype k = 0; k < keys.size() && !found; ++k)
            found = freshAddresses.contains(keys.at(k));
        if (!found)
            removed.append(cached.at(qsizetype(i)));
    }
    for (const KeyedBanner& n : newList) {
        const auto at = n.keys.isEmpty() ? firstCachedHolding.constEnd() : firstCachedHolding.constFind(n.keys.first());
        bool isChanged = at == firstCachedHolding.constEnd();
        if (!isChanged) {
            const QJsonObject& match = oldList[at.value()].banner;
            // Only the fresh banner's fields are walked. A new non-null field counts as a change,
            // because the cached banner gives undefined for it; a field that was dropped does not.
            for (auto it = n.banner.begin(); it != n.banner.end() && !isChanged; ++it)
                if (!looseEqual(it.value(), match.value(it.key())))
                    isChanged = true;
        }
        if (isChanged)
            changed.append(n.banner);
    }
    return QJsonArray{changed, removed};
}

// Deletes the "tb" pictures of slot "0". The addresses are read from listBannerCached, so call
// this before the slot takes a new list.
void AppData::deleteBannerMiddleCache()
{
    IPNGCacheLoader* cache = imageCache();
    if (!cache || !listBannerCached)
        return;
    for (const QJsonValue& b : listBannerCached->value("0").toArray())
        cache->deleteCache(b.toObject().value("tb").toString(), MANIFEST_BANNERS);
}

// Works on slot "1" and deletes the pictures of both "i" and "tb", again from the list that is
// cached at the time of the call.
void AppData::deleteBannerCache()
{
    IPNGCacheLoader* cache = imageCache();
    if (!cache || !listBannerCached)
        return;
    for (const QJsonValue& b : listBannerCached->value("1").toArray()) {
        cache->deleteCache(b.toObject().value("i").toString(), MANIFEST_BANNERS);
        cache->deleteCache(b.toObject().value("tb").toString(), MANIFEST_BANNERS);
    }
}

// Expects the [changed, removed] pair of setListBanner() and deletes the pictures of the removed
// half only. An empty array, which is what a null result becomes through toArray(), is ignored.
void AppData::deleteBannerCacheByArray(const QJsonArray& diff)
{
    IPNGCacheLoader* cache = imageCache();
    if (!cache || diff.size() < 2 || !diff.at(1).isArray())
        return;
    for (const QJsonValue& b : diff.at(1).toArray()) {
        cache->deleteCache(b.toObject().value("i").toString(), MANIFEST_BANNERS);
        cache->deleteCache(b.toObject().value("tb").toString(), MANIFEST_BANNERS);
    }
}

QJsonArray AppData::capEntries(const QJsonArray& list, const char* what)
{
    if (list.size() <= LIST_ENTRY_CAP)
        return list;
    qWarning("%s: %lld entries, the first %lld kept", what, qlonglong(list.size()), qlonglong(LIST_ENTRY_CAP));
    QJsonArray kept;
    for (qsizetype i = 0; i < LIST_ENTRY_CAP; ++i)
        kept.append(list.at(i));
    return kept;
}

// Games are counted over all groups and cut in order: groups of 1500, 800 and 10 games come out
// with 1500 and 500, and the third is dropped whole. The number of groups is bounded as well,
// since empty groups use up none of the game limit.
QJsonArray AppData::capGameList(const QJsonArray& groups)
{
    qsizetype total = 0;
    for (const QJsonValue& g : groups)
        total += g.toObject().value("data").toArray().size();
    if (total <= LIST_ENTRY_CAP && groups.size() <= LIST_ENTRY_CAP)
        return groups;
    qWarning("game list: %lld games in %lld groups, the first %lld kept", qlonglong(total), qlonglong(groups.size()),
             qlonglong(LIST_ENTRY_CAP));
    QJsonArray kept;
    qsizetype left = LIST_ENTRY_CAP;
    for (const QJsonValue& g : groups) {
        if (left <= 0 || kept.size() >= LIST_ENTRY_CAP)
            break;
        QJsonObject group = g.toObject();
        const QJsonArray data = group.value("data").toArray();
        if (data.size() > left) {
            QJsonArray part;
            for (qsizetype i = 0; i < left; ++i)
                part.append(data.at(i));
            group.insert("data", part);
        }
        left -= std::min(data.size(), left);
        kept.append(group);
    }
    return kept;
}

void AppData::getAPIRankData(std::function<void(const std::optional<WebReply>&)> callback)
{
    // Exactly one answer, however the attempt ends.
    auto answer = [callback](const std::optional<WebReply>& reply) {
        if (callback)
            callback(reply);
    };
    // The process clock: five minutes pass in virtual time as well.
    const double now = platform::Clock::instance().now();
    // A reply aged exactly RANK_CACHE_MS is still served; at 300001 ms a new request goes out. The
    // age counts from the moment of asking, because the reply handler stores the captured now.
    if (!s_apiRankCalled || now - s_apiRankCallTime > RANK_CACHE_MS || !s_apiRankData) {
        IWebService* ws = hub ? hub->webService() : nullptr;
        if (!ws) {
            platform::post([answer] { answer(std::nullopt); });
            return;
        }
        ws->call({QJsonObject{{"an", "EventBoxTop"}}}, [answer, now](const WebReply& reply) {
            // A transport failure leaves the kept reply and its time as they are, so an expired
            // reply stays expired and the next call asks again.
            if (!reply.received()) {
                answer(std::nullopt);
                return;
            }
            // Only a handled reply is kept; a refusal is asked again at the next show.
            s_apiRankCalled = reply.handled();
            s_apiRankCallTime = reply.handled() ? now : 0;
            s_apiRankData = reply.handled() ? std::optional<WebReply>(reply) : std::nullopt;
            answer(reply);
        });
        return;
    }
    // Copied by value, since s_apiRankData may be replaced or cleared before the posted answer
    // runs.
    const auto cached = s_apiRankData;
    platform::post([answer, cached] { answer(cached); });
}

// Levels outside 0 to 8 are clamped: -3 gives "vip0" and 12 gives "vip8".
QString AppData::getIconVip(int level) { return QStringLiteral("vip%1").arg(std::min(std::max(level, 0), 8)); }

} // namespace mirvo::lobby
