#pragma once

#include "platform/display/FontStylesTarget.h"
#include "platform/display/TextFormat.h"

#include <QString>

namespace platform {
class DisplayObject;
} // namespace platform

namespace mirvo {

// Per-language fonts and script detection. Fixed texts take the font of the
// current language; typed names take the font of the script they are
// written in. Targets are text fields and the UI kit's labels and inputs
// (anything offering platform::FontStylesTarget) or a bare format; formats
// given are assigned, not copied, and a font change made through a format
// shows in every control that shares it.
class Localize {
public:
    // Copies of the configured codes, taken on first use.
    static QString LANG_CODE_VIETNAM();
    static QString LANG_CODE_KHMER();
    static QString LANG_CODE_MYANMAR();
    static QString LANG_CODE_ENGLISH();
    static QString LANG_CODE_PHILIPPINES();

    static inline const QString FONT_KM = QStringLiteral("KhmerOS");
    static inline const QString FONT_MY = QStringLiteral("Padauk");
    static inline const QString FONT_EN = QStringLiteral("UTM Neo Sans Intel");

    static QString getCurrentLangCode();
    // Whether the text holds a UTF-16 unit of the language's range. Texts
    // over 30 units are sampled: the first 10, the last 10 and 10 about the
    // middle. A code without a range gives false.
    static bool detectLanguage(const QString& source, const QString& keyLang);

    // Sets the font name of the target's format by the script of nickName
    // (Khmer, Myanmar, Philippine, English in that order); answers the code
    // found or "" (nothing changed).
    static QString fixLocalizeNickName(const platform::TextFormatPtr& format, const QString& nickName,
                                       const QString& fontKm = FONT_KM, const QString& fontMy = FONT_MY,
                                       const QString& fontEn = FONT_EN);
    static void fixFont(platform::TextFormat& format, const QString& keyLang, const QString& fontKm = FONT_KM,
                        const QString& fontMy = FONT_MY, const QString& fontEn = FONT_EN);
    // fixFont with the current language. A target that is neither a text
    // control nor a format is reported and left alone.
    static void fixFontLocalize(platform::DisplayObject* target, const QString& fontKm = FONT_KM,
                                const QString& fontMy = FONT_MY, const QString& fontEn = FONT_EN);
    static void fixFontLocalize(const platform::TextFormatPtr& format, const QString& fontKm = FONT_KM,
                                const QString& fontMy = FONT_MY, const QString& fontEn = FONT_EN);

    static void fixFontLocalizeLabel(platform::FontStylesTarget& label, const platform::TextFormatPtr& en = nullptr,
                                     const platform::TextFormatPtr& km = nullptr,
                                     const platform::TextFormatPtr& my = nullptr,
                                     const platform::TextFormatPtr& ph = nullptr,
                                     const platform::TextFormatPtr& vi = nullptr);
    static void fixFontLocalizeTextInput(platform::FontStylesTarget& input, const platform::TextFormatPtr& en = nullptr,
                                         const platform::TextFormatPtr& km = nullptr,
                                         const platform::TextFormatPtr& my = nullptr);
    static QString fixLocalizeLabelByNickName(platform::FontStylesTarget& label, const QString& nickName = {},
                                              const platform::TextFormatPtr& en = nullptr,
                                              const platform::TextFormatPtr& km = nullptr,
                                              const platform::TextFormatPtr& my = nullptr,
                                              const platform::TextFormatPtr& ph = nullptr,
                                              const platform::TextFormatPtr& vi = nullptr);

    // Any text control: text fields, labels, text inputs.
    static QString fixLocalizeNickName(platform::DisplayObject* target, const QString& nickName,
                                       const QString& fontKm = FONT_KM, const QString& fontMy = FONT_MY,
                                       const QString& fontEn = FONT_EN);

    static void alignNickNameByLang(platform::DisplayObject& target, double posYKm = -12, double posYMy = -12,
                                    double posYEn = -3);
    static void alignTextByLang(platform::DisplayObject& target, double posYKm = -12, double posYMy = -12,
                                double posYEn = -3);

    // A new format of the font: size 13, black, framework defaults otherwise.
    static platform::TextFormatPtr defaultFormat(const QString& font);

private:
    static void takeCodes();
};

} // namespace mirvo
