/*
 * Gives a label the format that belongs to the current language, with a built-in one standing in
 * for a format the caller left out.
 */
#include "loadingscene/localize/Localize.h"

#include "general/state/AppInfo.h"
#include "platform/ui/Label.h"

namespace mirvo::loadingscene {

namespace {
// Small black text; only the font differs between the scripts.
platform::TextFormat fallback(const QString& font)
{
    platform::TextFormat f;
    f.font = font;
    f.size = 13;
    f.color = Qt::black;
    return f;
}
} // namespace

void Localize::fixFontLocalizeLabel(platform::Label& label, const std::optional<platform::TextFormat>& formatEn,
                                    const std::optional<platform::TextFormat>& formatKm,
                                    const std::optional<platform::TextFormat>& formatMy)
{
    AppInfo& app = AppInfo::getInstance();
    const QString code = app.getKeyLanguage();
    // An empty code skips both comparisons and takes the last branch, as does a language that is
    // neither Myanmar nor Khmer.
    if (!code.isEmpty() && code == app.LANG_CODE_MYANMAR())
        label.setFormat(formatMy.value_or(fallback(QStringLiteral("Padauk"))));
    else if (!code.isEmpty() && code == app.LANG_CODE_KHMER())
        label.setFormat(formatKm.value_or(fallback(QStringLiteral("KhmerOS"))));
    else
        label.setFormat(formatEn.value_or(fallback(QStringLiteral("UTM Swiss Condensed"))));
}

} // namespace mirvo::loadingscene
