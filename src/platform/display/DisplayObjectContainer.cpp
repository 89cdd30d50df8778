#include "platform/display/DisplayObjectContainer.h"

#include "platform/display/RenderSupport.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer()
{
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
        }
        return child;
    }
    child->removeFromParent();
    m_children.insert(m_children.begin() + index, child);
    child->setParent(this);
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
        child->setParent(nullptr);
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
}

void DisplayObjectContainer::swapChildren(const DisplayObject* a, const DisplayObject* b)
{
    swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b)
{
    if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren())
        return;
    std::swap(m_children[a], m_children[b]);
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
        for (const auto& c : m_children)
            renderChild(support, *c);
        p->restore();
        support.invalidate();
        return;
    }
    for (const auto& c : m_children)
        renderChild(support, *c);
}

void DisplayObjectContainer::dispose()
{
    // Children are disposed and let go, so nothing keeps a stale back pointer.
    auto children = std::move(m_children);
    m_children.clear();
    for (auto& c : children) {
        c->setParent(nullptr);
        c->dispose();
    }
    DisplayObject::dispose();
}

void DisplayObjectContainer::collectBroadcastTargets(std::vector<DisplayObjectPtr>& out)
{
    DisplayObject::collectBroadcastTargets(out);
    for (const auto& c : m_children)
        c->collectBroadcastTargets(out);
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
    // Any other mask: draw the object and the mask into layers and keep the
    // object's pixels where the mask is opaque (inverted: where it is not).
    const QRect device(0, 0, p->device()->width(), p->device()->height());
    const QRect area = s.transform().mapRect(c.getBounds(&c)).toAlignedRect().intersected(device);
    if (area.isEmpty())
        return;
    const QTransform shift = QTransform::fromTranslate(-area.left(), -area.top());
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(p->renderHints());
        RenderSupport ls(&lp, s.transform() * shift, s.alpha());
        ls.setBaseTransform(s.baseTransform() * shift);
        c.render(ls);
        QImage maskLayer(area.size(), QImage::Format_ARGB32_Premultiplied);
        maskLayer.fill(Qt::transparent);
        {
            QPainter mp(&maskLayer);
            mp.setRenderHints(p->renderHints());
            RenderSupport ms(&mp, mw * shift, mask.alpha());
            ms.setBaseTransform(s.baseTransform() * shift);
            mask.render(ms);
        }
        lp.resetTransform();
        lp.setOpacity(1);
        lp.setCompositionMode(c.maskInverted() ? QPainter::CompositionMode_DestinationOut
                                               : QPainter::CompositionMode_DestinationIn);
        lp.drawImage(0, 0, maskLayer);
    }
    p->save();
    p->resetTransform();
    p->setOpacity(1);
    p->drawImage(area.topLeft(), layer);
    p->restore();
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
