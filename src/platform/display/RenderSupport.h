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
    // A path of child indices, followed down the tree from the container
    // that owns it as the drawing reaches each container on it.
    class Path {
    public:
        void set(const void* from, const std::vector<std::size_t>* path)
        {
            m_owner = path && !path->empty() ? from : nullptr;
            m_path = path;
            m_at = 0;
        }
        // Whether the container `box` being drawn lies on the path, and then
        // the index of its child on it.
        bool reaches(const void* box) const { return box && box == m_owner; }
        std::size_t index() const { return (*m_path)[m_at]; }
        // Whether the path goes on below that child (it is an ancestor of
        // the path's object, not the object).
        bool goesOn() const { return m_at + 1 < m_path->size(); }
        // The path goes on in `next` (the child at index(); null when it is
        // not a container).
        void stepped(const void* next)
        {
            ++m_at;
            m_owner = m_at < m_path->size() ? next : nullptr;
        }

    private:
        const void* m_owner = nullptr;
        const std::vector<std::size_t>* m_path = nullptr;
        std::size_t m_at = 0;
    };
    // The object that covers the whole area being drawn with opaque pixels:
    // what is drawn before it is left out (only for a painter clipped to
    // that area).
    Path& cover() { return m_cover; }
    // The object before which the drawing stops: only what is drawn before
    // it is drawn.
    Path& stop() { return m_stop; }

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
    Path m_cover;
    Path m_stop;
};

} // namespace platform
