#pragma once

#include "platform/display/Stage.h"

#include <QWidget>

namespace mirvo::core {

// Draws the shell's own stage (screen pixels, one to one) over whatever the
// window holds below it, and turns mouse and touch input into stage touches.
// It takes input only while `takesInput` says so; otherwise input goes to the
// widgets below (the hub's display).
class ShellView : public QWidget {
public:
    ShellView(platform::StagePtr stage, QWidget* parent);
    void setTakesInput(bool on);
    // While the shell's screen fills the view with opaque pixels (its loading
    // screen's backdrop), the view says so: Qt then leaves the hub's display
    // below it unpainted, since none of it would be seen.
    // `opaque`: the part the screen's own opaque backdrop paints whole; only
    // the rest is filled black before the stage is drawn.
    void setCovers(bool on, QRect opaque = {});

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    platform::StagePtr m_stage;
    bool m_mouseDown = false;
    bool m_covers = false;
    QRect m_opaque;
};

} // namespace mirvo::core
