/*
 * Checks how a component turns a layout record into child controls, both through loadJsonUI, which
 * answers from the event loop, and through createUIJson, which builds at once. It also covers
 * layout tweens, the language broadcast and the order of children. The shared builder, the main
 * juggler and Qt's message handler outlive a single test, so the fixture resets or replaces them
 * in SetUp. Warnings are collected in a global list, which lets a test check that a failure was
 * reported.
 */
#include "support/FakeHub.h"
#include "general/contract/ComponentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/TextInput.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace mirvo;

namespace {

// Global because Qt takes a plain function pointer as its handler, which cannot carry a reference
// to the fixture.
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Messages of other levels are swallowed while this handler is installed.
    if (type == QtWarningMsg)
        g_warnings << msg;
}

platform::TexturePtr panelTexture()
{
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill the area outside the rounded corners
    // would hold garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(70, 40, 120));
    p.setPen(QPen(QColor(255, 210, 90), 4));
    // The inset of 2 is half the pen width of 4, so the border covers pixels 0 to 4 and is not cut
    // off at the image edge.
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 16, 16);
    return platform::Texture::fromImage(img);
}

// Opens the protected parts to the tests: it makes isAddUILoaded public and counts the language
// updates that arrive.
class Popup : public ComponentGeneral {
public:
    using ComponentGeneral::ComponentGeneral;
    int languageUpdates = 0;
    using ComponentGeneral::isAddUILoaded;

protected:
    void onUpdateLanguage(platform::Event*) override { ++languageUpdates; }
};

class ComponentGeneralTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        // Without this a builder made in an earlier test, for a hub that is gone by now, would be
        // used again.
        ComponentGeneral::resetSharedBuilder();
        // Tests advance the main juggler by hand, so tweens left from an earlier test would run
        // along with theirs.
        platform::Juggler::main().purge();
        // Layout records refer to textures by name, so these must be registered before any layout
        // is built.
        hub.assets.addTexture("bgPopup", panelTexture());
        hub.assets.addTexture("btnOk", platform::Texture::fromColor(160, 60, QColor(60, 170, 80)));
        hub.assets.addTexture("btnCancel", platform::Texture::fromColor(160, 60, QColor(190, 60, 60)));
        g_warnings.clear();
        previous = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override
    {
        // Put back first, so that warnings from the base class's teardown reach the normal output
        // again.
        qInstallMessageHandler(previous);
        TempFoldersTest::TearDown();
    }
    QString layoutPath(const char* name) const { return QStringLiteral(MIRVO_TEST_LAYOUTS "/") + name; }

    testhub::FakeHub hub;
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST_F(ComponentGeneralTest, LayoutFileIsBuiltWithNamesBoundAndShown)
{
    auto popup = std::make_shared<Popup>(&hub);
    int calls = 0;
    QJsonObject got;
    popup->loadJsonUI(layoutPath("SamplePopup.json"), [&](const QJsonObject& l) {
        ++calls;
        got = l;
    });
    // The request is only queued so far. The callback refers to locals of this test, so the test
    // has to wait for it here.
    ASSERT_TRUE(testsupport::spinUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.value("version").toString(), "2.0");

    // The root's children moved into the component, in order.
    ASSERT_EQ(popup->numChildren(), 2);
    EXPECT_EQ(popup->getChildAt(0)->name(), "bgDim");
    auto title = popup->control<platform::Label>("txtTitle");
    auto input = popup->control<platform::TextInput>("inputCode");
    auto panel = popup->control<platform::LayoutGroup>("layoutPopup");
    ASSERT_TRUE(title && input && panel && popup->control<platform::Image>("btnOk"));
    EXPECT_EQ(title->text(), "Gift code");
    EXPECT_EQ(input->prompt(), "Enter your code");
    EXPECT_EQ(input->maxChars(), 12);
    // The field accepts digits only: letters and the dash are dropped from the typed text.
    EXPECT_EQ(input->filterTyped("ab-12cd"), "12");
    EXPECT_DOUBLE_EQ(panel->x(), 320);
    EXPECT_DOUBLE_EQ(panel->width(), 640);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
    // Laid out: title centred at the top of the padded panel.
    panel->validate();
    // Positions are in the panel's own space, so its centre is 640 / 2 = 320, whatever the panel's
    // place on the stage.
    EXPECT_NEAR(title->x() + title->width() / 2, 320, 1);
    EXPECT_DOUBLE_EQ(title->y(), 28);
    // The key is the control's raw address, so an entry identifies its control only while that
    // control lives.
    EXPECT_TRUE(popup->paramsDict.count(panel.get()));

    auto stage = std::make_shared<platform::Stage>();
    stage->addChild(popup);
    const QImage shot = stage->drawToImage();
    QDir().mkpath(testsupport::buildDir() + "/screenshots/widgets");
    ASSERT_TRUE(shot.save(testsupport::buildDir() + "/screenshots/widgets/layout_component.png"));
    // The panel's fill and the OK button show where the layout put them.
    EXPECT_EQ(shot.pixelColor(330 + 20, 160 + 200).rgb() & 0xFFFFFF, QColor(70, 40, 120).rgb() & 0xFFFFFF);
    // Bounds in stage space match picture pixels directly, as the stage is drawn at scale 1.
    const QRectF ok = popup->control("btnOk")->getBounds(stage.get());
    EXPECT_EQ(shot.pixelColor(ok.center().toPoint()), QColor(60, 170, 80));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0x1B, 0x1B, 0x2F));
}

TEST_F(ComponentGeneralTest, EveryRequestKeepsItsCallbackAndFailuresAreReported)
{
    auto popup = std::make_shared<Popup>(&hub);
    // Turns building off, so a load only passes the record to its callback.
    popup->isAddUILoaded = false;
    QStringList order;
    popup->loadJsonUI(layoutPath("SamplePopup.json"), [&](const QJsonObject&) { order << "first"; });
    popup->loadJsonUI(layoutPath("SamplePopup.json"), [&](const QJsonObject&) { order << "second"; });
    popup->loadJsonUI(layoutPath("Missing.json"), [&](const QJsonObject&) { order << "missing"; });
    // The failed request never calls back, so its warning is the only sign that it has finished;
    // waiting for two callbacks alone could end too early.
    ASSERT_TRUE(testsupport::spinUntil([&] { return order.size() >= 2 && !g_warnings.isEmpty(); }));
    // One more round gives a wrong extra callback the chance to appear before the order is
    // compared.
    testsupport::spinEvents();
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    EXPECT_EQ(popup->numChildren(), 0); // not built when isAddUILoaded is false
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].contains("Missing.json"));

    // A record that cannot be built is reported and builds nothing.
    g_warnings.clear();
    // An unknown class makes the build return false, and the warning names the class.
    EXPECT_FALSE(popup->createUIJson(QJsonObject{{"layout", QJsonObject{{"cls", "Gizmo"}}}}));
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].contains("Gizmo"));

    // A component gone before its layout arrives is left alone.
    int late = 0;
    {
        // The component dies at the end of this block with its request still queued. The loader
        // keeps itself alive and answers anyway, so the component's side has to notice that it is
        // gone.
        auto gone = std::make_shared<Popup>(&hub);
        gone->loadJsonUI(layoutPath("SamplePopup.json"), [&](const QJsonObject&) { ++late; });
    }
    testsupport::spinEvents();
    testsupport::spinEvents();
    EXPECT_EQ(late, 0);
}

TEST_F(ComponentGeneralTest, TheSharedBuilderOutlivesTheHubThatMadeIt)
{
    {
        testhub::FakeHub first;
        // Declared after the hub and so destroyed before it. Both are gone after this block, while
        // the shared builder stays.
        auto made = std::make_shared<Popup>(&first); // makes the shared builder
    }
    auto popup = std::make_shared<Popup>(&hub);
    // The first hub never had a btnOk texture, so the name can only be resolved through the hub of
    // the component being built.
    EXPECT_TRUE(popup->createUIJson(QJsonObject{{"layout", QJsonObject{{"cls", "Sprite"}, {"children", QJsonArray{
        QJsonObject{{"cls", "Image"}, {"constructorParams", QJsonArray{QJsonObject{{"texture", "btnOk"}}}}, {"params", QJsonObject{{"name", "ok"}}}}}}}}}));
    ASSERT_TRUE(popup->control<platform::Image>("ok"));
    EXPECT_EQ(popup->control<platform::Image>("ok")->texture(), hub.assets.getTexture("btnOk"));
}

TEST_F(ComponentGeneralTest, BuiltControlsGoBelowTheComponentsOwnChildren)
{
    auto popup = std::make_shared<Popup>(&hub);
    auto own1 = std::make_shared<platform::Sprite>();
    auto own2 = std::make_shared<platform::Sprite>();
    popup->addChild(own1);
    popup->addChild(own2);
    auto image = [](const char* name) {
        return QJsonObject{{"cls", "Image"}, {"constructorParams", QJsonArray{QJsonObject{{"texture", "btnOk"}}}}, {"params", QJsonObject{{"name", name}}}};
    };
    ASSERT_TRUE(popup->createUIJson(QJsonObject{{"layout", QJsonObject{{"cls", "Sprite"}, {"children", QJsonArray{image("a"), image("b"), image("c")}}}}}));
    ASSERT_EQ(popup->numChildren(), 5);
    // Inserting each built control at index 0 would give c, b, a. The index has to advance to keep
    // the record's order in front of the two existing children.
    EXPECT_EQ(popup->getChildAt(0)->name(), "a");
    EXPECT_EQ(popup->getChildAt(1)->name(), "b");
    EXPECT_EQ(popup->getChildAt(2)->name(), "c");
    EXPECT_EQ(popup->getChildAt(3), own1);
    EXPECT_EQ(popup->getChildAt(4), own2);
}

TEST_F(ComponentGeneralTest, LayoutTweensAndLanguageRefresh)
{
    auto popup = std::make_shared<Popup>(&hub);
    QFile f(layoutPath("SamplePopup.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(popup->createUIJson(QJsonDocument::fromJson(f.readAll()).object()));
    auto panel = popup->control("layoutPopup");
    auto ok = popup->control("btnOk");

    popup->playLayoutTween({"show"});
    // Playing applies the start value at once, before the juggler has advanced.
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
    platform::Juggler::main().advanceTime(0.3);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    EXPECT_DOUBLE_EQ(ok->alpha(), 1); // only the named tween ran

    popup->playLayoutTween({"pulse"});
    platform::Juggler::main().advanceTime(0.2);
    const double mid = ok->alpha();
    EXPECT_LT(mid, 1);
    // Stopping must leave the value where it is, neither jumping to the tween's end nor going back
    // to its start, so the next advance changes nothing.
    popup->stopLayoutTween({"pulse"});
    platform::Juggler::main().advanceTime(0.2);
    EXPECT_DOUBLE_EQ(ok->alpha(), mid);

    // "updateLanguage" broadcast through the tree reaches the component.
    auto stage = std::make_shared<platform::Stage>();
    // A broadcast reaches only what hangs below the stage, so the component has to be added first.
    stage->addChild(popup);
    stage->broadcastEventWith(ComponentGeneral::UPDATE_LANGUAGE);
    EXPECT_EQ(popup->languageUpdates, 1);
}
