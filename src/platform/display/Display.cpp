#include "platform/display/Display.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include <QSet>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace platform {

namespace {
Display*& currentDisplay()
{
    static Display* d = nullptr;
    return d;
}
bool& marksEnabled()
{
    static bool on = false;
    return on;
}
QSet<QString>& marksGiven()
{
    static QSet<QString> given;
    return given;
}
void printMark(const QString& name)
{
    std::printf("mark %s\n", name.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

StageView::StageView(Display& display, QWidget* parent) : QWidget(parent), m_display(display)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    display.attachView(this);
    if (parent)
        parent->installEventFilter(this);
}

QPointF StageView::toStage(const QPointF& p) const { return m_display.stageToView().inverted().map(p); }

QRectF StageView::fittedViewPort(const QSizeF& laidOut, const QSizeF& window)
{
    if (laidOut.isEmpty() || window.isEmpty())
        return QRectF(QPointF(0, 0), window);
    const double k = std::min(window.width() / laidOut.width(), window.height() / laidOut.height());
    const QSizeF size = laidOut * k;
    return QRectF(QPointF((window.width() - size.width()) / 2, (window.height() - size.height()) / 2), size);
}

bool StageView::eventFilter(QObject* watched, QEvent* e)
{
    // The host's window changed size: the view fills it, and the stage keeps
    // the shape its screens were laid out for.
    if (watched == parent() && e->type() == QEvent::Resize) {
        auto* host = static_cast<QWidget*>(watched);
        if (m_laidOut.isEmpty())
            m_laidOut = m_display.viewPort().size();
        setGeometry(host->rect());
        m_display.setViewPort(fittedViewPort(m_laidOut, host->size()));
    }
    return QWidget::eventFilter(watched, e);
}

void StageView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // The backing store's ratio (one that changes brings a new store and a
    // paint of the whole window).
    if (const QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr)
        m_paintedRatio = device->devicePixelRatioF();
    m_display.paint(p, e->region(), rect());
    if (!m_painted) {
        m_painted = true;
        if (marksEnabled() && !m_display.firstPaintMark().isEmpty())
            printMark(m_display.firstPaintMark());
    }
    for (const QString& name : m_display.takeNextPaintMarks())
        printMark(name);
}

void StageView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || m_mouseDown)
        return;
    m_mouseDown = true;
    m_display.stage()->processTouch(0, TouchPhase::Began, toStage(e->position()));
}

void StageView::mouseMoveEvent(QMouseEvent* e)
{
    if (m_mouseDown)
        m_display.stage()->processTouch(0, TouchPhase::Moved, toStage(e->position()));
}

void StageView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_mouseDown || e->button() != Qt::LeftButton)
        return;
    m_mouseDown = false;
    m_display.stage()->processTouch(0, TouchPhase::Ended, toStage(e->position()));
}

void StageView::wheelEvent(QWheelEvent* e)
{
    // Pixels where the device gives them (touchpads), else eighths of a
    // degree, 120 to a notch. Turning the wheel away from the player
    // (positive) goes back towards the content's start.
    const QTransform toView = m_display.stageToView();
    const QPointF along = e->pixelDelta().isNull()
                              ? QPointF(e->angleDelta()) / 120.0 * WheelEvent::NOTCH
                              : QPointF(e->pixelDelta().x() / std::max(1e-9, toView.m11()),
                                        e->pixelDelta().y() / std::max(1e-9, toView.m22()));
    m_display.stage()->processWheel(toStage(e->position()), -along);
    e->accept();
}

bool StageView::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* te = static_cast<QTouchEvent*>(e);
        for (const QEventPoint& pt : te->points()) {
            const int id = pt.id() + 1; // 0 is the mouse
            TouchPhase phase = TouchPhase::Moved;
            if (pt.state() == QEventPoint::Pressed) phase = TouchPhase::Began;
            else if (pt.state() == QEventPoint::Released) phase = TouchPhase::Ended;
            else if (pt.state() == QEventPoint::Stationary) continue;
            m_display.stage()->processTouch(id, phase, toStage(pt.position()));
        }
        e->accept();
        return true;
    }
    case QEvent::TouchCancel:
        m_display.stage()->cancelTouches();
        return true;
    default:
        return QWidget::event(e);
    }
}

Display::Display(RootFactory rootFactory, StagePtr stage, QRectF viewPort)
    : m_rootFactory(std::move(rootFactory)), m_stage(stage ? std::move(stage) : std::make_shared<Stage>()),
      m_viewPort(viewPort.isEmpty() ? QRectF(0, 0, m_stage->stageWidth(), m_stage->stageHeight()) : viewPort)
{
    currentDisplay() = this;
    // The root is made once the caller's construction has returned.
    m_rootTimer = Clock::instance().setTimeout(0, [this] {
        m_rootTimer = 0;
        createRoot();
    });
}

Display::~Display()
{
    stop();
    Clock::instance().clear(m_rootTimer);
    if (currentDisplay() == this)
        currentDisplay() = nullptr;
    m_view.reset();
}

Display* Display::current() { return currentDisplay(); }
void Display::setPaintMarksEnabled(bool on) { marksEnabled() = on; }
bool Display::paintMarksEnabled() { return marksEnabled(); }

void Display::markNextPaint(const QString& name)
{
    if (!marksEnabled() || name.isEmpty() || marksGiven().contains(name))
        return;
    marksGiven().insert(name);
    m_nextPaintMarks << name;
}

QStringList Display::takeNextPaintMarks() { return std::exchange(m_nextPaintMarks, {}); }

void Display::createRoot()
{
    if (!m_rootFactory || m_root)
        return;
    m_root = m_rootFactory();
    if (!m_root)
        return;
    m_stage->addChild(m_root);
    if (m_onRootCreated)
        m_onRootCreated(m_root);
}

void Display::setFrameRate(double fps)
{
    m_frameRate = fps > 0 ? fps : 60;
    if (isStarted()) {
        stop();
        start();
    }
}

void Display::start()
{
    if (isStarted())
        return;
    m_lastFrame = Clock::instance().now();
    m_frameTimer = Clock::instance().setInterval(1000.0 / m_frameRate, [this] { nextFrame(); });
}

void Display::stop()
{
    Clock::instance().clear(m_frameTimer);
    m_frameTimer = 0;
}

void Display::setViewPort(const QRectF& r)
{
    m_viewPort = r;
    m_floors.clear(); // kept on the window's pixels as they were mapped
    if (m_shownView)
        m_shownView->update();
}

QTransform Display::stageToView() const
{
    return QTransform::fromScale(m_viewPort.width() / m_stage->stageWidth(), m_viewPort.height() / m_stage->stageHeight())
        * QTransform::fromTranslate(m_viewPort.x(), m_viewPort.y());
}

StageView* Display::showWindow(bool fullScreen)
{
    if (!m_view)
        m_view = std::make_unique<StageView>(*this);
    if (fullScreen) {
        m_view->showFullScreen();
    } else {
        m_view->resize(int(m_viewPort.right()), int(m_viewPort.bottom()));
        m_view->show();
    }
    return m_view.get();
}

void Display::advanceTime(double seconds)
{
    Juggler::main().advanceTime(seconds);
    m_stage->advanceTime(seconds);
}

void Display::nextFrame()
{
    const double now = Clock::instance().now();
    const double seconds = std::max(0.0, (now - m_lastFrame) / 1000.0);
    m_lastFrame = now;
    ++m_frameCount;
    advanceTime(seconds);
    if (!m_shownView || !m_shownView->isVisible())
        return;
    const QRegion damage = takeDamage(m_shownView->rect());
    if (!damage.isEmpty())
        m_shownView->update(damage);
}

QRegion Display::takeDamage(const QRect& window)
{
    // Nothing changed (the paint right after its frame, mostly): the floors
    // and the window's scale are not looked at.
    if (!m_stage->hasDamage()) {
        m_stage->takeDamage();
        return {};
    }
    // Window pixels, with a margin for smoothed edges; a frame that changed
    // most of the window paints all of it (nothing left out).
    const QTransform toView = stageToView();
    if (m_shownView)
        m_stage->setPaintedOnDevicePixels(m_shownView->paintedRatio() == 1);
    const FrameDamage damage = m_stage->takeDamage(&toView, damageMargin);
    updateFloors(damage, toView, window);
    if (damage.empty())
        return {};
    if (damage.whole)
        return window;
    QRegion region;
    for (const QRect& px : damage.pixels)
        region += px.intersected(window);
    qint64 covered = 0;
    for (const QRect& r : region)
        covered += qint64(r.width()) * r.height();
    if (covered * 10 >= qint64(window.width()) * window.height() * 6)
        return window;
    return region;
}

namespace {

// Whether what the object at `path` draws is drawn from the one at `from` on:
// that object itself, inside it, or after it.
bool drawnFromOn(const std::vector<std::size_t>& path, const std::vector<std::size_t>& from)
{
    return Stage::pathStartsWith(path, from) || Stage::drawnAfter(path, from);
}

} // namespace

bool Display::stillAt(const Floor& f) const
{
    const std::uint64_t now = DisplayObjectContainer::childListChanges();
    if (f.foundAt == now)
        return true;
    if (m_stage->objectAt(f.path) != f.object)
        return false;
    f.foundAt = now;
    return true;
}

void Display::placeFloor(Floor& f, const QTransform& toView, const QRect& window) const
{
    // Only below containers that draw their children and nothing else, so
    // that the object and what follows it can be drawn on their own.
    f.pixels = QRect();
    const DisplayObject* o = m_stage.get();
    std::optional<QRectF> clip;
    for (std::size_t k = 0; k < f.path.size(); ++k) {
        DisplayObjectContainer* box = const_cast<DisplayObject*>(o)->asContainer();
        if (!box || f.path[k] >= box->children().size())
            return;
        o = box->children()[f.path[k]].get();
        if (k + 1 == f.path.size())
            break;
        DisplayObjectContainer* c = const_cast<DisplayObject*>(o)->asContainer();
        if (!c || c->mask() || !c->drawsOnlyItsChildren())
            return;
        if (const std::optional<QRectF> dc = static_cast<const DisplayObject*>(c)->drawClip()) {
            const QRectF r = c->getTransformationMatrix(m_stage.get()).mapRect(*dc);
            clip = clip ? clip->intersected(r) : r;
        }
    }
    f.object = o;
    // Where it can change: its ancestors' clip (a strip it moves in), or
    // where it is now (also within a clip too large to keep, such as a
    // grid's band).
    auto pixelsOf = [&](const QRectF& area) { return damagePixels(toView, area).intersected(window); };
    auto keeps = [&](const QRect& px) {
        return !px.isEmpty() && qint64(px.width()) * px.height() * 4 <= qint64(window.width()) * window.height();
    };
    QRect px = clip ? pixelsOf(*clip) : QRect();
    if (!keeps(px)) {
        const QRectF now = const_cast<DisplayObject*>(o)->getBounds(m_stage.get());
        px = pixelsOf(clip ? now.intersected(*clip) : now);
    }
    if (keeps(px))
        f.pixels = px;
}

void Display::updateFloors(const FrameDamage& damage, const QTransform& toView, const QRect& window)
{
    if (damage.whole || toView != m_floorTransform) {
        m_floors.clear();
        m_floorTransform = toView;
        if (damage.whole)
            return;
    }
    if (damage.sources.empty())
        return;
    // A change drawn before a floor's object, where the floor lies, spoils it
    // (and one of its ancestors may have moved or clipped it elsewhere).
    std::vector<QRect> pixels;
    pixels.reserve(damage.sources.size());
    for (const FrameDamage::Source& c : damage.sources)
        pixels.push_back(damagePixels(toView, c.rect));
    for (Floor& f : m_floors)
        if (!f.image.isNull())
            for (std::size_t i = 0; i < damage.sources.size(); ++i) {
                const FrameDamage::Source& c = damage.sources[i];
                if (pixels[i].intersects(f.pixels) && (c.path.empty() || !drawnFromOn(c.path, f.path))) {
                    f.image = QImage();
                    placeFloor(f, toView, window);
                    break;
                }
            }
    for (std::size_t i = 0; i < damage.sources.size(); ++i) {
        const FrameDamage::Source& c = damage.sources[i];
        // An object's changes come one after another (where it was, where it
        // is, the parts of a picture that changed): it is seen once.
        if (c.path.empty() || (i > 0 && damage.sources[i - 1].path == c.path))
            continue;
        auto it = std::find_if(m_floors.begin(), m_floors.end(), [&](const Floor& f) { return f.path == c.path; });
        if (it != m_floors.end()) {
            if (it->lastSeen != m_frameCount) {
                it->frames = m_frameCount - it->lastSeen <= floorGap ? it->frames + 1 : 1;
                it->lastSeen = m_frameCount;
            }
            continue;
        }
        if (m_floors.size() >= 16)
            continue;
        Floor f;
        f.path = c.path;
        f.lastSeen = m_frameCount;
        f.frames = 1;
        placeFloor(f, toView, window);
        m_floors.push_back(std::move(f));
    }
    // An object that rests, or is no longer where it was, lets its floor go.
    std::erase_if(m_floors, [&](const Floor& f) {
        return f.lastSeen + 30 < m_frameCount || !stillAt(f);
    });
}

void Display::paint(QPainter& painter, const QRegion& region, const QRect& window)
{
    ++m_paintCount;
    Stage::useStageHints(painter); // once, not again in each part
    // What changed since the frame asked for this paint is painted too (here
    // where the region reaches, by another paint elsewhere).
    const QRegion late = takeDamage(window) - region;
    m_stage->setPaintedOnDevicePixels(painter.deviceTransform().type() <= QTransform::TxTranslate);
    if (!late.isEmpty() && m_shownView)
        m_shownView->update(late);
    const QTransform toView = stageToView();
    const bool whole = region.boundingRect().contains(window) && region.rectCount() == 1;
    if (whole && !m_stage->knowsDrawnRects()) {
        painter.fillRect(window, Qt::black);
        m_stage->render(painter, toView);
        return;
    }
    // Each part on its own (the stage leaves out what lies outside it), or,
    // for a region cut into very many, their bounding rectangle once.
    const QTransform toStage = toView.inverted();
    // The stage fills what of the window it covers with its colour (or an
    // opaque object there covers it): the black around it shows only beside it.
    const QRectF stageInView = toView.mapRect(QRectF(0, 0, m_stage->stageWidth(), m_stage->stageHeight()));
    const bool stageOpaque = m_stage->color().alpha() == 255;
    // The kept picture under a changing object, for a part within its
    // floor where no opaque object drawn from that object on covers it all.
    QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const QImage* deviceImage = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    auto floorFor = [&](const QRect& part, const std::vector<Stage::Cover>& covers) -> Floor* {
        if (!deviceImage || deviceImage->devicePixelRatio() != 1 || !painter.worldTransform().isIdentity())
            return nullptr;
        for (Floor& f : m_floors) {
            if (f.frames < 2 || f.pixels.isEmpty() || !f.pixels.contains(part) || !stillAt(f))
                continue;
            for (const Stage::Cover& c : covers)
                if (c.pixels.contains(part) && drawnFromOn(c.path, f.path))
                    return nullptr;
            if (f.image.isNull()) {
                // Kept pictures together hold at most one window's pixels.
                qint64 held = qint64(f.pixels.width()) * f.pixels.height();
                for (const Floor& other : m_floors)
                    if (!other.image.isNull())
                        held += qint64(other.image.width()) * other.image.height();
                if (held > qint64(window.width()) * window.height())
                    return nullptr;
                // Drawn on the window's own pixel grid, then cut out: a
                // picture smoothed as it is scaled or placed between pixels
                // rounds by where it lies in the image drawn into. Only the
                // rows drawn of that window-sized image are ever touched.
                QImage grid(window.size(), deviceImage->format());
                if (grid.isNull())
                    return nullptr;
                {
                    QPainter fp(&grid);
                    fp.setClipRect(f.pixels);
                    if (!stageOpaque || !stageInView.contains(QRectF(f.pixels)))
                        fp.fillRect(f.pixels, Qt::black);
                    m_stage->render(fp, toView, toStage.mapRect(QRectF(f.pixels)).adjusted(-2, -2, 2, 2), nullptr,
                                    nullptr, nullptr, &f.path);
                }
                f.image = grid.copy(f.pixels);
                if (f.image.isNull())
                    return nullptr;
            }
            return &f;
        }
        return nullptr;
    };
    // Each part starts from the painter's state at the start of the paint,
    // set again rather than saved and restored: a save copies the whole
    // state, and a restore has the raster engine work all of it out again.
    // The stage's drawing sets every other setting it draws with (its
    // clips are saved and restored inside it).
    auto startPart = [&](const QRect& part) {
        painter.setWorldTransform(QTransform());
        painter.setOpacity(1);
        painter.setClipRect(part, Qt::ReplaceClip);
    };
    auto paintPart = [&](const QRect& part, const std::vector<Stage::Cover>& covers) {
        startPart(part);
        if (Floor* f = floorFor(part, covers)) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(part.topLeft(), f->image, part.translated(-f->pixels.topLeft()));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_stage->render(painter, toView, toStage.mapRect(QRectF(part)).adjusted(-2, -2, 2, 2), &part, nullptr,
                            &f->path);
            ++m_floorPaints;
            return;
        }
        if (!stageOpaque || !stageInView.contains(QRectF(part)))
            painter.fillRect(part, Qt::black);
        m_stage->render(painter, toView, toStage.mapRect(QRectF(part)).adjusted(-2, -2, 2, 2), &part, &covers);
    };
    // Parts are painted in bands of fewer rows than Qt's raster engine hands
    // to its worker threads (it splits fills of 96 rows or more): for the
    // small areas a frame usually paints, waking them costs more than the
    // rows themselves.
    auto paintBands = [&](const QRect& part, const std::vector<Stage::Cover>& covers) {
        constexpr int band = 95;
        for (int y = part.top(); y <= part.bottom(); y += band)
            paintPart(QRect(part.left(), y, part.width(), std::min(band, part.bottom() + 1 - y)), covers);
    };
    // Where one opaque object paints a good share of a part, that share is a
    // part of its own, painted from that object up (a sliding banner's two
    // pictures each hide the whole Lobby under them, yet neither covers the
    // banner's area alone).
    // The covers of all parts, found in one walk; each part keeps those
    // that meet it.
    std::vector<Stage::Cover> allCovers;
    auto paintPieces = [&](const QRect& part) {
        std::vector<Stage::Cover> covers;
        for (const Stage::Cover& c : allCovers)
            if (const QRect in = c.pixels.intersected(part); !in.isEmpty())
                covers.push_back({in, c.path});
        auto size = [](const QRect& r) { return qint64(r.width()) * r.height(); };
        std::vector<QRect> todo{part};
        for (int round = 0; round < 3 && !todo.empty(); ++round) {
            std::vector<QRect> next;
            for (const QRect& p : todo) {
                QRect most;
                for (const Stage::Cover& c : covers)
                    if (const QRect in = c.pixels.intersected(p); in != p && size(in) > size(most))
                        most = in;
                if (!FrameDamage::worthAPiece(size(most), size(p))) {
                    paintBands(p, covers);
                    continue;
                }
                paintBands(most, covers);
                for (const QRect& rest : QRegion(p) - QRegion(most))
                    next.push_back(rest);
            }
            todo = std::move(next);
        }
        for (const QRect& p : todo)
            paintBands(p, covers);
    };
    // A region keeps its rectangles cut into bands of rows wherever two of
    // them share rows; the pieces of one rectangle are joined again, so each
    // part is one clip rectangle. A clip of several rectangles (such as the
    // bounding rectangle of a region) makes the raster engine blend several
    // spans per row and hand the rows to its worker threads, and paints
    // everything between the changes as well.
    std::vector<QRect> parts;
    for (const QRect& r : region) {
        auto above = std::find_if(parts.begin(), parts.end(), [&](const QRect& p) {
            return p.left() == r.left() && p.width() == r.width() && p.bottom() + 1 == r.top();
        });
        if (above != parts.end())
            above->setBottom(r.bottom());
        else
            parts.push_back(r);
    }
    if (parts.size() > 32)
        parts.assign(1, region.boundingRect());
    allCovers = m_stage->covers(toView, parts);
    for (const QRect& part : parts)
        paintPieces(part);
}

} // namespace platform
