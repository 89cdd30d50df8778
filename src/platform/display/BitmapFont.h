#pragma once

#include "platform/display/Texture.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace platform {

class BitmapFont;
using BitmapFontPtr = std::shared_ptr<BitmapFont>;

// A font drawn from glyph pictures of one texture, described by a text in
// the common ".fnt" text form:
//   info face="Coins" size=32
//   common lineHeight=36 base=29 scaleW=256 scaleH=256 pages=1
//   page id=0 file="Coins.png"
//   char id=48 x=0 y=0 width=20 height=28 xoffset=1 yoffset=2 xadvance=22 page=0
//   kerning first=49 second=48 amount=-2
// Only page 0 is used. Text fields whose font name is a registered bitmap
// font draw with it.
class BitmapFont {
public:
    struct Char {
        TexturePtr texture;
        double xOffset = 0, yOffset = 0, xAdvance = 0;
        QHash<uint, double> kerning; // by the previous character
    };
    struct Glyph {
        TexturePtr texture;
        QRectF rect; // in the text field's space
    };

    // nullptr when the description has no characters.
    static BitmapFontPtr fromText(const TexturePtr& texture, const QByteArray& description);

    const QString& name() const { return m_name; }
    double size() const { return m_size; }
    double lineHeight() const { return m_lineHeight; }
    double baseline() const { return m_baseline; }
    const Char* getChar(uint id) const;
    // The page file named by the description ("Coins.png").
    const QString& pageFile() const { return m_pageFile; }

    // Lays text into a box: word wrap at width (when wrap), alignment,
    // shrinking (autoScale) until it fits. size <= 0 means the font's size.
    std::vector<Glyph> arrange(const QString& text, double width, double height, double size,
                               const QString& hAlign, const QString& vAlign, bool wrap, bool autoScale,
                               double leading = 0) const;

    static void registerFont(const BitmapFontPtr& font, const QString& name = {});
    static void unregisterFont(const QString& name);
    static BitmapFontPtr getFont(const QString& name);

private:
    QString m_name;
    QString m_pageFile;
    double m_size = 0, m_lineHeight = 0, m_baseline = 0;
    std::map<uint, Char> m_chars;
};

} // namespace platform
