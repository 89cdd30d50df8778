#pragma once

#include "support/StageFixture.h"

#include "general/state/AppInfo.h"
#include "general/contract/ILanguageManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Display.h"
#include "platform/display/Juggler.h"
#include "platform/display/Screenshot.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Json.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QMap>

#include <memory>

namespace popuptest {

// The hub's general table as far as the popups read it.
class FakeLanguageManager : public mirvo::ILanguageManager {
public:
    QMap<QString, QString> general{{"txtAccept", "Accept"}, {"txtCancel", "Cancel"}, {"txtBuy", "Buy"},
                                   {"txtRetry", "Retry"},   {"txtClose", "Close"},   {"ConnectionTimeout",
                                                                                       "Connection timed out. Please try again."}};
    QString textModule(const QString&, const QString& key) override { return key; }
    QString textGeneral(const QString& key) override { return general.value(key, key); }
    QString textGame(const QString& key) override { return key; }
    QString textLoading(const QString& key) override { return key; }
    void reloadAssetLanguage(std::function<void()>, const QString&) override {}
    void reloadIconGame(std::function<void()>) override {}
    void removeModuleDataLoading() override {}
};

// A 1280 x 720 stage driven by the frame driver on the virtual clock, with
// the app state's language codes and a stored language.
class StageTest : public testsupport::StageFixture {
protected:
    QColor stageColor() const override { return QColor(40, 140, 200); }

    // A tap at a stage point: a touch that begins and ends there.
    void tapAt(QPointF p, int id = 1)
    {
        stage->processTouch(id, platform::TouchPhase::Began, p);
        stage->processTouch(id, platform::TouchPhase::Ended, p);
    }
    void tap(const platform::DisplayObject& obj) { tapAt(obj.getBounds(nullptr).center()); }

    // What the stage shows, for pixel probes. The screens tests save and
    // audit the pictures a player sees, in every language.
    QImage picture() { return stage->drawToImage(); }
    static bool near(QColor a, QColor b, int tol = 16)
    {
        return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
            && std::abs(a.blue() - b.blue()) <= tol;
    }

    FakeLanguageManager languages;
    platform::AssetManager assets;
};

} // namespace popuptest
