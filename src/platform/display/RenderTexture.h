#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

namespace platform {

// A texture that display objects are drawn into (snapshots, cached
// composites). Images showing texture() see every later draw.
class RenderTexture {
public:
    RenderTexture(int width, int height, QColor fill = Qt::transparent);

    const TexturePtr& texture() const { return m_texture; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Draws the object with `matrix` (default: its own transformation
    // matrix, as if this texture were its parent) and alpha.
    void draw(DisplayObject& object, const QTransform* matrix = nullptr, double alpha = 1.0);
    void clear(QColor fill = Qt::transparent);

    // A texture of the object's own bounds, drawn at `scale`.
    static TexturePtr snapshot(DisplayObject& object, double scale = 1.0);

private:
    int m_width, m_height;
    TexturePtr m_texture;
};

} // namespace platform
