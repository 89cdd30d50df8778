/*
 * Drives the web page popup with a scripted web view on a virtual clock, checking when a load is
 * requested, when the view becomes visible, and whether the spinner or the error text is up. A
 * typical test shows the page, waits out its slide, makes the view complete or fail, and then runs
 * the event loop, because the view's notices are queued and the page learns of them only there.
 * The fixture's page and view are shared state, and clearing the view's load list between steps
 * makes each later check see new requests only.
 */
#include "game/popups/PopupNotify.h"
#include "game/popups/PopupWeb.h"
#include "platform/extensions/ScriptedWebView.h"
#include "PopupTestSupport.h"

#include <QCoreApplication>

using namespace mirvo;
using popuptest::StageTest;

// Tests that hand makePage another browser, or none, must check that one: the view member still
// points at the scripted view from SetUp.
class PopupWebTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        notify = std::make_shared<PopupNotify>(nullptr, &languages, &assets); // publishes the shared art
        view = std::make_shared<platform::ScriptedWebView>(QRect(0, 0, 1280, 720));
        makePage(view);
    }
    void makePage(platform::WebViewPtr browser)
    {
        // The stage holds its own reference to a child, so replacing the pointer alone would leave
        // the old page on the stage, where it could still be drawn and take taps.
        if (page)
            page->removeFromParent();
        page = std::make_shared<PopupWeb>(nullptr, &languages, &assets, std::move(browser));
        stage->addChild(page);
    }
    static void deliver() { testsupport::spinEvents(); }
    // Returns with the load requested but not answered, so the spinner is still up. A failed
    // ASSERT in here leaves only this helper, not the calling test.
    void openLoaded(const QString& url)
    {
        page->show(url);
        wait(250);
        ASSERT_EQ(view->loads().size(), 1);
        view->clearLoads();
    }
    // The error text does not exist until the first failure, so a null pointer counts as not
    // shown. After that only its visibility changes.
    bool errorShown() const { return page->_txtError && page->_txtError->visible(); }

    std::shared_ptr<PopupNotify> notify;
    std::shared_ptr<platform::ScriptedWebView> view;
    std::shared_ptr<PopupWeb> page;
};

TEST_F(PopupWebTest, PlacesTheWebViewBelowTheHeader)
{
    AppInfo::resetForTests();
    auto& app = AppInfo::getInstance();
    // The sizes go in before makePage because the port is checked without any show. Width gives
    // 1920 / 1280 = 1.5 and height 1200 / 720 = 1.667; the smaller makes the header 1.5 x 70 = 105
    // high and leaves 1200 - 105 = 1095 for the view.
    app.setInfoScreen(QJsonObject{{"appRealWidth", 1280}, {"appRealHeight", 720}, {"appScreenWidth", 1920},
                                  {"appScreenHeight", 1200}});
    auto big = std::make_shared<platform::ScriptedWebView>(QRect(0, 0, 1920, 1200));
    makePage(big);
    EXPECT_EQ(big->viewPort(), QRect(0, 105, 1920, 1095)); // min(1.5, 1.667) x 70 from the top
    EXPECT_FALSE(big->isVisible());
}

TEST_F(PopupWebTest, SlidesInThenLoads)
{
    EXPECT_DOUBLE_EQ(page->y(), 0); // off the stage until shown
    page->show("https://guide.example/rules?id=4");
    EXPECT_TRUE(page->isShow());
    EXPECT_DOUBLE_EQ(page->x(), 640);
    EXPECT_DOUBLE_EQ(page->y(), 0);
    ASSERT_TRUE(page->loadingIcon);
    EXPECT_EQ(page->loadingIcon->parent(), page->_layerWaiting.get());

    wait(100);
    EXPECT_TRUE(page->isBusy);
    // The page travels 720 in all. Evenly spread over 200 ms it would stand at 360 after 100 ms,
    // and a frame of lag puts it a little lower, hence the wide bounds.
    EXPECT_GT(page->y(), 250); // linear, one frame behind the clock
    EXPECT_LT(page->y(), 400);
    EXPECT_TRUE(view->loads().isEmpty());
    EXPECT_FALSE(view->isVisible());

    // 220 ms after show the slide is over, and only its end may request the load.
    wait(120);
    EXPECT_DOUBLE_EQ(page->y(), 720);
    EXPECT_FALSE(page->isBusy);
    EXPECT_EQ(view->loads(), QStringList{"https://guide.example/rules?id=4"});

    // The indicator turns one full turn counter-clockwise a second, without end.
    const double before = page->loadingIcon->rotation();
    wait(250);
    // A quarter second is a quarter turn, -1.57, so adding 1.57 should give 0. The remainder
    // absorbs a wrap of the angle: from -3.0 to 1.71 is 4.71, plus 1.57 is 6.28, which folds to 0.
    // The tolerance of 0.15 is about 24 ms of turning.
    EXPECT_NEAR(std::remainder(page->loadingIcon->rotation() - before + 1.57, 6.28), 0, 0.15);

    view->complete("<html>");
    EXPECT_TRUE(page->loadingIcon) << "notices arrive on the event loop";
    deliver();
    EXPECT_FALSE(page->loadingIcon);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(errorShown());
}

TEST_F(PopupWebTest, FailuresShowTheErrorTextAndReloadTriesAgain)
{
    openLoaded("https://guide.example/a");
    view->fail("timeout");
    deliver();
    EXPECT_TRUE(errorShown());
    // The player sees the language table's ConnectionTimeout entry, not the reason string passed
    // to fail.
    EXPECT_EQ(page->_txtError->text(), "Connection timed out. Please try again.");
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(page->loadingIcon);

    // The page is already in place, so a reload requests the load at once, with no slide to wait
    // for.
    tap(*page->btnReload);
    EXPECT_FALSE(errorShown());
    EXPECT_TRUE(page->loadingIcon);
    EXPECT_EQ(view->loads(), QStringList{"https://guide.example/a"});

    // A completion without data counts as a failure.
    view->complete("");
    deliver();
    EXPECT_TRUE(errorShown());
    EXPECT_FALSE(view->isVisible());
    auto errorText = page->_txtError;

    tap(*page->btnReload);
    view->complete("ok");
    deliver();
    EXPECT_FALSE(errorShown());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(page->_txtError, errorText) << "the error text is made once";
}

TEST_F(PopupWebTest, CloseIsImmediateAndLateNoticesAreIgnored)
{
    openLoaded("https://guide.example/a");
    bool called = false;
    // The callback runs inside hide, before it returns, so no wait is needed here.
    page->hide([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(page->isShow());
    EXPECT_DOUBLE_EQ(page->y(), 0);
    EXPECT_FALSE(page->loadingIcon);
    EXPECT_FALSE(view->isVisible());

    // The page the close gave up on answers after all.
    view->complete("<html>");
    // Both kinds of late answer are queued before one deliver, so neither may reopen the page,
    // show the view or raise the error text.
    view->fail("late");
    deliver();
    EXPECT_FALSE(page->isShow());
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(errorShown());

    // A close during the slide cancels the load the slide would start.
    page->show("https://guide.example/b");
    wait(100);
    page->hide();
    // Far longer than the rest of the slide, so a load that was merely delayed would show up in
    // the list.
    wait(500);
    EXPECT_TRUE(view->loads().isEmpty());
    EXPECT_DOUBLE_EQ(page->y(), 0);

    // Hiding a closed page runs the same steps.
    called = false;
    page->hide([&] { called = true; });
    EXPECT_TRUE(called);
}

TEST_F(PopupWebTest, SecondShowSlidesAgainAndLoadsTheNewAddress)
{
    openLoaded("https://guide.example/a");
    view->complete("<html>");
    deliver();
    page->show("https://guide.example/b");
    EXPECT_DOUBLE_EQ(page->y(), 0);
    EXPECT_TRUE(view->isVisible()) << "the old page shows until the new one completes";
    // The page must tell this answer from one for the new address, which has not been requested
    // yet. Taking it would remove the spinner too early.
    view->complete("old page"); // a notice of the old page during the slide
    deliver();
    EXPECT_TRUE(page->loadingIcon);
    wait(250);
    EXPECT_EQ(view->loads(), QStringList{"https://guide.example/b"});
    EXPECT_EQ(page->urlPath, "https://guide.example/b");
}

TEST_F(PopupWebTest, OnlyWebAddressesReachTheWebView)
{
    // Each entry lacks an http or https scheme or, like the one with three slashes, a host. A
    // refused address ends in the error text, not in an endless spinner.
    for (const QString url : {"", "javascript:alert(1)", "file:///etc/passwd", "intent://scan#Intent;end",
                              "data:text/html,<b>x</b>", "ftp://files.example/a", "https:///nohost", "guide/page.html"}) {
        SCOPED_TRACE(url.toStdString());
        page->show(url);
        wait(250);
        deliver();
        EXPECT_TRUE(view->loads().isEmpty());
        EXPECT_TRUE(errorShown());
        EXPECT_FALSE(page->loadingIcon);
        EXPECT_FALSE(view->isVisible());
        // Reload applies the same check to the stored address, so it is no way round the refusal.
        tap(*page->btnReload);
        EXPECT_TRUE(view->loads().isEmpty());
        EXPECT_TRUE(errorShown());
        page->hide();
    }
    // The scheme is matched without regard to case, and the address reaches the view exactly as
    // given, capitals included.
    for (const QString url : {"http://guide.example/a", "HTTPS://Guide.Example/b?x=1"}) {
        page->show(url);
        wait(250);
        EXPECT_EQ(view->loads(), QStringList{url});
        view->clearLoads();
    }
}

TEST_F(PopupWebTest, WithoutAWebViewThePageSpinsUntilClosed)
{
    makePage(nullptr);
    page->show("https://guide.example/a");
    wait(1500);
    EXPECT_TRUE(page->isShow());
    EXPECT_TRUE(page->loadingIcon);
    EXPECT_FALSE(errorShown());
    // With no view to ask, a reload is neither a failure nor an answer, so the spinner simply
    // stays.
    tap(*page->btnReload);
    EXPECT_TRUE(page->loadingIcon);
    EXPECT_FALSE(errorShown());
    tap(*page->btnClose);
    EXPECT_FALSE(page->isShow());
    EXPECT_FALSE(page->loadingIcon);
}

TEST_F(PopupWebTest, AViewArrivingAfterThePageIsTakenAndLoadsTheOpenAddress)
{
    makePage(nullptr);
    page->show("https://guide.example/a");
    wait(500);
    EXPECT_TRUE(page->loadingIcon);
    page->setBrowser(view);
    EXPECT_EQ(view->viewPort().top(), 70); // placed below the header
    // The slide ended long ago, so setBrowser itself has to start the load; no later step would.
    EXPECT_EQ(view->loads(), QStringList{"https://guide.example/a"});
    view->complete("<html>");
    deliver();
    EXPECT_FALSE(page->loadingIcon);
    EXPECT_TRUE(view->isVisible());
    tap(*page->btnClose);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(PopupWebTest, NoNoticeReachesAPageThatIsGone)
{
    openLoaded("https://guide.example/a");
    // The page is released by both stage and fixture while the view lives on in the fixture, so
    // the notice below is sent after its receiver has gone.
    page->removeFromParent();
    page.reset();
    view->complete("<html>");
    deliver();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(PopupWebTest, ScreenshotsOfTheWebPage)
{
    page->show("https://guide.example/a");
    wait(300);
    const QImage loading = picture();
    EXPECT_TRUE(near(loading.pixelColor(640, 20), QColor(34, 40, 64), 4)); // the header bar
    EXPECT_TRUE(near(loading.pixelColor(300, 500), Qt::white, 4));         // the page
    const QRectF icon = page->loadingIcon->getBounds(nullptr);
    EXPECT_TRUE(icon.contains(QPointF(640, 360)));

    view->fail("timeout");
    deliver();
    const QImage failed = picture();
    int dark = 0;
    const QRectF text = page->_txtError->getBounds(nullptr);
    // Counting dark pixels inside the text's bounds shows that letters were drawn on the white
    // page without depending on glyph shapes.
    for (int y = int(text.top()); y < int(text.bottom()); ++y)
        for (int x = int(text.left()); x < int(text.right()); ++x)
            dark += failed.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 100);
    EXPECT_TRUE(near(failed.pixelColor(640, 360 + 80), Qt::white, 4));
}

TEST_F(PopupWebTest, NativeWebViewCoversTheScreenHiddenAndWhite)
{
    auto& app = AppInfo::getInstance();
    app.setInfoScreen(QJsonObject{{"appScreenWidth", 2400}, {"appScreenHeight", 1080}});
    std::shared_ptr<platform::ScriptedWebView> made;
    platform::WebView::setFactory([&](const QRect& r, const platform::WebView::Settings& s) {
        made = std::make_shared<platform::ScriptedWebView>(r, s);
        // Made visible on purpose: the hidden state checked below must then come from
        // createNativeWebView and not from the view's default.
        made->setVisible(true);
        return made;
    });
    platform::WebViewPtr got;
    bool answered = false;
    PopupWeb::createNativeWebView([&](platform::WebViewPtr v) {
        got = std::move(v);
        answered = true;
    });
    EXPECT_FALSE(answered) << "made when the engine answers";
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered; }));
    // The factory is static and its lambda refers to a local of this test, so it is cleared before
    // that local goes out of scope.
    platform::WebView::setFactory({});
    ASSERT_TRUE(got);
    EXPECT_EQ(got, made);
    EXPECT_EQ(got->viewPort(), QRect(0, 0, 2400, 1080));
    EXPECT_FALSE(got->isVisible());
    EXPECT_TRUE(got->settings().userAgent.endsWith("/webview"));
    EXPECT_FALSE(got->settings().mediaPlaybackRequiresUserAction);
    EXPECT_TRUE(got->settings().backgroundEnabled);
    EXPECT_EQ(got->settings().backgroundColor, QColor(Qt::white));
}
