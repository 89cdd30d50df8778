#pragma once

#include "general/state/AppInfo.h"
#include "platform/display/Display.h"
#include "platform/display/Juggler.h"
#include "platform/display/Sound.h"
#include "platform/runtime/Json.h"
#include "support/TestEnv.h"

#include <QJsonObject>

namespace testsupport {

// A 1280 x 720 stage with a running frame driver on the virtual clock, the
// app state's five language codes and a stored language; sound is silent.
class StageFixture : public TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        platform::Juggler::main().purge();
        platform::SoundMixer::setSilent(true);
        platform::SoundMixer::setVolume(1);
        mirvo::AppInfo::resetForTests();
        auto& app = mirvo::AppInfo::getInstance();
        app.setConfigObj(std::make_shared<QJsonObject>(*platform::json::parseObject(R"({
            "LANG_CODE": {"VIETNAM": "vi", "KHMER": "km", "MYANMAR": "my", "ENGLISH": "en", "PHILIPPINES": "ph"}
        })")));
        app.setStorage();
        app.setKeyLanguage("en");
        stage = std::make_shared<platform::Stage>(1280, 720, stageColor());
        display = std::make_unique<platform::Display>(nullptr, stage);
        display->start();
    }
    void TearDown() override
    {
        display.reset();
        platform::Juggler::main().purge();
        TempFoldersTest::TearDown();
    }
    // The colour behind everything (tests probe pixels against it).
    virtual QColor stageColor() const { return QColor(30, 30, 40); }
    static void wait(double ms) { platform::Clock::instance().advance(ms); }
    void touch(int id, platform::TouchPhase phase, QPointF p) { stage->processTouch(id, phase, p); }

    platform::StagePtr stage;
    std::unique_ptr<platform::Display> display;
};

} // namespace testsupport
