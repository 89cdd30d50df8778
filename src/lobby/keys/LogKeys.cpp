/*
 * Sends the lobby-shown record, and does nothing when the hub or its web service is null.
 */
#include "lobby/keys/LogKeys.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"

namespace mirvo::lobby {

void LogKeys::sendLogShowLobby(IPreloader* hub, int numberUpdate)
{
    if (IWebService* ws = hub ? hub->webService() : nullptr)
        ws->sendLog(QJsonArray{numberUpdate, SHOW_LOBBY});
}

} // namespace mirvo::lobby
