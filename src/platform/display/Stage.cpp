#include "platform/display/Stage.h"

#include "platform/display/RenderSupport.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Clock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Equal to the last bit (QRectF's == is fuzzy): what was computed for one
// stands for the other.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

// The frame's walk: down the marked paths of the tree, it brings each
// object's drawn rectangle (stage space, clipped by its ancestors) up to date
// and notes where a changed object was and now is. Below a changed object
// every rectangle is computed again, and the changed one's old and new
// rectangles cover all of it.
class FrameWalk {
public:
    // `sources` (optional) gets, for each rectangle added, the child indices
    // leading to the object whose change it is.
    // `bounds` (with `sources`) gets the clip its ancestors draw the object
    // in: nothing it draws reaches past it.
    explicit FrameWalk(std::vector<QRectF>& damage, std::vector<std::vector<std::size_t>>* sources = nullptr,
                       std::vector<QRectF>* bounds = nullptr)
        : m_damage(damage), m_sources(sources), m_bounds(bounds)
    {
    }

    // `clip` bounds what is drawn (clips and masks), `bound` the ancestors'
    // clips alone.
    void visit(DisplayObject& o, const QTransform& parentWorld, const QRectF& clip, const QRectF& bound,
               bool inChanged)
    {
        using F = DisplayObject::FrameFlag;
        const bool hadRect = o.m_frame & F::HasRect;
        const QRectF old = hadRect ? o.m_drawnRect : QRectF();
        if (!shows(o)) {
            // Nothing of it is drawn, and nothing below it is walked: it is
            // walked whole when it shows again (that is a change of its own).
            const bool self = (o.m_frame & F::SelfChanged) || !hadRect;
            o.m_frame = F::HasRect;
            o.m_drawnRect = QRectF();
            if (self && !inChanged)
                add(old, bound);
            return;
        }
        // Lazy layouts run unless all that changed below are pixels within
        // leaves that kept their places (a clip's next frame).
        if (!hadRect || inChanged || (o.m_frame & F::Reshaped))
            o.validateForFrame(); // may mark it or its children
        const bool self = (o.m_frame & F::SelfChanged) || !hadRect;
        // A leaf whose change lies within rectangles of its own space (a
        // clip's next frame that differs from the last in part of it).
        const bool within = (o.m_frame & F::ChangedWithin) && (o.m_frame & F::SelfChanged) && hadRect && !inChanged &&
                            o.m_cold && o.m_cold->drawn.empty() && !o.asContainer();
        o.m_frame = F::HasRect;
        const bool changed = inChanged || self;
        const QTransform world = o.transformationMatrix() * parentWorld;
        QRectF inner = clip, innerBound = bound;
        if (const std::optional<QRectF> c = o.drawClip()) {
            inner = inner.intersected(world.mapRect(*c));
            innerBound = innerBound.intersected(world.mapRect(*c));
        }
        if (o.mask() && !o.maskInverted())
            inner = inner.intersected(maskArea(o, world));
        if (changed)
            forgetDrawn(o);
        QRectF rect = world.mapRect(o.drawnBounds()).intersected(inner);
        if (DisplayObjectContainer* box = o.asContainer()) {
            const auto& children = box->children();
            for (std::size_t i = 0; i < children.size(); ++i) {
                DisplayObject& c = *children[i];
                if (changed || (c.m_frame & (F::SelfChanged | F::ChildChanged)) || !(c.m_frame & F::HasRect)) {
                    m_path.push_back(i);
                    visit(c, world, inner, innerBound, changed);
                    m_path.pop_back();
                }
                unite(rect, c.m_drawnRect);
            }
        }
        o.m_drawnRect = rect.isEmpty() ? QRectF() : rect;
        if (self && !inChanged) {
            if (within && o.m_drawnRect == old) {
                // Where it was is where it is: only the changed part is redrawn.
                for (const QRectF& r : o.m_cold->changedWithin)
                    add(world.mapRect(r).intersected(o.m_drawnRect), bound);
            } else {
                add(old, bound);
                add(o.m_drawnRect, bound);
            }
        }
        if (o.m_cold)
            o.m_cold->changedWithin.clear();
    }

private:
    static bool shows(const DisplayObject& o)
    {
        return o.visible() && o.alpha() > 0 && o.scaleX() != 0 && o.scaleY() != 0;
    }
    static void unite(QRectF& r, const QRectF& more)
    {
        if (!more.isEmpty())
            r = r.isEmpty() ? more : r.united(more);
    }
    // Where a mask lets anything through (as the masked object's draw lays it).
    static QRectF maskArea(DisplayObject& o, const QTransform& world)
    {
        DisplayObject& mask = *o.mask();
        const QTransform mw = mask.parent() && mask.stage() ? mask.getTransformationMatrix(nullptr)
                                                            : mask.transformationMatrix() * world;
        return mw.mapRect(mask.getBounds(&mask));
    }
    // Objects drawn by `o` without being its children (skins, masks) are
    // drawn whole with it: their marks are spent, and no rectangle of theirs
    // may leave anything out.
    static void forgetDrawn(DisplayObject& o)
    {
        if (!o.m_cold)
            return;
        for (DisplayObject* d : o.m_cold->drawn)
            forgetSubtree(*d);
    }
    static void forgetSubtree(DisplayObject& o)
    {
        o.m_frame = 0;
        o.m_drawnRect = QRectF();
        if (DisplayObjectContainer* box = o.asContainer())
            for (const auto& c : box->children())
                forgetSubtree(*c);
        forgetDrawn(o);
    }
public:
    // The object at `path` (child indices from `root`), if any.
    static DisplayObject* objectAt(DisplayObject& root, const std::vector<std::size_t>& path)
    {
        DisplayObject* o = &root;
        for (std::size_t k : path) {
            DisplayObjectContainer* box = o->asContainer();
            if (!box || k >= box->children().size())
                return nullptr;
            o = box->children()[k].get();
        }
        return o;
    }
    // Objects marked since the last call.
    static std::uint64_t takeMarkCount() { return std::exchange(DisplayObject::s_marks, 0); }
    // Spends the marks without computing any rectangle (a whole frame).
    static void clearMarks(DisplayObject& o)
    {
        using F = DisplayObject::FrameFlag;
        // No rectangle and no layout of a marked object was brought up to date.
        o.m_frame &= std::uint8_t(~(F::SelfChanged | F::ChildChanged | F::HasRect | F::Reshaped));
        forgetDrawn(o);
        if (DisplayObjectContainer* box = o.asContainer())
            for (const auto& c : box->children())
                if (c->m_frame & (F::SelfChanged | F::ChildChanged))
                    clearMarks(*c);
    }

private:
    void add(const QRectF& r, const QRectF& bound)
    {
        if (r.isEmpty())
            return;
        m_damage.push_back(r);
        if (m_sources)
            m_sources->push_back(m_path);
        if (m_bounds)
            m_bounds->push_back(bound);
    }

    std::vector<QRectF>& m_damage;
    std::vector<std::vector<std::size_t>>* m_sources;
    std::vector<QRectF>* m_bounds;
    std::vector<std::size_t> m_path;
};

// The objects that paint opaque pixels and hide what lies under them, in
// drawing order: those drawn as they stand (shown, alpha 1, unmasked, unturned,
// reached through containers that draw their children plainly) whose drawn
// rectangle (stage space) `near` accepts. `found` gets each one's whole
// device pixels inside its opaque area (one more in from each edge) and the
// child indices leading to it. With `from`, what is drawn before the object
// at that path (neither it nor one of its ancestors) is not walked.
class OpaqueWalk {
public:
    // `copies`: pictures copied as they stand land on whole pixels of
    // `toDevice`'s space (it is the device's own, unscaled).
    template <class Near, class Found>
    static void visit(DisplayObjectContainer& stage, const QTransform& toDevice, bool copies, const Near& near,
                      const Found& found, const std::vector<std::size_t>* from = nullptr)
    {
        std::vector<std::size_t> path;
        visitChildren(stage, QTransform(), QRectF(-1e7, -1e7, 2e7, 2e7), toDevice, near, found, path, from,
                      copies && toDevice.type() <= QTransform::TxTranslate);
    }

private:
    template <class Near, class Found>
    static void visitChildren(DisplayObjectContainer& box, const QTransform& world, const QRectF& clip,
                              const QTransform& toDevice, const Near& near, const Found& found,
                              std::vector<std::size_t>& path, const std::vector<std::size_t>* from, bool moved)
    {
        using F = DisplayObject::FrameFlag;
        const auto& children = box.children();
        // Children before the one on `from`'s path (here, a child of an
        // ancestor of `from`) are drawn before it; past it `from` no longer
        // matters.
        std::size_t first = 0;
        const bool onFrom = from && path.size() < from->size()
                         && std::equal(path.begin(), path.end(), from->begin());
        if (onFrom)
            first = (*from)[path.size()];
        for (std::size_t i = first; i < children.size(); ++i) {
            DisplayObject& c = *children[i];
            if (!(c.m_frame & F::HasRect) || !c.visible() || c.alpha() != 1 || c.mask() || c.scaleX() == 0
                || c.scaleY() == 0 || !near(c.m_drawnRect))
                continue;
            path.push_back(i);
            const QTransform own = c.transformationMatrix();
            const QTransform w = own * world;
            // Every transform on the way only moves: the painter's is a
            // translation too, whatever order it is composed in.
            const bool onlyMoved = moved && own.type() <= QTransform::TxTranslate;
            QRectF inner = clip;
            if (const std::optional<QRectF> dc = c.drawClip())
                inner = inner.intersected(w.mapRect(*dc));
            if (const std::optional<QRect> px = onlyMoved ? copiedPixels(c, w, toDevice, inner) : std::nullopt) {
                if (px->isValid())
                    found(*px, path);
            } else if (const std::optional<QRectF> opaque = w.type() <= QTransform::TxScale ? c.opaqueArea() : std::nullopt) {
                const QRectF whole = toDevice.mapRect(w.mapRect(*opaque));
                const QRectF cut = toDevice.mapRect(inner);
                const QRectF d = whole.intersected(cut);
                // One pixel in from an edge of its own (smoothed there); up to
                // a clip's edge on whole pixels that it reaches or runs past
                // (cut clean there).
                auto clipEdge = [](double edge, bool reached) {
                    return reached && std::abs(edge - std::round(edge)) < 1e-6 && std::abs(edge) < 1e6;
                };
                const bool l = clipEdge(cut.left(), whole.left() <= cut.left() + 1e-6);
                const bool t = clipEdge(cut.top(), whole.top() <= cut.top() + 1e-6);
                const bool r = clipEdge(cut.right(), whole.right() >= cut.right() - 1e-6);
                const bool b = clipEdge(cut.bottom(), whole.bottom() >= cut.bottom() - 1e-6);
                const QRect px(QPoint(l ? int(std::round(d.left())) : int(std::ceil(d.left())) + 1,
                                      t ? int(std::round(d.top())) : int(std::ceil(d.top())) + 1),
                               QPoint(r ? int(std::round(d.right())) - 1 : int(std::floor(d.right())) - 2,
                                      b ? int(std::round(d.bottom())) - 1 : int(std::floor(d.bottom())) - 2));
                if (px.isValid())
                    found(px, path);
            }
            if (DisplayObjectContainer* b = c.asContainer(); b && b->drawsChildrenPlainly())
                visitChildren(*b, w, inner, toDevice, near, found, path, onFrom && i == first ? from : nullptr,
                              onlyMoved);
            path.pop_back();
        }
    }

    // The pixels a picture copied as it stands covers (its place rounded to
    // the nearest whole pixel, as the raster engine places it; not at a half,
    // where the two ways of composing the transform may round apart), within
    // the pixels wholly inside the clip; none when it is not such a picture.
    static std::optional<QRect> copiedPixels(DisplayObject& c, const QTransform& world, const QTransform& toDevice,
                                             const QRectF& clip)
    {
        const std::optional<QRectF> area = c.copiedOpaqueArea();
        if (!area)
            return std::nullopt;
        const QPointF at = toDevice.map(world.map(area->topLeft()));
        auto nearHalf = [](double v) { return std::abs(v - std::floor(v) - 0.5) < 1e-6; };
        if (nearHalf(at.x()) || nearHalf(at.y()) || std::abs(at.x()) > 1e6 || std::abs(at.y()) > 1e6)
            return std::nullopt;
        const QRect placed(int(std::round(at.x())), int(std::round(at.y())), int(area->width()), int(area->height()));
        const QRectF cut = toDevice.mapRect(clip);
        if (cut.width() > 1e6 || cut.height() > 1e6)
            return placed;
        const QRect inside(QPoint(int(std::ceil(cut.left() - 1e-6)), int(std::ceil(cut.top() - 1e-6))),
                           QPoint(int(std::floor(cut.right() + 1e-6)) - 1, int(std::floor(cut.bottom() + 1e-6)) - 1));
        return placed.intersected(inside);
    }
};

// The parts of a frame's damage that an opaque object drawn above the
// changed object hides: there the window shows that object, whatever changed
// under it, so nothing is painted. The covers are those of the opaque walk,
// as a part's are when it is painted.
class HiddenChanges {
public:
    // Whether covers were looked for (some change lies on the stage).
    bool searched() const { return !m_areas.empty(); }
    // The covers found, as a part's painting takes them.
    std::vector<Stage::Cover> covers() const
    {
        std::vector<Stage::Cover> out;
        out.reserve(m_covers.size());
        for (const Cover& c : m_covers)
            out.push_back({c.pixels, c.path});
        return out;
    }

    // Covers are looked for once a frame, where `changes` (stage space) lie.
    // Only what is drawn after the first changed object (`sources`, as the
    // frame's walk gives them) can hide a change: the walk starts there.
    // `copies` as for the opaque walk.
    // `pixels`: each change's device pixels (FrameDamage::devicePixels
    // within the clip it is drawn in).
    HiddenChanges(DisplayObjectContainer& stage, const QTransform& toDevice, bool copies, int margin,
                  const std::vector<QRect>& pixels, const std::vector<std::vector<std::size_t>>& sources)
        : m_toDevice(toDevice), m_toStage(toDevice.inverted()), m_margin(margin)
    {
        // Overlapping changes (an object's old and new places) fold into one
        // area: the walk asks every object it passes about every area.
        for (const QRect& px : pixels) {
            const QRectF a = m_toStage.mapRect(QRectF(px));
            if (a.isEmpty())
                continue;
            auto size = [](const QRectF& r) { return r.width() * r.height(); };
            auto into = std::find_if(m_areas.begin(), m_areas.end(), [&](const QRectF& f) {
                return meet(f, a) && size(joined(f, a)) <= size(f) + size(a);
            });
            if (into != m_areas.end())
                *into = joined(*into, a);
            else
                m_areas.push_back(a);
            m_all = m_all.isEmpty() ? a : joined(m_all, a);
        }
        if (m_areas.empty())
            return;
        const std::vector<std::size_t>* first = nullptr;
        for (const auto& s : sources)
            if (!first || s < *first)
                first = &s;
        OpaqueWalk::visit(
            stage, toDevice, copies, [this](const QRectF& drawn) { return meetsAChange(drawn); },
            [this](const QRect& px, const std::vector<std::size_t>& path) {
                if (const QRectF area = m_toStage.mapRect(QRectF(px)); meetsAChange(area))
                    m_covers.push_back({area, px, path});
            },
            first);
    }

    // `r`, the change of the object at `source` (`px` its device pixels),
    // less what covers drawn after that object hide (a rectangle is cut down
    // only where what is left is one rectangle); empty when all of it is
    // hidden.
    QRectF visiblePart(const QRectF& r, const QRect& px, const std::vector<std::size_t>& source,
                       const QRectF& bound) const
    {
        const QRectF whole = m_toStage.mapRect(QRectF(px));
        return cutByCovers(r, source, false, [&](const QRectF& x) { return sameRect(x, r) ? whole : grown(x, bound); });
    }

    // `px`, the window's pixels for a change of the object at `source`, less
    // those that covers drawn after it show whatever lies under them (the
    // margin for its smoothed edges stops at a cover's edge), by the same rule.
    QRect uncoveredPixels(const QRect& px, const std::vector<std::size_t>& source) const
    {
        return cutByCovers(QRectF(px), source, true, [](const QRectF& x) { return x; }).toRect();
    }

    // The pixels of each cover that hides whatever changed under it: every
    // change whose pixels (`changes`, of the objects at `sources`) meet it is
    // drawn before it, and no removal (`removals`, whose place in the tree
    // is gone) meets it. The window shows those pixels as they were.
    std::vector<QRect> unchangedCovers(const std::vector<QRect>& changes,
                                       const std::vector<std::vector<std::size_t>>& sources,
                                       const std::vector<QRect>& removals) const
    {
        std::vector<QRect> out;
        for (const Cover& cover : m_covers) {
            auto meets = [&](const QRect& px) { return px.intersects(cover.pixels); };
            if (std::any_of(removals.begin(), removals.end(), meets))
                continue;
            bool hides = true;
            for (std::size_t i = 0; i < changes.size() && hides; ++i)
                hides = !meets(changes[i]) || Stage::drawnAfter(cover.path, sources[i]);
            if (hides)
                out.push_back(cover.pixels);
        }
        return out;
    }

private:
    // `left` less the covers drawn after the object at `source`: none when
    // one holds it as `grow` grows it, cut where what is left is one
    // rectangle. `pixels`: `left` and the covers in window pixels.
    template <class Grow>
    QRectF cutByCovers(QRectF left, const std::vector<std::size_t>& source, bool pixels, const Grow& grow) const
    {
        for (bool cut = true; cut && !left.isEmpty();) {
            cut = false;
            const QRectF g = grow(left);
            for (const Cover& cover : m_covers) {
                const QRectF c = pixels ? QRectF(cover.pixels) : cover.area;
                if (!c.intersects(g) || !Stage::drawnAfter(cover.path, source))
                    continue;
                if (c.contains(g))
                    return {};
                // Across the whole of it one way, and past one end: the rest
                // is the other end.
                const bool across = c.top() <= g.top() && c.bottom() >= g.bottom();
                const bool down = c.left() <= g.left() && c.right() >= g.right();
                QRectF rest = left;
                if (across && c.left() <= g.left() && c.right() > left.left())
                    rest.setLeft(c.right());
                else if (across && c.right() >= g.right() && c.left() < left.right())
                    rest.setRight(c.left());
                else if (down && c.top() <= g.top() && c.bottom() > left.top())
                    rest.setTop(c.bottom());
                else if (down && c.bottom() >= g.bottom() && c.top() < left.bottom())
                    rest.setBottom(c.top());
                if (rest != left) {
                    left = rest.isValid() ? rest : QRectF();
                    cut = true;
                    break;
                }
            }
        }
        return left;
    }

    struct Cover {
        QRectF area;  // stage space, whole device pixels
        QRect pixels; // those pixels
        std::vector<std::size_t> path;
    };
    // The rectangle as the window paints it: its device pixels and the margin
    // for smoothed edges, within the clip it is drawn in, in stage space.
    QRectF grown(const QRectF& r, const QRectF& bound) const
    {
        return m_toStage.mapRect(QRectF(FrameDamage::devicePixels(m_toDevice, r, m_margin, &bound)));
    }
    // As QRectF::intersects and united for rectangles of positive size (the
    // areas are), without the calls: this runs for every change of a frame
    // against every area.
    static bool meet(const QRectF& a, const QRectF& b)
    {
        return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
    }
    static QRectF joined(const QRectF& a, const QRectF& b)
    {
        return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                      QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
    }
    bool meetsAChange(const QRectF& r) const
    {
        if (!(r.width() > 0 && r.height() > 0) || !meet(m_all, r))
            return false;
        return std::any_of(m_areas.begin(), m_areas.end(), [&](const QRectF& a) { return meet(a, r); });
    }

    QTransform m_toDevice, m_toStage;
    int m_margin;
    std::vector<QRectF> m_areas; // the changes as the window paints them
    QRectF m_all;                // their bounding rectangle
    std::vector<Cover> m_covers;
};

namespace {

double area(const QRectF& r) { return r.width() * r.height(); }

// Folds the rectangles into a few: two that lie close together are drawn as
// one; at most `most` stay.
void mergeRects(std::vector<QRectF>& rects, std::size_t most)
{
    // Many changes at once (a scene of moving things) are one area.
    if (rects.size() > 4 * most) {
        QRectF all = rects.front();
        for (const QRectF& r : rects)
            all = all.united(r);
        rects.assign(1, all);
        return;
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                // What a merge may paint beyond the two is bounded by the
                // smaller one: a small change beside a large one (a ring
                // turning beside a sliding banner) stays a part of its own.
                const QRectF u = rects[i].united(rects[j]);
                const double a = area(rects[i]), b = area(rects[j]);
                if (area(u) <= a + b + 0.25 * std::min(a, b) + 4096) {
                    rects[i] = u;
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
            }
    }
    while (rects.size() > most) {
        std::size_t bi = 0, bj = 1;
        double best = -1;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const double grow = area(rects[i].united(rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || grow < best) {
                    best = grow;
                    bi = i;
                    bj = j;
                }
            }
        rects[bi] = rects[bi].united(rects[bj]);
        rects.erase(rects.begin() + std::ptrdiff_t(bj));
    }
}

} // namespace

bool Stage::pathStartsWith(const std::vector<std::size_t>& path, const std::vector<std::size_t>& prefix)
{
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool Stage::drawnAfter(const std::vector<std::size_t>& path, const std::vector<std::size_t>& other)
{
    return !pathStartsWith(other, path) && !pathStartsWith(path, other)
        && std::lexicographical_compare(other.begin(), other.end(), path.begin(), path.end());
}

Stage::Stage(int width, int height, QColor color) : m_width(width), m_height(height), m_color(color) {}

void Stage::setStageSize(int width, int height)
{
    m_width = width;
    m_height = height;
    damageAll();
    markChanged();
    dispatchEventWith(Event::RESIZE);
}

void Stage::setColor(QColor c)
{
    if (c == m_color)
        return;
    m_color = c;
    markChanged();
}

bool Stage::hasDamage() const
{
    return hasFrameMarks() || m_wholeDamage || m_rectsStale || !m_damage.empty()
        || m_textureGeneration != Texture::generation();
}

void Stage::addDamage(const QRectF& r)
{
    if (r.isEmpty())
        return;
    // A long run of removals between two frames is simply a whole frame.
    if (m_damage.size() >= 256)
        m_wholeDamage = true;
    else
        m_damage.push_back(r);
}

DisplayObject* Stage::objectAt(const std::vector<std::size_t>& path) { return FrameWalk::objectAt(*this, path); }

void Stage::watchHiding(const DisplayObjectPtr& o, std::function<void(bool)> told)
{
    if (!o)
        return;
    unwatchHiding(o.get());
    HidingWatch w;
    w.object = o;
    w.key = o.get();
    w.told = std::move(told);
    m_hidingWatches.push_back(std::move(w));
}

void Stage::unwatchHiding(const DisplayObject* o)
{
    std::erase_if(m_hidingWatches, [&](const HidingWatch& w) { return w.key == o; });
}

bool Stage::showWatched(const std::vector<QRect>& changed, const QTransform* toDevice, bool all)
{
    // Told after the list is settled: a watcher told may watch or unwatch.
    std::vector<std::function<void(bool)>> tell;
    // An object that leaves the stage leaves a removal's damage where it
    // lay, which shows it again; one that moved (it or what holds it
    // changed) shows again wherever it went; one that is gone ends its watch.
    std::erase_if(m_hidingWatches, [&](HidingWatch& w) {
        if (!w.hidden)
            return w.object.expired();
        const DisplayObjectPtr o = w.object.lock();
        if (!o)
            return true;
        if (all || !toDevice || *toDevice != w.toDevice || m_devicePixels != w.devicePixels
            || !sameRect(o->drawnRect(), w.rect)
            || std::any_of(changed.begin(), changed.end(), [&](const QRect& px) { return px.intersects(w.pixels); })) {
            w.hidden = false;
            tell.push_back(w.told);
        }
        return false;
    });
    for (const auto& t : tell)
        t(true);
    return !tell.empty();
}

template <class Hidden>
void Stage::hideWatched(const Hidden& hidden, const std::vector<std::vector<std::size_t>>& sources,
                        const std::vector<QRectF>& bounds, const QTransform& toDevice, int margin)
{
    if (m_hidingWatches.empty())
        return;
    std::vector<std::function<void(bool)>> tell;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // An object's changes come one after another: it is looked at once.
        if (sources[i].empty() || (i > 0 && sources[i - 1] == sources[i]))
            continue;
        const DisplayObject* o = objectAt(sources[i]);
        auto w = std::find_if(m_hidingWatches.begin(), m_hidingWatches.end(),
                              [&](const HidingWatch& h) { return h.key == o && !h.hidden; });
        if (!o || w == m_hidingWatches.end() || o->drawnRect().isEmpty())
            continue;
        // All it draws, as the window paints it, not only what changed.
        const QRectF r = o->drawnRect();
        const QRect px = FrameDamage::devicePixels(toDevice, r, margin, &bounds[i]);
        if (!hidden.visiblePart(r, px, sources[i], bounds[i]).isEmpty())
            continue;
        w->hidden = true;
        w->rect = r;
        w->pixels = px;
        w->toDevice = toDevice;
        w->devicePixels = m_devicePixels;
        tell.push_back(w->told);
    }
    for (const auto& t : tell)
        t(false);
}

FrameDamage Stage::takeDamage(const QTransform* toDevice, int margin)
{
    FrameDamage out;
    if (!hasDamage()) {
        FrameWalk::takeMarkCount(); // marks of objects off the stage
        return out;
    }
    m_frameCovers.reset();
    if (m_textureGeneration != Texture::generation()) {
        m_textureGeneration = Texture::generation();
        m_wholeDamage = true;
    }
    // So many changes that the frame is whole anyway: the marks are spent
    // without a walk, and the rectangles are computed again (all of them)
    // at the first frame with fewer changes.
    constexpr std::uint64_t many = 512;
    if (FrameWalk::takeMarkCount() > many) {
        showWatched({}, nullptr, true); // painted whole: nothing stays hidden
        FrameWalk::clearMarks(*this);
        m_damage.clear();
        m_wholeDamage = false;
        m_rectsStale = true;
        out.whole = true;
        return out;
    }
    if (m_wholeDamage || m_rectsStale)
        markChanged(); // every rectangle is computed again
    m_rectsStale = false;
    // Rectangles left by removals have no source: nothing is known above them.
    std::vector<QRectF> changed, bounds;
    std::vector<std::vector<std::size_t>> sources;
    out.rects = std::move(m_damage);
    m_damage.clear();
    FrameWalk walk(toDevice ? changed : out.rects, toDevice ? &sources : nullptr, toDevice ? &bounds : nullptr);
    const QRectF everywhere(-1e7, -1e7, 2e7, 2e7);
    // A lazy layout run by the walk may mark what it already passed.
    for (int round = 0; round < 4 && hasFrameMarks(); ++round)
        walk.visit(*this, QTransform(), everywhere, everywhere, false);
    const bool searches = toDevice && toDevice->type() <= QTransform::TxScale && toDevice->isInvertible();
    // Where no search for hidden changes follows (nor in a whole frame,
    // below), nothing stays hidden; what the watched objects shown again
    // change is walked with the rest.
    auto walkAgain = [&] {
        // A listener of a shown object may have removed something.
        out.rects.insert(out.rects.end(), m_damage.begin(), m_damage.end());
        m_damage.clear();
        for (int round = 0; round < 4 && hasFrameMarks(); ++round)
            walk.visit(*this, QTransform(), everywhere, everywhere, false);
    };
    if (!searches && showWatched({}, toDevice, true))
        walkAgain();
    std::size_t removals = out.rects.size();
    const QRectF all(0, 0, m_width, m_height);
    out.whole = m_wholeDamage;
    m_wholeDamage = false;
    for (const QRectF& r : changed)
        out.whole = out.whole || r.contains(all);
    for (const QRectF& r : out.rects)
        out.whole = out.whole || r.contains(all);
    if (out.whole) {
        if (showWatched({}, nullptr, true)) // painted whole: nothing stays hidden
            for (int round = 0; round < 4 && hasFrameMarks(); ++round)
                walk.visit(*this, QTransform(), everywhere, everywhere, false);
        out.rects.clear();
        return out;
    }
    // The window's pixels: each change's with the margin, though not past the
    // clip it is drawn in (a clip's edge cuts what is smoothed across it).
    std::vector<QRectF> pixels;
    auto addPixels = [&](const QRectF& r, const QRectF* bound) {
        pixels.push_back(QRectF(FrameDamage::devicePixels(*toDevice, r, margin, bound)));
    };
    if (toDevice)
        for (const QRectF& r : out.rects)
            addPixels(r, nullptr);
    // Covers whose pixels nothing painted this frame can change: the window
    // keeps them wherever the parts around them reach (a change across a
    // cover's corner, parts folded together).
    std::vector<QRect> kept;
    if (searches) {
        std::vector<QRect> changedPixels, removedPixels;
        std::optional<HiddenChanges> hidden;
        std::vector<QRectF> shown;
        for (int pass = 0;; ++pass) {
            changedPixels.clear();
            changedPixels.reserve(changed.size());
            for (std::size_t i = 0; i < changed.size(); ++i)
                changedPixels.push_back(FrameDamage::devicePixels(*toDevice, changed[i], margin, &bounds[i]));
            hidden.emplace(*this, *toDevice, m_devicePixels, margin, changedPixels, sources);
            shown.clear();
            for (std::size_t i = 0; i < changed.size(); ++i)
                shown.push_back(hidden->visiblePart(changed[i], changedPixels[i], sources[i], bounds[i]));
            // A watched object found hidden shows again only where something
            // that shows changed over it (a change hidden under covers left
            // them as they were); what it changes then is searched again.
            if (pass == 3 || std::none_of(m_hidingWatches.begin(), m_hidingWatches.end(),
                                          [](const HidingWatch& w) { return w.hidden; }))
                break;
            std::vector<QRect> seen;
            for (std::size_t i = 0; i < removals; ++i)
                seen.push_back(pixels[i].toAlignedRect());
            for (std::size_t i = 0; i < changed.size(); ++i)
                if (!shown[i].isEmpty())
                    seen.push_back(hidden->uncoveredPixels(changedPixels[i], sources[i]));
            if (!showWatched(seen, toDevice, false))
                break;
            const std::size_t before = out.rects.size();
            walkAgain();
            for (std::size_t i = before; i < out.rects.size(); ++i)
                addPixels(out.rects[i], nullptr);
            removals = out.rects.size();
        }
        for (std::size_t i = 0; i < changed.size(); ++i)
            if (!shown[i].isEmpty()) {
                out.rects.push_back(shown[i]);
                const QRect px = sameRect(shown[i], changed[i])
                                     ? changedPixels[i]
                                     : FrameDamage::devicePixels(*toDevice, shown[i], margin, &bounds[i]);
                pixels.push_back(QRectF(hidden->uncoveredPixels(px, sources[i])));
            }
        for (std::size_t i = 0; i < removals; ++i)
            removedPixels.push_back(pixels[i].toAlignedRect());
        kept = hidden->unchangedCovers(changedPixels, sources, removedPixels);
        hideWatched(*hidden, sources, bounds, *toDevice, margin);
        if (hidden->searched())
            m_frameCovers = FrameCovers{*toDevice, m_devicePixels, hidden->covers()};
    } else {
        out.rects.insert(out.rects.end(), changed.begin(), changed.end());
        for (std::size_t i = 0; i < changed.size() && toDevice; ++i)
            addPixels(changed[i], &bounds[i]);
    }
    // Each part the window paints walks the tree once: a few dozen small
    // parts cost less than the stage between them.
    if (!toDevice) {
        mergeRects(out.rects, 24);
        return out;
    }
    // Where each change lies and whose it is (the display's floors).
    out.sources.reserve(removals + changed.size());
    for (std::size_t i = 0; i < removals; ++i)
        out.sources.push_back({out.rects[i], {}});
    for (std::size_t i = 0; i < changed.size(); ++i)
        out.sources.push_back({changed[i], std::move(sources[i])});
    mergeRects(pixels, 24);
    // A kept cover is left out of a part where a part's painting would paint
    // it as a piece of its own (a good share of the part): the part is then
    // cut where it is cut anyway, and what is smoothed along the cut (a
    // turned edge) comes out as it did.
    auto size = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    auto leftOut = [&](const QRect& k, const QRect& px) {
        const QRect in = k.intersected(px);
        return FrameDamage::worthAPiece(size(in), size(px)) ? in : QRect();
    };
    bool cut = false;
    for (const QRectF& r : pixels)
        if (const QRect px = r.toAlignedRect(); !px.isEmpty()) {
            out.pixels.push_back(px);
            for (const QRect& k : kept)
                cut = cut || !leftOut(k, px).isEmpty();
        }
    if (cut) {
        QRegion left;
        for (const QRect& px : out.pixels) {
            QRegion part(px);
            for (const QRect& k : kept)
                part -= leftOut(k, px);
            left += part;
        }
        out.pixels.assign(left.begin(), left.end());
    }
    return out;
}

DisplayObject* Stage::hitTest(const QPointF& p)
{
    if (!visible() || !touchable())
        return nullptr;
    if (p.x() < 0 || p.y() < 0 || p.x() > m_width || p.y() > m_height)
        return nullptr;
    if (DisplayObject* hit = DisplayObjectContainer::hitTest(p))
        return hit;
    return this;
}

void Stage::processTouch(int id, TouchPhase phase, const QPointF& point)
{
    const double now = Clock::instance().now();
    auto it = m_touches.find(id);
    if (phase == TouchPhase::Began) {
        if (it != m_touches.end())
            m_touches.erase(it); // a lost end: start over
        DisplayObject* hit = hitTest(point);
        if (!hit)
            return;
        Touch t;
        t.id = id;
        t.phase = TouchPhase::Began;
        t.globalX = t.previousGlobalX = point.x();
        t.globalY = t.previousGlobalY = point.y();
        t.timestamp = now;
        t.target = hit->weak_from_this();
        it = m_touches.emplace(id, t).first;
    } else {
        if (it == m_touches.end())
            return;
        Touch& t = it->second;
        t.previousGlobalX = t.globalX;
        t.previousGlobalY = t.globalY;
        t.globalX = point.x();
        t.globalY = point.y();
        t.phase = phase;
        t.timestamp = now;
    }
    const Touch touch = it->second;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        m_touches.erase(it);
    if (auto target = touch.target.lock()) {
        TouchEvent e({touch});
        target->dispatchEvent(e);
    }
}

void Stage::processWheel(const QPointF& point, const QPointF& delta)
{
    if (!m_touches.empty() || delta.isNull())
        return;
    DisplayObject* hit = hitTest(point);
    if (!hit)
        return;
    // The target stays alive through the dispatch, whatever a listener removes.
    const DisplayObjectPtr target = hit->weak_from_this().lock();
    if (!target)
        return;
    WheelEvent e(point, delta);
    target->dispatchEvent(e);
}

void Stage::cancelTouches()
{
    auto touches = std::move(m_touches);
    m_touches.clear();
    for (auto& entry : touches) {
        Touch& t = entry.second;
        t.phase = TouchPhase::Cancelled;
        t.previousGlobalX = t.globalX;
        t.previousGlobalY = t.globalY;
        t.timestamp = Clock::instance().now();
        if (auto target = t.target.lock()) {
            TouchEvent e({t});
            target->dispatchEvent(e);
        }
    }
}

bool Stage::claimTouch(int id, DisplayObject* owner)
{
    auto it = m_touches.find(id);
    if (it == m_touches.end() || !owner)
        return false;
    Touch cancel = it->second;
    it->second.target = owner->weak_from_this();
    auto previous = cancel.target.lock();
    if (!previous || previous.get() == owner)
        return true;
    cancel.phase = TouchPhase::Cancelled;
    cancel.previousGlobalX = cancel.globalX;
    cancel.previousGlobalY = cancel.globalY;
    cancel.timestamp = Clock::instance().now();
    TouchEvent e({cancel});
    previous->dispatchEvent(e);
    return true;
}

void Stage::advanceTime(double seconds)
{
    Event e(Event::ENTER_FRAME, false, seconds);
    broadcastEvent(e);
}

void Stage::useStageHints(QPainter& painter)
{
    // Each setting makes the raster engine work out its state again, also
    // for a hint it has: a frame's parts each draw with the same ones.
    constexpr QPainter::RenderHints hints =
        QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing;
    if ((painter.renderHints() & hints) != hints)
        painter.setRenderHints(hints, true);
}

void Stage::render(QPainter& painter, const QTransform& transform)
{
    painter.setTransform(transform);
    painter.fillRect(QRectF(0, 0, m_width, m_height), m_color);
    useStageHints(painter);
    RenderSupport support(&painter, transform);
    renderChildren(support);
}

std::vector<Stage::Cover> Stage::covers(const QTransform& toDevice, const std::vector<QRect>& parts)
{
    std::vector<Cover> found;
    if (m_rectsStale || toDevice.type() > QTransform::TxScale || !toDevice.isInvertible())
        return found;
    if (m_frameCovers && m_frameCovers->toDevice == toDevice && m_frameCovers->devicePixels == m_devicePixels) {
        for (const Cover& c : m_frameCovers->covers)
            if (std::any_of(parts.begin(), parts.end(), [&](const QRect& part) { return c.pixels.intersects(part); }))
                found.push_back(c);
        return found;
    }
    std::vector<QRectF> areas;
    for (const QRect& part : parts)
        areas.push_back(toDevice.inverted().mapRect(QRectF(part)));
    OpaqueWalk::visit(
        *this, toDevice, m_devicePixels,
        [&](const QRectF& drawn) {
            return std::any_of(areas.begin(), areas.end(), [&](const QRectF& a) { return drawn.intersects(a); });
        },
        [&](const QRect& px, const std::vector<std::size_t>& path) {
            if (std::any_of(parts.begin(), parts.end(), [&](const QRect& part) { return px.intersects(part); }))
                found.push_back({px, path});
        });
    return found;
}

void Stage::render(QPainter& painter, const QTransform& transform, const QRectF& area, const QRect* devicePart,
                   const std::vector<Cover>* known, const std::vector<std::size_t>* from,
                   const std::vector<std::size_t>* until)
{
    if (m_rectsStale && !from && !until) { // a frame of many changes kept no rectangles: all is drawn (clipped)
        render(painter, transform);
        return;
    }
    // The last object in drawing order over all of the part: nothing before
    // it shows there.
    std::vector<std::size_t> cover;
    if (from) {
        cover = *from;
    } else if (devicePart && !until && transform.type() <= QTransform::TxScale) {
        const std::vector<Cover> found = known ? std::vector<Cover>() : covers(transform, std::vector<QRect>{*devicePart});
        const std::vector<Cover>& all = known ? *known : found;
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->pixels.contains(*devicePart)) {
                cover = it->path;
                break;
            }
    }
    painter.setTransform(transform);
    // Under an opaque cover the stage's colour would not show.
    if (cover.empty())
        painter.fillRect(QRectF(0, 0, m_width, m_height).intersected(area), m_color);
    useStageHints(painter);
    RenderSupport support(&painter, transform);
    // Rectangles not computed (a frame of many changes) leave nothing out.
    support.setCullRect(m_rectsStale ? nullptr : &area);
    support.cover().set(static_cast<DisplayObjectContainer*>(this), &cover);
    support.stop().set(static_cast<DisplayObjectContainer*>(this), until);
    renderChildren(support);
}

QImage Stage::drawToImage(double scale)
{
    QImage img(int(m_width * scale), int(m_height * scale), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    render(p, QTransform::fromScale(scale, scale));
    p.end();
    return img;
}

} // namespace platform
