/*
 * Builds a table of named sub-textures from a JSON description and looks them up by exact name or
 * by prefix. The constructor feeds each usable entry to addRegion, which has Texture cut the
 * region out of the shared picture, so the entries reuse its pixels. The table is ordered by name,
 * and the prefix lookups depend on that order. Disposal ends the regions and the picture together.
 */
#include "platform/display/TextureAtlas.h"

#include <QJsonArray>

namespace platform {

TextureAtlas::TextureAtlas(TexturePtr texture, const QJsonObject& description) : m_texture(std::move(texture))
{
    const QJsonObject root = description.value(QStringLiteral("textureAtlas")).toObject();
    for (const QJsonValue& v : root.value(QStringLiteral("regions")).toArray()) {
        const QJsonObject r = v.toObject();
        const QString name = r.value(QStringLiteral("name")).toString();
        // An entry without a name could never be looked up, so it is skipped and the rest still
        // load.
        if (name.isEmpty())
            continue;
        const QRectF region(r.value(QStringLiteral("x")).toDouble(), r.value(QStringLiteral("y")).toDouble(),
                            r.value(QStringLiteral("width")).toDouble(), r.value(QStringLiteral("height")).toDouble());
        std::optional<QRectF> frame;
        // frameWidth alone decides whether there is a frame; other frame numbers that are absent
        // read as 0. With a 120 x 48 region and a 124 x 52 frame, the texture reports 124 x 52.
        if (r.contains(QStringLiteral("frameWidth")))
            frame = QRectF(r.value(QStringLiteral("frameX")).toDouble(), r.value(QStringLiteral("frameY")).toDouble(),
                           r.value(QStringLiteral("frameWidth")).toDouble(),
                           r.value(QStringLiteral("frameHeight")).toDouble());
        addRegion(name, region, frame);
    }
}

bool TextureAtlas::isAtlasDescription(const QJsonValue& json)
{
    return json.isObject() && json.toObject().value(QStringLiteral("textureAtlas")).isObject();
}

void TextureAtlas::addRegion(const QString& name, const QRectF& region, std::optional<QRectF> frame)
{
    // When no texture comes back nothing is stored, and an earlier region of the same name stays.
    // Otherwise the new one replaces it.
    if (auto t = Texture::fromTexture(m_texture, region, frame))
        m_regions[name] = std::move(t);
}

void TextureAtlas::removeRegion(const QString& name) { m_regions.erase(name); }

TexturePtr TextureAtlas::getTexture(const QString& name) const
{
    auto it = m_regions.find(name);
    return it == m_regions.end() ? nullptr : it->second;
}

std::vector<TexturePtr> TextureAtlas::getTextures(const QString& prefix) const
{
    std::vector<TexturePtr> out;
    // Names sharing a prefix are neighbours in the ordered map, so the walk starts at the first
    // candidate and stops at the first mismatch. Order is by character, not by number: "walk_10"
    // comes before "walk_2", so animation frames need zero-padded names.
    for (auto it = m_regions.lower_bound(prefix); it != m_regions.end() && it->first.startsWith(prefix); ++it)
        out.push_back(it->second);
    return out;
}

QStringList TextureAtlas::getNames(const QString& prefix) const
{
    QStringList out;
    for (auto it = m_regions.lower_bound(prefix); it != m_regions.end() && it->first.startsWith(prefix); ++it)
        out.push_back(it->first);
    return out;
}

void TextureAtlas::dispose()
{
    // Each region keeps its own rectangle, so disposing the picture alone would leave textures
    // already handed out reporting their old size.
    for (auto& [n, t] : m_regions)
        t->dispose();
    if (m_texture)
        m_texture->dispose();
    m_regions.clear();
}

} // namespace platform
