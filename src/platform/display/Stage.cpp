#include "platform/display/Stage.h"

#include "platform/display/RenderSupport.h"
#include "platform/runtime/Clock.h"

#include <QPainter>

namespace platform {

Stage::Stage(int width, int height, QColor color) : m_width(width), m_height(height), m_color(color) {}

void Stage::setStageSize(int width, int height)
{
    m_width = width;
    m_height = height;
    dispatchEventWith(Event::RESIZE);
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

void Stage::render(QPainter& painter, const QTransform& transform)
{
    painter.setTransform(transform);
    painter.fillRect(QRectF(0, 0, m_width, m_height), m_color);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    RenderSupport support(&painter, transform);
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
