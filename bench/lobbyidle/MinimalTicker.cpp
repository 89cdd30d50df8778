// The limit of the idle-Lobby bench: a window of the Lobby's size in which
// one text strip moves as the Lobby's news ticker does (55 px/s across a
// 670 x 60 window, from x 770 to its own width off the left edge, again and
// again), on a 60 fps timer; each tick repaints the strip's window only.
// Prints "ready" once it has painted.
//
//   bench-minimal-ticker
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>

namespace {

class Ticker : public QWidget {
public:
    Ticker() : m_text(QStringLiteral("Welcome to the portal! Lucky player nova won 1,250,000 coins in Ocean King"))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1280, 720);
        QFont f(QStringLiteral("Roboto Condensed"));
        f.setPixelSize(24);
        setFont(f);
        m_text.prepare(QTransform(), f);
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { update(strip()); });
        m_timer.start(1000 / 60);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (!e->region().boundingRect().intersects(strip()) || e->region().boundingRect() != strip())
            p.fillRect(rect(), QColor(16, 28, 60));
        const QRect s = strip();
        p.setClipRect(s);
        p.fillRect(s, QColor(10, 18, 40));
        const double width = m_text.size().width();
        const double travel = 770 + width + 10;
        const double x = 770 - std::fmod(m_clock.elapsed() / 1000.0 * 55, travel);
        p.setPen(Qt::white);
        p.drawStaticText(QPointF(s.left() + x, s.top() + 16), m_text);
        if (!m_ready) {
            m_ready = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }

private:
    static QRect strip() { return QRect(305, 600, 670, 60); }
    QStaticText m_text;
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_ready = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Ticker ticker;
    ticker.show();
    return app.exec();
}
