/*
 * Holds one JSON record for the process: load() fills it from the hub, get() hands out a live
 * reference, and the other getters read the current values from it.
 */
#include "lobby/data/LobbyManifest.h"

#include "general/contract/IPreloader.h"
#include "platform/runtime/Json.h"

#include <QJsonArray>

namespace mirvo::lobby {

QJsonObject& LobbyManifest::get() { return s_record; }

void LobbyManifest::load(IPreloader* hub)
{
    // A null hub does not count as loaded, so a later call can still read the record. Once loaded,
    // changes made through get() are not overwritten.
    if (s_loaded || !hub)
        return;
    s_record = hub->configLobby();
    s_loaded = true;
}

bool LobbyManifest::isReview() { return platform::json::isTruthy(s_record.value("isReview")); }

QList<unsigned> LobbyManifest::listPopupHideLobby()
{
    QList<unsigned> out;
    for (const QJsonValue& v : s_record.value("listPopupHideLobby").toArray())
        out << unsigned(v.toDouble());
    return out;
}

void LobbyManifest::reset()
{
    s_record = QJsonObject();
    s_loaded = false;
}

} // namespace mirvo::lobby
