/*
 * Exercises the language-dependent choice of fonts: which script a text contains, which format a
 * label, name or input then gets, and how far a text is shifted vertically. The tests store a
 * language in the AppInfo singleton, call a Localize function on a control and read back the
 * control's format or position. That language stays in force until the next setKeyLanguage(), so
 * the order of steps inside a test matters. Formats are shared pointers, and much of the checking
 * is about identity: whether a control holds the very object passed in or an equal new one.
 */
#include "general/localize/Localize.h"
#include "platform/display/TextField.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "support/StageFixture.h"

using namespace mirvo;
using platform::TextField;
using platform::makeTextFormat;

namespace {
const QString KM = QString::fromUtf8("ក");    // U+1780
const QString MY = QString::fromUtf8("က");    // U+1000
const QString TL = QString::fromUtf8("ᜀ");    // U+1700, Tagalog
const QString VI = QString::fromUtf8("ệ");    // U+1EC7
} // namespace

// A text input as the UI kit offers it: styles, prompt styles and the two
// switches.
struct FakeInput : platform::FontStylesTarget {
    // Kept as the pointers they were given, so a test can tell a shared format from an equal copy.
    platform::TextFormatPtr styles, prompt;
    bool renderer = false, editor = false;
    platform::TextFormatPtr fontStyles() const override { return styles; }
    void setFontStyles(platform::TextFormatPtr f) override { styles = f; }
    QString styledText() const override { return {}; }
    bool hasPrompt() const override { return true; }
    platform::TextFormatPtr promptFontStyles() const override { return prompt; }
    void setPromptFontStyles(platform::TextFormatPtr f) override { prompt = f; }
    void useComplexScriptRenderer() override { renderer = true; }
    void useLocalizedEditor() override { editor = true; }
};

class LocalizeTest : public testsupport::StageFixture {
protected:
    std::shared_ptr<TextField> label = std::make_shared<TextField>(200, 40);
};

// One Khmer letter is moved through a run of 'a', so each answer tells whether that one position
// is looked at. The old place is overwritten with 'a' before the next check; a letter left behind
// could give a hit of its own.
TEST_F(LocalizeTest, DetectionSamplesLongTexts)
{
    EXPECT_TRUE(Localize::detectLanguage(QString(29, 'a') + KM, "km")); // 30 units: examined whole
    QString s31 = QString(31, 'a');
    s31[20] = KM[0];
    EXPECT_FALSE(Localize::detectLanguage(s31, "km")); // 31 units: position 20 is in no sample
    s31[20] = 'a';
    s31[15] = KM[0];
    EXPECT_TRUE(Localize::detectLanguage(s31, "km")); // the middle sample: 10..19
    // The start of the middle sample fits (length - 10) / 2 rounded down: 10 for 31 units and 15
    // for 40. Position 12 is therefore before it and goes unseen.
    QString s40(40, 'a');
    s40[12] = KM[0];
    EXPECT_FALSE(Localize::detectLanguage(s40, "km"));
    s40[12] = 'a';
    s40[39] = KM[0];
    EXPECT_TRUE(Localize::detectLanguage(s40, "km"));
    s40[39] = 'a';
    s40[20] = KM[0]; // the middle sample: 15..24
    EXPECT_TRUE(Localize::detectLanguage(s40, "km"));
    EXPECT_FALSE(Localize::detectLanguage("", "en"));
    // Each emoji is a surrogate pair, so the text is four UTF-16 units, and none of them may pass
    // for a Vietnamese letter.
    EXPECT_FALSE(Localize::detectLanguage(QString::fromUtf8("😀😀"), "vi"));
    EXPECT_FALSE(Localize::detectLanguage("abc", "xx"));
}

TEST_F(LocalizeTest, NameScriptsPickFormatsAndCodes)
{
    // The two functions can differ on one name: Tagalog letters give "vi" by label but "ph" by
    // name, and Vietnamese ones give no code by name. In the mixed names Khmer wins over Burmese
    // and Burmese over Vietnamese.
    struct Case {
        QString name;
        QString byLabel; // fixLocalizeLabelByNickName
        QString byName;  // fixLocalizeNickName
    } cases[] = {
        {"", "en", ""},
        {"John", "en", "en"},
        {TL + TL, "vi", "ph"},
        {KM + MY, "km", "km"},
        {MY + VI, "my", "my"},
        {VI + VI, "vi", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Localize::fixLocalizeLabelByNickName(*label, c.name), c.byLabel) << c.name.toStdString();
        // A new format per row, because a match changes it in place; a font still reading "Other"
        // shows that an empty answer left it alone.
        auto f = makeTextFormat({"Other"});
        EXPECT_EQ(Localize::fixLocalizeNickName(f, c.name), c.byName) << c.name.toStdString();
        if (c.byName.isEmpty()) {
            EXPECT_EQ(f->font, "Other");
        }
    }
    Localize::fixLocalizeLabelByNickName(*label, KM);
    EXPECT_EQ(label->format()->font, "KhmerOS");
    EXPECT_EQ(label->format()->size, 13);

    // A format shared by two controls changes for both.
    auto shared = makeTextFormat({"UTM Neo Sans Intel", 20});
    auto other = std::make_shared<TextField>(100, 20, "", shared);
    label->setFormat(shared);
    EXPECT_EQ(Localize::fixLocalizeNickName(label.get(), MY), "my");
    EXPECT_EQ(other->format()->font, "Padauk");
}

TEST_F(LocalizeTest, LanguageRulesForLabelsAndPositions)
{
    auto km = makeTextFormat({"KhmerOS", 28});
    auto my = makeTextFormat({"Padauk", 28});
    auto en = makeTextFormat({"UTM Helve", 28});
    AppInfo::getInstance().setKeyLanguage("en");
    Localize::fixFontLocalizeLabel(*label, nullptr, km, my); // no English format: a new default
    EXPECT_EQ(label->format()->font, "UTM Neo Sans Intel");
    EXPECT_EQ(label->format()->size, 13);
    EXPECT_EQ(label->format()->color, QColor(Qt::black));
    AppInfo::getInstance().setKeyLanguage("vi");
    // Vietnamese has no parameter of its own and takes the English format.
    Localize::fixFontLocalizeLabel(*label, en, km, my);
    EXPECT_EQ(label->format(), en); // assigned, not copied
    AppInfo::getInstance().setKeyLanguage("km");
    Localize::fixFontLocalizeLabel(*label, en, km, my);
    EXPECT_EQ(label->format(), km);

    // The empty language must stay the last row: it leaves AppInfo without a language, which the
    // checks after the loop rely on.
    const struct { const char* lang; double y; } rows[] = {{"km", -12}, {"my", -12}, {"en", -3}, {"vi", -3}, {"", -3}};
    for (const auto& r : rows) {
        AppInfo::getInstance().setKeyLanguage(r.lang);
        Localize::alignTextByLang(*label);
        EXPECT_EQ(label->y(), r.y) << r.lang;
    }
    label->setText(MY + "x");
    // The text decides here, not the stored language, which is empty by now. The three offsets
    // differ so that the result names the one used: -30, the Burmese one.
    Localize::alignNickNameByLang(*label, -20, -30, -5);
    EXPECT_EQ(label->y(), -30);

    // No language stored: the label's format stays; fixFont gives the Latin font.
    auto before = label->format();
    Localize::fixFontLocalizeLabel(*label, en, km, my);
    EXPECT_EQ(label->format(), before);
    auto f = makeTextFormat({"KhmerOS"});
    Localize::fixFontLocalize(f);
    EXPECT_EQ(f->font, "UTM Neo Sans Intel");
}

TEST_F(LocalizeTest, TextInputsTakeTheLanguageFormatForTextAndPrompt)
{
    FakeInput input;
    auto en = makeTextFormat({"UTM Helve", 20});
    AppInfo::getInstance().setKeyLanguage("vi");
    Localize::fixFontLocalizeTextInput(input, en);
    EXPECT_TRUE(input.renderer && input.editor);
    EXPECT_EQ(input.styles, en);
    EXPECT_EQ(input.prompt, en);
    AppInfo::getInstance().setKeyLanguage("my");
    // No Burmese format is passed, so one is made for the text and another for the prompt.
    Localize::fixFontLocalizeTextInput(input, en);
    ASSERT_TRUE(input.styles && input.prompt);
    EXPECT_EQ(input.styles->font, "Padauk");
    EXPECT_EQ(*input.prompt, *input.styles); // an equal new one
    EXPECT_NE(input.prompt, input.styles);
}

TEST_F(LocalizeTest, UiKitLabelsAndInputsShareTheChosenFormat)
{
    auto uiLabel = std::make_shared<platform::Label>("Sok");
    auto km = makeTextFormat({"KhmerOS", 20, Qt::white});
    AppInfo::getInstance().setKeyLanguage("km");
    Localize::fixFontLocalizeLabel(*uiLabel, nullptr, km);
    EXPECT_EQ(uiLabel->fontStyles(), km);
    // Doubling the size from 20 to 40 should about double the height; the factor 1.5 leaves room
    // for font metrics that do not scale exactly.
    const double before = uiLabel->labelHeight();
    km->size = 40; // a later change to the shared object reaches the label
    EXPECT_GT(uiLabel->labelHeight(), before * 1.5);

    auto input = std::make_shared<platform::TextInput>();
    input->setPrompt("name");
    input->setText("Sok");
    Localize::fixFontLocalizeTextInput(*input, nullptr, km);
    EXPECT_EQ(input->fontStyles(), km);
    EXPECT_EQ(input->promptField()->format(), km);
    const int drawn = input->snapshot()->texture()->height();
    km->size = 60;
    // The size was changed on the shared object and not through the input, so validate() is called
    // before the new picture is measured.
    input->validate();
    EXPECT_GT(input->snapshot()->texture()->height(), drawn);

    // A control's own setter changes its copy, never the shared object.
    uiLabel->setFontSize(10);
    EXPECT_EQ(km->size, 60);
    EXPECT_NE(uiLabel->fontStyles(), km);

    // The script of the name decides although the stored language is still Khmer.
    EXPECT_EQ(Localize::fixLocalizeLabelByNickName(*uiLabel, MY), "my");
    EXPECT_EQ(uiLabel->format().font, "Padauk");
    EXPECT_EQ(Localize::fixLocalizeNickName(uiLabel.get(), KM), "km");
    EXPECT_EQ(uiLabel->format().font, "KhmerOS");
}
