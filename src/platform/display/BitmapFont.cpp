#include "platform/display/BitmapFont.h"

#include <QRegularExpression>

#include <cmath>

namespace platform {

namespace {

QHash<QString, QString> parseLine(const QString& line, QString& tag)
{
    QHash<QString, QString> out;
    static const QRegularExpression re(QStringLiteral(R"re((\w+)=("([^"]*)"|\S+))re"));
    const int sp = line.indexOf(QLatin1Char(' '));
    tag = sp < 0 ? line : line.left(sp);
    auto it = re.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        out.insert(m.captured(1), m.captured(3).isNull() ? m.captured(2) : m.captured(3));
    }
    return out;
}

QHash<QString, BitmapFontPtr>& registry()
{
    static QHash<QString, BitmapFontPtr> fonts;
    return fonts;
}

} // namespace

BitmapFontPtr BitmapFont::fromText(const TexturePtr& texture, const QByteArray& description)
{
    if (!texture)
        return nullptr;
    auto font = std::make_shared<BitmapFont>();
    std::vector<std::tuple<uint, uint, double>> kernings;
    for (const QByteArray& raw : description.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        QString tag;
        const auto kv = parseLine(line, tag);
        if (tag == QLatin1String("info")) {
            font->m_name = kv.value(QStringLiteral("face"));
            font->m_size = std::abs(kv.value(QStringLiteral("size")).toDouble());
        } else if (tag == QLatin1String("common")) {
            font->m_lineHeight = kv.value(QStringLiteral("lineHeight")).toDouble();
            font->m_baseline = kv.value(QStringLiteral("base")).toDouble();
        } else if (tag == QLatin1String("page") && kv.value(QStringLiteral("id")).toInt() == 0) {
            font->m_pageFile = kv.value(QStringLiteral("file"));
        } else if (tag == QLatin1String("char")) {
            if (kv.value(QStringLiteral("page")).toInt() != 0)
                continue;
            const uint id = kv.value(QStringLiteral("id")).toUInt();
            Char c;
            const QRectF region(kv.value(QStringLiteral("x")).toDouble(), kv.value(QStringLiteral("y")).toDouble(),
                                kv.value(QStringLiteral("width")).toDouble(),
                                kv.value(QStringLiteral("height")).toDouble());
            if (region.width() > 0 && region.height() > 0)
                c.texture = Texture::fromTexture(texture, region);
            c.xOffset = kv.value(QStringLiteral("xoffset")).toDouble();
            c.yOffset = kv.value(QStringLiteral("yoffset")).toDouble();
            c.xAdvance = kv.value(QStringLiteral("xadvance")).toDouble();
            font->m_chars[id] = c;
        } else if (tag == QLatin1String("kerning")) {
            kernings.emplace_back(kv.value(QStringLiteral("first")).toUInt(), kv.value(QStringLiteral("second")).toUInt(),
                                  kv.value(QStringLiteral("amount")).toDouble());
        }
    }
    if (font->m_chars.empty())
        return nullptr;
    for (auto& [first, second, amount] : kernings)
        if (auto it = font->m_chars.find(second); it != font->m_chars.end())
            it->second.kerning.insert(first, amount);
    if (font->m_size <= 0)
        font->m_size = font->m_lineHeight > 0 ? font->m_lineHeight : 16;
    if (font->m_lineHeight <= 0)
        font->m_lineHeight = font->m_size;
    return font;
}

const BitmapFont::Char* BitmapFont::getChar(uint id) const
{
    auto it = m_chars.find(id);
    return it == m_chars.end() ? nullptr : &it->second;
}

std::vector<BitmapFont::Glyph> BitmapFont::arrange(const QString& text, double width, double height, double size,
                                                   const QString& hAlign, const QString& vAlign, bool wrap,
                                                   bool autoScale, double leading) const
{
    if (size <= 0)
        size = m_size;
    for (;;) {
        const double scale = size / m_size;
        const double lineH = (m_lineHeight + leading) * scale;
        struct Line {
            std::vector<Glyph> glyphs;
            double width = 0;
        };
        std::vector<Line> lines(1);
        double x = 0;
        uint prev = 0;
        int lastSpaceGlyph = -1;
        const auto ucs = text.toUcs4();
        for (uint ch : ucs) {
            if (ch == '\n' || ch == '\r' || ch == 0x2028) {
                lines.back().width = x;
                lines.emplace_back();
                x = 0;
                prev = 0;
                lastSpaceGlyph = -1;
                continue;
            }
            const Char* c = getChar(ch);
            if (!c)
                continue;
            x += c->kerning.value(prev, 0) * scale;
            if (ch == ' ')
                lastSpaceGlyph = int(lines.back().glyphs.size());
            if (c->texture)
                lines.back().glyphs.push_back({c->texture, QRectF(x + c->xOffset * scale, c->yOffset * scale,
                                                                  c->texture->width() * scale,
                                                                  c->texture->height() * scale)});
            else
                lines.back().glyphs.push_back({nullptr, QRectF(x, 0, 0, 0)});
            x += c->xAdvance * scale;
            prev = ch;
            if (wrap && x > width && lastSpaceGlyph > 0) {
                // Move the word after the last space to a new line.
                Line& cur = lines.back();
                Line next;
                const double shift = cur.glyphs[lastSpaceGlyph].rect.x() + getChar(' ')->xAdvance * scale;
                for (std::size_t i = lastSpaceGlyph + 1; i < cur.glyphs.size(); ++i) {
                    Glyph g = cur.glyphs[i];
                    g.rect.translate(-shift, 0);
                    next.glyphs.push_back(g);
                }
                cur.glyphs.resize(lastSpaceGlyph);
                cur.width = cur.glyphs.empty() ? 0 : shift - getChar(' ')->xAdvance * scale;
                x -= shift;
                lines.push_back(std::move(next));
                lastSpaceGlyph = -1;
            }
        }
        lines.back().width = x;
        double maxW = 0;
        for (const Line& l : lines)
            maxW = std::max(maxW, l.width);
        const double totalH = lines.size() * lineH - leading * scale;
        if (autoScale && size > 4 && (maxW > width || totalH > height)) {
            size -= 1;
            continue;
        }
        std::vector<Glyph> out;
        double y = 0;
        if (vAlign == QLatin1String("center"))
            y = (height - totalH) / 2;
        else if (vAlign == QLatin1String("bottom"))
            y = height - totalH;
        for (const Line& l : lines) {
            double dx = 0;
            if (hAlign == QLatin1String("center"))
                dx = (width - l.width) / 2;
            else if (hAlign == QLatin1String("right"))
                dx = width - l.width;
            for (const Glyph& g : l.glyphs)
                if (g.texture)
                    out.push_back({g.texture, g.rect.translated(dx, y)});
            y += lineH;
        }
        return out;
    }
}

void BitmapFont::registerFont(const BitmapFontPtr& font, const QString& name)
{
    if (!font)
        return;
    registry().insert(name.isEmpty() ? font->name() : name, font);
}

void BitmapFont::unregisterFont(const QString& name) { registry().remove(name); }

BitmapFontPtr BitmapFont::getFont(const QString& name) { return registry().value(name); }

} // namespace platform
