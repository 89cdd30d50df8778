#include "core/ShellView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace mirvo::core {

ShellView::ShellView(platform::StagePtr stage, QWidget* parent) : QWidget(parent), m_stage(std::move(stage))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setTakesInput(false);
}

void ShellView::setTakesInput(bool on) { setAttribute(Qt::WA_TransparentForMouseEvents, !on); }

void ShellView::setCovers(bool on, QRect opaque)
{
    m_opaque = on ? opaque : QRect();
    if (on == m_covers)
        return;
    m_covers = on;
    setAttribute(Qt::WA_OpaquePaintEvent, on);
    // What lies below shows again (or stops showing) from the next paint.
    if (QWidget* below = parentWidget())
        below->update(geometry());
}

void ShellView::paintEvent(QPaintEvent* e)
{
    // The shell's stage is transparent: only its screens draw. A view that
    // covers paints every pixel itself (black where its backdrop's smoothed
    // edge leaves any through), as the display below would.
    QPainter p(this);
    if (m_covers)
        for (const QRect& r : e->region() - m_opaque)
            p.fillRect(r, Qt::black);
    m_stage->render(p, QTransform());
}

void ShellView::mousePressEvent(QMouseEvent* e)
{
    m_mouseDown = true;
    m_stage->processTouch(0, platform::TouchPhase::Began, e->position());
    update();
}

void ShellView::mouseMoveEvent(QMouseEvent* e)
{
    if (m_mouseDown)
        m_stage->processTouch(0, platform::TouchPhase::Moved, e->position());
}

void ShellView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    m_stage->processTouch(0, platform::TouchPhase::Ended, e->position());
    update();
}

} // namespace mirvo::core
