#include "general/localize/Localize.h"

#include "general/state/AppInfo.h"
#include "general/widgets/TextFieldTextEditorExtends.h"
#include "platform/display/DisplayObject.h"
#include "platform/ui/TextInput.h"

#include <QDebug>

#include <typeinfo>

namespace mirvo {

namespace {

struct Range {
    const char* code;
    ushort min, max;
};

// Inclusive UTF-16 ranges by language code.
constexpr Range LANG_UNICODE_RANGE[] = {
    {"vi", 0x00C0, 0x1EF9}, {"km", 0x1780, 0x17FF}, {"my", 0x1000, 0x109F},
    {"en", 0x0020, 0x007F}, {"ph", 0x1700, 0x171F},
};
constexpr int SAMPLE = 10;

struct Codes {
    bool taken = false;
    QString vi, km, my, en, ph;
};
Codes& codes()
{
    static Codes c;
    return c;
}

bool sampleHas(const QString& s, int from, int to, ushort min, ushort max)
{
    for (int i = std::max(0, from); i <= to && i < s.size(); ++i) {
        const ushort u = s.at(i).unicode();
        if (u >= min && u <= max)
            return true;
    }
    return false;
}

AppInfo& app() { return AppInfo::getInstance(); }

// An empty code (no language stored, or none configured) matches nothing.
bool same(const QString& a, const QString& b) { return !a.isEmpty() && a == b; }

} // namespace

QString Localize::fixLocalizeNickName(platform::DisplayObject* target, const QString& nickName, const QString& fontKm,
                                      const QString& fontMy, const QString& fontEn)
{
    auto* styled = dynamic_cast<platform::FontStylesTarget*>(target);
    return styled ? fixLocalizeNickName(styled->fontStyles(), nickName, fontKm, fontMy, fontEn) : QString();
}

void Localize::takeCodes()
{
    Codes& c = codes();
    if (c.taken)
        return;
    c.taken = true;
    c.vi = app().LANG_CODE_VIETNAM();
    c.km = app().LANG_CODE_KHMER();
    c.my = app().LANG_CODE_MYANMAR();
    c.en = app().LANG_CODE_ENGLISH();
    c.ph = app().LANG_CODE_PHILIPPINES();
}

QString Localize::LANG_CODE_VIETNAM() { takeCodes(); return codes().vi; }
QString Localize::LANG_CODE_KHMER() { takeCodes(); return codes().km; }
QString Localize::LANG_CODE_MYANMAR() { takeCodes(); return codes().my; }
QString Localize::LANG_CODE_ENGLISH() { takeCodes(); return codes().en; }
QString Localize::LANG_CODE_PHILIPPINES() { takeCodes(); return codes().ph; }

QString Localize::getCurrentLangCode()
{
    takeCodes();
    return app().getKeyLanguage();
}

bool Localize::detectLanguage(const QString& source, const QString& keyLang)
{
    const Range* range = nullptr;
    for (const Range& r : LANG_UNICODE_RANGE)
        if (keyLang == QLatin1String(r.code))
            range = &r;
    if (!range)
        return false;
    const int n = source.size();
    if (n <= 3 * SAMPLE)
        return sampleHas(source, 0, n - 1, range->min, range->max);
    const int m = n / 2;
    return sampleHas(source, 0, SAMPLE - 1, range->min, range->max)
        || sampleHas(source, n - SAMPLE, n - 1, range->min, range->max)
        || sampleHas(source, m - 5, m + 4, range->min, range->max);
}

platform::TextFormatPtr Localize::defaultFormat(const QString& font)
{
    platform::TextFormat f;
    f.font = font;
    f.size = 13;
    f.color = QColor(0, 0, 0);
    return platform::makeTextFormat(f);
}

void Localize::fixFont(platform::TextFormat& format, const QString& keyLang, const QString& fontKm,
                       const QString& fontMy, const QString& fontEn)
{
    takeCodes();
    if (same(keyLang, app().LANG_CODE_MYANMAR()))
        format.font = fontMy;
    else if (same(keyLang, app().LANG_CODE_KHMER()))
        format.font = fontKm;
    else
        format.font = fontEn;
}

QString Localize::fixLocalizeNickName(const platform::TextFormatPtr& format, const QString& nickName,
                                      const QString& fontKm, const QString& fontMy, const QString& fontEn)
{
    if (!format)
        return {};
    takeCodes();
    const QString order[] = {app().LANG_CODE_KHMER(), app().LANG_CODE_MYANMAR(), app().LANG_CODE_PHILIPPINES(),
                             app().LANG_CODE_ENGLISH()};
    for (const QString& code : order)
        if (detectLanguage(nickName, code)) {
            fixFont(*format, code, fontKm, fontMy, fontEn);
            return code;
        }
    return {};
}


void Localize::fixFontLocalize(const platform::TextFormatPtr& format, const QString& fontKm, const QString& fontMy,
                               const QString& fontEn)
{
    if (format)
        fixFont(*format, getCurrentLangCode(), fontKm, fontMy, fontEn);
}

void Localize::fixFontLocalize(platform::DisplayObject* target, const QString& fontKm, const QString& fontMy,
                               const QString& fontEn)
{
    auto* styled = dynamic_cast<platform::FontStylesTarget*>(target);
    if (!styled) {
        qWarning() << "Localize: no text format on" << (target ? typeid(*target).name() : "null");
        return;
    }
    fixFontLocalize(styled->fontStyles(), fontKm, fontMy, fontEn);
}

void Localize::fixFontLocalizeLabel(platform::FontStylesTarget& label, const platform::TextFormatPtr& en,
                                    const platform::TextFormatPtr& km, const platform::TextFormatPtr& my,
                                    const platform::TextFormatPtr& ph, const platform::TextFormatPtr& vi)
{
    label.useComplexScriptRenderer();
    const QString lang = getCurrentLangCode();
    platform::TextFormatPtr f;
    if (same(lang, app().LANG_CODE_MYANMAR()))
        f = my ? my : defaultFormat(FONT_MY);
    else if (same(lang, app().LANG_CODE_KHMER()))
        f = km ? km : defaultFormat(FONT_KM);
    else if (same(lang, app().LANG_CODE_PHILIPPINES()))
        f = ph ? ph : (en ? en : defaultFormat(FONT_EN));
    else if (same(lang, app().LANG_CODE_VIETNAM()))
        f = vi ? vi : (en ? en : defaultFormat(FONT_EN));
    else if (same(lang, app().LANG_CODE_ENGLISH()))
        f = en ? en : defaultFormat(FONT_EN);
    if (f)
        label.setFontStyles(f);
}

void Localize::fixFontLocalizeTextInput(platform::FontStylesTarget& input, const platform::TextFormatPtr& en,
                                        const platform::TextFormatPtr& km, const platform::TextFormatPtr& my)
{
    input.useComplexScriptRenderer();
    // The UI kit's input lives below this library: its localised editor is
    // installed from here.
    if (auto* kit = dynamic_cast<platform::TextInput*>(&input))
        kit->setEditorFactory(TextFieldTextEditorExtends::factory());
    else
        input.useLocalizedEditor();
    const QString lang = getCurrentLangCode();
    platform::TextFormatPtr f, prompt;
    auto pick = [&](const platform::TextFormatPtr& given, const QString& font) {
        // The prompt gets the same format, or an equal new one.
        f = given ? given : defaultFormat(font);
        prompt = given ? given : defaultFormat(font);
    };
    if (same(lang, app().LANG_CODE_MYANMAR()))
        pick(my, FONT_MY);
    else if (same(lang, app().LANG_CODE_KHMER()))
        pick(km, FONT_KM);
    else if (same(lang, app().LANG_CODE_PHILIPPINES()) || same(lang, app().LANG_CODE_VIETNAM())
             || same(lang, app().LANG_CODE_ENGLISH()))
        pick(en, FONT_EN);
    if (!f)
        return;
    input.setFontStyles(f);
    if (input.hasPrompt())
        input.setPromptFontStyles(prompt);
}

QString Localize::fixLocalizeLabelByNickName(platform::FontStylesTarget& label, const QString& nickName,
                                             const platform::TextFormatPtr& en, const platform::TextFormatPtr& km,
                                             const platform::TextFormatPtr& my, const platform::TextFormatPtr& ph,
                                             const platform::TextFormatPtr& vi)
{
    label.useComplexScriptRenderer();
    takeCodes();
    QString code;
    platform::TextFormatPtr f;
    if (detectLanguage(nickName, app().LANG_CODE_KHMER())) {
        code = app().LANG_CODE_KHMER();
        f = km ? km : defaultFormat(FONT_KM);
    } else if (detectLanguage(nickName, app().LANG_CODE_MYANMAR())) {
        code = app().LANG_CODE_MYANMAR();
        f = my ? my : defaultFormat(FONT_MY);
    } else if (detectLanguage(nickName, app().LANG_CODE_VIETNAM())) {
        code = app().LANG_CODE_VIETNAM();
        f = vi ? vi : (en ? en : defaultFormat(FONT_EN));
    } else if (detectLanguage(nickName, app().LANG_CODE_PHILIPPINES())) {
        code = app().LANG_CODE_PHILIPPINES();
        f = ph ? ph : (en ? en : defaultFormat(FONT_EN));
    } else {
        code = app().LANG_CODE_ENGLISH();
        f = en ? en : defaultFormat(FONT_EN);
    }
    label.setFontStyles(f);
    return code;
}

void Localize::alignNickNameByLang(platform::DisplayObject& target, double posYKm, double posYMy, double posYEn)
{
    const auto* styled = dynamic_cast<const platform::FontStylesTarget*>(&target);
    QString text = styled ? styled->styledText() : QString();
    if (detectLanguage(text, app().LANG_CODE_KHMER()))
        target.setY(posYKm);
    else if (detectLanguage(text, app().LANG_CODE_MYANMAR()))
        target.setY(posYMy);
    else
        target.setY(posYEn);
}

void Localize::alignTextByLang(platform::DisplayObject& target, double posYKm, double posYMy, double posYEn)
{
    const QString lang = getCurrentLangCode();
    if (same(lang, app().LANG_CODE_MYANMAR()))
        target.setY(posYMy);
    else if (same(lang, app().LANG_CODE_KHMER()))
        target.setY(posYKm);
    else
        target.setY(posYEn);
}

} // namespace mirvo
