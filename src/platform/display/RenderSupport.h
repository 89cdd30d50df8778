#pragma once

#include <QRectF>
#include <QTransform>

#include <vector>

class QPainter;

namespace platform {

// The painter state while a tree is drawn: the world transform and the
// combined alpha of the object being drawn. Leaves call apply() before they
// paint, so the painter's state changes only when something is drawn.
class RenderSupport {
public:
    explicit RenderSupport(QPainter* painter, const QTransform& base = {}, double alpha = 1.0);
    // The transform of the stage (root) space.
    const QTransform& baseTransform() const { return m_base; }
    void setBaseTransform(const QTransform& t) { m_base = t; }

    QPainter* painter() const { return m_painter; }
    const QTransform& transform() const { return m_transform; }
    double alpha() const { return m_alpha; }

    void push(const QTransform& local, double alpha);
    void pop();
    // Sets transform and opacity on the painter (only when they changed).
    void apply();
    // Forces the next apply() to set the painter state (after someone else
    // touched the painter).
    void invalidate() { m_appliedValid = false; }

    // Stage space: children whose last drawn rectangle misses it are left
    // out (a painter clipped to it draws none of them anyway). Only for a
    // stage drawn into its view.
    const QRectF* cullRect() const { return m_cull; }
    void setCullRect(const QRectF* r) { m_cull = r; }
    // The child indices, from `from` down, of an object that covers the
    // whole area being drawn with opaque pixels: what is drawn before it is
    // left out (only for a painter clipped to that area).
    void setCover(const void* from, const std::vector<std::size_t>* path)
    {
        m_coverOwner = path && !path->empty() ? from : nullptr;
        m_coverPath = path;
        m_coverAt = 0;
    }
    // Whether the container `box` being drawn lies on the cover's path, and
    // then the index of its first child to draw.
    bool onCoverPath(const void* box) const { return box && box == m_coverOwner; }
    std::size_t coverIndex() const { return (*m_coverPath)[m_coverAt]; }
    // The path goes on in `next` (the child at coverIndex(); null when it is
    // not a container).
    void coverStepped(const void* next)
    {
        ++m_coverAt;
        m_coverOwner = m_coverAt < m_coverPath->size() ? next : nullptr;
    }

private:
    struct State {
        QTransform transform;
        double alpha;
    };
    QPainter* m_painter;
    QTransform m_base;
    QTransform m_transform;
    double m_alpha = 1.0;
    std::vector<State> m_stack;
    QTransform m_appliedTransform;
    double m_appliedAlpha = -1;
    bool m_appliedValid = false;
    const QRectF* m_cull = nullptr;
    const void* m_coverOwner = nullptr;
    const std::vector<std::size_t>* m_coverPath = nullptr;
    std::size_t m_coverAt = 0;
};

} // namespace platform
