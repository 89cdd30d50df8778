/*
 * Implements the base node of the display tree: its local transform, change marks, masks, hit
 * tests, properties by name and event delivery. A setter stores a value and, if it differs, marks
 * the object; the mark climbs the parents and crosses to objects that draw this one as a mask or
 * skin, stopping where an ancestor already carries it. The matrix is computed on demand from the
 * stored fields, and every conversion between spaces multiplies these matrices up to the root.
 * Parent links, drawing links and listener counts are raw or derived state, so they must be
 * changed through the methods here that keep both sides in step.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

DisplayObject::DisplayObject() = default;


// Allocates on first use, so readers test m_cold themselves and an object without a name, links or
// partial changes never pays for it.
DisplayObject::Cold& DisplayObject::cold()
{
    if (!m_cold)
        m_cold = std::make_unique<Cold>();
    return *m_cold;
}

const QString& DisplayObject::name() const
{
    // Static because a reference is returned: it must outlive the call when there is no Cold to
    // refer to.
    static const QString none;
    return m_cold ? m_cold->name : none;
}

void DisplayObject::setName(const QString& n)
{
    if (m_cold || !n.isEmpty())
        cold().name = n;
}

DisplayObject::~DisplayObject()
{
    // Both directions of the raw links are undone here. A host's m_cold needs no test, since
    // drawsObject created it when it made the link. The mask is still held at this point, because
    // members are released only after this body.
    if (m_cold) {
        for (DisplayObject* d : m_cold->drawn)
            d->unlinkHost(this);
        for (DisplayObject* h : m_cold->hosts)
            std::erase(h->m_cold->drawn, this);
    }
}

namespace {
// Assigns and answers whether the value changed.
inline bool assign(double& field, double v)
{
    // An exact comparison, so even the smallest step counts as a change. NaN differs from itself,
    // so storing it again marks again.
    if (field == v)
        return false;
    field = v;
    return true;
}
} // namespace

void DisplayObject::setX(double v) { if (assign(m_x, v)) markChanged(); }
void DisplayObject::setY(double v) { if (assign(m_y, v)) markChanged(); }
void DisplayObject::setPosition(double x, double y) { setX(x); setY(y); }
void DisplayObject::setPivotX(double v) { if (assign(m_pivotX, v)) markChanged(); }
void DisplayObject::setPivotY(double v) { if (assign(m_pivotY, v)) markChanged(); }
void DisplayObject::setPivot(double x, double y) { setPivotX(x); setPivotY(y); }
void DisplayObject::setScaleX(double v) { if (assign(m_scaleX, v)) markChanged(); }
void DisplayObject::setScaleY(double v) { if (assign(m_scaleY, v)) markChanged(); }
void DisplayObject::setScale(double v) { setScaleX(v); setScaleY(v); }
// Clamped before the comparison: setting 1.5 on an object already at 1 changes nothing and marks
// nothing.
void DisplayObject::setAlpha(double v) { if (assign(m_alpha, std::clamp(v, 0.0, 1.0))) markChanged(); }

void DisplayObject::setVisible(bool v)
{
    if (m_visible == v)
        return;
    m_visible = v;
    markChanged();
}

void DisplayObject::setMaskInverted(bool v)
{
    if (m_maskInverted == v)
        return;
    m_maskInverted = v;
    // Without a mask the flag alters no pixels. A later setMask replaces it with its own argument.
    if (m_mask)
        markChanged();
}

std::uint64_t DisplayObject::s_marks = 0;

// Reached when the object is unmarked or marked only within rectangles. With flags 13
// (SelfChanged, HasRect, ChangedWithin) the result is 21: ChangedWithin goes, Reshaped comes, and
// HasRect stays so that the old place is still known.
void DisplayObject::markChangedSlow()
{
    // A change of the whole, also of one limited so far.
    m_frame = std::uint8_t((m_frame | SelfChanged | Reshaped) & ~ChangedWithin);
    if (m_cold)
        m_cold->changedWithin.clear();
    ++s_marks;
    flagAncestors(true);
}

void DisplayObject::markChangedWithin(const std::vector<QRectF>& local)
{
    if (m_frame & SelfChanged) {
        // Changed whole already, or within other rectangles: those too. Many
        // steps at once (a clip brought up to the clock's time) change it
        // whole: its rectangle costs less than dozens of pieces.
        if (m_frame & ChangedWithin) {
            std::vector<QRectF>& within = cold().changedWithin;
            // With 20 rectangles held, 4 more are still appended, while 5 more make 25 and turn
            // the change into one of the whole object.
            if (within.size() + local.size() > 24) {
                m_frame &= std::uint8_t(~ChangedWithin);
                within.clear();
            } else {
                within.insert(within.end(), local.begin(), local.end());
            }
        }
        // The first mark already told the ancestors and hosts, so nothing needs to climb again.
        return;
    }
    // Reshaped is left out, and flagAncestors gets false to match: only pixels inside the object's
    // place are new.
    m_frame |= SelfChanged | ChangedWithin;
    cold().changedWithin = local;
    ++s_marks;
    flagAncestors(false);
}

void DisplayObject::markChildChanged()
{
    // A mark without Reshaped is not enough to stop here, because the ancestors may so far know
    // only of new pixels.
    if ((m_frame & (SelfChanged | ChildChanged)) && (m_frame & Reshaped))
        return;
    m_frame |= ChildChanged | Reshaped;
    flagAncestors(true);
}

void DisplayObject::flagAncestors(bool reshaped)
{
    // Up the parents until one already knows (its own parents then do too);
    // an object drawn by another (a skin, a mask) passes the mark to it.
    // A change of shape goes on up to the first parent that knows of one.
    for (DisplayObject* o = this;;) {
        // Runs for the starting object and for each ancestor reached, so a change deep inside a
        // skin still redraws its host.
        if (o->m_cold)
            for (DisplayObject* h : o->m_cold->hosts)
                h->markChanged();
        DisplayObject* p = o->m_parent;
        // A parent at ChildChanged (2) stops a change of pixels, but a change of shape passes,
        // makes it 18 and climbs on; the next change of shape stops there.
        if (!p || ((p->m_frame & (SelfChanged | ChildChanged)) && (!reshaped || (p->m_frame & Reshaped))))
            return;
        p->m_frame |= reshaped ? ChildChanged | Reshaped : ChildChanged;
        o = p;
    }
}

// Only the matrix, the bounds and the children's marks are compared afterwards. A change of alpha
// or visibility alone would go unmarked, so it does not belong in `change`.
void DisplayObject::changeAsOne(const std::function<void()>& change)
{
    const QTransform before = transformationMatrix();
    const QRectF bounds = getBounds(this);
    const std::uint8_t flags = m_frame;
    m_frame |= SelfChanged | Reshaped; // marks made meanwhile stop here
    change();
    // Puts back just the two borrowed bits as they were before and keeps the others as they are
    // now. Leaving them set would make the markChanged below return at once, and no ancestor would
    // hear of the change.
    m_frame = std::uint8_t((m_frame & ~(SelfChanged | Reshaped)) | (flags & (SelfChanged | Reshaped)));
    bool changed = transformationMatrix() != before || getBounds(this) != bounds;
    // A child's mark stopped here too.
    if (DisplayObjectContainer* box = asContainer())
        for (const auto& c : box->children())
            changed = changed || (c->m_frame & (SelfChanged | ChildChanged));
    if (changed)
        markChanged();
}

// Works in the object's own space until the last line maps the result into the parent's. Masks are
// not taken into account, so the area can be larger than what shows.
QRectF DisplayObject::drawnArea() const
{
    if (!m_visible || m_alpha <= 0 || m_scaleX == 0 || m_scaleY == 0)
        return {};
    QRectF r = drawnBounds();
    if (auto* box = const_cast<DisplayObject*>(this)->asContainer())
        for (const auto& c : box->children()) {
            const QRectF b = c->drawnArea();
            // An empty rectangle still has a position, and uniting with it could stretch the area
            // towards a child that draws nothing.
            if (!b.isEmpty())
                r = r.isEmpty() ? b : r.united(b);
        }
    if (const std::optional<QRectF> clip = drawClip())
        r = r.intersected(*clip);
    return r.isEmpty() ? QRectF() : transformationMatrix().mapRect(r);
}

void DisplayObject::unlinkHost(DisplayObject* host)
{
    if (m_cold)
        std::erase(m_cold->hosts, host);
}

// Records the link on both sides, which lets either object go first. The pointers own nothing; the
// caller keeps `drawn` alive by its own means.
void DisplayObject::drawsObject(DisplayObject* previous, DisplayObject* drawn)
{
    if (previous == drawn)
        return;
    if (previous) {
        previous->unlinkHost(this);
        if (m_cold)
            std::erase(m_cold->drawn, previous);
    }
    if (drawn) {
        drawn->cold().hosts.push_back(this);
        cold().drawn.push_back(drawn);
    }
    markChanged();
}

void DisplayObject::setRotation(double radians)
{
    constexpr double pi = std::numbers::pi;
    // An infinite angle would never leave the loops below. For finite ones, 3*pi/2 becomes -pi/2,
    // while exactly pi or -pi stays as given.
    if (std::isfinite(radians)) {
        while (radians < -pi) radians += 2 * pi;
        while (radians > pi) radians -= 2 * pi;
    }
    // Compared after normalising, so going from 0 to 2*pi marks nothing.
    if (m_rotation != radians) {
        m_rotation = radians;
        m_cos = radians == 0 ? 1.0 : std::cos(radians);
        m_sin = radians == 0 ? 0.0 : std::sin(radians);
        markChanged();
    }
}

// Any other name, "left" and "top" included, keeps the left or top edge. Bounds at (10, 0) sized
// 40 by 20 give a centre pivot of (30, 10). x and y are not adjusted, so the object shifts in its
// parent when its pivot moves.
void DisplayObject::alignPivot(const QString& horizontal, const QString& vertical)
{
    const QRectF b = getBounds(this);
    double px = b.left(), py = b.top();
    if (horizontal == QLatin1String("center")) px = b.left() + b.width() / 2;
    else if (horizontal == QLatin1String("right")) px = b.right();
    if (vertical == QLatin1String("center")) py = b.top() + b.height() / 2;
    else if (vertical == QLatin1String("bottom")) py = b.bottom();
    setPivot(px, py);
}

QRectF DisplayObject::bounds() const
{
    return getBounds(m_parent ? static_cast<const DisplayObject*>(m_parent) : nullptr);
}

double DisplayObject::width() const { return bounds().width(); }
double DisplayObject::height() const { return bounds().height(); }

void DisplayObject::setWidth(double w)
{
    // The unscaled size decides the new scale; a zero scale first is undone
    // so an object shrunk to nothing can grow again.
    if (m_scaleX == 0) setScaleX(1);
    const double actual = width();
    // An object 50 wide at scale 0.5, asked for 200, gets 0.5 * 200 / 50 = 2. Content of no width
    // keeps its scale, as the division has no answer.
    if (actual != 0)
        setScaleX(m_scaleX * w / actual);
}

void DisplayObject::setHeight(double h)
{
    if (m_scaleY == 0) setScaleY(1);
    const double actual = height();
    if (actual != 0)
        setScaleY(m_scaleY * h / actual);
}

DisplayObject* DisplayObject::base() const
{
    const DisplayObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    return const_cast<DisplayObject*>(o);
}

// Null when the topmost ancestor is not a Stage. Each call walks the whole parent chain.
Stage* DisplayObject::stage() const { return dynamic_cast<Stage*>(base()); }

QTransform DisplayObject::transformationMatrix() const
{
    const double c = m_cos, s = m_sin;
    const double a = c * m_scaleX, b = s * m_scaleX, cc = -s * m_scaleY, d = c * m_scaleY;
    // Most objects are only placed: a matrix that knows it is a translation
    // is not classified again by every product and mapping it enters.
    if (a == 1 && b == 0 && cc == 0 && d == 1)
        return QTransform::fromTranslate(m_x - m_pivotX, m_y - m_pivotY);
    // The offsets make the pivot land on (x, y): with x 100, pivotX 5 and scale 2 the offset is
    // 90, and 5 * 2 + 90 is 100 again.
    return QTransform(a, b, cc, d, m_x - m_pivotX * a - m_pivotY * cc, m_y - m_pivotX * b - m_pivotY * d);
}

QTransform DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const
{
    if (targetSpace == this)
        return {};
    // The second test matters for an object without a parent: a null target means the root's
    // space, which is then its own, and must give the identity.
    if (targetSpace == m_parent && m_parent)
        return transformationMatrix();
    QTransform toRoot;
    // Qt applies the left factor first, so each parent's matrix goes on the right. The loop ends
    // before the topmost ancestor, whose own matrix is not part of the root's space.
    for (const DisplayObject* o = this; o->m_parent; o = o->m_parent)
        toRoot = toRoot * o->transformationMatrix();
    if (!targetSpace)
        return toRoot;
    QTransform targetToRoot;
    for (const DisplayObject* o = targetSpace; o->m_parent; o = o->m_parent)
        targetToRoot = targetToRoot * o->transformationMatrix();
    // Goes up to the root and back down, which is meaningful only when both objects share that
    // root.
    return toRoot * targetToRoot.inverted();
}

QPointF DisplayObject::localToGlobal(const QPointF& local) const
{
    return getTransformationMatrix(nullptr).map(local);
}

QPointF DisplayObject::globalToLocal(const QPointF& global) const
{
    return getTransformationMatrix(nullptr).inverted().map(global);
}

bool DisplayObject::hitTestMask(const QPointF& localPoint) const
{
    if (!m_mask)
        return true;
    // A mask on the stage is in stage space, otherwise in this object's space.
    QPointF p = localPoint;
    // The parent test keeps a mask that is itself a Stage out of this branch.
    if (m_mask->stage() && m_mask->parent())
        p = m_mask->globalToLocal(localToGlobal(localPoint));
    else
        p = m_mask->transformationMatrix().inverted().map(localPoint);
    const bool inside = m_mask->hitTestIgnoringFlags(p);
    return m_maskInverted ? !inside : inside;
}

bool DisplayObject::hitTestIgnoringFlags(const QPointF& localPoint)
{
    return getBounds(this).contains(localPoint);
}

// Alpha plays no part here: an object at alpha 0 still takes touches as long as it is visible and
// touchable.
DisplayObject* DisplayObject::hitTest(const QPointF& localPoint)
{
    if (!m_visible || !m_touchable)
        return nullptr;
    if (!hitTestMask(localPoint))
        return nullptr;
    return getBounds(this).contains(localPoint) ? this : nullptr;
}

void DisplayObject::setMask(DisplayObjectPtr mask, bool inverted)
{
    if (mask == m_mask && inverted == m_maskInverted)
        return;
    if (mask != m_mask) {
        // Must come before the assignment, which may destroy the old mask while the links still
        // point to it.
        drawsObject(m_mask.get(), mask.get());
        m_mask = std::move(mask);
    }
    m_maskInverted = inverted;
    markChanged();
}

void DisplayObject::removeFromParent(bool dispose)
{
    if (m_parent)
        m_parent->removeChild(this, dispose);
    else if (dispose)
        this->dispose();
}

void DisplayObject::dispose()
{
    removeEventListeners();
    if (m_mask) {
        // Unlinked first for the same reason as in setMask: the reset may be the mask's last
        // reference.
        drawsObject(m_mask.get(), nullptr);
        m_mask.reset();
    }
}

// "scale" reads the horizontal scale alone, though setProperty writes both axes. An unknown name
// returns false and leaves `out` untouched.
bool DisplayObject::getProperty(const QString& name, double& out) const
{
    if (name == QLatin1String("x")) out = m_x;
    else if (name == QLatin1String("y")) out = m_y;
    else if (name == QLatin1String("alpha")) out = m_alpha;
    else if (name == QLatin1String("scale") || name == QLatin1String("scaleX")) out = m_scaleX;
    else if (name == QLatin1String("scaleY")) out = m_scaleY;
    else if (name == QLatin1String("rotation")) out = m_rotation;
    else if (name == QLatin1String("pivotX")) out = m_pivotX;
    else if (name == QLatin1String("pivotY")) out = m_pivotY;
    else if (name == QLatin1String("width")) out = width();
    else if (name == QLatin1String("height")) out = height();
    else return false;
    return true;
}

// Goes through the setters, so values are clamped or normalised and changes are marked; reading a
// property back may give another number than was set.
bool DisplayObject::setProperty(const QString& name, double v)
{
    if (name == QLatin1String("x")) setX(v);
    else if (name == QLatin1String("y")) setY(v);
    else if (name == QLatin1String("alpha")) setAlpha(v);
    else if (name == QLatin1String("scale")) setScale(v);
    else if (name == QLatin1String("scaleX")) setScaleX(v);
    else if (name == QLatin1String("scaleY")) setScaleY(v);
    else if (name == QLatin1String("rotation")) setRotation(v);
    else if (name == QLatin1String("pivotX")) setPivotX(v);
    else if (name == QLatin1String("pivotY")) setPivotY(v);
    else if (name == QLatin1String("width")) setWidth(v);
    else if (name == QLatin1String("height")) setHeight(v);
    else return false;
    return true;
}

void DisplayObject::dispatchEvent(Event& event)
{
    // A target that is already set is kept, so an event passed on from elsewhere still names its
    // first target.
    if (!event.target())
        setTarget(event, this);
    std::shared_ptr<DisplayObject> self = weak_from_this().lock(); // keep alive while listeners run
    if (!event.bubbles() || !m_parent) {
        invokeListeners(event);
        return;
    }
    std::vector<DisplayObjectPtr> chain;
    // `raw` gives the order of delivery and also includes objects no shared_ptr holds; `chain`
    // only keeps the others alive. A listener that moves an object does not change who hears this
    // event.
    std::vector<DisplayObject*> raw;
    for (DisplayObject* o = this; o; o = o->m_parent) {
        raw.push_back(o);
        if (auto sp = o->weak_from_this().lock())
            chain.push_back(std::move(sp));
    }
    for (DisplayObject* o : raw) {
        o->invokeListeners(event);
        if (event.stopsPropagation())
            break;
    }
}

void DisplayObject::setParent(DisplayObjectContainer* p)
{
    // The old ancestors must lose this subtree's count before m_parent changes, since they are
    // found through it. The object's own count stays, as its subtree is the same.
    if (m_enterFrameListeners)
        for (DisplayObject* o = m_parent; o; o = o->m_parent)
            o->m_enterFrameListeners -= m_enterFrameListeners;
    m_parent = p;
    if (m_enterFrameListeners)
        for (DisplayObject* o = m_parent; o; o = o->m_parent)
            o->m_enterFrameListeners += m_enterFrameListeners;
}

void DisplayObject::listeningChanged(const QString& type, bool listening)
{
    if (type != Event::ENTER_FRAME)
        return;
    for (DisplayObject* o = this; o; o = o->m_parent)
        o->m_enterFrameListeners += listening ? 1u : std::uint32_t(-1);
}

void DisplayObject::collectBroadcastTargets(std::vector<DisplayObjectPtr>& out, const QString& type)
{
    // Only listeners are held: a frame's broadcast over a large tree takes
    // no reference to the many objects that do not listen.
    if (hasEventListener(type))
        if (auto sp = weak_from_this().lock())
            out.push_back(std::move(sp));
}

void DisplayObject::broadcastEvent(Event& event)
{
    // The receivers are fixed first, so listeners may change the tree.
    std::vector<DisplayObjectPtr> targets;
    collectBroadcastTargets(targets, event.type());
    for (auto& t : targets) {
        // Each receiver sees itself as the target. stopsPropagation is not consulted, so one
        // listener cannot keep the event from the rest.
        setTarget(event, t.get());
        t->invokeListeners(event);
    }
}

void DisplayObject::broadcastEventWith(const QString& type, const QVariant& data)
{
    Event e(type, false, data);
    broadcastEvent(e);
}

} // namespace platform
