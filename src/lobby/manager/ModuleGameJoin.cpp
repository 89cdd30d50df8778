#include "lobby/manager/ModuleGameJoin.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/runtime/Json.h"

#include <QJsonDocument>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

bool ModuleGameJoin::isUsableGameServer(const QString& host, const QJsonValue& port)
{
    if (host.trimmed().isEmpty())
        return false;
    bool ok = true;
    double p = 0;
    if (port.isDouble())
        p = port.toDouble();
    else
        p = port.toString().toDouble(&ok);
    return ok && p >= 1 && p <= 65535 && p == double(int(p));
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
    if (!_dataGetFlashvarGame) {
        refuse(textGeneral("ErrorLoginFailed"));
        return;
    }
    const QJsonObject& reply = *_dataGetFlashvarGame;
    if (json::toNumber(reply.value(K::RESULT)) == 1 && json::toNumber(reply.value(K::CODE)) == 0)
        addChildModuleGameFlash();
    else
        refuse(reply.value(K::MESSAGE).toString());
}

void ModuleGameJoin::onGetFlashVarGameViaGameIdSuccess(const QJsonObject& reply) { onReply(reply, false); }

void ModuleGameJoin::onGetFlashVarGameFishingSuccess(const QJsonObject& reply) { onReply(reply, true); }

void ModuleGameJoin::onReply(QJsonObject reply, bool fishing)
{
    if (json::toNumber(reply.value(K::RESULT)) == 1) {
        const int code = int(json::toNumber(reply.value(K::CODE)));
        if (code == K::SUCCESS) {
            const QJsonValue raw = reply.value(K::DATA);
            std::optional<QJsonObject> d;
            if (!K::isEnciphered(raw)) {
                d = raw.toObject();
            } else if (fishing) {
                IWebService* ws = m_hub ? m_hub->webService() : nullptr;
                const QString text = ws ? ws->Decrypt(raw.toObject().value("e").toString()) : QString();
                d = QJsonDocument::fromJson(text.toUtf8()).object();
            }
            // An enciphered payload of another game leaves the stored address as it was.
            if (d) {
                if (UserInfo* user = m_hub ? m_hub->userInfo() : nullptr) {
                    user->ServerGame().hostName = d->value(K::API_GS_GAME_HOST).toString();
                    const QJsonValue port = d->value(K::API_GS_GAME_PORT);
                    user->ServerGame().port = int(json::toNumber(port));
                    user->setFlashVars(json::textOr(*d, K::API_GS_GAME_FLASHVAR));
                }
            }
        } else if (code == K::ERROR_LOGIN_OTHER) {
            reply.insert(K::MESSAGE, textGeneral("ErrorLoginOther"));
        } else if (!fishing && (code == K::ERROR_NOT_ENOUGHT_MONEY || code == K::ERROR_NOT_FOUND_ROOM)) {
            reply.insert(K::MESSAGE, textGeneral("ConnectionTimeout") + QStringLiteral(" [%1]").arg(code));
        }
    }
    _dataGetFlashvarGame = reply;
    if (!_isLoadModuleDone) {
        _isGetFlashvarGameDone = true;
        return;
    }
    if (json::toNumber(reply.value(K::RESULT)) == 1 && json::toNumber(reply.value(K::CODE)) == 0)
        addChildModuleGameFlash();
    else
        refuse(reply.value(K::MESSAGE).toString());
}

void ModuleGameJoin::onGetFlashVarGameFail()
{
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
    if (!user || !isUsableGameServer(user->ServerGame().hostName, user->ServerGame().port)) {
        refuse(textGeneral("ErrorLoginFailed"));
        return;
    }
    m_added = true;
    const QString name = std::exchange(_moduleGameName, QString());
    ModuleClass moduleClass = std::exchange(_moduleGame, ModuleClass());
    ModuleOptionsPtr options = std::exchange(_moduleGameOptions, nullptr);
    m_hub->addChildModuleGame(name, moduleClass, options);
}

} // namespace mirvo::lobby
