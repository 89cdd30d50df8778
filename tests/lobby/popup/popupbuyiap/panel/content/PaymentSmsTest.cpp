// The SMS top-up panel: operators and price rows from "gsms", loaded once,
// the messaging address of a row, and its screenshots.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/popup/popupbuyiap/panel/content/PanelSMS.h"
#include "platform/display/Screenshot.h"
#include "platform/extensions/UrlOpener.h"

#include <QFileInfo>

using namespace mirvo::lobby;
using namespace paytest;

namespace {

// Drives the SMS panel from a signed-in lobby and checks its links, row texts and loading against
// the "gsms" calls the test portal records. The fixture replaces the platform's URL opener with
// one that appends to a list, so a tapped row is judged by the link it would have opened. Set-up
// stops at the lobby: a test that needs the panel opens the centre first, while the link table
// calls a static function and does without it.
class Sms : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        platform::UrlOpener::setOpener([this](const QString& url) { opened << url; });
        signedInLobby();
    }
    void TearDown() override
    {
        // The installed opener captures this fixture, so it is replaced before the fixture is
        // destroyed; a later call would otherwise write to a dead list.
        platform::UrlOpener::setOpener({});
        PaymentTest::TearDown();
    }
    // Dereferences the centre and its panel unchecked, so the centre must already be open.
    PanelSMS& sms() { return *centre()->panelContent->panelSMS; }
    // Keeps only the children that are text fields, in child order, so an index counts texts and
    // not children.
    QStringList rowTexts(int i)
    {
        QStringList out;
        for (const auto& c : sms().rows.at(i)->children())
            if (auto t = std::dynamic_pointer_cast<platform::TextField>(c))
                out << t->text();
        return out;
    }
    // The touch begins at the target's centre in stage coordinates; dy shifts the move and the
    // release, so 0 is a plain tap and 30 a drag.
    void tap(platform::DisplayObject& target, double dy = 0)
    {
        const QPointF c = target.getBounds(stage.get()).center();
        stage->processTouch(5, platform::TouchPhase::Began, c);
        stage->processTouch(5, platform::TouchPhase::Moved, c + QPointF(0, dy));
        stage->processTouch(5, platform::TouchPhase::Ended, c + QPointF(0, dy));
        frames(20);
    }
    QStringList opened;
};

TEST_F(Sms, TheAddressOfARowIsEncodedAndTakesOnlyANumber)
{
    // Escaping "&" and "=" keeps the whole text inside the body: "mv nap&x=1" gives
    // "mv%20nap%26x%3D1", not a second parameter. A letter outside ASCII becomes its UTF-8 bytes,
    // three for the last vowel row. A phone with anything but digits after an optional "+" gives
    // an empty link.
    const QList<std::tuple<QString, QString, QString>> table{
        {"8079", "mv nap", "sms:8079?body=mv%20nap"},
        {"+638279", "mv nap&x=1", "sms:+638279?body=mv%20nap%26x%3D1"},
        {"8079", QString::fromUtf8("nạp"), "sms:8079?body=n%E1%BA%A1p"},
        {"80 79", "x", ""},
        {"8079?body=evil", "x", ""},
        {"+", "x", ""},
        {"", "x", ""},
    };
    for (const auto& [phone, body, link] : table)
        EXPECT_EQ(PanelSMS::smsLink(phone, body), link) << phone.toStdString();
}

TEST_F(Sms, TheFirstShowingLoadsOperatorsAndRowsOnce)
{
    ASSERT_TRUE(openCentre()); // SMS is the first tab with every flag
    ASSERT_EQ(ws.calls("gsms").size(), 1);
    ASSERT_EQ(sms().tabs.size(), 2u); // without SMSOrder: the reply's operators in its order
    EXPECT_TRUE(sms().tabs[0]->highlighted());
    EXPECT_EQ(sms().infoName(), "SMART");
    ASSERT_EQ(sms().rows.size(), 3u);
    EXPECT_EQ(rowTexts(0), (QStringList{"10,000", "1", "10,000 PHP", "MV NAP SEND TO 8079"}));
    // The third text is the price, which has a currency in the first row and none here.
    EXPECT_EQ(rowTexts(1).at(2), "20,000");
    tap(*sms().tabs[1]);
    EXPECT_TRUE(sms().tabs[1]->highlighted());
    EXPECT_FALSE(sms().tabs[0]->highlighted());
    EXPECT_EQ(sms().infoName(), "GLOBE");
    ASSERT_EQ(sms().rows.size(), 1u);
    tap(*sms().rows[0]);
    EXPECT_EQ(opened, QStringList{"sms:2366?body=gb%20top"});
    tap(*sms().rows[0], 30); // a drag over the rows opens nothing
    EXPECT_EQ(opened.size(), 1);
    // Going to the card tab and back must keep both the loaded rows and the chosen operator.
    centre()->callCard();
    centre()->callSMS();
    frames(10);
    EXPECT_EQ(ws.calls("gsms").size(), 1);
    EXPECT_EQ(sms().infoName(), "GLOBE");
    expectCleanCalls();
}

TEST_F(Sms, AFailedLoadShowsNothingAndLoadsAgainNextTime)
{
    // This refusal raises no notice, but it must leave the panel unloaded, or the next showing
    // would not ask again.
    ws.script("gsms", Answer::refused(0, 5));
    ASSERT_TRUE(openCentre());
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    EXPECT_TRUE(sms().rows.empty());
    EXPECT_FALSE(sms().isLoaded());
    ws.script("gsms", Answer::raw("", 502));
    centre()->callSMS();
    runUntil([&] { return !hub.notify.shown.isEmpty(); });
    EXPECT_EQ(hub.notify.shown, QStringList{en("error_code_api_not_return_callback") + " [6666]"});
    // Nothing is scripted for this third request, so the portal's own answer loads: one refused,
    // one lost and one good call make three.
    centre()->callSMS();
    runUntil([&] { return sms().isLoaded(); });
    EXPECT_EQ(ws.calls("gsms").size(), 3);
    EXPECT_EQ(sms().tabs.size(), 2u);
    EXPECT_EQ(sms().rows.size(), 3u);
}

TEST_F(Sms, ScreenshotsOfTheSmsPanel)
{
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        ASSERT_TRUE(openCentre());
        frames(30);
        shootPayments("centre_sms", lang);
        popups().hideAllPopup();
        frames(20);
    }
}

} // namespace
