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
};

} // namespace platform
