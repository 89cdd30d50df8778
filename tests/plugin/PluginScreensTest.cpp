// The plugin's notice and overlays in the five languages: screenshots under
// build/screenshots/plugin/ and the layout audit of each.
#include "plugin/PluginStageTest.h"

#include "platform/display/Image.h"
#include "plugin/Plugin.h"
#include "plugin/notify/FishingNotify.h"
#include "support/ScreenCheck.h"

#include <QFile>

using namespace mirvo;

namespace {

QJsonObject quest(int current, int target, int award = 0)
{
    return QJsonObject{{"Current", current}, {"Target", target}, {"Award", award}, {"FishScore", 0}};
}

} // namespace

class PluginScreens : public moduletest::PluginStageTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        ModuleStageTest::SetUp();
        setUpPlugin(GetParam());
    }
    void check(const QString& screen, testsupport::LayoutAudit audit = {})
    {
        audit.setScreen(QRectF(0, 0, 1280, 720));
        testsupport::checkScreen("plugin", screen, GetParam(), stage->drawToImage(), *stage, audit);
    }

    // The bar and the tick, which are pictures, stay inside the notice's
    // panel too, clear of its border.
    void expectInsideNotice(const platform::DisplayObject& part)
    {
        const auto& n = plugin->fishingAchievement;
        const QRectF panel = n->_bg->getBounds(nullptr).adjusted(4, 4, -4, -4);
        EXPECT_TRUE(panel.contains(part.getBounds(nullptr))) << GetParam().toStdString();
    }

};

TEST_P(PluginScreens, QuestNoticeProgressAndCompletion)
{
    plugin->showFishingAchievement(quest(3, 10));
    wait(500);
    check("quest_notice_progress");
    expectInsideNotice(*plugin->fishingAchievement->_bar);

    plugin->clearPlugin();
    plugin->showFishingAchievement(quest(10, 10, 5000));
    wait(400 + 350 + 850 + 150); // slide-in, the bar, the cross-fade and the tick
    ASSERT_NE(plugin->fishingAchievement, nullptr);
    check("quest_notice_complete");
    expectInsideNotice(*plugin->fishingAchievement->_tickBg);
}

TEST_P(PluginScreens, RewardAndQuestDoneOverlays)
{
    plugin->showFishingCongrat(1250000);
    wait(400);
    check("reward_overlay");

    plugin->clearPlugin();
    plugin->showFishingDoneAchievement();
    wait(400);
    check("quest_done_overlay");
}

INSTANTIATE_TEST_SUITE_P(Languages, PluginScreens, ::testing::ValuesIn(testsupport::screenLanguages().toVector()),
                         [](const auto& info) { return info.param.toStdString(); });
