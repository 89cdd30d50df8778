/*
 * Checks how text inputs on a stage hand over to a real QLineEdit laid over the view, and back to
 * a drawn snapshot when focus leaves. The fixture builds a stage with a popup that holds the
 * inputs, and a display whose size sets the screen factors. One editor factory opens its line edit
 * on focus, the other keeps one shown from the first layout. The tests follow placement, scaling,
 * typing limits, focus order, password masking and keyboard notices. Closing an editor and sending
 * notices finish on the event loop, so those checks have to spin it.
 */
#include "general/state/AppInfo.h"
#include "general/widgets/StageTextTextEditorExtends.h"
#include "general/widgets/TextFieldTextEditorExtends.h"
#include "platform/display/Display.h"
#include "platform/display/Stage.h"
#include "platform/extensions/ApplicationServices.h"
#include "platform/ui/TextInput.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace mirvo;
using platform::TextInput;

namespace {

// Sends one key press per character straight to the widget, so it works without keyboard focus.
// The key code is 0 because the line edit inserts the event's text; sendEvent returns after
// handling, so the result can be checked at once.
void type(QLineEdit* edit, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

void pressReturn(QLineEdit* edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

class TextEditorTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        // The screen factors live in a singleton and would otherwise carry over from the test
        // before.
        AppInfo::resetForTests();
        stage = std::make_shared<platform::Stage>();
        popup = std::make_shared<platform::Sprite>();
        stage->addChild(popup);
    }
    // Sets the factors against a 1280 x 720 layout before the display is built: 2560 x 1440 gives
    // 2 and 2, 2560 x 1080 gives 2 and 1.5.
    void onScreen(double w, double h)
    {
        AppInfo::getInstance().scaleX = w / 1280;
        AppInfo::getInstance().scaleY = h / 720;
        display = std::make_unique<platform::Display>([] { return std::make_shared<platform::Sprite>(); }, stage, QRectF(0, 0, w, h));
        display->showWindow();
    }
    std::shared_ptr<TextInput> input(double x, double y)
    {
        auto t = std::make_shared<TextInput>();
        t->setEditorFactory(TextFieldTextEditorExtends::factory());
        t->setSize(300, 40);
        t->setFontSize(20);
        t->setPosition(x, y);
        popup->addChild(t);
        return t;
    }
    platform::StagePtr stage;
    std::shared_ptr<platform::Sprite> popup;
    // Declared last, so it is destroyed before the popup and the stage it shows.
    std::unique_ptr<platform::Display> display;
};

} // namespace

TEST_F(TextEditorTest, OverlayIsPlacedByTheScreenFactorsOnATwiceScreen)
{
    onScreen(2560, 1440);
    auto name = input(100.3, 50.6);
    name->setFocus();
    QLineEdit* edit = name->editor()->lineEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->parentWidget(), display->view());
    const auto& p = name->editor()->placement();
    EXPECT_DOUBLE_EQ(p.scaleX, 2);
    EXPECT_DOUBLE_EQ(p.scaleY, 2);
    const double v = (40 - name->textLineHeight()) / 2;
    // Stage position times factor, rounded half up to a whole pixel. With no padding, 100.3 x 2 =
    // 200.6 would give 201.
    EXPECT_EQ(edit->x(), int(std::floor((100.3 + name->paddingLeft()) * 2 + 0.5)));
    EXPECT_EQ(edit->y(), int(std::floor((50.6 + v) * 2 + 0.5)));
    EXPECT_EQ(edit->font().pixelSize(), 40);
    EXPECT_FALSE(name->snapshot()->visible());

    // A popup opening by scaling from 0 keeps the editor at the screen factors.
    popup->setScale(0.4);
    name->editor()->place();
    EXPECT_DOUBLE_EQ(name->editor()->placement().scaleX, 2);
    popup->setScale(1);

    // The snapshot sits on whole stage pixels.
    name->clearFocus();
    name->setText("x");
    name->validate();
    // The input stands at 100.3, so the snapshot is shifted by -0.3 to bring its text, padding
    // aside, to stage x 100.
    EXPECT_NEAR(name->snapshot()->x(), name->paddingLeft() + (100 - 100.3), 1e-9);
}

TEST_F(TextEditorTest, UnevenFactorsTakeTheSmallerForTheTextAndVerticalForHeight)
{
    onScreen(2560, 1080); // 2 across, 1.5 down
    auto t = input(0, 0);
    t->setFocus();
    // The smaller of 2 and 1.5 is used on both axes, so the text is not stretched.
    EXPECT_DOUBLE_EQ(t->editor()->placement().scaleX, 1.5);
    EXPECT_DOUBLE_EQ(t->editor()->placement().scaleY, 1.5);
    // A stage scale of 2 or more multiplies by its whole part.
    popup->setScale(2.7);
    t->editor()->place();
    // The whole part of 2.7 is 2, and 2 x 1.5 = 3. In the test above, a popup scale of 0.4 leaves
    // the factor alone.
    EXPECT_DOUBLE_EQ(t->editor()->placement().scaleX, 3);
    EXPECT_DOUBLE_EQ(t->editor()->placement().scaleY, 3);
}

TEST_F(TextEditorTest, TypingEnterMovesFocusAndPasswordsStayMasked)
{
    onScreen(2560, 1440);
    auto user = input(100, 100);
    auto pass = input(100, 200);
    pass->setDisplayAsPassword(true);
    user->setMaxChars(8);
    user->setRestrict("a-z0-9");
    int changes = 0;
    user->addEventListener(platform::Event::CHANGE, [&](platform::Event&) { ++changes; });
    user->addEventListener(TextInput::ENTER, [&](platform::Event&) { pass->setFocus(); });
    QString focusLog;
    for (auto* t : {user.get(), pass.get()}) {
        // The loop variable t is captured by value because it is gone when the listener runs; the
        // log outlives the loop and is shared by reference.
        t->addEventListener(TextInput::FOCUS_IN, [&, t](platform::Event&) { focusLog += t == user.get() ? "U+" : "P+"; });
        t->addEventListener(TextInput::FOCUS_OUT, [&, t](platform::Event&) { focusLog += t == user.get() ? "U-" : "P-"; });
    }

    // A tap on the input opens its editor.
    stage->processTouch(1, platform::TouchPhase::Began, {150, 120});
    stage->processTouch(1, platform::TouchPhase::Ended, {150, 120});
    ASSERT_TRUE(user->hasFocus());
    QLineEdit* edit = user->editor()->lineEdit();
    type(edit, "Ann_a42xyz9");
    EXPECT_EQ(user->text(), "nna42xyz"); // capitals and "_" refused, cut at 8
    EXPECT_EQ(edit->text(), "nna42xyz");
    // One change per accepted character: of the 11 typed, "A", "_" and the final "9" raise none.
    EXPECT_EQ(changes, 8);

    pressReturn(edit);
    EXPECT_TRUE(pass->hasFocus());
    EXPECT_FALSE(user->hasFocus());
    EXPECT_EQ(focusLog, "U+U-P+");
    EXPECT_FALSE(user->editor()->isOpen());
    EXPECT_TRUE(user->snapshot()->visible());
    EXPECT_EQ(user->snapshotText(), "nna42xyz");
    // Return was handled inside the old line edit's own key event, so that widget must outlive the
    // call. After this spin the edit pointer must not be used.
    testsupport::spinEvents(); // the closed editor goes on the next turn

    QLineEdit* pw = pass->editor()->lineEdit();
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    type(pw, "s3cret");
    EXPECT_EQ(pass->text(), "s3cret");
    pass->clearFocus();
    EXPECT_EQ(pass->snapshotText(), QString(6, QChar(0x2022)));
    EXPECT_TRUE(pass->snapshot()->visible());
    // What the snapshot draws is the bullets, not the text.
    stage->setColor(Qt::white);
    const QImage shot = stage->drawToImage();
    auto plain = input(100, 300);
    plain->setText("s3cret");
    const QImage withPlain = stage->drawToImage();
    // Both inputs have the same text, size and font, so equal pictures would mean the password was
    // drawn in the clear.
    EXPECT_NE(withPlain.copy(100, 300, 300, 40), withPlain.copy(100, 200, 300, 40));
    EXPECT_EQ(shot.copy(100, 200, 300, 40), withPlain.copy(100, 200, 300, 40));
}

TEST_F(TextEditorTest, AlwaysShownNativeInputStaysInsideViewCoordinatesAndHidesWithItsPopup)
{
    onScreen(2560, 1440);
    auto t = std::make_shared<TextInput>();
    t->setEditorFactory(StageTextTextEditorExtends::factory());
    t->setSize(300, 40);
    t->setFontSize(20);
    t->setText("typed");
    t->setPosition(100, 100);
    popup->addChild(t);
    t->validate();
    QLineEdit* edit = t->editor()->lineEdit();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(t->snapshot()->visible()); // the snapshot never shows
    EXPECT_EQ(edit->font().pixelSize(), 40); // 20 x content scale 2
    EXPECT_EQ(edit->x(), int(std::floor((100 + t->paddingLeft()) * 2 + 0.5)));

    // Far right and far left are pulled back inside -8192..8191.
    t->setPosition(4000, 100);
    t->validate();
    // At a factor of 2, x 4000 becomes at least 8000, and the width carries the right edge past
    // 8191, so the whole box moves left.
    EXPECT_EQ(edit->x() + edit->width(), 8191);
    t->setPosition(-5000, 100);
    t->validate();
    EXPECT_EQ(edit->x(), -8192);

    // Hiding the popup hides the native input at the next layout.
    popup->setVisible(false);
    // The line edit is a widget and not drawn by the stage, so it follows the popup's visibility
    // only once a frame has run.
    stage->advanceTime(1.0 / 60);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(t->snapshot()->visible());
    popup->setVisible(true);
    stage->advanceTime(1.0 / 60);
    EXPECT_TRUE(edit->isVisible());
}

TEST_F(TextEditorTest, FocusRaisesKeyboardNoticesOnTheEventLoopOnlyWhereAKeyboardCoversTheScreen)
{
    onScreen(1280, 720);
    auto name = input(100, 50);
    auto device = std::make_shared<platform::ScriptedApplicationServices>();
    device->keyboardCoversScreen = true;
    for (const auto& services : {std::shared_ptr<platform::ApplicationServices>(), std::static_pointer_cast<platform::ApplicationServices>(device)}) {
        SCOPED_TRACE(services ? "device" : "desktop");
        platform::ApplicationServices::install(services);
        testsupport::spinEvents(); // notices an earlier test left on the way are not this test's
        QList<bool> notices;
        auto& current = platform::ApplicationServices::instance();
        const auto id = current.addKeyboardListener([&](bool shown) { notices << shown; });
        name->setFocus();
        EXPECT_TRUE(notices.isEmpty()); // never inside the call
        // The device turn ends as soon as the notice arrives. The desktop turn expects none and
        // uses up its shorter wait.
        testsupport::spinUntil([&] { return !notices.isEmpty(); }, services ? 1000 : 100);
        name->clearFocus();
        testsupport::spinUntil([&] { return notices.size() == 2; }, services ? 1000 : 100);
        // The listener writes to the local list by reference, so it is removed before that list
        // goes out of scope.
        current.removeKeyboardListener(id);
        EXPECT_EQ(notices, services ? (QList<bool>{true, false}) : QList<bool>{});
    }
    // The installed services are global, so the scripted device must not stay behind for later
    // tests.
    platform::ApplicationServices::install(nullptr);
}

// In a host's window (as the hub places its view), the editor opens inside
// the stage's view, not as a window of its own, and takes the keyboard.
TEST_F(TextEditorTest, TheEditorOpensInsideTheHostsViewWithTheKeyboardFocus)
{
    QWidget host;
    host.resize(1280, 720);
    display = std::make_unique<platform::Display>([] { return std::make_shared<platform::Sprite>(); }, stage, QRectF(0, 0, 1280, 720));
    // The host owns the view and deletes it at the end of the test body, while the display it
    // refers to is a fixture member and still alive.
    auto* view = new platform::StageView(*display, &host);
    view->setGeometry(host.rect());
    host.show();
    host.activateWindow();
    testsupport::spinUntil([&] { return QApplication::activeWindow() == &host; }, 1000);
    EXPECT_EQ(display->view(), view);
    auto name = input(100, 50);
    name->setFocus();
    QLineEdit* edit = name->editor()->lineEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->parentWidget(), view);
    EXPECT_FALSE(edit->isWindow());
    testsupport::spinUntil([&] { return QApplication::focusWidget() == edit; }, 1000);
    // type() would reach the field even without focus, so this check is what proves that real keys
    // arrive there.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // The first keys typed reach the field.
    type(edit, "nova");
    EXPECT_EQ(name->text(), "nova");
    // The line edit is a child of the view, so the input is disposed while the host and its view
    // still exist.
    name->dispose();
}
