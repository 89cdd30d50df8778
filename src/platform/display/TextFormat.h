#pragma once

#include <QColor>
#include <QString>

#include <memory>

namespace platform {

// How a text field draws its text. Sizes are in pixels of stage space.
struct TextFormat {
    QString font = QStringLiteral("Verdana");
    double size = 12;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString horizontalAlign = QStringLiteral("center"); // left, center, right
    QString verticalAlign = QStringLiteral("center");   // top, center, bottom
    double leading = 0;                                  // extra space between lines
    bool operator==(const TextFormat&) const = default;
};

// Formats are shared objects: a control given a format keeps that very
// object, so a change made to it shows in every control that shares it.
using TextFormatPtr = std::shared_ptr<TextFormat>;
inline TextFormatPtr makeTextFormat(const TextFormat& f = {}) { return std::make_shared<TextFormat>(f); }
// The common label style: left-aligned, vertically centred.
inline TextFormatPtr leftTextFormat(const QString& font, double size, QColor color)
{
    TextFormat f;
    f.font = font;
    f.size = size;
    f.color = color;
    f.horizontalAlign = QStringLiteral("left");
    return makeTextFormat(f);
}

} // namespace platform
