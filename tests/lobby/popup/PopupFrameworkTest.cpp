// The popup framework on virtual time: the frame's animation, stacking and
// going back, the two-step teardown, overlay taps, the keyboard rule and the
// busy overlay. Contents are held through owning and weak handles: these
// cases also run under AddressSanitizer (see the README's test section).
#include "lobby/LobbyTestHub.h"

#include "lobby/button/ButtonUI.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/ILobbyHost.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/manager/WaitingScence.h"
#include "lobby/popup/popupchanglelanguage/PopupChangeLanguage.h"
#include "lobby/popup/popupgiftcode/PopupGiftCode.h"
#include "lobby/popup/popupservice/PopupService.h"
#include "lobby/popup/popupsetting/PopupSetting.h"
#include "lobby/popup/popuptutorial/PopupTutorial.h"
#include "lobby/popup/popupwheel/PopupWheel.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Touch.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace mirvo::lobby;

namespace {

class PopupFramework : public lobbytest::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        LobbyManifest::load(&hub);
        lobbytest::addPopupLayer(hub, *stage, host, layer);
    }
    void TearDown() override
    {
        lobbytest::removePopupLayer(host, layer);
        LobbyTest::TearDown();
    }
    PopupMain& frame() { return *layer->getPopupMain(); }
    void tapOverlay()
    {
        // A touch that begins and ends on the overlay's corner, outside any frame.
        stage->processTouch(0, platform::TouchPhase::Began, QPointF(3, 3));
        stage->processTouch(0, platform::TouchPhase::Ended, QPointF(3, 3));
    }

    std::unique_ptr<lobbytest::LayerHost> host;
    std::shared_ptr<PopupManager> layer;
};

TEST_F(PopupFramework, TheFramePopsInOverFourTenthsOfASecondAndVanishesAtOnce)
{
    layer->showGiftCode();
    ContentPtr gift = layer->content(PopupManager::contentGift);
    ASSERT_TRUE(gift);
    EXPECT_TRUE(layer->isShow());
    EXPECT_TRUE(layer->overlay->visible());
    EXPECT_DOUBLE_EQ(frame().alpha(), 0);
    frames(1);
    EXPECT_TRUE(frame().isBusy);
    frames(11); // 0.2 s
    EXPECT_GT(frame().alpha(), 0.3);
    EXPECT_LT(frame().scaleX(), 1.2);
    frames(13);
    EXPECT_FALSE(frame().isBusy);
    EXPECT_DOUBLE_EQ(frame().alpha(), 1);
    EXPECT_DOUBLE_EQ(frame().scaleX(), 1);
    EXPECT_TRUE(frame().background->visible()); // id 11: background and close button
    EXPECT_TRUE(frame().btnClose->visible());

    layer->hidePopup();
    EXPECT_DOUBLE_EQ(frame().alpha(), 0); // at once
    EXPECT_TRUE(gift->isMarked());
    frames(1);
    EXPECT_FALSE(frame().visible());
    EXPECT_FALSE(layer->overlay->visible());
    EXPECT_EQ(layer->content(PopupManager::contentGift), nullptr); // destroyed by its hide hook
    EXPECT_TRUE(gift->isDestroyed());
    gift.reset();
    EXPECT_EQ(frame().currentContent(), nullptr); // the frame held it weakly

    layer->showGiftCode(); // a new content on the next show
    EXPECT_NE(layer->content(PopupManager::contentGift), nullptr);
    EXPECT_FALSE(layer->content(PopupManager::contentGift)->isDestroyed());
}

TEST_F(PopupFramework, TheFrameShowsBackgroundAndCloseButtonByTheContentsId)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        bool background, close;
    };
    const std::vector<Case> cases{
        {"gift code 11", [&] { layer->showGiftCode(); }, true, true},
        {"settings 20", [&] { layer->showPopupSetting(); }, false, true},
        {"wheel 27", [&] { layer->showPopupWheel(); }, false, false},
        {"login 13", [&] { layer->showLogin(); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        frames(30);
        EXPECT_EQ(frame().background->visible(), c.background);
        EXPECT_EQ(frame().btnClose->visible(), c.close);
        layer->hideAllPopup();
        frames(2);
    }
}

// A content that writes down the frame's hooks and its teardown, in order.
class Recorder : public ContentGeneral {
public:
    Recorder(mirvo::IPreloader* hub, PopupManager* layer, QStringList& log) : ContentGeneral(hub, layer), m_log(log) {}
    void cbShowStart() override
    {
        m_log << "showStart";
        if (onShowStart)
            onShowStart();
    }
    void cbShowComplete() override { m_log << "showComplete"; }
    void cbHideStart() override { m_log << "hideStart"; }
    void cbHideComplete() override { m_log << "hideComplete"; }
    std::function<void()> onShowStart;

protected:
    void teardown() override { m_log << "teardown"; }

private:
    QStringList& m_log;
};

TEST_F(PopupFramework, AShowCutShortByACloseRunsEveryHookOnceInOrder)
{
    // Closed before the pop-in's first tick, during it, at its end or after
    // it, or by its own show-start hook (a notice closing a popup that just
    // asked for something): each close ends as the one after the pop-in.
    const QStringList whole{"showStart", "showComplete", "hideStart", "hideComplete", "teardown"};
    struct Case {
        const char* name;
        int framesBeforeClose;
        bool closeAll;
        bool closedByItsShowStart;
    };
    const std::vector<Case> cases{
        {"before the first tick", 0, false, false},
        {"on the first tick", 1, false, false},
        {"half way", 12, false, false},
        {"at the end", 24, false, false},
        {"after", 40, false, false},
        {"before, closing everything", 0, true, false},
        {"half way, closing everything", 12, true, false},
        {"by its own show-start hook", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        auto content = std::make_shared<Recorder>(&hub, layer.get(), log);
        if (c.closedByItsShowStart)
            content->onShowStart = [&] { layer->hidePopup(); };
        frame().updateContent(content);
        layer->overlay->setVisible(true);
        frame().show();
        frames(c.framesBeforeClose);
        if (!c.closedByItsShowStart)
            c.closeAll ? layer->hideAllPopup() : layer->hidePopup();
        frames(30);
        EXPECT_EQ(log, whole);
        EXPECT_TRUE(content->isDestroyed());
        EXPECT_FALSE(frame().visible());
        EXPECT_FALSE(frame().isBusy);
        EXPECT_FALSE(layer->overlay->visible());
    }
}

TEST_F(PopupFramework, AShowInTheTickOfAHideCancelsTheHideAndShowsAgain)
{
    QStringList log;
    auto content = std::make_shared<Recorder>(&hub, layer.get(), log);
    frame().updateContent(content);
    frame().show();
    frames(30);
    frame().hide([] {});
    frame().show();
    frames(30);
    EXPECT_EQ(log, (QStringList{"showStart", "showComplete", "showStart", "showComplete"}));
    EXPECT_DOUBLE_EQ(frame().alpha(), 1);
    layer->hideAllPopup();
    frames(2);
    EXPECT_EQ(log.mid(4), (QStringList{"hideStart", "hideComplete", "teardown"}));
    layer->hidePopup(); // a hide of what is gone runs nothing more
    frames(2);
    EXPECT_EQ(log.size(), 7);
}

TEST_F(PopupFramework, AHideAndAShowInOneTickKeepTheFrameAndItsContent)
{
    layer->showGiftCode();
    frames(30);
    layer->hidePopup();
    layer->showPopupSetting(); // the show takes the frame's tween over: the hide's hooks never run
    frames(30);
    EXPECT_TRUE(frame().visible());
    EXPECT_TRUE(layer->overlay->visible());
    EXPECT_DOUBLE_EQ(frame().alpha(), 1);
    EXPECT_TRUE(layer->isShow());
    layer->hidePopup();
    frames(2);
    EXPECT_FALSE(frame().visible());
    EXPECT_FALSE(layer->overlay->visible());
}

TEST_F(PopupFramework, StackingGoesOneLevelDeepAndBack)
{
    layer->showPopupSetting();
    frames(30);
    std::weak_ptr<ContentGeneral> setting = layer->content(PopupManager::contentPopupSetting);
    // A content that asks nothing on show: the gift code's captcha request
    // fails here, and its notice takes the overlay away while it is up.
    layer->showChooseLanguage();
    frames(30);
    EXPECT_EQ(layer->prevPopupContent(), setting.lock());
    layer->showPopupService(); // the oldest is freed, not left behind
    frames(30);
    EXPECT_TRUE(setting.expired());
    EXPECT_EQ(layer->content(PopupManager::contentPopupSetting), nullptr);
    std::weak_ptr<ContentGeneral> language = layer->content(PopupManager::contentChooseLang);
    std::weak_ptr<ContentGeneral> service = layer->content(PopupManager::contentService);

    layer->hidePopup(); // back to the language choice; the service content goes at once
    EXPECT_TRUE(service.expired());
    EXPECT_EQ(frame().currentContent(), language.lock());
    EXPECT_DOUBLE_EQ(frame().frameWidth(), 480);
    frames(30);
    EXPECT_TRUE(frame().visible());
    EXPECT_TRUE(layer->overlay->visible());
    EXPECT_DOUBLE_EQ(frame().alpha(), 1);

    layer->hidePopup();
    frames(2);
    EXPECT_TRUE(language.expired());
    EXPECT_FALSE(layer->isShow());
    EXPECT_FALSE(layer->overlay->visible());
}

TEST_F(PopupFramework, GoingBackRestoresTheRememberedSize)
{
    layer->showPopupBuyIAP(); // 0 x 0
    layer->showGiftCode();
    EXPECT_DOUBLE_EQ(frame().frameWidth(), 640);
    layer->hidePopup();
    EXPECT_DOUBLE_EQ(frame().frameWidth(), 0);
    layer->showLogin(); // 0 x 0 without a size of its own: the frame keeps what it has
    layer->showGiftCode();
    layer->hidePopup();
    EXPECT_DOUBLE_EQ(frame().frameWidth(), 640);
    layer->hideAllPopup();
    frames(2);
}

TEST_F(PopupFramework, RepeatedAndEmptyOperationsTouchNothingFreed)
{
    layer->hidePopup(); // nothing shown
    layer->hideAllPopup();
    frames(2);
    layer->showGiftCode();
    layer->showGiftCode(); // the same content is not its own predecessor
    EXPECT_EQ(layer->prevPopupContent(), nullptr);
    layer->hidePopup();
    frames(2);
    EXPECT_EQ(layer->content(PopupManager::contentGift), nullptr);
    layer->hidePopup();
    layer->hideAllPopup();
    frames(2);

    // hideAllPopup marks the remembered content too; it stays until shown and hidden again.
    layer->showPopupSetting();
    layer->showGiftCode();
    std::weak_ptr<ContentGeneral> setting = layer->content(PopupManager::contentPopupSetting);
    layer->hideAllPopup();
    frames(2);
    EXPECT_EQ(layer->content(PopupManager::contentGift), nullptr);
    ASSERT_FALSE(setting.expired());
    EXPECT_TRUE(setting.lock()->isMarked());
    EXPECT_TRUE(host->barsVisible);

    // A wheel always comes new, and a wheel over a wheel remembers nothing freed.
    layer->showPopupWheel();
    std::weak_ptr<ContentGeneral> wheel = layer->content(PopupManager::contentPopupWheel);
    layer->showPopupWheel();
    EXPECT_TRUE(wheel.expired());
    EXPECT_EQ(layer->prevPopupContent(), nullptr);
    layer->hidePopup();
    frames(2);
}

TEST_F(PopupFramework, OverlayTapsCloseOnlyWhereAllowed)
{
    layer->showPopupAwardCoin(500); // awards close only by their own button
    frames(30);
    tapOverlay();
    EXPECT_TRUE(layer->isShow());
    layer->hideAllPopup();
    frames(2);

    layer->showPopupService();
    frames(2);
    tapOverlay(); // busy with the show
    EXPECT_TRUE(layer->isShow());
    frames(30);
    tapOverlay();
    EXPECT_FALSE(layer->isShow());
    frames(2);

    layer->showPopupWheel(); // switches taps off until hideWaiting()
    frames(30);
    tapOverlay();
    EXPECT_TRUE(layer->isShow());
    layer->hideWaiting();
    tapOverlay();
    EXPECT_FALSE(layer->isShow());
    frames(2);
}

TEST_F(PopupFramework, AKeyboardChangeUsesUpOneCloseRequest)
{
    layer->showGiftCode();
    frames(30);
    mirvo::AppInfo::getInstance().setKeyBoardActive(true);
    layer->hidePopup();
    EXPECT_TRUE(layer->isShow());
    EXPECT_FALSE(mirvo::AppInfo::getInstance().getKeyBoardActive());
    layer->hidePopup();
    EXPECT_FALSE(layer->isShow());
    frames(2);
}

TEST_F(PopupFramework, PopupsOfTheHideListHideTheBars)
{
    layer->showLogin(); // 13 is in the list
    EXPECT_FALSE(host->barsVisible);
    EXPECT_FALSE(frame().background->visible()); // transparent id
    layer->showGiftCode();
    EXPECT_TRUE(host->barsVisible);
    layer->hidePopup(); // back to the login
    EXPECT_FALSE(host->barsVisible);
    layer->hidePopup();
    EXPECT_TRUE(host->barsVisible);
    frames(2);
}

TEST_F(PopupFramework, TheBusyOverlayHidesItselfAfterThreeSeconds)
{
    WaitingScence& busy = *host->busy;
    layer->showWaiting();
    EXPECT_TRUE(busy.visible());
    frames(170);
    EXPECT_TRUE(busy.visible());
    frames(12);
    EXPECT_FALSE(busy.visible());

    busy.show(false);
    frames(400);
    EXPECT_TRUE(busy.visible());
    busy.hide();
    busy.hide(); // hiding a hidden overlay changes nothing
    EXPECT_FALSE(busy.visible());

    busy.show();
    frames(60);
    busy.show(false); // does not stop the first show's timer
    frames(125);
    EXPECT_FALSE(busy.visible());
}

TEST_F(PopupFramework, ALayerDestroyedWhileShowingLeavesNothingBehind)
{
    layer->showPopupSetting();
    layer->showPopupTutorial();
    std::weak_ptr<ContentGeneral> tutorial = layer->content(PopupManager::contentTutorial);
    std::weak_ptr<ContentGeneral> setting = layer->content(PopupManager::contentPopupSetting);
    frames(5);
    layer->destroy();
    EXPECT_TRUE(tutorial.expired());
    EXPECT_TRUE(setting.expired());
    frames(30); // no hook reaches a freed content
    layer->hidePopup();
    layer->hideAllPopup();
}

TEST_F(PopupFramework, TheIconButtonPressesTapsAndReactsInItsTouchArea)
{
    auto tex = [](QColor c) { return platform::Texture::fromColor(40, 40, c); };
    const platform::TexturePtr up = tex(Qt::red), down = tex(Qt::blue);
    int taps = 0;
    std::shared_ptr<ButtonUI> btn;
    auto tapAt = [&](QPointF p) {
        stage->processTouch(1, platform::TouchPhase::Began, p);
        stage->processTouch(1, platform::TouchPhase::Ended, p);
    };
    // A quad larger than the picture: the button reacts in the quad's size around its centre.
    btn = std::make_shared<ButtonUI>(up, down, nullptr, std::make_shared<platform::Quad>(100, 100), [&] { ++taps; });
    btn->setPosition(200, 200); // the origin is the picture's centre
    stage->addChild(btn);
    tapAt(QPointF(200 + 45, 200));
    EXPECT_EQ(taps, 1);
    tapAt(QPointF(200 + 55, 200));
    EXPECT_EQ(taps, 1);
    // The pressed picture while down; a new up picture alone keeps it.
    btn->onUpdateTexture(tex(Qt::green));
    stage->processTouch(1, platform::TouchPhase::Began, QPointF(200, 200));
    EXPECT_TRUE(btn->button()->isDown());
    EXPECT_EQ(btn->button()->background()->texture(), down);
    stage->processTouch(1, platform::TouchPhase::Ended, QPointF(200, 200));
    EXPECT_EQ(taps, 2);
    EXPECT_NE(btn->button()->background()->texture(), down);
    btn->removeFromParent(true);

    // A smaller quad changes nothing, and an action may remove the button.
    btn = std::make_shared<ButtonUI>(up, nullptr, nullptr, std::make_shared<platform::Quad>(10, 10), [&] {
        ++taps;
        btn->destroy();
        btn->removeFromParent(true);
        btn.reset();
    });
    btn->setPosition(200, 200);
    stage->addChild(btn);
    tapAt(QPointF(200 + 18, 200 + 18));
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(btn, nullptr);
}

} // namespace
