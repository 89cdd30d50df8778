// The shell's loading screen and notice, as screenshots under
// build/screenshots/shell/ with the layout audit of each. The shell has no
// texts of its own in other languages: it shows the same English screens
// whatever language is stored, which the five columns of the contact sheet
// show side by side.
#include "core/MirvoLoadingScreen.h"
#include "core/MirvoPopupNotify.h"
#include "core/MirvoScreenScale.h"
#include "platform/display/Stage.h"
#include "support/ScreenCheck.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace mirvo::core;

namespace {
struct Owner : INoticeOwner {
    void retryLoadConfig() override {}
    void retryCheckStorage() override {}
    void exitApp() override {}
};
} // namespace

class ShellScreens : public testsupport::TempFoldersTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        MirvoScreenScale::setInfoScreen(QJsonObject{{"appRealWidth", 1280}, {"appRealHeight", 720},
                                                    {"appScreenWidth", 1280}, {"appScreenHeight", 720}});
        stage = std::make_shared<platform::Stage>(1280, 720, Qt::black);
        loading = std::make_shared<MirvoLoadingScreen>();
        stage->addChild(loading);
        notice = std::make_shared<MirvoPopupNotify>(owner);
        stage->addChild(notice);
    }
    void check(const QString& screen)
    {
        testsupport::LayoutAudit audit;
        audit.setScreen(QRectF(0, 0, 1280, 720));
        // The notice's texts lie on its panel picture, whose button plates
        // are painted into it: those are their panels.
        const QRectF panel = notice->panel()->getBounds(nullptr);
        const double k = MirvoScreenScale::fitScale();
        for (const auto& child : notice->children())
            if (auto field = std::dynamic_pointer_cast<platform::TextField>(child); field && field->text() == notice->content())
                audit.setPanel(field.get(), panel, "the notice's text lies on its panel picture, not on the overlay");
        audit.setPanel(notice->retryLabel().get(), QRectF(panel.x() + 371 * k, panel.y() + 238 * k, 150 * k, 56 * k),
                       "the Retry plate is painted into the panel picture");
        audit.setPanel(notice->quitLabel().get(), QRectF(panel.x() + 121 * k, panel.y() + 238 * k, 150 * k, 56 * k),
                       "the Quit plate is painted into the panel picture");
        testsupport::checkScreen("shell", screen, GetParam(), stage->drawToImage(), *stage, audit);
    }

    Owner owner;
    platform::StagePtr stage;
    std::shared_ptr<MirvoLoadingScreen> loading;
    std::shared_ptr<MirvoPopupNotify> notice;
};

TEST_P(ShellScreens, LoadingScreenAndNotice)
{
    loading->onPhaseText("Loading...");
    check("loading_screen");

    notice->setContentNetwork();
    notice->show();
    check("notice_network");

    notice->setContentOverStorage();
    check("notice_disk_space");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShellScreens, ::testing::ValuesIn(testsupport::screenLanguages().toVector()),
                         [](const auto& info) { return info.param.toStdString(); });
