/*
 * Lays out a box of text and draws it, either shaped by Qt or as positioned glyph pictures from a
 * bitmap font. Setters that change something mark the field dirty, and layout() does the work
 * later, when a measurement or a drawing needs it. The format object can be edited from outside,
 * so layout() also compares it with the copy it last used. Afterwards a null m_layout means the
 * bitmap path was taken, and the measuring and drawing code branches on that. Qt glyph positions
 * are stored without the vertical alignment, which m_offset adds at each use.
 */
#include "platform/display/TextField.h"

#include "platform/display/BitmapFont.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/LineBreaks.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/Texture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace platform {

namespace {
// Where a picture drawn into `target` is not transparent.
QRectF opaquePart(const Texture& texture, const QRectF& target)
{
    const QImage& img = texture.image();
    // A region with fractional edges is widened to whole pixels, then clipped so that pixel() is
    // not asked for a point outside the image.
    const QRect area = texture.region().toAlignedRect().intersected(img.rect());
    // The bounds start inside out, so the first hit sets all four, and no hit leaves right < left.
    int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1, bottom = area.top() - 1;
    // Pixels with alpha 16 or less count as empty, so a faint fringe does not widen the result.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(img.pixel(x, y)) > 16) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // An empty area must leave here, since its width and height are divisors below.
    if (right < left || area.isEmpty())
        return {};
    // Scales image pixels to target units. With a 10 pixel wide area drawn 20 wide, sx is 2;
    // opaque columns 3 to 6 then start 6 units in and are (6 - 3 + 1) * 2 = 8 wide.
    const double sx = target.width() / area.width(), sy = target.height() / area.height();
    return QRectF(target.x() + (left - area.left()) * sx, target.y() + (top - area.top()) * sy,
                  (right - left + 1) * sx, (bottom - top + 1) * sy);
}
} // namespace

TextField::TextField(double width, double height, const QString& text, const TextFormat& format)
    : TextField(width, height, text, makeTextFormat(format))
{
}

// A null format is replaced by a default one, here and in setFormat, so m_format can be
// dereferenced everywhere without a check.
TextField::TextField(double width, double height, const QString& text, TextFormatPtr format)
    : m_text(text), m_format(format ? std::move(format) : makeTextFormat()), m_w(width), m_h(height)
{
}

// Defined here because the header only forward-declares QTextLayout, and unique_ptr needs the
// complete type to delete it.
TextField::~TextField() = default;

void TextField::setText(const QString& text) { if (text != m_text) { m_text = text; invalidate(); } }
void TextField::setFormat(TextFormatPtr f)
{
    m_format = f ? std::move(f) : makeTextFormat();
    invalidate();
}
void TextField::setFormat(const TextFormat& f) { setFormat(makeTextFormat(f)); }
// Edits a copy and installs it as a new object, which leaves the shared one untouched. If the edit
// changes nothing, such as setting size 12 on a size 12 format, the field stays attached to the
// shared format.
void TextField::changeFormat(const std::function<void(TextFormat&)>& change)
{
    TextFormat f = *m_format;
    change(f);
    if (!(f == *m_format))
        setFormat(f);
}
void TextField::setFontName(const QString& n) { changeFormat([&](TextFormat& f) { f.font = n; }); }
void TextField::setFontSize(double s) { changeFormat([&](TextFormat& f) { f.size = s; }); }
void TextField::setColor(QColor c) { changeFormat([&](TextFormat& f) { f.color = c; }); }
void TextField::setBold(bool on) { changeFormat([&](TextFormat& f) { f.bold = on; }); }
void TextField::setHorizontalAlign(const QString& a) { changeFormat([&](TextFormat& f) { f.horizontalAlign = a; }); }
void TextField::setVerticalAlign(const QString& a) { changeFormat([&](TextFormat& f) { f.verticalAlign = a; }); }
// layout() writes a grown size into m_w and m_h, so a field set back to None keeps its last
// laid-out size, not the one it was constructed with.
void TextField::setAutoSize(AutoSize a) { if (a != m_autoSize) { m_autoSize = a; invalidate(); } }
void TextField::setWordWrap(bool on) { if (on != m_wordWrap) { m_wordWrap = on; invalidate(); } }
void TextField::setAutoScale(bool on) { if (on != m_autoScale) { m_autoScale = on; invalidate(); } }

void TextField::setWidth(double w)
{
    // The box changes; the scale stays (as a label's width is its box).
    const double box = scaleX() != 0 ? w / std::abs(scaleX()) : w;
    // An equal size is ignored only while the layout is current. A width of 200 at scale 2 or -2
    // gives a box of 100; at scale 0 the width is taken as the box.
    if (box == m_w && !m_dirty)
        return;
    m_w = box;
    invalidate();
}

void TextField::setHeight(double h)
{
    const double box = scaleY() != 0 ? h / std::abs(scaleY()) : h;
    if (box == m_h && !m_dirty)
        return;
    m_h = box;
    invalidate();
}

// A box that does not follow its text has its size without laying the text
// out: nothing is measured before it is drawn.
double TextField::fieldWidth() const
{
    // With any auto size the layout may rewrite m_w, so it has to be brought up to date even from
    // this const getter.
    if (m_autoSize != AutoSize::None)
        const_cast<TextField*>(this)->layout();
    return m_w;
}

double TextField::fieldHeight() const
{
    if (m_autoSize != AutoSize::None)
        const_cast<TextField*>(this)->layout();
    return m_h;
}

// Reads m_laidOutFormat, not m_format, so layout() must copy the format before calling this.
QFont TextField::makeFont(double size) const
{
    QFont f = FontRegistry::font(m_laidOutFormat.font, size, m_text, m_laidOutFormat.bold);
    f.setItalic(m_laidOutFormat.italic);
    f.setUnderline(m_laidOutFormat.underline);
    return f;
}

namespace {
// How far a line's glyphs reach above and below its baseline.
std::pair<double, double> inkAboveBelow(const QTextLine& line)
{
    double up = 0, down = 0;
    // The baseline and the glyph positions are both in layout coordinates, so the result does not
    // depend on where the line currently stands.
    const double baseline = line.position().y() + line.ascent();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const auto glyphs = run.glyphIndexes();
        const auto positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF g = font.boundingRect(glyphs[i]);
            if (g.isEmpty())
                continue;
            // y grows downwards and g.top() is negative above the baseline: with baseline and
            // position at 20, a top of -15 gives 15 up and a bottom of 4 gives 4 down.
            up = std::max(up, baseline - (positions[i].y() + g.top()));
            down = std::max(down, positions[i].y() + g.bottom() - baseline);
        }
    }
    return {up, down};
}
} // namespace

namespace {
// Counts calls of layOut(), so each shrinking step of autoScale adds one, while bitmap text adds
// none.
std::uint64_t s_layouts = 0;
}

std::uint64_t TextField::layoutsMade() { return s_layouts; }

// Works in two passes: the first breaks the text into lines and finds the widest, the second
// stacks them. All lines stay at x = 0 here; layout() aligns them once the box width is final.
QSizeF TextField::layOut(QTextLayout& tl, const QFont& font, double wrapWidth) const
{
    ++s_layouts;
    tl.setFont(font);
    QTextOption opt;
    // A wrapWidth of 0 means no wrapping. When wrapping, a word too long for the line is broken
    // inside instead of running out of the box.
    opt.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    tl.setTextOption(opt);
    const QFontMetricsF fm(font);
    const double leading = m_laidOutFormat.leading;
    double maxW = 0;
    tl.beginLayout();
    for (;;) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        // A line holds no text until it has a width: without wrapping it
        // gets room for the whole line.
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e7);
        line.setPosition(QPointF(0, 0));
        // The natural width is that of the text itself, so the huge width given to unwrapped lines
        // does not leak into the result.
        maxW = std::max(maxW, line.naturalTextWidth());
    }
    tl.endLayout();
    // Lines follow each other by their height plus the line spacing. A
    // negative spacing draws them closer, but never so close that the
    // glyphs of two lines run into each other (scripts with tall stacks
    // have line boxes of very different sizes in different faces).
    double y = 0;
    std::pair<double, double> previousInk;
    for (int i = 0; i < tl.lineCount(); ++i) {
        QTextLine line = tl.lineAt(i);
        // Ink is measured only for negative spacing, the one case that uses it.
        const std::pair<double, double> ink = leading < 0 ? inkAboveBelow(line) : std::pair<double, double>{};
        if (i > 0 && leading < 0) {
            const QTextLine above = tl.lineAt(i - 1);
            // The smallest y that keeps one pixel between the inks. If the line above is at 0 with
            // ascent 20 and ink 5 below its baseline, and this line has ascent 20 and ink 15
            // above, it is 0 + 20 + 5 + 15 + 1 - 20 = 21; a y of 15 is raised to that.
            const double touching = above.position().y() + above.ascent() + previousInk.second + ink.first + 1
                                    - line.ascent();
            y = std::max(y, touching);
        }
        line.setPosition(QPointF(0, y));
        previousInk = ink;
        y += line.height() + leading;
    }
    // The spacing after the last line is not part of the block: three lines of height 20 with
    // leading 5 add up to 75 and give 70.
    if (tl.lineCount() > 0)
        y -= leading;
    // If there are no lines, the font's height stands in for the text height.
    return QSizeF(maxW, std::max(y, tl.lineCount() ? y : fm.height()));
}

void TextField::layout()
{
    // The comparison catches edits made directly to the shared format object, which do not set
    // m_dirty.
    if (!m_dirty && *m_format == m_laidOutFormat)
        return;
    m_dirty = false;
    // Must come before makeFont() and layOut(), which read this copy.
    m_laidOutFormat = *m_format;
    m_glyphs.clear();
    m_runs.clear();
    // drawRun() checks only the number of runs, so extents left from an earlier text with as many
    // runs would be taken as valid if they were not cleared here.
    m_runInk.clear();
    m_bitmapFont = BitmapFont::getFont(m_laidOutFormat.font);
    if (m_bitmapFont) {
        layoutBitmap();
        return;
    }
    // QTextLayout breaks lines at the Unicode line separator, not at '\n' or '\r'. The replacement
    // is made in a copy, so text() still returns what was set.
    QString shown = m_text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    const bool growW = m_autoSize == AutoSize::Horizontal || m_autoSize == AutoSize::BothDirections;
    const bool growH = m_autoSize == AutoSize::Vertical || m_autoSize == AutoSize::BothDirections;
    const double pad = 2; // a small gutter so glyph overhangs are not cut
    // Zero stands for no wrapping, so a very narrow box is held at 1 instead of dropping to zero
    // or below: a box of 100 wraps at 96, a box of 3 at 1.
    const double wrap = (!growW && m_wordWrap) ? std::max(1.0, m_w - 2 * pad) : 0;
    if (wrap > 0)
        shown = markKhmerWordBreaks(shown);
    m_layout = std::make_unique<QTextLayout>(shown);
    double size = m_laidOutFormat.size;
    m_font = makeFont(size);
    m_textSize = layOut(*m_layout, m_font, wrap);
    // Shrinking needs a box fixed in both directions. It goes down one unit at a time and ends
    // once the size is 4 or less, even if the text still does not fit, so size 12 costs at most
    // eight more layouts.
    if (m_autoScale && !growW && !growH) {
        while (size > 4 && (m_textSize.width() > m_w - 2 * pad || m_textSize.height() > m_h - 2 * pad)) {
            size -= 1;
            m_font = makeFont(size);
            m_layout = std::make_unique<QTextLayout>(shown);
            m_textSize = layOut(*m_layout, m_font, wrap);
        }
    }
    // Has to precede the alignment below, which reads the final box size. A text 57.3 wide gives
    // ceil(61.3) = 62.
    if (growW)
        m_w = std::ceil(m_textSize.width() + 2 * pad);
    if (growH)
        m_h = std::ceil(m_textSize.height() + 2 * pad);
    // Per-line horizontal alignment.
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        QTextLine line = m_layout->lineAt(i);
        const double lw = line.naturalTextWidth();
        double x = pad;
        if (m_laidOutFormat.horizontalAlign == QLatin1String("center"))
            x = (m_w - lw) / 2;
        else if (m_laidOutFormat.horizontalAlign == QLatin1String("right"))
            x = m_w - pad - lw;
        line.setPosition(QPointF(x, line.position().y()));
    }
    // Fetched only after the lines have their final x, because the runs carry the glyph positions
    // with them.
    m_runs = m_layout->glyphRuns();
    m_inkRect = QRectF();
    for (const QGlyphRun& run : m_runs)
        m_inkRect = m_inkRect.united(run.boundingRect());
    double y = pad;
    // Text taller than the box gets a negative y here and sticks out equally at top and bottom.
    if (m_laidOutFormat.verticalAlign == QLatin1String("center"))
        y = (m_h - m_textSize.height()) / 2;
    else if (m_laidOutFormat.verticalAlign == QLatin1String("bottom"))
        y = m_h - pad - m_textSize.height();
    // Only y is offset, since the horizontal alignment is already in the line positions.
    m_offset = QPointF(0, y);
    m_inkRect.translate(m_offset);
}

void TextField::layoutBitmap()
{
    const BitmapFont& font = *m_bitmapFont;
    const bool growW = m_autoSize == AutoSize::Horizontal || m_autoSize == AutoSize::BothDirections;
    const bool growH = m_autoSize == AutoSize::Vertical || m_autoSize == AutoSize::BothDirections;
    const double big = 1e7;
    // A growing direction is given practically endless room and aligned left or top; centered in
    // that room, the glyphs would land millions of units away.
    auto glyphs = font.arrange(m_text, growW ? big : m_w, growH ? big : m_h, m_laidOutFormat.size,
                               growW ? QStringLiteral("left") : m_laidOutFormat.horizontalAlign,
                               growH ? QStringLiteral("top") : m_laidOutFormat.verticalAlign,
                               m_wordWrap && !growW, m_autoScale && !growW && !growH, m_laidOutFormat.leading);
    QRectF r;
    for (const auto& g : glyphs) {
        r = r.united(g.rect);
        m_glyphs.push_back({g.texture, g.rect});
    }
    m_inkRect = r;
    m_textSize = r.size();
    // Uses the right edge, not the width, so space to the left of the first glyph still counts
    // towards the box.
    if (growW)
        m_w = std::ceil(r.right());
    if (growH)
        m_h = std::ceil(r.bottom());
    // Drops any earlier Qt layout and marks the bitmap path for the other methods. The glyph
    // rectangles are used as field coordinates, hence the zero offset.
    m_layout.reset();
    m_offset = QPointF();
}

QRectF TextField::textBounds()
{
    layout();
    if (!m_layout) {
        QRectF r;
        for (const auto& g : m_glyphs)
            r = r.united(g.rect);
        return r;
    }
    QRectF r;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        // Takes the full line box, text width by line height, so it is usually larger than what
        // inkBounds() reports.
        r = r.united(QRectF(line.position().x(), line.position().y(), line.naturalTextWidth(), line.height()));
    }
    return r.translated(m_offset);
}

QRectF TextField::inkBounds()
{
    layout();
    QRectF r;
    if (!m_layout) {
        // Bitmap glyphs: the opaque part of each glyph picture.
        for (const auto& g : m_glyphs)
            if (g.texture && !g.texture->isDisposed())
                r = r.united(opaquePart(*g.texture, g.rect));
        return r;
    }
    // The glyphs' own outlines as shaped, not the line boxes: Khmer and
    // Myanmar faces have tall boxes around much smaller ink.
    for (const QGlyphRun& run : m_runs) {
        const QRawFont font = run.rawFont();
        const auto glyphs = run.glyphIndexes();
        const auto positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF g = font.boundingRect(glyphs[i]);
            if (!g.isEmpty())
                r = r.united(g.translated(positions[i]));
        }
    }
    return r.translated(m_offset);
}

QList<QRectF> TextField::lineInkBounds()
{
    layout();
    QList<QRectF> out;
    // Bitmap text gives an empty list, as its glyphs are not kept by line.
    if (!m_layout)
        return out;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        QRectF r;
        for (const QGlyphRun& run : m_layout->lineAt(i).glyphRuns()) {
            const QRawFont font = run.rawFont();
            const auto glyphs = run.glyphIndexes();
            const auto positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                const QRectF b = font.boundingRect(glyphs[g]);
                if (!b.isEmpty())
                    r = r.united(b.translated(positions[g]));
            }
        }
        // Lines without ink are left out, so an index in the result need not be the line number: a
        // blank line between two words gives two rectangles.
        if (!r.isEmpty())
            out << r.translated(m_offset);
    }
    return out;
}

QFont TextField::drawnFont()
{
    layout();
    return m_font;
}

QRectF TextField::drawnBounds() const
{
    const_cast<TextField*>(this)->layout();
    // render() paints nothing for an empty text, so the box adds no drawn area.
    if (m_text.isEmpty())
        return {};
    // Glyphs may overhang the box (a long word, a tall stack); a pixel more
    // for their smoothed edges.
    return QRectF(0, 0, m_w, m_h).united(m_inkRect.adjusted(-1, -1, 1, 1));
}

QRectF TextField::getBounds(const DisplayObject* targetSpace) const
{
    // Uses the box, not the ink, so glyphs that overhang it do not count here, unlike in
    // drawnBounds().
    return getTransformationMatrix(targetSpace).mapRect(QRectF(0, 0, fieldWidth(), fieldHeight()));
}

void TextField::render(RenderSupport& support)
{
    layout();
    if (m_text.isEmpty())
        return;
    support.apply();
    QPainter* p = support.painter();
    if (!m_layout) {
        // Bitmap glyphs keep their own colours (a tint is not applied).
        for (const auto& g : m_glyphs)
            if (!g.texture->isDisposed())
                p->drawImage(g.rect, g.texture->image(), g.texture->region());
        return;
    }
    // Color is part of the format comparison, so a changed color has already led to a new layout
    // and this copy is current.
    p->setPen(m_laidOutFormat.color);
    // A partial frame draws only the glyphs that reach its area (the
    // ticker's long line in a strip of it); no cull draws all of them.
    std::optional<QRectF> seen;
    if (const QRectF* cull = support.cullRect()) {
        bool invertible = false;
        const QTransform toLocal = support.transform().inverted(&invertible);
        // Brings the cull rectangle into run space: through the base transform, back through the
        // current one, then minus m_offset. Under rotation mapRect gives the enclosing box, which
        // can only add glyphs. With a transform that has no inverse, seen stays empty and all runs
        // are drawn whole.
        if (invertible)
            seen = toLocal.mapRect(support.baseTransform().mapRect(*cull)).translated(-m_offset);
    }
    for (qsizetype i = 0; i < m_runs.size(); ++i)
        drawRun(*p, i, seen ? &*seen : nullptr);
}

void TextField::drawRun(QPainter& painter, qsizetype i, const QRectF* seen)
{
    const QGlyphRun& run = std::as_const(m_runs)[i];
    // Short runs are drawn whole; lines over or under the text are as long
    // as the glyphs drawn.
    constexpr qsizetype longRun = 16;
    if (!seen || run.glyphIndexes().size() < longRun || run.overline() || run.underline() || run.strikeOut()) {
        painter.drawGlyphRun(m_offset, run);
        return;
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const qsizetype n = std::min(glyphs.size(), positions.size());
    const QRawFont font = run.rawFont();
    if (m_runInk.size() != std::size_t(m_runs.size()))
        m_runInk.assign(std::size_t(m_runs.size()), {});
    auto& ink = m_runInk[std::size_t(i)];
    // Empty means not measured yet. Later partial draws of the same layout reuse the extents
    // instead of asking the font for every glyph again.
    if (ink.empty()) {
        ink.reserve(std::size_t(n));
        for (qsizetype g = 0; g < n; ++g) {
            const QRectF r = font.boundingRect(glyphs[g]).translated(positions[g]);
            ink.emplace_back(r.left(), r.right());
        }
    }
    // Smoothed edges and hinting reach a little past the outlines.
    const double margin = std::max(2.0, font.pixelSize() / 4);
    const double left = seen->left() - margin, right = seen->right() + margin;
    qsizetype first = n, last = -1;
    // Tests every glyph instead of stopping at the first one outside, since marks placed over
    // other glyphs need not follow in order of x. Everything between the first and last hit is
    // drawn.
    for (qsizetype g = 0; g < n; ++g)
        if (ink[std::size_t(g)].second >= left && ink[std::size_t(g)].first <= right) {
            first = std::min(first, g);
            last = g;
        }
    if (last < first)
        return;
    if (first == 0 && last == n - 1) {
        painter.drawGlyphRun(m_offset, run);
        return;
    }
    QGlyphRun part = run;
    // setRawData() does not copy: the part points into glyphs and positions, which must stay alive
    // and unchanged until it is drawn. For first 20 and last 34 it holds 15 glyphs.
    part.setRawData(glyphs.constData() + first, positions.constData() + first, int(last - first + 1));
    painter.drawGlyphRun(m_offset, part);
}

} // namespace platform
