#pragma once

#include "platform/display/Event.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class DisplayObject;
class DisplayObjectContainer;
class Stage;
class RenderSupport;
class FrameWalk;

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// Base of every node of the display tree. Objects are held by shared_ptr; a
// parent owns its children and each child keeps a raw back pointer that the
// parent clears when it lets the child go.
//
// Geometry: the local transform is translate(-pivot), scale, rotate
// (radians), translate(x, y). Negative scales mirror.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    double pivotX() const { return m_pivotX; }
    double pivotY() const { return m_pivotY; }
    void setPivotX(double v);
    void setPivotY(double v);
    void setPivot(double x, double y);
    // Puts the pivot at a named place of the object's own bounds:
    // "left"/"center"/"right" and "top"/"center"/"bottom".
    void alignPivot(const QString& horizontal = QStringLiteral("center"),
                    const QString& vertical = QStringLiteral("center"));
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    double scale() const { return m_scaleX; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v);
    double rotation() const { return m_rotation; }
    // Normalised into [-pi, pi].
    void setRotation(double radians);
    double alpha() const { return m_alpha; }
    void setAlpha(double v);
    bool visible() const { return m_visible; }
    void setVisible(bool v);
    bool touchable() const { return m_touchable; }
    void setTouchable(bool v) { m_touchable = v; }
    const QString& name() const;
    void setName(const QString& n);

    // Size of the bounds in the parent's space; setting it changes the scale.
    double width() const;
    double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    DisplayObjectContainer* parent() const { return m_parent; }
    // The topmost ancestor, and the stage when the object is on one.
    DisplayObject* base() const;
    Stage* stage() const;

    QTransform transformationMatrix() const;
    // The matrix from this object's space to targetSpace (nullptr: the root's space).
    QTransform getTransformationMatrix(const DisplayObject* targetSpace) const;
    // Bounds of the object's content in targetSpace (nullptr: the root's space).
    virtual QRectF getBounds(const DisplayObject* targetSpace) const = 0;
    QRectF bounds() const; // in the parent's space
    QPointF localToGlobal(const QPointF& local) const;
    QPointF globalToLocal(const QPointF& global) const;

    // The topmost touchable, visible object under localPoint, or nullptr.
    virtual DisplayObject* hitTest(const QPointF& localPoint);
    // Whether the object's content covers localPoint, whatever its
    // visible/touchable flags (masks are tested this way).
    virtual bool hitTestIgnoringFlags(const QPointF& localPoint);

    // A mask shapes what is drawn of this object and where it takes touches:
    // only pixels where the mask is opaque show (inverted: where it is not).
    // The mask is positioned in this object's space unless it is on the stage
    // itself. A Quad mask clips to its rectangle.
    void setMask(DisplayObjectPtr mask, bool inverted = false);
    const DisplayObjectPtr& mask() const { return m_mask; }
    bool maskInverted() const { return m_maskInverted; }
    void setMaskInverted(bool v);

    void removeFromParent(bool dispose = false);
    // Drops listeners and, for containers, disposes the children. The object
    // stays valid (it may still be referenced) but is empty.
    virtual void dispose();

    // Tweenable properties by name: x, y, pivotX, pivotY, scale, scaleX,
    // scaleY, rotation, alpha, width, height. Subclasses may add more.
    virtual bool getProperty(const QString& name, double& out) const;
    virtual bool setProperty(const QString& name, double value);

    // Bubbling events travel up the parents; the chain is fixed when the
    // dispatch starts and kept alive while it runs.
    void dispatchEvent(Event& event) override;
    // Sends a non-bubbling event to this object and every descendant.
    void broadcastEvent(Event& event);
    void broadcastEventWith(const QString& type, const QVariant& data = {});

    virtual void render(RenderSupport& support) = 0;

    // What this object draws changed (a property, its content, its children's
    // order): the next frame of the stage it is on redraws where it was and
    // where it is. Setters call it when a value really changes; subclasses
    // that draw state of their own call it when that state changes.
    void markChanged()
    {
        if ((m_frame & (SelfChanged | ChangedWithin)) != SelfChanged)
            markChangedSlow();
    }
    // Runs `change`, which may pass this object through values it does not
    // keep (a skin sized by scaling it to 1 first): the frame hears of it
    // once, and only when its transform or bounds end up different.
    void changeAsOne(const std::function<void()>& change);
    // Where this object and its children were drawn at the last frame that
    // walked them, in stage space, clipped by their ancestors' clips (empty
    // when nothing showed). Set only while the object is on a shown stage.
    const QRectF& drawnRect() const { return m_drawnRect; }
    // Where this object and its children may draw, in the space of the
    // object that draws it (its parent, or the host of a skin or a mask).
    QRectF drawnArea() const;

    // Convenience for subclasses that are never on the stack.
    template <typename T>
    std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

protected:
    friend class DisplayObjectContainer;
    friend class FrameWalk;
    friend class OpaqueWalk;
    friend class Display; // a changing object's floor
    void setParent(DisplayObjectContainer* p);
    void listeningChanged(const QString& type, bool listening) override;
    // Lazy layouts run here, before a frame reads what the object draws
    // (groups that place their children when drawn).
    virtual void validateForFrame() {}
    // The part of its own space that the object paints itself, children
    // aside (a leaf: its bounds). Wider than the bounds where the drawing
    // overhangs them (text, strokes).
    virtual QRectF drawnBounds() const { return getBounds(this); }
public:
    // A rectangle of its own space outside which nothing of it is drawn.
    virtual std::optional<QRectF> drawClip() const { return std::nullopt; }
    // A rectangle of its own space that the object itself (children aside)
    // paints with fully opaque pixels at alpha 1, so nothing drawn before it
    // shows there; none when it cannot tell.
    virtual std::optional<QRectF> opaqueArea() const { return std::nullopt; }
    // Where its opaque area is a picture copied pixel for pixel whenever it
    // is drawn only moved (unscaled: the raster engine then places it at the
    // nearest whole pixel, with no smoothed edge): that area, of whole size,
    // in its own space. None otherwise.
    virtual std::optional<QRectF> copiedOpaqueArea() const { return std::nullopt; }
protected:
    // Tells the frame that this object draws `drawn` without holding it as
    // a child (a skin, the text it lays out, a mask): a change of `drawn`
    // redraws this object. `previous` is the one it drew before (or null).
    void drawsObject(DisplayObject* previous, DisplayObject* drawn);
    // Containers answer themselves (the frame's walk asks every object).
    virtual DisplayObjectContainer* asContainer() { return nullptr; }
    // Whether this object or one of its children changed since the last
    // frame walked them.
    bool hasFrameMarks() const { return m_frame & (SelfChanged | ChildChanged); }
    // The frame's walk ran this object's lazy layout (validateForFrame) and
    // nothing of it changed since: drawing it need not lay it out again.
    bool laidOutForFrame() const { return (m_frame & (SelfChanged | ChildChanged | HasRect)) == HasRect; }
    // Something among the children changed (one left, or the order did).
    void markChildChanged();
    // What a leaf draws changed only inside `local` (rectangles of its own
    // space), its place and everything else as they were: the next frame
    // redraws just there, unless something else of it changes too.
    void markChangedWithin(const std::vector<QRectF>& local);
    // Whether the mask lets a local point through.
    bool hitTestMask(const QPointF& localPoint) const;
    // The objects of this subtree that listen for `type`, in tree order.
    virtual void collectBroadcastTargets(std::vector<DisplayObjectPtr>& out, const QString& type);

public:
    // The drawn layer of a masked object (see the container's renderChild),
    // kept while neither the object nor its mask change.
    struct MaskLayer;
    std::shared_ptr<MaskLayer>& maskLayer() { return cold().maskLayer; }

private:
    // Reshaped: a mark in it or below that is more than new pixels within a
    // leaf's place (what a lazy layout reads may have changed).
    enum FrameFlag : std::uint8_t { SelfChanged = 1, ChildChanged = 2, HasRect = 4, ChangedWithin = 8, Reshaped = 16 };
    void markChangedSlow();
    void flagAncestors(bool reshaped);
    // Objects marked since a frame last counted (a frame where most things
    // move paints whole and keeps no rectangles).
    static std::uint64_t s_marks;
    void unlinkHost(DisplayObject* host);
    // A child left (or changed places): the frame redraws where it was.
    void forgetDrawnRect() { m_frame &= std::uint8_t(~HasRect); m_drawnRect = QRectF(); }

    // What a frame reads and a tween writes comes first and together, right
    // after the vtable: a frame over many objects touches few cache lines of
    // each. The matrix is not stored; it is a few products of these (the
    // rotation's cosine and sine are kept with it).
    double m_x = 0, m_y = 0, m_scaleX = 1, m_scaleY = 1, m_pivotX = 0, m_pivotY = 0;
    double m_alpha = 1, m_rotation = 0, m_cos = 1, m_sin = 0;
    DisplayObjectContainer* m_parent = nullptr;
    bool m_visible = true, m_touchable = true, m_maskInverted = false;
    std::uint8_t m_frame = 0;
    // Objects of this subtree (itself included) listening for ENTER_FRAME:
    // a frame's broadcast walks only where there are some.
    std::uint32_t m_enterFrameListeners = 0;
    DisplayObjectPtr m_mask;
    QRectF m_drawnRect;
    // What a frame never reads, made when first set.
    struct Cold {
        QString name;
        std::shared_ptr<MaskLayer> maskLayer;
        // Objects that draw this one without holding it as a child, and the
        // ones this one draws so (raw, each side unlinks itself when it goes).
        std::vector<DisplayObject*> hosts, drawn;
        // Where a change limited to part of it lies (markChangedWithin).
        std::vector<QRectF> changedWithin;
    };
    Cold& cold();
    std::unique_ptr<Cold> m_cold;
};

} // namespace platform
