// The message box in all its forms and the web page in the five languages:
// screenshots under build/screenshots/preloader/ with the layout audit of
// each, and the message box panel drawn at three screen scales.
#include "game/popups/PopupNotify.h"
#include "game/popups/PopupWeb.h"
#include "platform/extensions/ScriptedWebView.h"
#include "support/ScreenCheck.h"
#include "PopupTestSupport.h"

#include <QFile>

#include <set>

using namespace mirvo;

namespace {

// The hub's general table, read from its language file for the current
// language on every lookup.
class HubTexts : public popuptest::FakeLanguageManager {
public:
    QString textGeneral(const QString& key) override
    {
        const QString code = AppInfo::getInstance().getKeyLanguage();
        QFile f(QStringLiteral(MIRVO_SOURCE_DIR "/assets/Preloader/language/") + code + ".json");
        if (!f.open(QIODevice::ReadOnly))
            return key;
        const QString t = platform::json::parseObject(f.readAll()).value_or(QJsonObject{}).value(key).toString();
        return t.isEmpty() ? key : t;
    }
};

} // namespace

class PopupScreens : public popuptest::StageTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        AppInfo::getInstance().setKeyLanguage(GetParam());
        box = std::make_shared<PopupNotify>(nullptr, &texts, &assets);
        stage->addChild(box);
    }
    void check(const QString& screen, const platform::DisplayObject& root)
    {
        testsupport::LayoutAudit audit;
        audit.setScreen(QRectF(0, 0, 1280, 720));
        testsupport::checkScreen("preloader", screen, GetParam(), stage->drawToImage(), root, audit);
    }
    QString text(const QString& key) { return texts.textGeneral(key); }

    HubTexts texts;
    std::shared_ptr<PopupNotify> box;
};

TEST_P(PopupScreens, MessageBoxInEveryForm)
{
    struct Form {
        QString screen;
        std::function<void()> show;
    };
    const std::vector<Form> forms = {
        {"message_accept", [&] { box->showNotifyAccept(text("ConnectionTimeout")); }},
        {"message_confirm", [&] { box->showNotifyConfirm(text("ConfirmReturnToLobby")); }},
        {"message_buy", [&] { box->showNotifyWithBuy(text("key_text_limit_by_vip_level")); }},
        {"message_lost_network", [&] { box->showNotifyLoseNetwork(text("CheckInternet")); }},
        {"message_custom", [&] { box->showNotifyCustom(text("NotEnoughCoin"), text("txtBuy"), {}, text("txtQuit"), {}); }},
        {"message_vertical",
         [&] {
             box->setVericleMode(true);
             box->showNotifyAccept(text("ErrorLoginOther"));
         }},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.screen.toStdString());
        f.show();
        wait(450);
        check(f.screen, *stage);
        box->hide();
    }
}

TEST_P(PopupScreens, WebPageLoadingAndFailed)
{
    auto view = std::make_shared<platform::ScriptedWebView>(QRect(0, 0, 1280, 720));
    auto page = std::make_shared<PopupWeb>(nullptr, &texts, &assets, view);
    stage->addChild(page);
    page->show("https://guide.example/a");
    wait(300);
    check("web_page_loading", *stage);
    view->fail("timeout");
    testsupport::spinEvents();
    check("web_page_failed", *stage);
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupScreens, ::testing::ValuesIn(testsupport::screenLanguages().toVector()),
                         [](const auto& info) { return info.param.toStdString(); });

// The panel's nine slices at 1x, 1.5x and 2x: along rows of the panel and
// of the message area that cross every slice edge the colour stays one
// (both fills run from top to bottom), and the border's outer edge keeps one
// column down each side.
class PopupPanelScales : public popuptest::StageTest {};

TEST_F(PopupPanelScales, MessageBoxPanelHasNoSeamOrStepAtAnyScale)
{
    popuptest::FakeLanguageManager texts;
    auto box = std::make_shared<PopupNotify>(nullptr, &texts, &assets);
    stage->addChild(box);
    box->showNotifyAccept("Seams");
    wait(450);
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage shot = stage->drawToImage(scale);
        platform::Screenshot::save(shot, QStringLiteral("message_panel_%1x").arg(scale * 10),
                                   platform::Screenshot::folder() + "/preloader-scales");
        // Panel space to picture pixels: the panel's top-left is at
        // (640 - 320.5, 360 - 235) on the stage.
        auto at = [&](double x, double y) { return shot.pixelColor(int((319.5 + x) * scale), int((125 + y) * scale)); };
        auto rowIsOneColour = [&](double y, double from, double to) {
            const QColor first = at(from, y);
            for (double x = from; x <= to; x += 1 / scale) {
                const QColor c = at(x, y);
                if (std::abs(c.red() - first.red()) + std::abs(c.green() - first.green()) + std::abs(c.blue() - first.blue()) > 6)
                    return false;
            }
            return true;
        };
        for (double y : {478.0, 484.0, 488.0}) // below the buttons, above the border
            EXPECT_TRUE(rowIsOneColour(y, 36, 605)) << "panel row " << y;
        for (double y : {85.0 + 40, 85.0 + 60}) // in the message area, above the text
            EXPECT_TRUE(rowIsOneColour(y, 39 + 8, 39 + 555)) << "message area row " << y;
        for (bool right : {false, true}) {
            std::set<int> columns;
            for (double y = 40; y < 460; y += 1 / scale) {
                int edge = -1;
                for (int i = 0; i < int(12 * scale); ++i) {
                    const int px = right ? int((319.5 + 641) * scale) + 2 - i : int(319.5 * scale) - 2 + i;
                    if (shot.pixelColor(px, int((125 + y) * scale)).red() > 180) {
                        edge = px;
                        break;
                    }
                }
                columns.insert(edge);
            }
            EXPECT_EQ(columns.size(), 1u) << (right ? "right" : "left") << " border";
        }
    }
}
