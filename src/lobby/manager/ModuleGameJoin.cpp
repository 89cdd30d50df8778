/*
 * Brings together two results that may arrive in either order: the loaded game module and the
 * reply with the game's address. The first to arrive is stored and raises its own flag; the second
 * sees that flag and goes on to the outcome. An accepted reply with a usable stored address hands
 * the module to the hub, and anything else leads back to the lobby, with a notice when one can be
 * shown. The outcome is final: once m_added or m_refused is set, neither path runs again.
 */
#include "lobby/manager/ModuleGameJoin.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/runtime/Json.h"


namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

std::optional<int> ModuleGameJoin::gamePort(const QJsonValue& port)
{
    std::optional<int> p = ReplyValue::int32(port);
    // The port may also come as text: "8080" gives 8080, while "abc", "0" and "70000" give no
    // port.
    if (!p && port.isString()) {
        bool ok = false;
        const int digits = port.toString().toInt(&ok);
        if (ok)
            p = digits;
    }
    if (!p || *p < 1 || *p > 65535)
        return std::nullopt;
    return p;
}

bool ModuleGameJoin::isUsableGameServer(const QString& host, const QJsonValue& port)
{
    return !host.trimmed().isEmpty() && gamePort(port).has_value();
}

QString ModuleGameJoin::textGeneral(const QString& key) const
{
    ILanguageManager* texts = m_hub ? m_hub->languageManager() : nullptr;
    return texts ? texts->textGeneral(key) : key;
}

void ModuleGameJoin::refuse(const QString& messageWithNetwork)
{
    if (m_refused || m_added)
        return;
    m_refused = true;
    IPopupNotify* notify = m_hub ? m_hub->popupNotify() : nullptr;
    const QString text = AppInfo::getInstance().isNetwork ? messageWithNetwork : textGeneral("CheckInternet");
    // The callback copies the hub pointer instead of capturing this, so it still works if this
    // object is gone when the notice is accepted. The hub itself must outlive the notice.
    IPreloader* hub = m_hub;
    auto back = [hub] {
        if (hub)
            hub->returnToLobby();
    };
    if (notify)
        notify->showNotifyAccept(text, back, false);
    else
        back();
}

void ModuleGameJoin::moduleGameFlashLoaded(const QString& name, ModuleClass moduleClass)
{
    _moduleGameName = name;
    _moduleGame = std::move(moduleClass);
    if (!_isGetFlashvarGameDone) {
        _isLoadModuleDone = true;
        return;
    }
    // The reply flag is set but no answer is stored, which is how onGetFlashVarGameFail() records
    // a failed request.
    if (!_dataGetFlashvarGame) {
        refuse(textGeneral("ErrorLoginFailed"));
        return;
    }
    finish(*_dataGetFlashvarGame);
}

void ModuleGameJoin::finish(const Answer& answer)
{
    if (answer.accepted)
        addChildModuleGameFlash();
    else
        refuse(answer.message);
}

void ModuleGameJoin::onGetFlashVarGameViaGameIdSuccess(const WebReply& reply) { onReply(reply, false); }

void ModuleGameJoin::onGetFlashVarGameFishingSuccess(const WebReply& reply) { onReply(reply, true); }

void ModuleGameJoin::onReply(const WebReply& reply, bool fishing)
{
    Answer answer{reply.handled() && reply.codeIs(K::SUCCESS), reply.message().value_or(QString())};
    if (answer.accepted) {
        // Only the fishing game's payload is deciphered; an enciphered payload
        // of another game leaves the stored address as it was.
        std::optional<ReplyFields> d;
        if (!reply.enciphered())
            d = reply.data();
        else if (fishing)
            d = reply.payload();
        if (d) {
            if (UserInfo* user = m_hub ? m_hub->userInfo() : nullptr) {
                user->ServerGame().hostName = d->text(K::API_GS_GAME_HOST).value_or(QString());
                // An unusable port is stored as 0, which isUsableGameServer() turns down later, so
                // the old port is not used by mistake.
                user->ServerGame().port = gamePort(d->value(K::API_GS_GAME_PORT)).value_or(0); // checked before the game goes
                user->setFlashVars(json::textOr(d->raw(), K::API_GS_GAME_FLASHVAR));
            }
        }
    } else if (reply.handled() && reply.codeIs(K::ERROR_LOGIN_OTHER)) {
        answer.message = textGeneral("ErrorLoginOther");
    } else if (reply.handled() && !fishing &&
               (reply.codeIs(K::ERROR_NOT_ENOUGHT_MONEY) || reply.codeIs(K::ERROR_NOT_FOUND_ROOM))) {
        // The code is appended to the text, so a missing room ends in " [202]". Other refusals
        // keep the reply's own message.
        answer.message = textGeneral("ConnectionTimeout") + QStringLiteral(" [%1]").arg(*reply.code());
    }
    // Stored before the flag is checked, because moduleGameFlashLoaded() reads it when the module
    // arrives second.
    _dataGetFlashvarGame = answer;
    if (!_isLoadModuleDone) {
        _isGetFlashvarGameDone = true;
        return;
    }
    finish(answer);
}

void ModuleGameJoin::onGetFlashVarGameFail()
{
    // Clears any earlier answer, so a module that arrives later is refused instead of joining on
    // old data.
    _dataGetFlashvarGame.reset();
    if (!_isLoadModuleDone) {
        _isGetFlashvarGameDone = true;
        return;
    }
    refuse(textGeneral("ErrorLoginFailed"));
}

void ModuleGameJoin::addChildModuleGameFlash()
{
    if (m_added || m_refused || !m_hub)
        return;
    // The game connects to this address: one a reply left unusable goes no further.
    UserInfo* user = m_hub->userInfo();
    // Checks the stored address, not the reply, because an accepted reply without readable fields
    // leaves the earlier one in place.
    if (!user || !isUsableGameServer(user->ServerGame().hostName, user->ServerGame().port)) {
        refuse(textGeneral("ErrorLoginFailed"));
        return;
    }
    // Set before the hub is called, so a call that comes back here during the handover does
    // nothing.
    m_added = true;
    // The exchanges empty the members, so this object keeps no hold on the module or its options
    // after the handover.
    const QString name = std::exchange(_moduleGameName, QString());
    ModuleClass moduleClass = std::exchange(_moduleGame, ModuleClass());
    ModuleOptionsPtr options = std::exchange(_moduleGameOptions, nullptr);
    m_hub->addChildModuleGame(name, moduleClass, options);
}

} // namespace mirvo::lobby
