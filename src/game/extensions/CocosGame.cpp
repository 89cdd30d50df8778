#include "game/extensions/CocosGame.h"

#include "game/extensions/StaticExtension.h"

#include "game/cocos/CocosGameConfigApp.h"
#include "game/cocos/CocosGameConfigGame.h"
#include "platform/runtime/Json.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace mirvo {

Q_LOGGING_CATEGORY(lcCocos, "mirvo.cocos")

namespace {
using Statics = StaticExtension<CocosGame>;

std::optional<QJsonObject> parseObject(const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return std::nullopt;
    return platform::json::parseObject(value.toString().toUtf8());
}
} // namespace

CocosGameExitEvent::CocosGameExitEvent(const QString& text) : Event(CocosGameEvents::EXIT_GAME)
{
    const auto record = platform::json::parseObject(text.toUtf8());
    if (!record)
        return;
    location = platform::json::toInt(record->value("location"));
    reason = platform::json::toInt(record->value("reason"));
    extras = parseObject(record->value("extras"));
}

QJsonObject CocosGameExitEvent::toRecord() const
{
    QJsonObject record{{"location", location}, {"reason", reason}};
    if (extras)
        record.insert("extras", *extras);
    return record;
}

platform::NativeExtension* CocosGame::context()
{
    auto& context = Statics::context();
    if (!context) {
        context = platform::NativeExtension::open(EXTENSION_ID);
        if (!context) {
            qCWarning(lcCocos) << "The script-game runner extension did not load; later calls to it will fail.";
            return nullptr;
        }
        context->setStatusListener(&CocosGame::onStatus);
    }
    return context.get();
}

bool CocosGame::isSupported() { return platform::NativeExtension::isAvailable(EXTENSION_ID); }

platform::ListenerId CocosGame::addEventListener(const QString& type, platform::Listener listener)
{
    return Statics::dispatcher().addEventListener(type, std::move(listener));
}

void CocosGame::removeEventListener(const QString& type, platform::ListenerId id)
{
    Statics::dispatcher().removeEventListener(type, id);
}

bool CocosGame::startGame(const CocosGameConfigApp& app, const CocosGameConfigGame& game)
{
    platform::NativeExtension* ext = context();
    const auto answer = ext ? ext->call("startGame", {app.toJSONString(), game.toJSONString()}) : std::nullopt;
    if (!answer) {
        qCWarning(lcCocos) << "Failed to call startGame on native side.";
        return false;
    }
    return answer->typeId() == QMetaType::Bool && answer->toBool();
}

std::optional<QJsonObject> CocosGame::getExitGameInfo()
{
    if (!isSupported())
        return std::nullopt;
    platform::NativeExtension* ext = context();
    if (!ext)
        return std::nullopt;
    const auto ready = ext->call("initLocalStorage");
    if (!ready || ready->typeId() != QMetaType::Bool || !ready->toBool())
        return std::nullopt;
    const auto item = ext->call("getLocalStorageItem", {STORE_COCOS_EXIT_GAME});
    const auto removed = ext->call("removeLocalStorageItem", {STORE_COCOS_EXIT_GAME});
    if (!removed)
        qCWarning(lcCocos) << "The runner's exit record could not be removed.";
    if (!item || item->typeId() != QMetaType::QString) {
        qCInfo(lcCocos) << "No exit record of the script-game runner.";
        return std::nullopt;
    }
    auto record = platform::json::parseObject(item->toString().toUtf8());
    if (!record) {
        qCWarning(lcCocos) << "The runner's exit record is not JSON.";
        return std::nullopt;
    }
    if (record->contains("extras")) {
        if (const auto extras = parseObject(record->value("extras")))
            record->insert("extras", *extras);
        else
            qCWarning(lcCocos) << "The extras of the runner's exit record are not JSON.";
    }
    return record;
}

void CocosGame::clearExitGameInfo()
{
    platform::NativeExtension* ext = context();
    if (!ext)
        return;
    const auto ready = ext->call("initLocalStorage");
    if (!ready || !ext->call("removeLocalStorageItem", {STORE_COCOS_EXIT_GAME}))
        qCWarning(lcCocos) << "The runner's exit record could not be removed.";
}

void CocosGame::onStatus(const QString& code, const QString& level)
{
    if (code == STORE_COCOS_ENTER_GAME) {
        CocosGameEnterEvent event;
        Statics::dispatcher().dispatchEvent(event);
    } else if (code == STORE_COCOS_EXIT_GAME) {
        CocosGameExitEvent event(level);
        Statics::dispatcher().dispatchEvent(event);
    }
}

void CocosGame::resetForTests()
{
    Statics::context().reset();
    Statics::dispatcher().removeEventListeners();
}

} // namespace mirvo
