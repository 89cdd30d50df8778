#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Async.h"
#include "platform/ui/PictureFetch.h"

#include <QString>

namespace platform {

// Shows a texture, or fetches an address through the one picture fetch
// (`PictureFetch`: web addresses only, bounded in bytes, pixels and time,
// decoded off the application thread) and shows the picture. While an
// address loads, the loading texture shows; a failure shows the error
// texture (or the loading one, or nothing) and dispatches IO_ERROR with the
// reason's text (`lastError()` keeps its code); a picture that arrives
// dispatches COMPLETE. Both always come after the call that asked.
//
// Sizing: without an explicit size the loader takes the picture's natural
// size. With one and scaleContent, the picture is fitted into it (keeping
// its aspect ratio when maintainAspectRatio, centred); without scaleContent
// it stays at natural size. A picture is kept at most twice the size it is
// shown at (a box with scaleContent, or `setDecodeSize`): larger ones are
// scaled down as they are decoded.
class ImageLoader : public DisplayObjectContainer {
public:
    static inline const QString IO_ERROR = QStringLiteral("ioError");

    ImageLoader();
    ~ImageLoader() override;

    void setSource(TexturePtr texture);
    void setSource(const QString& address);
    const QString& sourceAddress() const { return m_address; }
    const TexturePtr& texture() const { return m_texture; }
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_fetch && m_fetch->isRunning(); }
    // Why the last address failed (empty code while none has).
    const Error& lastError() const { return m_lastError; }

    void setLoadingTexture(TexturePtr t);
    void setErrorTexture(TexturePtr t);
    void setMaintainAspectRatio(bool on)
    {
        m_keepAspect = on;
        relayout();
    }
    void setScaleContent(bool on)
    {
        m_scaleContent = on;
        relayout();
    }
    // The largest picture kept for an address (invalid: twice the box).
    void setDecodeSize(QSize size) { m_decodeSize = size; }

    // The picture's own size (0 when none).
    double originalSourceWidth() const;
    double originalSourceHeight() const;

    void setWidth(double w) override;
    void setHeight(double h) override;

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const QPointF& localPoint) override;
    bool drawsOnlyItsChildren() const override { return false; } // its picture
    void render(RenderSupport& support) override;
    std::optional<QRectF> opaqueArea() const override;
    std::optional<QRectF> copiedOpaqueArea() const override;
    void dispose() override;

protected:
    void validateForFrame() override { layoutImage(); }
    QRectF drawnBounds() const override;

private:
    void relayout()
    {
        m_layoutDirty = true;
        markChanged();
    }
    void show(const TexturePtr& t);
    void cancel();
    void fail(const Error& why);
    QSize decodeSize() const;
    void layoutImage() const;
    // The picture's `area` in the loader's space when the picture is drawn as it
    // stands, placed by a transform of at most `most`.
    std::optional<QRectF> pictureArea(QTransform::TransformationType most,
                                      std::optional<QRectF> (Image::*area)() const) const;
    void placeImage() const;

    std::shared_ptr<Image> m_image;
    TexturePtr m_texture, m_loading, m_error;
    QString m_address;
    PictureFetchPtr m_fetch;
    Error m_lastError;
    QSize m_decodeSize;
    std::optional<double> m_explicitW, m_explicitH;
    bool m_keepAspect = true, m_scaleContent = true, m_loaded = false;
    mutable bool m_layoutDirty = true;
    // A new source is a new step: an answer for an earlier one is dropped.
    LifetimeGuard m_guard;
};

using ImageLoaderPtr = std::shared_ptr<ImageLoader>;

} // namespace platform
