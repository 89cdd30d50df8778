/*
 * Builds a font from a text description and one texture, and lays strings out as positioned glyph
 * pictures. fromText cuts the description into lines, parseLine splits each into a tag and
 * key=value views, and the tag decides which part of the font is filled. arrange only reads the
 * finished font: it places glyphs line by line, wraps, shrinks when asked and finally shifts each
 * line by the alignment. A table shared by the whole process maps names to fonts and keeps them
 * alive while they are registered.
 */
#include "platform/display/BitmapFont.h"

#include <QByteArrayView>

#include <cctype>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

namespace {

// One line of a font description: its tag and its key=value pairs, as views
// into the description. A value is quoted (and may hold spaces) or runs to
// the next space. A description is read as it comes, without a pattern
// engine: a module's fonts are read before its first frame.
struct Line {
    QByteArrayView tag;
    std::vector<std::pair<QByteArrayView, QByteArrayView>> values;

    // The first of duplicate keys wins. A missing key gives an empty view, which text() turns into
    // an empty string and number() into 0.
    QByteArrayView value(QByteArrayView key) const
    {
        for (const auto& [k, v] : values)
            if (k == key)
                return v;
        return {};
    }
    QString text(QByteArrayView key) const { return QString::fromUtf8(value(key)); }
    // A number that is not one reads as 0.
    template <class T>
    T number(QByteArrayView key) const
    {
        QByteArrayView v = value(key);
        // std::from_chars accepts no leading plus, so it is cut off first.
        if (v.startsWith('+'))
            v = v.sliced(1);
        T n{};
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // The whole value must be one number in range: read as int, 12 gives 12, while 12px, 12.5
        // and an empty value give 0.
        if (ec != std::errc() || end != v.data() + v.size())
            return T{};
        // std::from_chars also accepts inf and nan, which would spread through the layout sums.
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(n))
                return T{};
        return n;
    }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// Bytes with the high bit set count as word characters, so a key may hold UTF-8 text. The cast
// keeps them in the range std::isalnum accepts.
bool isWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

// Fills out with views into line, so the description must outlive it. "char id=48 x=0" gives the
// tag char and the pairs id/48 and x/0. The caller passes the same Line every time, so old pairs
// are cleared first.
void parseLine(QByteArrayView line, Line& out)
{
    out.values.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && !isSpace(line[i]))
        ++i;
    out.tag = line.first(i);
    while (i < n) {
        if (!isWord(line[i])) {
            ++i;
            continue;
        }
        const qsizetype key = i;
        while (i < n && isWord(line[i]))
            ++i;
        // A word with no equals sign directly after it is dropped; i has already passed it, so the
        // loop still advances.
        if (i >= n || line[i] != '=')
            continue;
        const QByteArrayView name = line.sliced(key, i - key);
        ++i;
        if (i < n && line[i] == '"') {
            const qsizetype close = line.indexOf('"', i + 1);
            // Without a closing quote the value is read like an unquoted one and keeps its opening
            // quote.
            if (close >= 0) {
                out.values.emplace_back(name, line.sliced(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
        }
        const qsizetype value = i;
        while (i < n && !isSpace(line[i]))
            ++i;
        if (i > value)
            out.values.emplace_back(name, line.sliced(value, i - value));
    }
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
    // Kerning waits until all characters are read, since a pair may be listed before the character
    // it is stored with.
    std::vector<std::tuple<uint, uint, double>> kernings;
    const QByteArrayView all(description);
    Line kv;
    for (qsizetype from = 0; from < all.size();) {
        qsizetype to = all.indexOf('\n', from);
        if (to < 0)
            to = all.size();
        QByteArrayView line = all.sliced(from, to - from).trimmed();
        from = to + 1;
        if (line.isEmpty())
            continue;
        parseLine(line, kv);
        if (kv.tag == "info") {
            font->m_name = kv.text("face");
            font->m_size = std::abs(kv.number<double>("size"));
        } else if (kv.tag == "common") {
            font->m_lineHeight = kv.number<double>("lineHeight");
            font->m_baseline = kv.number<double>("base");
        } else if (kv.tag == "page" && kv.number<int>("id") == 0) {
            font->m_pageFile = kv.text("file");
        } else if (kv.tag == "char") {
            if (kv.number<int>("page") != 0)
                continue;
            const uint id = kv.number<uint>("id");
            Char c;
            const QRectF region(kv.number<double>("x"), kv.number<double>("y"), kv.number<double>("width"),
                                kv.number<double>("height"));
            // An empty region, as a space may have, leaves the texture null; the character is
            // still kept for its advance.
            if (region.width() > 0 && region.height() > 0)
                c.texture = Texture::fromTexture(texture, region);
            c.xOffset = kv.number<double>("xoffset");
            c.yOffset = kv.number<double>("yoffset");
            c.xAdvance = kv.number<double>("xadvance");
            font->m_chars[id] = c;
        } else if (kv.tag == "kerning") {
            kernings.emplace_back(kv.number<uint>("first"), kv.number<uint>("second"), kv.number<double>("amount"));
        }
    }
    if (font->m_chars.empty())
        return nullptr;
    // Stored with the second character, keyed by the first: first=49 second=48 amount=-2 moves 48
    // two units left when it follows 49. A pair whose second character is unknown is dropped.
    for (auto& [first, second, amount] : kernings)
        if (auto it = font->m_chars.find(second); it != font->m_chars.end())
            it->second.kerning.insert(first, amount);
    // arrange divides by m_size, so it must end up positive: the line height stands in for it,
    // then 16.
    if (font->m_size <= 0)
        font->m_size = font->m_lineHeight > 0 ? font->m_lineHeight : 16;
    if (font->m_lineHeight <= 0)
        font->m_lineHeight = font->m_size;
    return font;
}

// The pointer leads into the font's own map, so it must not be kept longer than the font.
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
    // Each pass lays out the whole text at one size, then either returns or starts again one unit
    // smaller.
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
            // A character the font lacks takes no room and leaves prev alone, so its neighbours
            // are kerned as if adjacent.
            if (!c)
                continue;
            x += c->kerning.value(prev, 0) * scale;
            // Taken before the push, so it is the index the space's own glyph is about to get.
            if (ch == ' ')
                lastSpaceGlyph = int(lines.back().glyphs.size());
            // A character without a picture still gets an entry: wrapping needs the position of a
            // space. These entries are left out of the result.
            if (c->texture)
                lines.back().glyphs.push_back({c->texture, QRectF(x + c->xOffset * scale, c->yOffset * scale,
                                                                  c->texture->width() * scale,
                                                                  c->texture->height() * scale)});
            else
                lines.back().glyphs.push_back({nullptr, QRectF(x, 0, 0, 0)});
            x += c->xAdvance * scale;
            prev = ch;
            // Lines break only at spaces, so a single word wider than the box runs over. A space
            // at index 0 does not count, as breaking there would leave an empty line behind.
            if (wrap && x > width && lastSpaceGlyph > 0) {
                // Move the word after the last space to a new line.
                Line& cur = lines.back();
                Line next;
                // With width 100 and scale 1, take a pictureless space at x=80 with advance 10,
                // then a letter at 90 with advance 15. x reaches 105, shift is 90, the letter
                // moves to 0, the old line's width becomes 80 and x goes on from 15.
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
        // Leading counts only between lines: three lines of height 36 with leading 4 at scale 1
        // take 3 * 40 - 4 = 116.
        const double totalH = lines.size() * lineH - leading * scale;
        // Shrinking stops once size is 4 or less, so text that still does not fit is returned
        // overflowing.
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
    // A font already registered under the same name is replaced.
    registry().insert(name.isEmpty() ? font->name() : name, font);
}

void BitmapFont::unregisterFont(const QString& name) { registry().remove(name); }

BitmapFontPtr BitmapFont::getFont(const QString& name) { return registry().value(name); }

} // namespace platform
