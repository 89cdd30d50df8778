#include "game/popups/PopupNotify.h"
#include "platform/display/Sound.h"
#include "general/utils/AudioUtils.h"
#include "PopupTestSupport.h"

#include <QtEndian>

#include <numbers>

using namespace mirvo;
using popuptest::StageTest;

namespace {
// A short silent WAV, enough for a click sound with a length.
QByteArray clickWav()
{
    const int samples = 800, rate = 8000;
    QByteArray b;
    auto u32 = [&](quint32 v) { char d[4]; qToLittleEndian(v, d); b.append(d, 4); };
    auto u16 = [&](quint16 v) { char d[2]; qToLittleEndian(v, d); b.append(d, 2); };
    b.append("RIFF");
    u32(36 + samples * 2);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b.append("data");
    u32(samples * 2);
    b.append(QByteArray(samples * 2, '\0'));
    return b;
}
} // namespace

class PopupNotifyTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        box = std::make_shared<PopupNotify>(nullptr, &languages, &assets);
        stage->addChild(box);
    }
    // Past the 0.4 s appearance.
    static void settle() { wait(450); }

    std::shared_ptr<PopupNotify> box;
    QStringList calls;
    IPopupNotify::Callback record(const QString& name)
    {
        return [this, name] { calls << name; };
    }
};

TEST_F(PopupNotifyTest, PublishesItsArtAndStartsHidden)
{
    for (const QString& name : PopupNotify::publishedTextureNames()) {
        auto t = assets.getTexture(name);
        ASSERT_TRUE(t) << name.toStdString();
        EXPECT_GT(t->width(), 1) << name.toStdString();
    }
    EXPECT_EQ(PopupNotify::publishedTextureNames().size(), 15);
    EXPECT_FALSE(box->isShow());
    EXPECT_FALSE(box->visible());
}

TEST_F(PopupNotifyTest, PopsInOverFourTenthsAndIgnoresTapsMeanwhile)
{
    box->showNotifyAccept("Hello", record("accept"));
    EXPECT_TRUE(box->isShow());
    EXPECT_TRUE(box->isTweening());
    EXPECT_DOUBLE_EQ(box->layoutgroup->scale(), 0);
    EXPECT_DOUBLE_EQ(box->layoutgroup->alpha(), 0);
    EXPECT_EQ(QPointF(box->layoutgroup->x(), box->layoutgroup->y()), QPointF(640, 360));

    wait(200);
    EXPECT_TRUE(box->isTweening());
    // Feedback is given even while taps are ignored: the button is pressed
    // and the click sounds.
    platform::SoundMixer::setSilent(true);
    auto click = platform::Sound::fromData(clickWav(), "wav");
    ASSERT_TRUE(click);
    AudioUtils::setClickSound(click);
    const int playing = platform::SoundMixer::activeChannels();
    stage->processTouch(1, platform::TouchPhase::Began, box->btnAccept->getBounds(nullptr).center());
    wait(100);
    EXPECT_LT(box->btnAccept->scale(), 1);
    stage->processTouch(1, platform::TouchPhase::Ended, box->btnAccept->getBounds(nullptr).center());
    EXPECT_EQ(platform::SoundMixer::activeChannels(), playing + 1);
    AudioUtils::setClickSound(nullptr);
    tap(*box->overlay);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(box->isShow());

    wait(200);
    EXPECT_FALSE(box->isTweening());
    EXPECT_DOUBLE_EQ(box->layoutgroup->scale(), 1);
    EXPECT_DOUBLE_EQ(box->layoutgroup->alpha(), 1);
    EXPECT_DOUBLE_EQ(box->btnAccept->scale(), 1);

    tap(*box->btnAccept);
    EXPECT_EQ(calls, QStringList{"accept"});
    EXPECT_FALSE(box->isShow());
    EXPECT_DOUBLE_EQ(box->layoutgroup->alpha(), 0);
}

// Which callback each control runs in each form, and whether the box hides.
TEST_F(PopupNotifyTest, ControlsRunTheCallbackOfTheirForm)
{
    enum Control { Accept, Cancel, Close, Overlay, Back };
    const struct {
        const char* form;
        bool overlayCloses;
        Control control;
        QStringList expected;
        bool hidden;
    } cases[] = {
        {"accept", true, Accept, {"accept"}, true},
        {"accept", true, Close, {"accept"}, true},
        {"accept", true, Overlay, {"accept"}, true},
        {"accept-null", true, Accept, {}, true},
        {"accept-null", true, Close, {}, true},
        {"accept-null", true, Overlay, {}, true},
        {"confirm", true, Accept, {"accept"}, true},
        {"confirm", true, Cancel, {"cancel"}, true},
        {"confirm", true, Close, {"cancel"}, true},
        {"confirm", true, Overlay, {"cancel"}, true},
        {"confirm", false, Overlay, {}, false},
        {"confirm", false, Close, {"cancel"}, true},
        {"confirm", false, Back, {"cancel"}, true},
        {"buy", true, Accept, {"accept"}, true},
        {"buy", true, Close, {"cancel"}, true},
        {"buy", true, Overlay, {"cancel"}, true},
        {"custom", true, Accept, {"accept"}, true},
        {"custom", true, Cancel, {"cancel"}, true},
        {"custom", true, Overlay, {"cancel"}, true},
        {"custom-accept-only", true, Close, {"accept"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " control " + std::to_string(c.control));
        calls.clear();
        const QString form = c.form;
        if (form == "accept")
            box->showNotifyAccept("m", record("accept"), c.overlayCloses);
        else if (form == "accept-null")
            box->showNotifyAccept("m", {}, c.overlayCloses);
        else if (form == "confirm")
            box->showNotifyConfirm("m", record("accept"), record("cancel"), c.overlayCloses);
        else if (form == "buy")
            box->showNotifyWithBuy("m", record("accept"), record("cancel"), c.overlayCloses);
        else if (form == "custom")
            box->showNotifyCustom("m", "Go", record("accept"), "Leave", record("cancel"), c.overlayCloses);
        else
            box->showNotifyCustom("m", "Go", record("accept"), "", {}, c.overlayCloses);
        settle();
        switch (c.control) {
        case Accept: tap(*box->btnAccept); break;
        case Cancel: tap(*box->btnCancel); break;
        case Close: tap(*box->btnClose); break;
        case Overlay: tapAt({5, 5}); break;
        case Back: box->onClickClose(); break;
        }
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(!box->isShow(), c.hidden);
        box->hide();
    }
}

TEST_F(PopupNotifyTest, TapOnThePanelOutsideTheButtonsDoesNothing)
{
    box->showNotifyConfirm("m", record("accept"), record("cancel"));
    settle();
    const QRectF panel = box->layoutgroup->getBounds(nullptr);
    tapAt({panel.left() + 20, panel.center().y()});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(box->isShow());
}

TEST_F(PopupNotifyTest, FormsSetButtonsTextsAndTheBuyIcon)
{
    languages.general["txtAccept"] = "straße";
    box->showNotifyAccept("one");
    EXPECT_FALSE(box->btnCancel->visible());
    EXPECT_DOUBLE_EQ(box->btnAccept->x(), 281.5);
    EXPECT_EQ(box->btnAccept->textField()->text(), "STRASSE");
    EXPECT_FALSE(box->iconBuyNow->visible());

    box->showNotifyConfirm("two");
    EXPECT_TRUE(box->btnCancel->visible());
    EXPECT_DOUBLE_EQ(box->btnCancel->x(), 140.75);
    EXPECT_DOUBLE_EQ(box->btnAccept->x(), 422.25);
    EXPECT_EQ(box->btnCancel->textField()->text(), "CANCEL");

    box->showNotifyWithBuy("three");
    EXPECT_TRUE(box->iconBuyNow->visible());
    EXPECT_FALSE(box->btnCancel->visible());
    EXPECT_EQ(box->btnAccept->textField()->text(), "BUY");
    EXPECT_DOUBLE_EQ(box->btnAccept->textField()->x(), 10);

    AppInfo::getInstance().setKeyLanguage("km");
    box->showNotifyWithBuy("three");
    EXPECT_DOUBLE_EQ(box->btnAccept->textField()->x(), 15);

    box->showNotifyLoseNetwork("four");
    EXPECT_FALSE(box->iconBuyNow->visible());
    EXPECT_EQ(box->btnAccept->textField()->text(), "RETRY");
    EXPECT_EQ(box->btnCancel->textField()->text(), "CLOSE");

    box->showNotifyCustom("five");
    EXPECT_TRUE(box->btnCancel->visible());
    EXPECT_TRUE(box->btnAccept->textField()->text().isEmpty());
    EXPECT_TRUE(box->btnCancel->textField()->text().isEmpty());

    box->showNotifyCustom("six", "Play now", {}, "later");
    EXPECT_EQ(box->btnAccept->textField()->text(), "Play now");
    EXPECT_EQ(box->btnCancel->textField()->text(), "later");
    // A direct show keeps the message and puts back the standard texts.
    box->show();
    EXPECT_EQ(box->txtLabel->text(), "six");
    EXPECT_EQ(box->btnAccept->textField()->text(), "STRASSE");
    EXPECT_EQ(box->btnCancel->textField()->text(), "CANCEL");
}

TEST_F(PopupNotifyTest, ButtonLabelsFitAndSitByLanguage)
{
    languages.general["txtAccept"] = "A very long accept text that cannot fit";
    box->showNotifyConfirm("m");
    const auto& label = *box->btnAccept->textField();
    const double room = box->btnAccept->imageButton()->width() - 15;
    EXPECT_NEAR(label.width(), room, 0.5);
    EXPECT_DOUBLE_EQ(label.y(), -3); // English
    AppInfo::getInstance().setKeyLanguage("vi");
    box->showNotifyConfirm("m");
    EXPECT_DOUBLE_EQ(box->btnCancel->textField()->y(), 0);
    AppInfo::getInstance().setKeyLanguage("km");
    box->showNotifyConfirm("m");
    EXPECT_DOUBLE_EQ(box->btnCancel->textField()->y(), -10);
    EXPECT_NEAR(box->btnAccept->textField()->y(), -10 * box->btnAccept->textField()->scale(), 1e-9);
    EXPECT_LT(box->btnAccept->textField()->scale(), 1);
    EXPECT_EQ(box->txtLabel->format()->font, "KhmerOS");
    AppInfo::getInstance().setKeyLanguage("vi");
    box->show();
    EXPECT_EQ(box->txtLabel->format()->font, "UTM Helve");
}

TEST_F(PopupNotifyTest, TitleFollowsTheLanguage)
{
    for (const auto& [lang, title] : {std::pair{"en", "notify_en"}, {"vi", "notify_vi"}, {"km", "notify_km"},
                                      {"my", "notify_my"}, {"ph", "notify_ph"}, {"", "notify_en"}}) {
        AppInfo::getInstance().setKeyLanguage(lang);
        box->showNotifyAccept("m");
        EXPECT_EQ(box->txtTitle->texture(), assets.getTexture(title)) << lang;
    }
}

TEST_F(PopupNotifyTest, NewMessageReplacesTheShownOneAndItsCallbacks)
{
    box->showNotifyConfirm("first", record("first-accept"), record("first-cancel"));
    settle();
    box->showNotifyAccept("second", record("second-accept"));
    EXPECT_TRUE(box->isTweening());
    EXPECT_DOUBLE_EQ(box->layoutgroup->scale(), 0);
    EXPECT_EQ(box->txtLabel->text(), "second");
    settle();
    tap(*box->btnClose); // the accept form has no cancel: close runs accept
    EXPECT_EQ(calls, QStringList{"second-accept"});
}

TEST_F(PopupNotifyTest, MessageShownFromInsideACallbackStaysShown)
{
    box->setCallBackHide(record("hidden"));
    box->showNotifyConfirm("Leave the table?", [this] {
        calls << "accept";
        box->showNotifyAccept("Could not leave", record("ok"));
    });
    settle();
    tap(*box->btnAccept);
    EXPECT_EQ(calls, QStringList{"accept"});
    EXPECT_TRUE(box->isShow());
    EXPECT_EQ(box->txtLabel->text(), "Could not leave");
    settle();
    tap(*box->btnAccept);
    EXPECT_EQ(calls, (QStringList{"accept", "ok", "hidden"}));
    EXPECT_FALSE(box->isShow());

    // The same through the overlay and onClickClose.
    calls.clear();
    box->showNotifyConfirm("q", {}, [this] { box->showNotifyAccept("again"); });
    settle();
    tapAt({5, 5});
    EXPECT_TRUE(box->isShow());
    EXPECT_EQ(box->txtLabel->text(), "again");
}

TEST_F(PopupNotifyTest, ShowAndHideCallbacksAreOneShot)
{
    box->setCallBackHide(record("hide"));
    box->showNotifyAccept("m");
    EXPECT_TRUE(calls.isEmpty());
    box->hide();
    box->hide();
    EXPECT_EQ(calls, QStringList{"hide"});

    calls.clear();
    box->setCallBackShow(record("show-1"));
    box->setCallBackShow(record("show-2"));
    box->showNotifyAccept("m");
    box->showNotifyAccept("m");
    EXPECT_EQ(calls, QStringList{"show-2"});
}

TEST_F(PopupNotifyTest, UpdateContentChangesTheTextWithoutAnimation)
{
    box->updateContent("while hidden");
    EXPECT_FALSE(box->isShow());
    box->show();
    EXPECT_EQ(box->txtLabel->text(), "while hidden");
    settle();
    box->updateContent("line one\nline two\nline three");
    EXPECT_FALSE(box->isTweening());
    EXPECT_NEAR(box->txtLabel->y() + box->txtLabel->height() / 2, 150, 0.5);
}

TEST_F(PopupNotifyTest, LostNetworkRetryChecksTheNetworkASecondLater)
{
    int retries = 0;
    box->setNetworkRetry([&] { ++retries; });
    auto& app = AppInfo::getInstance();
    app.isNetwork = false;
    box->showNotifyLoseNetwork("Please check your network connection and try again later");
    EXPECT_TRUE(box->isShowLoseNetwork());
    settle();
    tap(*box->btnAccept);
    EXPECT_FALSE(box->isShow());
    wait(999);
    EXPECT_EQ(retries, 0);
    wait(1);
    EXPECT_EQ(retries, 1);
    wait(5000);
    EXPECT_EQ(retries, 1);

    // The network came back within the second: nothing further happens.
    box->showNotifyLoseNetwork("again");
    settle();
    tap(*box->btnAccept);
    app.isNetwork = true;
    wait(1000);
    EXPECT_EQ(retries, 1);

    // Close only hides.
    app.isNetwork = false;
    box->showNotifyLoseNetwork("again");
    settle();
    tap(*box->btnCancel);
    EXPECT_FALSE(box->isShow());
    wait(2000);
    EXPECT_EQ(retries, 1);

    // Another message shown over it is not the lost-network form.
    box->showNotifyLoseNetwork("again");
    box->showNotifyAccept("other");
    EXPECT_FALSE(box->isShowLoseNetwork());
}

TEST_F(PopupNotifyTest, ClearCallbacksLeavesNothingToCallButTheRetry)
{
    box->setCallBackShow(record("show"));
    box->setCallBackHide(record("hide"));
    box->showNotifyConfirm("m", record("accept"), record("cancel"));
    calls.clear();
    box->clearCallbacks();
    settle();
    tap(*box->btnAccept);
    box->showNotifyConfirm("m");
    box->onClickClose();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(box->isShow());

    int retries = 0;
    box->setNetworkRetry([&] { ++retries; });
    AppInfo::getInstance().isNetwork = false;
    box->showNotifyLoseNetwork("m");
    box->clearCallbacks();
    settle();
    tap(*box->btnAccept);
    wait(1000);
    EXPECT_EQ(retries, 1);
}

TEST_F(PopupNotifyTest, VerticalModeTurnsThePanelNotTheOverlay)
{
    box->setVericleMode(true);
    EXPECT_DOUBLE_EQ(box->layoutgroup->rotation(), 0); // from the next show on
    box->showNotifyAccept("m");
    EXPECT_DOUBLE_EQ(box->layoutgroup->rotation(), -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(box->overlay->rotation(), 0);
    settle();
    const QRectF panel = box->layoutgroup->getBounds(nullptr);
    EXPECT_GT(panel.height(), panel.width());
    box->setVericleMode(false);
    box->show();
    EXPECT_DOUBLE_EQ(box->layoutgroup->rotation(), 0);
}

// Screenshots of the five forms; probes check the dimmed stage, the panel
// and the button plates.
TEST_F(PopupNotifyTest, ScreenshotsOfTheForms)
{
    const QColor dimmed(8, 28, 40); // the stage colour under 0.8 black
    struct Shot {
        QString name;
        std::function<void()> show;
        bool two;
    };
    const std::vector<Shot> shots = {
        {"popup_notify_accept", [&] { box->showNotifyAccept("Your coins have been added to your account."); }, false},
        {"popup_notify_confirm", [&] { box->showNotifyConfirm("Do you want to leave the table?"); }, true},
        {"popup_notify_buy", [&] { box->showNotifyWithBuy("You must recharge to use this function!"); }, false},
        {"popup_notify_lose_network",
         [&] { box->showNotifyLoseNetwork("Please check your network connection and try again later"); }, true},
        {"popup_notify_custom", [&] { box->showNotifyCustom("Play again?", "Play", {}, "Quit", {}); }, true},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name.toStdString());
        s.show();
        settle();
        const QImage shot = picture();
        EXPECT_TRUE(near(shot.pixelColor(20, 20), dimmed, 6));
        EXPECT_TRUE(near(shot.pixelColor(1260, 700), dimmed, 6));
        const QPointF accept = box->btnAccept->imageButton()->getBounds(nullptr).center();
        const QColor green = shot.pixelColor(int(accept.x()) + 70, int(accept.y()) + 20);
        EXPECT_GT(green.green(), green.red() + 40);
        if (s.two) {
            const QPointF cancel = box->btnCancel->imageButton()->getBounds(nullptr).center();
            const QColor red = shot.pixelColor(int(cancel.x()) + 70, int(cancel.y()) + 20);
            EXPECT_GT(red.red(), red.green() + 60);
        }
        // The message area between the title and the text is its dark plate.
        EXPECT_TRUE(near(shot.pixelColor(400, 240), QColor(30, 14, 53), 20));
        box->hide();
    }
    AppInfo::getInstance().setKeyLanguage("km");
    languages.general["txtAccept"] = "យល់ព្រម";
    languages.general["txtCancel"] = "បោះបង់";
    box->showNotifyConfirm("សូមពិនិត្យមើលការតភ្ជាប់បណ្តាញរបស់អ្នក");
    settle();
    picture();
    box->setVericleMode(true);
    box->showNotifyAccept("Vertical mode");
    settle();
    const QImage vertical = picture();
    EXPECT_TRUE(near(vertical.pixelColor(300, 360), dimmed, 6)); // left of the turned panel
}

TEST_F(PopupNotifyTest, CoversTheMappedStageOnATallerScreen)
{
    stage->removeChild(box.get());
    AppInfo::resetForTests(); // the screen's scale type is fixed on first use
    auto& app = AppInfo::getInstance();
    app.setInfoScreen(QJsonObject{{"appScreenWidth", 1024}, {"appScreenHeight", 768}});
    auto tall = std::make_shared<PopupNotify>(nullptr, &languages, &assets);
    EXPECT_DOUBLE_EQ(tall->overlay->width(), 1280);
    EXPECT_DOUBLE_EQ(tall->overlay->height(), 960);
    tall->showNotifyAccept("m");
    EXPECT_DOUBLE_EQ(tall->layoutgroup->x(), 640);
    EXPECT_DOUBLE_EQ(tall->layoutgroup->y(), 480);
}
