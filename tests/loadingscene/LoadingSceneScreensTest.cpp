// The loading scene in the five languages: the loading and starting texts,
// the fishing tutorial and each slide of the slot tutorial, as screenshots
// under build/screenshots/loadingscene/ with the layout audit of each.
#include "loadingscene/ModuleTestHub.h"

#include "loadingscene/LoadingScene.h"
#include "support/ScreenCheck.h"

using namespace mirvo;

class LoadingSceneScreens : public moduletest::ModuleStageTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        ModuleStageTest::SetUp();
        setUpModule("LoadingScene", GetParam());
        scene = std::make_shared<LoadingScene>(&hub, nullptr);
        stage->addChild(scene);
        wait(300); // the logo's fade-in
    }
    void TearDown() override
    {
        scene->removeFromParent();
        scene.reset();
        ModuleStageTest::TearDown();
    }
    void check(const QString& screen)
    {
        testsupport::LayoutAudit audit;
        audit.setScreen(QRectF(0, 0, 1280, 720));
        testsupport::checkScreen("loadingscene", screen, GetParam(), stage->drawToImage(), *stage, audit);
    }

    std::shared_ptr<LoadingScene> scene;
};

TEST_P(LoadingSceneScreens, LoadingAndStarting)
{
    scene->onPhaseText("Loading...");
    scene->onProcess(47.6);
    check("loading");
    scene->onProcess(100);
    check("starting_game");
}

TEST_P(LoadingSceneScreens, TutorialSlides)
{
    scene->parserDataLoading(QJsonObject{{"gameType", 5}, {"gameId", 500}, {"txtPercent", "12%"}, {"txtPhase", "Loading..."}});
    scene->onProcess(64);
    wait(300);
    check("fishing_tutorial");
    scene->destroy();

    scene->parserDataLoading(QJsonObject{{"gameType", 6}, {"gameId", 514}});
    scene->onPhaseText("Loading...");
    scene->onProcess(30);
    ASSERT_EQ(scene->_arrayItem.size(), 3u);
    for (int slide = 1; slide <= 3; ++slide) {
        wait(slide == 1 ? 500 : 5000); // each slide shows for 5 s, then cross-fades over 0.4 s
        check(QStringLiteral("slot_tutorial_slide%1").arg(slide));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LoadingSceneScreens, ::testing::ValuesIn(testsupport::screenLanguages().toVector()),
                         [](const auto& info) { return info.param.toStdString(); });
