#pragma once

// The few pieces every popup's kit starts from: a game text, a texture, a
// text format, the web service behind the busy overlay.
#include "general/contract/IPreloader.h"
#include "platform/display/TextFormat.h"
#include "platform/display/Texture.h"

#include <QColor>
#include <QString>

namespace mirvo {
class IWebService;
}

namespace mirvo::lobby {
class PopupManager;
}

namespace mirvo::lobby::popupkit {

// The game's text of the key in the current language, or the key itself.
QString text(IPreloader* hub, const QString& key);
platform::TexturePtr texture(IPreloader* hub, const QString& name);
platform::TextFormatPtr format(const QString& font, double size, QColor color = Qt::white,
                               const QString& align = QStringLiteral("center"));
// The web service with the busy overlay shown; without one, null and no overlay.
IWebService* busyService(IPreloader* hub, PopupManager* manager);

} // namespace mirvo::lobby::popupkit
