#include "platform/display/DisplayObjectContainer.h"

#include "platform/display/RenderSupport.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// As QRectF::intersects for rectangles that are empty or of positive size
// (drawn rectangles and culls are), inline: it runs for every child a
// partial frame passes.
bool overlaps(const QRectF& a, const QRectF& b)
{
    return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 && a.left() < b.right() &&
           b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

std::uint64_t DisplayObjectContainer::s_childListChanges = 0;

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer()
{
    ++s_childListChanges;
    for (auto& c : m_children)
        c->setParent(nullptr);
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child)
{
    return addChildAt(std::move(child), numChildren());
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index)
{
    if (!child)
        return child;
    for (const DisplayObject* o = this; o; o = o->parent())
        if (o == child.get()) {
            qWarning("DisplayObjectContainer: an object cannot be added to itself or a descendant; the tree stays as it is");
            return child;
        }
    index = std::clamp(index, 0, numChildren());
    if (child->parent() == this) {
        const int cur = getChildIndex(child.get());
        if (index > cur)
            --index;
        index = std::clamp(index, 0, numChildren() - 1);
        if (cur != index) {
            m_children.erase(m_children.begin() + cur);
            m_children.insert(m_children.begin() + index, child);
            ++s_childListChanges;
            reordered(*child);
        }
        return child;
    }
    child->removeFromParent();
    m_children.insert(m_children.begin() + index, child);
    ++s_childListChanges;
    child->setParent(this);
    // Whatever it carried, it is new here: its whole area is drawn afresh.
    child->m_frame |= SelfChanged | Reshaped;
    markChildChanged();
    child->dispatchEventWith(Event::ADDED, true);
    if (stage() && child->parent() == this) {
        Event e(Event::ADDED_TO_STAGE);
        child->broadcastEvent(e);
    }
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObject* child, bool dispose)
{
    const int i = getChildIndex(child);
    return i < 0 ? nullptr : removeChildAt(i, dispose);
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index, bool dispose)
{
    if (index < 0 || index >= numChildren())
        return nullptr;
    DisplayObjectPtr child = m_children[index];
    child->dispatchEventWith(Event::REMOVED, true);
    if (stage()) {
        Event e(Event::REMOVED_FROM_STAGE);
        child->broadcastEvent(e);
    }
    // Listeners may have moved things; find the child again.
    const int now = getChildIndex(child.get());
    if (now >= 0) {
        m_children.erase(m_children.begin() + now);
        ++s_childListChanges;
        child->setParent(nullptr);
        childLeft(*child);
    }
    if (dispose)
        child->dispose();
    return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex, bool dispose)
{
    if (endIndex < 0 || endIndex >= numChildren())
        endIndex = numChildren() - 1;
    for (int i = beginIndex; i <= endIndex && beginIndex < numChildren(); ++i)
        removeChildAt(beginIndex, dispose);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const
{
    if (index < 0)
        index += numChildren();
    if (index < 0 || index >= numChildren())
        return nullptr;
    return m_children[index];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const QString& name) const
{
    for (const auto& c : m_children)
        if (c->name() == name)
            return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const
{
    for (int i = 0; i < numChildren(); ++i)
        if (m_children[i].get() == child)
            return i;
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index)
{
    const int cur = getChildIndex(child);
    if (cur < 0)
        return;
    index = std::clamp(index, 0, numChildren() - 1);
    if (cur == index)
        return;
    DisplayObjectPtr keep = m_children[cur];
    m_children.erase(m_children.begin() + cur);
    m_children.insert(m_children.begin() + index, keep);
    ++s_childListChanges;
    reordered(*keep);
}

void DisplayObjectContainer::swapChildren(const DisplayObject* a, const DisplayObject* b)
{
    swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b)
{
    if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren())
        return;
    if (a == b)
        return;
    std::swap(m_children[a], m_children[b]);
    ++s_childListChanges;
    reordered(*m_children[a]);
    reordered(*m_children[b]);
}

void DisplayObjectContainer::reordered(DisplayObject& child)
{
    // What lay over the child may now lie under it: its place is painted
    // again as a removal's is, whatever covers it now.
    if (child.m_frame & HasRect)
        if (Stage* s = stage())
            s->addDamage(child.m_drawnRect);
    child.markChanged();
}

void DisplayObjectContainer::setClipRect(std::optional<QRectF> rect)
{
    if (rect == m_clipRect)
        return;
    m_clipRect = rect;
    markChanged();
}

void DisplayObjectContainer::childLeft(DisplayObject& child)
{
    if (child.m_frame & HasRect) {
        if (Stage* s = stage())
            s->addDamage(child.m_drawnRect);
        child.forgetDrawnRect();
    }
    markChildChanged();
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const
{
    for (const DisplayObject* o = child; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

QRectF DisplayObjectContainer::getBounds(const DisplayObject* targetSpace) const
{
    if (m_children.empty()) {
        const QPointF p = getTransformationMatrix(targetSpace).map(QPointF(0, 0));
        return QRectF(p, QSizeF(0, 0));
    }
    QRectF r;
    bool first = true;
    for (const auto& c : m_children) {
        const QRectF b = c->getBounds(targetSpace);
        if (first) { r = b; first = false; }
        else r = r.united(b.isNull() ? QRectF(b.topLeft(), QSizeF(0, 0)) : b);
    }
    return r;
}

bool DisplayObjectContainer::hitTestIgnoringFlags(const QPointF& localPoint)
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const QPointF p = (*it)->transformationMatrix().inverted().map(localPoint);
        if ((*it)->hitTestIgnoringFlags(p))
            return true;
    }
    return false;
}

DisplayObject* DisplayObjectContainer::hitTest(const QPointF& localPoint)
{
    if (!visible() || !touchable())
        return nullptr;
    if (m_clipRect && !m_clipRect->contains(localPoint))
        return nullptr;
    if (!hitTestMask(localPoint))
        return nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        DisplayObject* c = it->get();
        if (!c->visible() || !c->touchable())
            continue;
        const QPointF p = c->transformationMatrix().inverted().map(localPoint);
        if (DisplayObject* hit = c->hitTest(p))
            return m_touchGroup ? this : hit;
    }
    return nullptr;
}

void DisplayObjectContainer::render(RenderSupport& support)
{
    if (m_clipRect) {
        QPainter* p = support.painter();
        p->save();
        p->setTransform(support.transform());
        p->setClipRect(*m_clipRect, Qt::IntersectClip);
        support.invalidate();
        renderChildren(support);
        p->restore();
        support.invalidate();
        return;
    }
    renderChildren(support);
}

void DisplayObjectContainer::renderChildren(RenderSupport& support, std::size_t first, std::size_t end)
{
    // Each child's fields are asked for a few children ahead: between two
    // children the painter's blending evicts them, and a frame of thousands
    // of separately allocated objects would otherwise wait on each in turn.
    // By index, so a child that changes the list never makes this read past
    // its end.
    constexpr std::size_t ahead = 4;
    const QRectF* cull = support.cullRect();
    end = std::min(end, m_children.size());
    // Children drawn before an opaque cover of the whole area are left out.
    if (support.cover().reaches(this)) {
        const std::size_t at = support.cover().index();
        if (at >= m_children.size()) {
            support.cover().set(nullptr, nullptr);
        } else {
            first = std::max(first, at);
            support.cover().stepped(m_children[at]->asContainer());
        }
    }
    // A drawing that stops before an object leaves out what comes after it.
    DisplayObject* stopInside = nullptr;
    if (support.stop().reaches(this)) {
        const std::size_t at = support.stop().index();
        if (at >= first && at < end && support.stop().goesOn())
            stopInside = m_children[at].get();
        end = std::min(end, at);
    }
    for (std::size_t i = first; i < end; ++i) {
#if defined(__GNUC__) || defined(__clang__)
        if (i + ahead < end) {
            const char* next = reinterpret_cast<const char*>(m_children[i + ahead].get());
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(next + 64 * line);
        }
#endif
        DisplayObject& child = *m_children[i];
        // A partial frame leaves out what was drawn elsewhere.
        if (cull && (child.m_frame & HasRect) && !overlaps(child.m_drawnRect, *cull))
            continue;
        renderChild(support, child);
    }
    if (stopInside && stopInside->asContainer()) {
        support.stop().stepped(stopInside->asContainer());
        renderChild(support, *stopInside);
    }
}

void DisplayObjectContainer::dispose()
{
    // Children are disposed and let go, so nothing keeps a stale back pointer.
    auto children = std::move(m_children);
    m_children.clear();
    ++s_childListChanges;
    if (!children.empty())
        markChanged();
    for (auto& c : children) {
        c->setParent(nullptr);
        c->forgetDrawnRect();
        c->dispose();
    }
    DisplayObject::dispose();
}

void DisplayObjectContainer::collectBroadcastTargets(std::vector<DisplayObjectPtr>& out, const QString& type)
{
    // A frame's broadcast passes by the branches where nobody listens.
    const bool frame = type == Event::ENTER_FRAME;
    if (frame && !m_enterFrameListeners)
        return;
    DisplayObject::collectBroadcastTargets(out, type);
    for (const auto& c : m_children)
        if (!frame || c->m_enterFrameListeners)
            c->collectBroadcastTargets(out, type);
}

} // namespace platform

namespace platform {

namespace {

// The world transform of a mask: a mask on the stage keeps its own place,
// any other is laid in the masked object's space.
QTransform maskWorld(const RenderSupport& s, const DisplayObject& mask)
{
    if (mask.parent() && mask.stage())
        return mask.getTransformationMatrix(nullptr) * s.baseTransform();
    return mask.transformationMatrix() * s.transform();
}

} // namespace

// What a masked object's layer was drawn from. The transforms are the
// layer's own (the object's and the mask's world transforms less the layer's
// place), so an object that only moves, with a mask in its own space, keeps
// its layer.
struct DisplayObject::MaskLayer {
    // What the object alone and the mask alone were drawn from, their
    // layers, and the object as masked. A mask that moves inside its object
    // draws only itself again; an object that changes under a still mask
    // draws only itself again.
    std::vector<std::uint64_t> objectKey, maskKey;
    QImage object, mask, image;
    bool inverted = false;
};

namespace {

void put(std::vector<std::uint64_t>& out, double v) { out.push_back(std::bit_cast<std::uint64_t>(v)); }
void put(std::vector<std::uint64_t>& out, const QTransform& t)
{
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        put(out, v);
}
void put(std::vector<std::uint64_t>& out, const QRectF& r)
{
    for (double v : {r.x(), r.y(), r.width(), r.height()})
        put(out, v);
}

// Appends everything the drawing of `o` depends on (below its own place and
// alpha when it is the root of the walk). False when `o` holds something
// this cannot follow (a text, a canvas, a nested mask): then nothing is kept.
bool appendRenderState(const DisplayObject& o, bool root, std::vector<std::uint64_t>& out)
{
    if (!root && o.mask())
        return false;
    out.push_back(reinterpret_cast<std::uintptr_t>(&o));
    if (!root) {
        put(out, o.transformationMatrix());
        put(out, o.alpha());
        out.push_back(o.visible() ? 1 : 0);
        if (!o.visible())
            return true;
    }
    if (auto* image = dynamic_cast<const Image*>(&o)) {
        const TexturePtr& t = image->texture();
        out.push_back(reinterpret_cast<std::uintptr_t>(t.get()));
        if (t) {
            out.push_back(std::uint64_t(t->image().cacheKey()));
            put(out, t->region());
            put(out, t->frame().value_or(QRectF(-1, -1, -1, -1)));
        }
        put(out, image->imageWidth());
        put(out, image->imageHeight());
        put(out, image->scale9Grid().value_or(QRectF(-1, -1, -1, -1)));
        return true;
    }
    if (auto* quad = dynamic_cast<const Quad*>(&o)) {
        out.push_back(quad->color().rgba64());
        put(out, quad->quadWidth());
        put(out, quad->quadHeight());
        return true;
    }
    if (auto* box = dynamic_cast<const DisplayObjectContainer*>(&o)) {
        if (typeid(*box) != typeid(DisplayObjectContainer))
            return false; // a subclass may draw more than its children
        put(out, box->clipRect().value_or(QRectF(-1, -1, -1, -1)));
        out.push_back(box->children().size());
        for (const auto& child : box->children())
            if (!appendRenderState(*child, false, out))
                return false;
        return true;
    }
    return false;
}

// A transparent picture of `size`, in the pixels it already has when it can.
void clearTo(QImage& image, const QSize& size)
{
    if (image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    std::memset(image.bits(), 0, std::size_t(image.sizeInBytes()));
}

// `out` becomes `object` where `mask` lets it through: each pixel kept in
// the share of the mask's alpha there (inverted: of what the alpha leaves),
// as a destination-in (destination-out) composition of the mask does, to the
// same rounding: each channel c of a premultiplied pixel becomes
// (t + t / 256 + 128) / 256 with t = c * alpha. One pass over the pixels
// (the three pictures have one size and no padding between their rows).
void applyMask(const QImage& object, const QImage& mask, bool inverted, QImage& out)
{
    if (out.size() != object.size())
        out = QImage(object.size(), QImage::Format_ARGB32_Premultiplied);
    const auto* o = reinterpret_cast<const quint32*>(object.constBits());
    const auto* m = reinterpret_cast<const quint32*>(mask.constBits());
    auto* d = reinterpret_cast<quint32*>(out.bits());
    const qsizetype n = object.sizeInBytes() / 4;
    const quint32 flip = inverted ? 0xffu : 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(0x80), flipAll = _mm_set1_epi32(int(flip));
    for (; i + 4 <= n; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
        __m128i a = _mm_xor_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i)), 24), flipAll);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16)); // each pixel's alpha in both halves
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi32(a, a));
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi32(a, a));
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), round), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), round), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const quint32 px = o[i], a = qAlpha(m[i]) ^ flip;
        quint32 rb = (px & 0x00ff00ffu) * a;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
        quint32 ag = ((px >> 8) & 0x00ff00ffu) * a;
        ag = (ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
        d[i] = rb | ag;
    }
}

// Draws the object alone into `layer`, a picture of `size` (`toLayer`: world
// to layer pixels).
void drawObjectLayer(const RenderSupport& s, DisplayObject& c, const QSize& size, const QTransform& toLayer,
                     QPainter::RenderHints hints, QImage& layer)
{
    clearTo(layer, size);
    QPainter lp(&layer);
    lp.setRenderHints(hints);
    RenderSupport ls(&lp, s.transform() * toLayer, s.alpha());
    ls.setBaseTransform(s.baseTransform() * toLayer);
    c.render(ls);
}

// The pixels of a layer that drawing `mask` with `toLayer` covers whole:
// a plain picture, opaque as an object, neither turned nor sheared.
QRect coveredWhole(DisplayObject& mask, const QTransform& toLayer, const QSize& size)
{
    auto* image = dynamic_cast<Image*>(&mask);
    if (!image || (typeid(*image) != typeid(Image) && typeid(*image) != typeid(MovieClip)) || mask.alpha() < 1
        || toLayer.type() > QTransform::TxScale || image->scale9Grid())
        return {};
    const TexturePtr& t = image->texture();
    if (!t || t->isDisposed() || image->imageWidth() == 0 || image->imageHeight() == 0 || t->width() == 0
        || t->height() == 0)
        return {};
    // As Image::render lays the texture's drawn part over the image's size.
    const QRectF dr = t->drawRect();
    const double sx = image->imageWidth() / t->width(), sy = image->imageHeight() / t->height();
    const QRectF drawn = toLayer.mapRect(QRectF(dr.x() * sx, dr.y() * sy, dr.width() * sx, dr.height() * sy));
    const QRect inside(QPoint(int(std::ceil(drawn.left())), int(std::ceil(drawn.top()))),
                       QPoint(int(std::floor(drawn.right())) - 1, int(std::floor(drawn.bottom())) - 1));
    return inside.intersected(QRect(QPoint(0, 0), size));
}

// Draws the mask alone, where it lies over the object, into `layer`. A
// plain picture replaces the pixels it covers whole (what it draws there is
// what it would draw over transparent pixels), so only the rest is cleared
// first.
void drawMaskLayer(const RenderSupport& s, DisplayObject& mask, const QTransform& maskWorld, const QSize& size,
                   const QTransform& toLayer, QPainter::RenderHints hints, QImage& layer)
{
    const QRect covered = layer.size() == size ? coveredWhole(mask, maskWorld * toLayer, size) : QRect();
    if (covered.isEmpty()) {
        clearTo(layer, size);
    } else {
        const int w = size.width();
        auto* bits = reinterpret_cast<quint32*>(layer.bits());
        for (int y = 0; y < size.height(); ++y) {
            quint32* row = bits + qsizetype(y) * w;
            if (y < covered.top() || y > covered.bottom()) {
                std::memset(row, 0, std::size_t(w) * 4);
                continue;
            }
            std::memset(row, 0, std::size_t(covered.left()) * 4);
            std::memset(row + covered.right() + 1, 0, std::size_t(w - covered.right() - 1) * 4);
        }
    }
    QPainter mp(&layer);
    mp.setRenderHints(hints);
    if (!covered.isEmpty())
        mp.setCompositionMode(QPainter::CompositionMode_Source);
    RenderSupport ms(&mp, maskWorld * toLayer, mask.alpha());
    ms.setBaseTransform(s.baseTransform() * toLayer);
    mask.render(ms);
}

void renderMasked(RenderSupport& s, DisplayObject& c)
{
    DisplayObject& mask = *c.mask();
    QPainter* p = s.painter();
    const QTransform mw = maskWorld(s, mask);
    if (auto* quad = dynamic_cast<Quad*>(&mask)) {
        // A rectangle needs no offscreen pass: clip to it (or to all but it).
        QPainterPath shape;
        shape.addPolygon(mw.map(QPolygonF(QRectF(0, 0, quad->quadWidth(), quad->quadHeight()))));
        shape.closeSubpath();
        p->save();
        p->resetTransform();
        if (c.maskInverted()) {
            QPainterPath all;
            all.addRect(QRectF(QPointF(-1e6, -1e6), QPointF(1e6, 1e6)));
            p->setClipPath(all.subtracted(shape), Qt::IntersectClip);
        } else {
            p->setClipPath(shape, Qt::IntersectClip);
        }
        s.invalidate();
        c.render(s);
        p->restore();
        s.invalidate();
        return;
    }
    // Any other mask: the object and the mask meet in a layer the size of the
    // object's bounds, kept for the next frames while neither changes.
    const QRect device(0, 0, p->device()->width(), p->device()->height());
    const QRectF bounds = s.transform().mapRect(c.getBounds(&c));
    if (bounds.isEmpty() || !bounds.intersects(device))
        return;
    const QSize whole(int(std::ceil(bounds.width())) + 1, int(std::ceil(bounds.height())) + 1);
    auto& cache = c.maskLayer();
    if (qint64(whole.width()) * whole.height() > 2 * qint64(device.width()) * device.height()) {
        // Far larger than the screen (a long scrolled list): only the visible
        // part, drawn afresh each frame.
        cache.reset();
        const QRect area = bounds.toAlignedRect().intersected(device);
        const QTransform toArea = QTransform::fromTranslate(-area.left(), -area.top());
        QImage layer, maskLayer;
        drawObjectLayer(s, c, area.size(), toArea, p->renderHints(), layer);
        drawMaskLayer(s, mask, mw, area.size(), toArea, p->renderHints(), maskLayer);
        applyMask(layer, maskLayer, c.maskInverted(), layer);
        p->save();
        p->resetTransform();
        p->setOpacity(1);
        p->drawImage(area.topLeft(), layer);
        p->restore();
        s.invalidate();
        return;
    }
    const QTransform toLayer = QTransform::fromTranslate(-bounds.left(), -bounds.top());
    const QPainter::RenderHints hints = p->renderHints();
    const std::uint64_t size = std::uint64_t(whole.width()) << 32 | std::uint64_t(whole.height());
    // The keys are built every frame; their buffers are reused (kept per thread).
    thread_local std::vector<std::uint64_t> objectKey, maskKey;
    objectKey.clear();
    maskKey.clear();
    bool keep = appendRenderState(c, true, objectKey) && appendRenderState(mask, true, maskKey);
    if (keep) {
        put(objectKey, s.transform() * toLayer);
        put(objectKey, s.alpha());
        put(maskKey, mw * toLayer);
        put(maskKey, mask.alpha());
        for (auto* key : {&objectKey, &maskKey}) {
            key->push_back(std::uint64_t(hints));
            key->push_back(size);
        }
    }
    // The layers stay with the object even when nothing can be kept: the
    // next frame draws into the same pixels.
    if (!cache)
        cache = std::make_shared<DisplayObject::MaskLayer>();
    // Held here too: drawing the object may end the object's own hold.
    const std::shared_ptr<DisplayObject::MaskLayer> layers = cache;
    const bool drawObject = !keep || layers->objectKey != objectKey;
    const bool drawMask = !keep || layers->maskKey != maskKey;
    // The keys are taken first: drawing a layer may draw other masked
    // objects, which reuse the buffers.
    if (drawObject)
        layers->objectKey = keep ? objectKey : std::vector<std::uint64_t>{};
    if (drawMask)
        layers->maskKey = keep ? maskKey : std::vector<std::uint64_t>{};
    if (drawObject)
        drawObjectLayer(s, c, whole, toLayer, hints, layers->object);
    if (drawMask)
        drawMaskLayer(s, mask, mw, whole, toLayer, hints, layers->mask);
    if (drawObject || drawMask || layers->inverted != c.maskInverted() || layers->image.isNull()) {
        layers->inverted = c.maskInverted();
        applyMask(layers->object, layers->mask, layers->inverted, layers->image);
    }
    // No save and restore (they copy the whole painter state): only the
    // transform and opacity change, and the next apply() sets both again.
    p->resetTransform();
    p->setOpacity(1);
    p->drawImage(bounds.topLeft(), layers->image);
    s.invalidate();
}

} // namespace

void DisplayObjectContainer::renderChild(RenderSupport& support, DisplayObject& child)
{
    if (!child.visible() || child.alpha() <= 0 || child.scaleX() == 0 || child.scaleY() == 0)
        return;
    support.push(child.transformationMatrix(), child.alpha());
    if (child.mask())
        renderMasked(support, child);
    else
        child.render(support);
    support.pop();
}

} // namespace platform
