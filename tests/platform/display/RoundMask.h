#pragma once

#include "platform/display/Texture.h"

#include <QImage>
#include <QPainter>

// A soft round mask of `size` pixels: opaque in its middle, transparent at its corners.
inline platform::TexturePtr roundMask(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, size, size));
    return platform::Texture::fromImage(img);
}
