// The limit: a Qt program that opens a window and draws one frame, then ends.
#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include <cstdio>

class FrameWindow : public QWindow {
public:
    FrameWindow() : m_store(this) {}

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (!isExposed() || m_drawn)
            return;
        m_drawn = true;
        const QRect r(QPoint(), size());
        m_store.resize(size());
        m_store.beginPaint(r);
        QPainter p(m_store.paintDevice());
        p.fillRect(r, QColor(0x10, 0x40, 0x30));
        p.end();
        m_store.endPaint();
        m_store.flush(r);
        std::printf("first-frame\n");
        std::fflush(stdout);
        QGuiApplication::exit(0);
    }

private:
    QBackingStore m_store;
    bool m_drawn = false;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    FrameWindow w;
    w.resize(1280, 720);
    w.show();
    return QGuiApplication::exec();
}
