#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

#include <QImage>

#include <optional>
#include <vector>

namespace platform {

// Draws a texture. Its local size starts as the texture's size. With a
// nine-slice grid (a rectangle in texture coordinates), setting the width or
// height stretches only the centre row and column; the corners keep their
// size. Without one, width and height change the scale.
class Image : public DisplayObject {
public:
    explicit Image(TexturePtr texture = nullptr);

    const TexturePtr& texture() const { return m_texture; }
    // Keeps the current local size unless the image had no texture yet.
    void setTexture(TexturePtr texture);
    // Sets the local size to the texture's size.
    void readjustSize();
    double imageWidth() const { return m_w; }
    double imageHeight() const { return m_h; }

    void setScale9Grid(std::optional<QRectF> grid);
    std::optional<QRectF> scale9Grid() const { return m_hasGrid ? std::optional<QRectF>(m_grid) : std::nullopt; }
    void setWidth(double w) override;
    void setHeight(double h) override;
    // Smooth scaling (default on).
    void setSmoothing(bool on);

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    bool hitTestIgnoringFlags(const QPointF& localPoint) override;
    void render(RenderSupport& support) override;
    std::optional<QRectF> opaqueArea() const override;
    std::optional<QRectF> copiedOpaqueArea() const override;

protected:
    // Swaps in `texture`, of the current one's size, whose pixels differ
    // from it only inside `changed` (rectangles of texture pixels): the next
    // frame redraws only there.
    void setTextureChangedWithin(TexturePtr texture, const std::vector<QRectF>& changed);

private:
    void setSize(double w, double h);
    // The nine slices composed at W x H device pixels (cached).
    const QImage& nineSlices(int W, int H, double sx, double sy);

    // What a frame reads first, next to the base's hot fields.
    TexturePtr m_texture;
    double m_w = 0, m_h = 0;
    bool m_smoothing = true;
    bool m_hasGrid = false;
    QRectF m_grid;
    struct SliceCache {
        std::weak_ptr<Texture> texture;
        QRectF grid;
        QImage image;
    } m_sliceCache;
};

using ImagePtr = std::shared_ptr<Image>;

} // namespace platform
