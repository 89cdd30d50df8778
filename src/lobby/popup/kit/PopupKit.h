#pragma once

// The popup kit: the pieces several Lobby popups share, in one namespace.
// This part holds texts, text formats and text fields; PopupArt.h the
// pictures, skeletons and plates; FormKit.h the input rules; ServerData.h
// the links out of server texts.
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <QColor>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace mirvo {
class IWebService;
}

namespace platform {
class FontStylesTarget;
class TextInput;
} // namespace platform

namespace mirvo::lobby {
class PopupManager;
}

namespace mirvo::lobby::kit {

inline const QString LATIN = QStringLiteral("UTM Swiss Condensed");
inline const QString LATIN_BOLD = QStringLiteral("UTM Swiss CondensedBold");
inline const QString KHMER = Localize::FONT_KM;
inline const QString MYANMAR = Localize::FONT_MY;

// The game's text of the key in the current language, or the key itself.
QString text(IPreloader* hub, const QString& key);
// The current app language code ("vi", "en", "ph", "km", "my").
QString language();

platform::TextFormatPtr format(const QString& font, double size, QColor color = Qt::white,
                               const QString& align = QStringLiteral("center"));
// The current language's face: the Latin font, or the Khmer / Myanmar face
// (at its own size when one is given).
platform::TextFormatPtr scriptFormat(const QString& latinFont, double size, QColor color,
                                     const QString& align = QStringLiteral("center"), double sizeKm = 0,
                                     double sizeMy = 0);

// The three styles of one text: Latin, Khmer, Myanmar.
struct Styles {
    platform::TextFormatPtr en, km, my;
};
Styles styles(double en, double km, double my, QColor color = Qt::white, const QString& align = QStringLiteral("center"),
              const QString& latin = LATIN);
// The current language's style of the three.
void applyStyles(platform::FontStylesTarget& target, const Styles& s);
void applyInputStyles(platform::TextInput& input, const Styles& s);
// As applyStyles, on a private copy: the shared styles stay as built.
void styleByLanguage(platform::TextField& field, const Styles& s);
// The style of the script the text is written in.
void styleByScript(platform::TextField& field, const QString& value, const Styles& s);

// A text field in the format that takes no touches.
std::shared_ptr<platform::TextField> field(double width, double height, const QString& value,
                                           const platform::TextFormatPtr& f);
// A text field whose style follows the current language: `latin` for
// English and the default, the Khmer and Myanmar faces at their sizes.
std::shared_ptr<platform::TextField> languageField(double width, double height, const QString& value,
                                                   const QString& latin, double latinSize, double kmSize,
                                                   double mySize, QColor color = Qt::white,
                                                   const QString& align = QStringLiteral("center"));
// A text in a fixed box whose font shrinks until the text fits.
std::shared_ptr<platform::TextField> fitText(double width, double height, const QString& value = {});

// The web service with the busy overlay shown; without one, null and no overlay.
IWebService* busyService(IPreloader* hub, PopupManager* manager);

// The text a coin-history date shows: up to its first ".".
QString historyDate(const QJsonValue& cd);

} // namespace mirvo::lobby::kit
