#pragma once

#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Display;

// A window that shows a stage scaled into its view port and turns mouse,
// wheel and touch input into stage input, in its own coordinates through
// the view port (so at every window size and scale). The left button is
// the finger. Placed inside a host's window (a parent), it is the display's
// view and fills the parent: when the parent is resized, the view port
// keeps the shape it was laid out for, fitted and centred.
class StageView : public QWidget {
public:
    explicit StageView(Display& display, QWidget* parent = nullptr);

    // Window pixels to stage space.
    QPointF toStage(const QPointF& widgetPoint) const;
    // The view port that keeps `laidOut`'s shape inside `window`, centred.
    static QRectF fittedViewPort(const QSizeF& laidOut, const QSizeF& window);
    // Device pixels per window pixel, as the last paint met them (the
    // window's own ratio before the first paint): asking the window walks
    // its screen, and a frame needs it before it paints.
    double paintedRatio() const { return m_paintedRatio > 0 ? m_paintedRatio : devicePixelRatioF(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Display& m_display;
    QSizeF m_laidOut;
    bool m_mouseDown = false;
    bool m_painted = false;
    double m_paintedRatio = 0;
};

// The display framework's entry: made with a root factory, a stage and a
// view port. The root is made on the first turn of the clock after
// construction and added to the stage. start() runs the frame driver, a
// repeating timer of the one clock at frameRate frames per second; every
// frame advances Juggler::main(), sends ENTER_FRAME through the stage and,
// when something on the stage changed, asks the view (if one is shown) to
// paint where it changed; a frame where nothing changed paints nothing.
class Display {
public:
    using RootFactory = std::function<DisplayObjectPtr()>;

    explicit Display(RootFactory rootFactory, StagePtr stage = nullptr, QRectF viewPort = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The most recently made display that still lives, or nullptr.
    static Display* current();

    void start();
    void stop();
    bool isStarted() const { return m_frameTimer != 0; }
    double frameRate() const { return m_frameRate; }
    void setFrameRate(double fps);

    const StagePtr& stage() const { return m_stage; }
    const DisplayObjectPtr& root() const { return m_root; }
    // Called once the root exists.
    void setRootCreatedCallback(std::function<void(const DisplayObjectPtr&)> cb) { m_onRootCreated = std::move(cb); }
    Juggler& juggler() const { return Juggler::main(); }

    // The area of the window the stage is drawn into (window pixels).
    QRectF viewPort() const { return m_viewPort; }
    void setViewPort(const QRectF& r);
    // Stage space to window pixels.
    QTransform stageToView() const;

    // Opens a window of the view port's size (or full screen).
    StageView* showWindow(bool fullScreen = false);
    // The view that shows this display: the window showWindow opened, or a
    // view a host placed in its own window. Null when nothing shows it.
    StageView* view() const { return m_view ? m_view.get() : m_shownView.data(); }
    // The view that shows this display (its own window's, or one made
    // elsewhere); a view tells its display when it is made.
    void attachView(StageView* view) { m_shownView = view; }

    // Paints the stage into a view's painter where `region` asks (window
    // pixels): the whole window, or only the parts in the region, leaving
    // out what was drawn elsewhere.
    void paint(QPainter& painter, const QRegion& region, const QRect& window);
    // How many times a view painted this display (diagnostics, tests).
    int paintCount() const { return m_paintCount; }
    // How many parts were painted over kept pixels of what lies under a
    // changing object (diagnostics, tests).
    int floorPaints() const { return m_floorPaints; }

    // One frame by hand (also what the driver runs).
    void nextFrame();
    // Advances animations and frame events by seconds, without drawing.
    void advanceTime(double seconds);
    QImage renderToImage(double scale = 1.0) { return m_stage->drawToImage(scale); }
    int frameCount() const { return m_frameCount; }

    // Diagnostics: when marks are on, the first frame this display's view
    // paints prints "mark <name>" on standard output (start-up timing from
    // outside the process).
    static void setPaintMarksEnabled(bool on);
    static bool paintMarksEnabled();
    void setFirstPaintMark(const QString& name) { m_firstPaintMark = name; }
    const QString& firstPaintMark() const { return m_firstPaintMark; }
    // The next frame the view paints prints "mark <name>"; each name once per
    // process, and nothing at all while marks are off.
    void markNextPaint(const QString& name);
    // The marks waiting for the next paint, handed out once (the view's use).
    QStringList takeNextPaintMarks();

private:
    void createRoot();
    // Where the stage changed since it was last asked, in window pixels.
    QRegion takeDamage(const QRect& window);

    // What is drawn under an object that changes frame after frame (a strip
    // moving in its window, a clip playing), kept for the window pixels it
    // can change in while nothing drawn before it changes there: a part
    // there is that picture, then the object and what is drawn after it.
    struct Floor {
        std::vector<std::size_t> path;
        const DisplayObject* object = nullptr;
        QRect pixels; // empty: the object cannot have one
        QImage image; // null until first used, and again once spoilt
        int lastSeen = 0;
        int frames = 0; // changes in a row, each within floorGap frames of the last
        // DisplayObjectContainer::childListChanges() when `object` was last
        // found at `path` (no tree walk while no list of children changed).
        mutable std::uint64_t foundAt = ~std::uint64_t(0);
    };
    // Changes this many frames apart still come frame after frame (a clip
    // playing at a third of the frame rate).
    static constexpr int floorGap = 4;
    // What a change paints beyond its rectangle (window pixels): smoothed edges.
    static constexpr int damageMargin = 2;
    // The window pixels a change of `r` (stage space) may paint.
    static QRect damagePixels(const QTransform& toView, const QRectF& r)
    {
        return FrameDamage::devicePixels(toView, r, damageMargin);
    }
    void updateFloors(const FrameDamage& damage, const QTransform& toView, const QRect& window);
    void placeFloor(Floor& f, const QTransform& toView, const QRect& window) const;
    // Whether the floor's object still lies at its path.
    bool stillAt(const Floor& f) const;

    RootFactory m_rootFactory;
    StagePtr m_stage;
    DisplayObjectPtr m_root;
    QRectF m_viewPort;
    std::function<void(const DisplayObjectPtr&)> m_onRootCreated;
    std::unique_ptr<StageView> m_view;
    QPointer<StageView> m_shownView;
    int m_paintCount = 0;
    std::vector<Floor> m_floors;
    QTransform m_floorTransform;
    int m_floorPaints = 0;
    TimerId m_frameTimer = 0;
    TimerId m_rootTimer = 0;
    double m_frameRate = 60;
    double m_lastFrame = 0;
    int m_frameCount = 0;
    QString m_firstPaintMark;
    QStringList m_nextPaintMarks;
};

} // namespace platform
