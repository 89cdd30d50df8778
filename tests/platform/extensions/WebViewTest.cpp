/*
 * Checks how web views treat addresses and when they report. The fixture swaps the process-wide
 * opener for one that records addresses, so no real browser starts, and the tests then spin the
 * event loop to collect notices. The scripted view stands in where only the lifetime of a notice
 * matters.
 */
#include "platform/extensions/DesktopWebView.h"
#include "platform/extensions/ScriptedWebView.h"
#include "platform/extensions/UrlOpener.h"
#include "support/TestEnv.h"

using namespace platform;

class WebViewTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        UrlOpener::setOpener([this](const QString& url) { opened << url; });
    }
    void TearDown() override
    {
        // The opener captured this fixture's address, so it is replaced before the fixture is
        // destroyed.
        UrlOpener::setOpener({});
        TempFoldersTest::TearDown();
    }
    QStringList opened;
};

TEST_F(WebViewTest, DesktopOpensWebAddressesInTheBrowserAndReportsLater)
{
    DesktopWebView view;
    QStringList notices;
    view.setCompleteHandler([&](const QString& data) { notices << "complete " + data; });
    view.setErrorHandler([&](const QString&) { notices << "error"; });
    view.load("https://guide.example/a");
    EXPECT_EQ(opened, QStringList{"https://guide.example/a"});
    EXPECT_TRUE(notices.isEmpty()) << "never inside the call";
    testsupport::spinEvents();
    EXPECT_EQ(notices, QStringList{"complete https://guide.example/a"});

    notices.clear();
    for (const QString url : {"", "file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.example", "http://"})
        view.load(url);
    testsupport::spinEvents();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(notices, QStringList(5, "error"));
}

TEST_F(WebViewTest, NoNoticeAfterTheViewIsGone)
{
    int notices = 0;
    {
        ScriptedWebView view;
        view.setCompleteHandler([&](const QString&) { ++notices; });
        view.setErrorHandler([&](const QString&) { ++notices; });
        // Both notices are raised while the view lives and are still waiting when the scope ends.
        // The counter sits outside that scope, so a late handler would be counted.
        view.complete("x");
        view.fail();
    }
    testsupport::spinEvents();
    EXPECT_EQ(notices, 0);
}

TEST_F(WebViewTest, WebAddresses)
{
    EXPECT_TRUE(WebView::isWebAddress("http://a.example"));
    EXPECT_TRUE(WebView::isWebAddress("HTTPS://a.example:8443/p?q=1#f"));
    // An accepted address needs an http or https scheme in either letter case and a host; a space
    // in the host spoils it.
    for (const char* bad : {"", "a.example", "//a.example/x", "https:///x", "file:///x", "javascript:x",
                            "market://details?id=x", "http://a b.example"})
        EXPECT_FALSE(WebView::isWebAddress(bad)) << bad;
}
