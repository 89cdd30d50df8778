/*
 * Asks the web service whether a spin is available, then either opens the wheel or runs the stored
 * continuation. The continuation and the result are static, so all callers share one slot.
 */
#include "lobby/popup/LeastWheel.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

void PopupWheel::checkSpinBonus(bool)
{
    Lobby* lobby = Lobby::getInstance();
    IWebService* ws = lobby && lobby->preloader ? lobby->preloader->webService() : nullptr;
    // The slot is emptied before the call, so a continuation that stores a new one does not have
    // it wiped afterwards.
    auto runOnce = [] {
        if (auto next = std::exchange(callBackAfterCheckSpin, nullptr))
            next();
    };
    if (!ws) {
        runOnce();
        return;
    }
    ws->callWebService(
        {QJsonObject{{"an", "edb"}}},
        [runOnce](const QJsonValue& v) {
            const QJsonObject reply = v.toObject();
            // Both conditions count: a result of 1 without the data field is no spin and goes on
            // to the continuation.
            isHaveLuckySpin = platform::json::toNumber(reply.value(JsonKeys::RESULT)) == 1 &&
                              reply.contains(JsonKeys::DATA);
            if (isHaveLuckySpin) {
                if (Lobby* l = Lobby::getInstance())
                    l->onShowPopupWheel(reply);
                return; // the continuation waits for the wheel to hide
            }
            runOnce();
        },
        [runOnce](const QString&) {
            isHaveLuckySpin = false;
            runOnce();
        });
}

} // namespace mirvo::lobby
