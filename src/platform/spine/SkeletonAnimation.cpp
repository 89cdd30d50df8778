/*
 * Puts a posed skeleton on the display tree. Each frame, unless paused, the animation state
 * advances and poses the skeleton, and the object is marked changed only if what it would draw
 * differs from last time. Bounds, hit tests and drawing all work from the skeleton's current world
 * transforms. The skeleton has y up and the display tree y down, so the corners are negated here,
 * while regionTransform already includes the flip.
 */
#include "platform/spine/SkeletonAnimation.h"

#include "platform/display/RenderSupport.h"
#include "platform/display/Texture.h"

#include <QPainter>
#include <QVariant>

#include <cstdint>

namespace platform {

SkeletonAnimation::SkeletonAnimation(SkeletonDataPtr data) : m_skeleton(data), m_state(data)
{
    m_state.apply(m_skeleton);
    // The event's data is taken as the seconds passed. Pausing only stops this listener; a direct
    // call to advanceTime still moves the animation.
    addEventListener(Event::ENTER_FRAME, [this](Event& e) {
        if (!m_paused)
            advanceTime(e.data().toDouble());
    });
}

void SkeletonAnimation::advanceTime(double seconds)
{
    m_state.update(seconds);
    m_state.apply(m_skeleton);
    // The frame redraws it only when the pose it draws moved.
    std::vector<double> pose;
    pose.reserve(m_pose.size());
    for (int slotIndex : m_skeleton.drawOrder()) {
        const Slot& slot = m_skeleton.slotList()[size_t(slotIndex)];
        // The attachment's address stands for its identity, so swapping one picture for another in
        // the same place counts as a change. An empty slot adds just this one zero. Walking in
        // draw order makes a reordering show up too.
        pose.push_back(double(reinterpret_cast<std::uintptr_t>(slot.attachment)));
        if (!slot.attachment)
            continue;
        const QTransform t = m_skeleton.regionTransform(slotIndex);
        for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
            pose.push_back(v);
        for (float v : {slot.color.r, slot.color.g, slot.color.b, slot.color.a})
            pose.push_back(v);
    }
    if (pose != m_pose) {
        m_pose = std::move(pose);
        markChanged();
    }
}

QRectF SkeletonAnimation::getBounds(const DisplayObject* targetSpace) const
{
    QRectF r;
    for (int slot : m_skeleton.drawOrder()) {
        const auto corners = m_skeleton.regionCorners(slot);
        if (corners.empty())
            continue;
        QPolygonF poly;
        for (const QPointF& c : corners)
            poly << QPointF(c.x(), -c.y());
        // A null rectangle means no slot has been counted yet; uniting with it is avoided so that
        // the first box starts the bounds. If nothing is shown, the empty rectangle is what gets
        // mapped.
        r = r.isNull() ? poly.boundingRect() : r.united(poly.boundingRect());
    }
    return getTransformationMatrix(targetSpace).mapRect(r);
}

bool SkeletonAnimation::hitTestIgnoringFlags(const QPointF& p)
{
    for (int slot : m_skeleton.drawOrder()) {
        const auto corners = m_skeleton.regionCorners(slot);
        if (corners.empty())
            continue;
        QPolygonF poly;
        for (const QPointF& c : corners)
            poly << QPointF(c.x(), -c.y());
        // The test uses the turned rectangle itself, not its bounding box, and transparent pixels
        // inside it count as hits. The first slot containing the point settles the answer, so the
        // order of slots does not matter.
        if (poly.containsPoint(p, Qt::OddEvenFill))
            return hitTestMask(p);
    }
    return false;
}

void SkeletonAnimation::render(RenderSupport& support)
{
    QPainter* painter = support.painter();
    if (!painter)
        return;
    const auto& data = *m_skeleton.data();
    if (!data.atlas)
        return;
    support.apply();
    painter->save();
    // setTransform and setOpacity below replace the painter's values instead of adding to them, so
    // the values in force after support.apply() are kept here and combined anew for each slot.
    const QTransform world = painter->transform();
    const double baseOpacity = painter->opacity();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (int slotIndex : m_skeleton.drawOrder()) {
        const Slot& slot = m_skeleton.slotList()[size_t(slotIndex)];
        const RegionAttachment* a = slot.attachment;
        if (!a || !a->region || a->page < 0 || size_t(a->page) >= data.atlas->pages().size())
            continue;
        const TexturePtr& page = data.atlas->pages()[size_t(a->page)].texture;
        if (!page || page->isDisposed())
            continue;
        const AtlasRegion& r = *a->region;
        const double alpha = slot.color.a * a->color.a;
        if (alpha <= 0)
            continue;
        // Picture space of the attachment (0..width, 0..height, y down).
        QTransform t = m_skeleton.regionTransform(slotIndex);
        // The region's pixels to picture space.
        QTransform fit = QTransform::fromScale(a->width / r.width, a->height / r.height);
        QRectF src;
        // The page's texture may itself be a part of a larger image, so its top-left corner is
        // added to the region's position.
        const QPointF origin = page->region().topLeft();
        if (r.rotate) {
            // Stored turned a quarter clockwise: height x width on the page.
            src = QRectF(origin.x() + r.x, origin.y() + r.y, r.height, r.width);
            // Turns the stored pixels upright before scaling: (x, y) becomes (y, height - x). For
            // a 40 x 20 region stored as 20 x 40, the stored top-right corner (20, 0) becomes the
            // upright top-left (0, 0).
            fit = QTransform(0, -1, 1, 0, 0, r.height) * fit;
        } else {
            src = QRectF(origin.x() + r.x, origin.y() + r.y, r.width, r.height);
        }
        // QTransform products apply from left to right: region pixels to picture, to skeleton, to
        // the painter's space.
        painter->setTransform(fit * t * world);
        painter->setOpacity(baseOpacity * alpha);
        const float tr = slot.color.r * a->color.r, tg = slot.color.g * a->color.g, tb = slot.color.b * a->color.b;
        if (tr < 1 || tg < 1 || tb < 1) {
            // Tinted: the region's pixels multiplied by the colour, alpha kept.
            QImage part = page->image().copy(src.toAlignedRect()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tint(&part);
            // Multiplying by an opaque colour also fills transparent pixels, so the second pass
            // with DestinationIn cuts the result back by the region's own alpha.
            tint.setCompositionMode(QPainter::CompositionMode_Multiply);
            tint.fillRect(part.rect(), QColor::fromRgbF(tr, tg, tb));
            tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            tint.drawImage(0, 0, page->image().copy(src.toAlignedRect()));
            // The painter on `part` has to finish before the image is drawn elsewhere.
            tint.end();
            painter->drawImage(QRectF(0, 0, src.width(), src.height()), part);
        } else {
            painter->drawImage(QRectF(0, 0, src.width(), src.height()), page->image(), src);
        }
    }
    painter->restore();
    support.invalidate();
}

} // namespace platform
