/*
 * Keeps a stack of world transforms and alphas, and touches the painter only in apply(). Each
 * push() needs its pop(), as popping an empty stack is undefined.
 */
#include "platform/display/RenderSupport.h"

#include <QPainter>

namespace platform {

RenderSupport::RenderSupport(QPainter* painter, const QTransform& base, double alpha)
    : m_painter(painter), m_base(base), m_transform(base), m_alpha(alpha)
{
    m_stack.reserve(16); // a drawing goes about as deep: no growing on the way down
}

void RenderSupport::push(const QTransform& local, double alpha)
{
    m_stack.push_back({m_transform, m_alpha});
    // Local comes first, then the parent: a child at x = 10 under a parent scaled by 2 lands at
    // 20.
    m_transform = local * m_transform;
    m_alpha *= alpha;
}

void RenderSupport::pop()
{
    m_transform = m_stack.back().transform;
    m_alpha = m_stack.back().alpha;
    m_stack.pop_back();
}

void RenderSupport::apply()
{
    if (!m_appliedValid || m_appliedTransform != m_transform) {
        m_painter->setTransform(m_transform);
        m_appliedTransform = m_transform;
    }
    if (!m_appliedValid || m_appliedAlpha != m_alpha) {
        m_painter->setOpacity(m_alpha);
        m_appliedAlpha = m_alpha;
    }
    m_appliedValid = true;
}

} // namespace platform
