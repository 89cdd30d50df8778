#pragma once

// The few builders every popup's kit starts from: a game text, a texture
// and a text format.
#include "general/contract/IPreloader.h"
#include "platform/display/TextFormat.h"
#include "platform/display/Texture.h"

#include <QColor>
#include <QString>

namespace mirvo::lobby::popupkit {

// The game's text of the key in the current language, or the key itself.
QString text(IPreloader* hub, const QString& key);
platform::TexturePtr texture(IPreloader* hub, const QString& name);
platform::TextFormatPtr format(const QString& font, double size, QColor color = Qt::white,
                               const QString& align = QStringLiteral("center"));

} // namespace mirvo::lobby::popupkit
