#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/FontStylesTarget.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>

#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

class QTextLayout;

namespace platform {

class BitmapFont;

// A box of text, shaped by Qt's line layout (Khmer and Myanmar included).
// width and height set the box; the text is aligned in it. With autoSize the
// box follows the text; with autoScale the font shrinks until it fits.
// A font name registered as a bitmap font draws with its glyph pictures.
class TextField : public DisplayObject, public FontStylesTarget {
public:
    enum class AutoSize { None, Horizontal, Vertical, BothDirections };

    TextField(double width, double height, const QString& text = {}, const TextFormat& format = {});
    TextField(double width, double height, const QString& text, TextFormatPtr format);
    ~TextField() override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The shared format (changes to it show at the next draw).
    const TextFormatPtr& format() const { return m_format; }
    void setFormat(TextFormatPtr format);
    // Takes a private copy.
    void setFormat(const TextFormat& format);
    // Shortcuts for single settings; they detach the field from a shared
    // format so other controls keep theirs.
    void setFontName(const QString& name);
    void setFontSize(double size);
    void setColor(QColor color);
    void setBold(bool on);
    void setHorizontalAlign(const QString& a);
    void setVerticalAlign(const QString& a);

    AutoSize autoSize() const { return m_autoSize; }
    void setAutoSize(AutoSize a);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool on);

    double fieldWidth() const;
    double fieldHeight() const;
    void setWidth(double w) override;
    void setHeight(double h) override;
    // The area the text covers, in the field's space.
    QRectF textBounds();
    // The area the shaped glyphs cover with ink, in the field's space
    // (empty for an empty text).
    QRectF inkBounds();
    // The same, line by line.
    QList<QRectF> lineInkBounds();
    // The font actually drawn (after aliasing and auto scaling).
    QFont drawnFont();
    // Line layouts made by every text field so far (text cutting is measured in them).
    static std::uint64_t layoutsMade();

    TextFormatPtr fontStyles() const override { return m_format; }
    void setFontStyles(TextFormatPtr format) override { setFormat(std::move(format)); }
    QString styledText() const override { return m_text; }

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    void render(RenderSupport& support) override;

protected:
    QRectF drawnBounds() const override;

private:
    void invalidate()
    {
        m_dirty = true;
        markChanged();
    }
    void changeFormat(const std::function<void(TextFormat&)>& change);
    void layout();
    void layoutBitmap();
    QFont makeFont(double size) const;
    // Lays text with the font into the layout; returns its natural size.
    QSizeF layOut(QTextLayout& layout, const QFont& font, double wrapWidth) const;

    QString m_text;
    TextFormatPtr m_format;
    TextFormat m_laidOutFormat; // what the layout was made with
    double m_w, m_h;
    AutoSize m_autoSize = AutoSize::None;
    bool m_wordWrap = true;
    bool m_autoScale = false;
    bool m_dirty = true;
    std::unique_ptr<QTextLayout> m_layout;
    std::shared_ptr<const BitmapFont> m_bitmapFont;
    struct Glyph {
        std::shared_ptr<class Texture> texture;
        QRectF rect;
    };
    std::vector<Glyph> m_glyphs;
    // Shaped once per layout; drawing reuses the glyphs.
    QList<QGlyphRun> m_runs;
    QFont m_font;
    QPointF m_offset;
    QSizeF m_textSize;
    QRectF m_inkRect; // where the glyphs may put ink, in the field's space
    // For each long run, each glyph's ink from left to right (run space),
    // found at its first partial drawing.
    std::vector<std::vector<std::pair<double, double>>> m_runInk;
    // Draws the run's glyphs whose ink may meet `seen` (run space, or all).
    void drawRun(QPainter& painter, qsizetype run, const QRectF* seen);
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace platform
