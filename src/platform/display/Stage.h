#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Touch.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

// What a frame must draw again, in stage space.
struct FrameDamage {
    bool whole = false;
    std::vector<QRectF> rects;
    // With a device transform: each change as the frame's walk found it
    // (stage space, before folding) and the child indices of the object whose
    // change it is; a removal's rectangle has no object (an empty path).
    struct Source {
        QRectF rect;
        std::vector<std::size_t> path;
    };
    std::vector<Source> sources;
    // With a device transform: the device pixels to paint again (a change's
    // and a margin around it for smoothed edges, though not past the clip it
    // is drawn in), folded into a few, less the pixels of opaque objects
    // that nothing painted under them can change; `rects` are then left
    // unfolded.
    std::vector<QRect> pixels;
    bool empty() const { return !whole && rects.empty(); }
    // Whether a part's painting paints `piece` pixels of it that one opaque
    // object covers as a piece of their own (a part of `part` pixels).
    static bool worthAPiece(qint64 piece, qint64 part) { return piece >= 2048 && piece * 4 >= part; }
    // The device pixels a change at `r` (stage space) may touch: those it
    // lies on and `margin` more around for smoothed edges, within `bound`
    // (the clip it is drawn in, when known).
    static QRect devicePixels(const QTransform& toDevice, const QRectF& r, int margin, const QRectF* bound = nullptr)
    {
        QRect px = toDevice.mapRect(r).toAlignedRect().adjusted(-margin, -margin, margin, margin);
        if (bound)
            px = px.intersected(toDevice.mapRect(*bound).toAlignedRect());
        return px;
    }
};

// The root of the tree: a design surface of stageWidth x stageHeight
// (1280 x 720 by default) that a view maps onto its window. It routes
// touches to the objects they began on and draws itself into a painter or
// an image.
class Stage : public DisplayObjectContainer {
public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;

    explicit Stage(int width = DEFAULT_WIDTH, int height = DEFAULT_HEIGHT, QColor color = Qt::black);

    int stageWidth() const { return m_width; }
    int stageHeight() const { return m_height; }
    void setStageSize(int width, int height);
    QColor color() const { return m_color; }
    void setColor(QColor c);

    // A touch at a point in stage coordinates. Began picks the target by hit
    // test (the stage itself when nothing else is hit); moved, ended and
    // cancelled go to that target. A phase for an unknown id is ignored,
    // except Began.
    void processTouch(int id, TouchPhase phase, const QPointF& stagePoint);
    // Cancels every active touch (system cancel, window lost focus, stage
    // hidden): each target chain gets the Cancelled phase, never an end.
    void cancelTouches();
    // Hands an active touch to `owner` (a scroll container that took a
    // drag): the touch's current target chain gets the Cancelled phase and
    // the touch's later phases go to `owner`. False for an unknown id.
    bool claimTouch(int id, DisplayObject* owner);
    int activeTouchCount() const { return static_cast<int>(m_touches.size()); }
    // The wheel turned over a point (stage coordinates): a WheelEvent for
    // the object hit there, bubbling up. Ignored while a touch is down (a
    // drag owns the view then).
    void processWheel(const QPointF& stagePoint, const QPointF& delta);

    // Sends ENTER_FRAME (data: passed seconds) to every object in the tree.
    void advanceTime(double seconds);

    // Draws the stage, filled with its colour, with `transform` from stage
    // space into the painter's device.
    void render(QPainter& painter, const QTransform& transform);
    // The same, leaving out what was drawn outside `area` (stage space) at
    // the last takeDamage(); for a painter clipped to that area. With
    // `devicePart` (the painter's clip, device pixels), what an opaque
    // object over all of the part hides is left out as well.
    // `covers` (optional) are the part's covers, found before for a part
    // that holds this one.
    struct Cover {
        QRect pixels; // device pixels the object paints opaque, within the part
        std::vector<std::size_t> path; // the child indices leading to it
    };
    // With `from`, the drawing starts at the object at that path (as under a
    // cover, nothing before it is drawn and nothing is filled); with `until`,
    // it draws only what comes before that object.
    void render(QPainter& painter, const QTransform& transform, const QRectF& area, const QRect* devicePart = nullptr,
                const std::vector<Cover>* covers = nullptr, const std::vector<std::size_t>* from = nullptr,
                const std::vector<std::size_t>* until = nullptr);
    // The objects that paint a rectangle of any of `parts` (device pixels)
    // opaque, in drawing order, as of the last takeDamage(), each with its
    // whole opaque pixels: those that frame's search for hidden changes
    // found (drawn from its first changed object on, where it changed) while
    // nothing changed since, or else all of them, found in one walk. A part
    // painted in such rectangles draws less of what those objects hide (one
    // left out costs only time).
    std::vector<Cover> covers(const QTransform& toDevice, const std::vector<QRect>& parts);
    // Whether the pixels it is painted in are the device's own (no scale
    // between them, as on a window of device pixel ratio 1): only then does a
    // picture copied as it stands land on whole pixels, which the covers and
    // the hidden changes count on (otherwise its edges are taken as smoothed).
    void setPaintedOnDevicePixels(bool on) { m_devicePixels = on; }
    // Paths of child indices from the stage, in drawing order: whether
    // `path` starts with `prefix` (the object itself or inside it), and
    // whether the object at `path` is drawn after the one at `other` (later
    // in the tree, neither one of its ancestors, whose own picture lies
    // under its children, nor inside it).
    static bool pathStartsWith(const std::vector<std::size_t>& path, const std::vector<std::size_t>& prefix);
    static bool drawnAfter(const std::vector<std::size_t>& path, const std::vector<std::size_t>& other);
    // The object at `path`, if the tree still has one there.
    DisplayObject* objectAt(const std::vector<std::size_t>& path);
    // Smoothed pictures, edges and text, as the stage draws them.
    static void useStageHints(QPainter& painter);
    using DisplayObjectContainer::render;

    // Where the stage changed since the last call (stage space), and every
    // object's drawn rectangle brought up to date. Lazy layouts run first.
    // With `toDevice` (stage to the window's pixels, each painted area grown
    // by `margin` pixels), what an opaque object drawn over a change hides is
    // left out.
    FrameDamage takeDamage(const QTransform* toDevice = nullptr, int margin = 0);
    // Whether takeDamage() would find anything (cheap: no walk).
    bool hasDamage() const;
    // Whether the last takeDamage() brought every drawn rectangle up to date
    // (not so after a frame of very many changes).
    bool knowsDrawnRects() const { return !m_rectsStale; }
    // An area to draw again at the next frame (a child left from there).
    void addDamage(const QRectF& stageRect);
    // Tells `told(false)` when a frame finds that nothing `o` draws can show
    // (all of it lies under opaque objects drawn after it, as the search for
    // hidden changes found them where `o` changed), so that it may stop
    // changing; and `told(true)` in the first frame after that in which
    // anything changes where it lies (or the frame is painted whole), before
    // that frame's damage is taken: what it changes then is painted in the
    // same frame (also when it left the stage: a removal's damage). The
    // watch lasts while the object does, or until unwatched; one watch per
    // object, watching again replaces it.
    void watchHiding(const DisplayObjectPtr& o, std::function<void(bool shown)> told);
    void unwatchHiding(const DisplayObject* o);
    // Everything is drawn again at the next frame.
    void damageAll() { m_wholeDamage = true; }
    // The stage as an image of stage size times `scale`.
    QImage drawToImage(double scale = 1.0);

    DisplayObject* hitTest(const QPointF& localPoint) override;

protected:
    QRectF drawnBounds() const override { return QRectF(0, 0, m_width, m_height); }

private:
    int m_width, m_height;
    QColor m_color;
    std::vector<QRectF> m_damage;
    bool m_wholeDamage = true;
    bool m_rectsStale = false; // no rectangle may be trusted (see takeDamage)
    bool m_devicePixels = true;
    // The covers the last frame's search for hidden changes found, for the
    // device transform and pixels it looked with (none: not known).
    struct FrameCovers {
        QTransform toDevice;
        bool devicePixels;
        std::vector<Cover> covers;
    };
    std::optional<FrameCovers> m_frameCovers;
    quint64 m_textureGeneration = 0;
    std::map<int, Touch> m_touches;
    struct HidingWatch {
        std::weak_ptr<DisplayObject> object;
        const DisplayObject* key = nullptr;
        std::function<void(bool)> told;
        bool hidden = false;
        // While hidden: where it lay (stage space), the device pixels it lay
        // on, and the mapping and pixel rule they were found with.
        QRectF rect;
        QRect pixels;
        QTransform toDevice;
        bool devicePixels = true;
    };
    std::vector<HidingWatch> m_hidingWatches;
    // Shows again every hidden watched object that `changed` (device pixels)
    // meets, or all of them (`all`), and drops the watches that ended;
    // whether any was told.
    bool showWatched(const std::vector<QRect>& changed, const QTransform* toDevice, bool all);
    // After the search for hidden changes: the watched objects among the
    // changed ones (`sources`, `bounds` as the walk gave them) that
    // nothing of shows.
    template <class Hidden>
    void hideWatched(const Hidden& hidden, const std::vector<std::vector<std::size_t>>& sources,
                     const std::vector<QRectF>& bounds, const QTransform& toDevice, int margin);
};

using StagePtr = std::shared_ptr<Stage>;

} // namespace platform
