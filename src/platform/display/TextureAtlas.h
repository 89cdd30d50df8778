#pragma once

#include "platform/display/Texture.h"

#include <QJsonObject>
#include <QStringList>

#include <map>
#include <memory>

namespace platform {

// Named regions of one texture.
//
// Description format (JSON, the file beside the picture with the same base
// name, e.g. "ui.json" + "ui.png"):
//   { "textureAtlas": {
//       "image": "ui.png",                       // informative
//       "regions": [
//         { "name": "btn_ok", "x": 0, "y": 0, "width": 120, "height": 48,
//           "frameX": -2, "frameY": -2, "frameWidth": 124, "frameHeight": 52 }  // frame optional
//       ] } }
// frameX/frameY are the negative offsets of a trimmed region inside its
// untrimmed frame.
class TextureAtlas {
public:
    TextureAtlas(TexturePtr texture, const QJsonObject& description = {});

    static bool isAtlasDescription(const QJsonValue& json);

    void addRegion(const QString& name, const QRectF& region, std::optional<QRectF> frame = std::nullopt);
    void removeRegion(const QString& name);
    TexturePtr getTexture(const QString& name) const;
    // Regions whose names start with prefix, in name order.
    std::vector<TexturePtr> getTextures(const QString& prefix = {}) const;
    QStringList getNames(const QString& prefix = {}) const;
    const TexturePtr& texture() const { return m_texture; }
    void dispose();

private:
    TexturePtr m_texture;
    std::map<QString, TexturePtr> m_regions;
};

} // namespace platform
