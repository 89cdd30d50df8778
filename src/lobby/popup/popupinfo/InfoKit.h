#pragma once

// Small pieces the player-information popups (mail, VIP club, rankings,
// events, banners, guide articles) share: art by name, text fields and the
// one rule for links that may leave the app.
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby::info {

platform::TexturePtr texture(IPreloader* hub, const QString& name);
// An image of the named texture at its own size (empty when the name is unknown).
std::shared_ptr<platform::Image> image(IPreloader* hub, const QString& name);
// A nine-slice image stretched to the size.
std::shared_ptr<platform::Image> sliced(IPreloader* hub, const QString& name, QRectF grid, double w, double h);

platform::TextFormatPtr format(const QString& font, double size, QColor color = Qt::white,
                               const QString& align = QStringLiteral("center"));
std::shared_ptr<platform::TextField> text(double w, double h, const QString& content, const platform::TextFormatPtr& f);

// The current app language code ("vi", "en", "ph", "km", "my").
QString lang();

// Only http or https addresses with a host may be opened from server texts.
bool isOpenableLink(const QString& url);
// Opens the address outside the app when it passes the rule above.
bool openLink(const QString& url);

} // namespace mirvo::lobby::info
