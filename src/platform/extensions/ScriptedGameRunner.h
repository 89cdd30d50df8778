#pragma once

#include "platform/extensions/NativeExtension.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace platform {

// A scripted script-game runner for tests: the runner extension's native
// functions over an in-memory native storage, the records each start was
// given, and the runner's enter and exit notices on the event loop.
class ScriptedGameRunner : public ScriptedNativeExtension {
public:
    static inline const QString EXIT_ITEM = QStringLiteral("COCOS_EXIT_GAME");

    QMap<QString, QString> storage;
    bool storageReady = true;
    bool startAccepted = true;
    // The (application, game) texts of every start, in order.
    QList<QPair<QString, QString>> starts;

    ScriptedGameRunner()
    {
        setHandler("initLocalStorage", [this](const QVariantList&) { return QVariant(storageReady); });
        setHandler("getLocalStorageItem", [this](const QVariantList& a) {
            const QString name = a.value(0).toString();
            return storage.contains(name) ? QVariant(storage.value(name)) : QVariant();
        });
        setHandler("removeLocalStorageItem", [this](const QVariantList& a) {
            storage.remove(a.value(0).toString());
            return QVariant();
        });
        setHandler("startGame", [this](const QVariantList& a) {
            starts.append({a.value(0).toString(), a.value(1).toString()});
            return QVariant(startAccepted);
        });
    }

    // The runner shows the game.
    void enterGame() { sendStatus("COCOS_ENTER_GAME", ""); }
    // The runner ends: it leaves its exit record in its storage and then
    // sends the exit notice with the same record.
    void exitGame(int location, int reason, const QJsonObject& extras = {})
    {
        const QString text = exitText(location, reason, extras);
        storage.insert(EXIT_ITEM, text);
        sendStatus("COCOS_EXIT_GAME", text);
    }
    static QString exitText(int location, int reason, const QJsonObject& extras = {})
    {
        const QString extrasText = QString::fromUtf8(QJsonDocument(extras).toJson(QJsonDocument::Compact));
        const QJsonObject record{{"location", location}, {"reason", reason}, {"extras", extrasText}};
        return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    }
};

} // namespace platform
