#pragma once

#include "support/NullHub.h"

// A hub for tests of the shared components: a real asset manager and
// skeleton factory, a JSON loader that reads files (answering on the next
// turn of the event loop, as a download would), text tables that answer
// their keys and a message box that records what it was asked to show.
#include "general/state/AppInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/widgets/SpineManager.h"
#include "platform/display/AssetManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

namespace testhub {

class FileJSONLoader : public mirvo::IJSONLoader, public std::enable_shared_from_this<FileJSONLoader> {
public:
    void load(const QString& path, std::function<void(const QJsonObject&)> onSuccess, std::function<void(const QString&)> onError,
              bool) override
    {
        auto self = shared_from_this();
        QMetaObject::invokeMethod(
            qApp,
            [self, path, onSuccess, onError] {
                QFile f(path);
                QJsonParseError pe{};
                const QJsonDocument doc = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &pe) : QJsonDocument();
                if (doc.isObject()) {
                    if (onSuccess)
                        onSuccess(doc.object());
                } else if (onError) {
                    onError(QStringLiteral("cannot read ") + path);
                }
            },
            Qt::QueuedConnection);
    }
};

using KeyLanguage = testsupport::KeyLanguage;
using RecordingNotify = testsupport::RecordingNotify;

class FakeHub : public testsupport::NullHub {
public:
    platform::AssetManager assets;
    KeyLanguage language;
    RecordingNotify notify;
    mirvo::SpineManager spines{&assets};
    mirvo::JSONLoaderClass jsonLoaderClass = [] { return std::make_shared<FileJSONLoader>(); };

    platform::AssetManager* assetManager() override { return &assets; }
    mirvo::ILanguageManager* languageManager() override { return &language; }
    mirvo::SpineManager* spineManager() override { return &spines; }
    mirvo::IPopupNotify* popupNotify() override { return &notify; }
    mirvo::JSONLoaderClass ClassJSONLoader() const override { return jsonLoaderClass; }
};

} // namespace testhub
