/*
 * Supplies popups with texts, fonts and text fields that suit the current language, plus two small
 * helpers for web requests and dates. Two ways of styling exist: scriptFormat picks one format at
 * the call, while Styles carries a format for each of three scripts and leaves the choice to
 * Localize when it is applied.
 */
#include "lobby/popup/kit/PopupKit.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IWebService.h"
#include "general/state/AppInfo.h"
#include "lobby/manager/PopupManager.h"
#include "platform/runtime/Json.h"
#include "platform/ui/TextInput.h"

namespace mirvo::lobby::kit {

QString text(IPreloader* hub, const QString& key)
{
    ILanguageManager* texts = hub ? hub->languageManager() : nullptr;
    return texts ? texts->textGame(key) : key;
}

QString language() { return AppInfo::getInstance().getKeyLanguage(); }

platform::TextFormatPtr format(const QString& font, double size, QColor color, const QString& align)
{
    platform::TextFormat f;
    f.font = font;
    f.size = size;
    f.color = color;
    f.horizontalAlign = align;
    return platform::makeTextFormat(f);
}

// A Khmer or Myanmar size of 0 or less means the common size: size 24 with sizeKm 0 gives Khmer at
// 24. The result does not follow a later language change.
platform::TextFormatPtr scriptFormat(const QString& latinFont, double size, QColor color, const QString& align,
                                     double sizeKm, double sizeMy)
{
    const QString lang = Localize::getCurrentLangCode();
    if (lang == Localize::LANG_CODE_KHMER())
        return format(KHMER, sizeKm > 0 ? sizeKm : size, color, align);
    if (lang == Localize::LANG_CODE_MYANMAR())
        return format(MYANMAR, sizeMy > 0 ? sizeMy : size, color, align);
    return format(latinFont, size, color, align);
}

Styles styles(double en, double km, double my, QColor color, const QString& align, const QString& latin)
{
    return {format(latin, en, color, align), format(KHMER, km, color, align), format(MYANMAR, my, color, align)};
}

void applyStyles(platform::FontStylesTarget& target, const Styles& s)
{
    Localize::fixFontLocalizeLabel(target, s.en, s.km, s.my);
}

void applyInputStyles(platform::TextInput& input, const Styles& s)
{
    Localize::fixFontLocalizeTextInput(input, s.en, s.km, s.my);
}

// Applies the style, then hands the field a copy of its format, as one Styles may serve several
// fields. The field must have a format by then, since it is dereferenced.
void styleByLanguage(platform::TextField& field, const Styles& s)
{
    applyStyles(field, s);
    field.setFormat(platform::TextFormat(*field.format()));
}

// Unlike styleByLanguage, this passes the value along, so the choice can depend on the text
// itself, such as a player's name.
void styleByScript(platform::TextField& field, const QString& value, const Styles& s)
{
    Localize::fixLocalizeLabelByNickName(field, value, s.en, s.km, s.my);
    field.setFormat(platform::TextFormat(*field.format()));
}

std::shared_ptr<platform::TextField> field(double width, double height, const QString& value,
                                           const platform::TextFormatPtr& f)
{
    auto t = std::make_shared<platform::TextField>(width, height, value, f);
    t->setTouchable(false);
    return t;
}

// Starts with the Latin format, then lets the language styles replace it.
std::shared_ptr<platform::TextField> languageField(double width, double height, const QString& value,
                                                   const QString& latin, double latinSize, double kmSize,
                                                   double mySize, QColor color, const QString& align)
{
    auto t = field(width, height, value, format(latin, latinSize, color, align));
    applyStyles(*t, styles(latinSize, kmSize, mySize, color, align, latin));
    return t;
}

// The text shrinks to fit the box, so long translations need no size of their own.
std::shared_ptr<platform::TextField> fitText(double width, double height, const QString& value)
{
    auto t = std::make_shared<platform::TextField>(width, height, value);
    t->setAutoScale(true);
    t->setTouchable(false);
    return t;
}

// The waiting display is raised only when there is a service to call, so a caller that stops on
// null leaves nothing on screen. Nothing here takes it down again.
IWebService* busyService(IPreloader* hub, PopupManager* manager)
{
    IWebService* ws = hub ? hub->webService() : nullptr;
    if (ws && manager)
        manager->showWaiting();
    return ws;
}

// Cuts at the first dot, which drops fractions of a second: "10:20:30.123" becomes "10:20:30".
// Text without a dot is kept whole, and a missing or null value gives an empty string.
QString historyDate(const QJsonValue& cd)
{
    if (cd.isUndefined() || cd.isNull())
        return {};
    const QString t = platform::json::toText(cd);
    const qsizetype dot = t.indexOf('.');
    return dot < 0 ? t : t.left(dot);
}

} // namespace mirvo::lobby::kit
