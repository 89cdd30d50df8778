#pragma once

// Small builders the profile and settings popups share: per-script text
// styles, texts that shrink to their box, pictures by name, a labelled
// button plate, the service-address check of calls that carry secrets.
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class AssetManager;
}

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby::kit {

inline const QString LATIN = QStringLiteral("UTM Swiss Condensed");
inline const QString LATIN_BOLD = QStringLiteral("UTM Swiss CondensedBold");
inline const QString KHMER = QStringLiteral("KhmerOS");
inline const QString MYANMAR = QStringLiteral("Padauk");

platform::TextFormatPtr format(const QString& font, double size, QColor color = Qt::white,
                               const QString& align = QStringLiteral("center"));

// The three styles of one text: Latin, Khmer, Myanmar.
struct Styles {
    platform::TextFormatPtr en, km, my;
};
Styles styles(double en, double km, double my, QColor color = Qt::white, const QString& align = QStringLiteral("center"),
              const QString& latin = LATIN);

// A text in a fixed box whose font shrinks until the text fits.
std::shared_ptr<platform::TextField> text(double width, double height, const QString& value = {});
// The current language's style (fixFontLocalizeLabel).
void styleByLanguage(platform::TextField& field, const Styles& s);
// The style of the script the text is written in.
void styleByScript(platform::TextField& field, const QString& value, const Styles& s);

std::shared_ptr<platform::Image> image(platform::AssetManager* assets, const QString& name);
// A stretched panel: the nine-slice grid when the picture holds it, else its
// middle third each way.
std::shared_ptr<platform::Image> panel(platform::AssetManager* assets, const QString& name, double width, double height,
                                       const QRectF& grid = QRectF(33, 20, 44, 360));

// A plate picture with a centred label; its origin is the plate's centre.
struct LabelButton {
    std::shared_ptr<platform::Sprite> root;
    std::shared_ptr<platform::Image> plate;
    std::shared_ptr<platform::TextField> label;
};
LabelButton labelButton(platform::AssetManager* assets, const QString& plate, double width, double height,
                        double labelInset = 14);

// Calls that carry a password or account data go over HTTPS only.
bool serviceIsHttps(IPreloader* hub);

// A tap through the common touch feedback (acts when the touch ends).
void onTap(const platform::DisplayObjectPtr& target, std::function<void()> action, double baseScale = 1);

} // namespace mirvo::lobby::kit
