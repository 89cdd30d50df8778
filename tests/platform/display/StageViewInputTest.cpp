// A stage's view inside a host's window, as the hub places it: the mouse
// (the left button as the finger) and the wheel reach the stage at the design
// point under the pointer, at every window size, shape and resize.
#include "platform/display/Display.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/Touch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace {

struct Seen {
    std::vector<std::pair<TouchPhase, QPointF>> touches;
    std::vector<QPointF> wheel;
};

void mouse(QWidget* view, QEvent::Type type, QPointF p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(type, p, view->mapToGlobal(p), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
}

} // namespace

TEST(StageViewInput, ClicksAndTheWheelLandOnTheDesignPointUnderThePointer)
{
    struct Case {
        const char* name;
        QSize laidOut;   // the screen the stage was laid out for (its first view port)
        QSize window;    // the host window's size when the player clicks
        QPointF pointer; // window pixels
        QPointF design;  // where that is on the 1280 x 720 stage
    };
    const Case cases[] = {
        {"design size", {1280, 720}, {1280, 720}, {640, 360}, {640, 360}},
        {"a larger 16:9 window", {1920, 1080}, {1920, 1080}, {960, 81}, {640, 54}},
        {"a 4:3 screen stretches the stage", {1024, 768}, {1024, 768}, {512, 768 * 0.25}, {640, 180}},
        {"resized wider: letterboxed", {1280, 720}, {1600, 720}, {160 + 640, 360}, {640, 360}},
        {"resized smaller and taller", {1280, 720}, {640, 720}, {320, 180 + 90}, {640, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>();
        auto target = std::make_shared<Quad>(1280, 720, Qt::gray);
        stage->addChild(target);
        Seen seen;
        target->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
            for (const Touch& t : static_cast<TouchEvent&>(e).touches())
                seen.touches.emplace_back(t.phase, t.getLocation(nullptr));
        });
        target->addEventListener(WheelEvent::WHEEL, [&](Event& e) { seen.wheel.push_back(static_cast<WheelEvent&>(e).delta()); });
        platform::Display display(nullptr, stage, QRectF(QPointF(0, 0), c.laidOut));
        QWidget host;
        host.resize(c.laidOut);
        auto* view = new StageView(display, &host);
        view->setGeometry(host.rect());
        host.show();
        EXPECT_EQ(display.view(), view);
        host.resize(c.window); // the view follows its window
        QCoreApplication::processEvents();
        EXPECT_EQ(view->size(), c.window);

        // A right click is no touch; the left button's press and release are.
        mouse(view, QEvent::MouseButtonPress, c.pointer, Qt::RightButton);
        mouse(view, QEvent::MouseButtonRelease, c.pointer, Qt::RightButton);
        EXPECT_TRUE(seen.touches.empty());
        mouse(view, QEvent::MouseButtonPress, c.pointer);
        mouse(view, QEvent::MouseButtonRelease, c.pointer);
        ASSERT_EQ(seen.touches.size(), 2u);
        EXPECT_EQ(seen.touches[0].first, TouchPhase::Began);
        EXPECT_EQ(seen.touches[1].first, TouchPhase::Ended);
        EXPECT_NEAR(seen.touches[0].second.x(), c.design.x(), 0.01);
        EXPECT_NEAR(seen.touches[0].second.y(), c.design.y(), 0.01);

        // One notch towards the player asks the view under the pointer to move on by a notch.
        QWheelEvent wheel(c.pointer, view->mapToGlobal(c.pointer), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
        ASSERT_EQ(seen.wheel.size(), 1u);
        EXPECT_EQ(seen.wheel[0], QPointF(0, WheelEvent::NOTCH));
    }
}
