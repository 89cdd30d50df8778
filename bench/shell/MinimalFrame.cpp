// The limit: a Qt program that makes one HTTPS request to the portal (its
// certificate authority trusted, checks on), opens a window and paints one
// frame once the answer is in, then ends.
//
//   bench-minimal-frame URL CA.pem
#include <QBackingStore>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWindow>

#include <cstdio>

// Paints one frame on the first expose event that finds the window visible, prints the mark and
// ends the event loop with code 0.
class FrameWindow : public QWindow {
public:
    FrameWindow() : m_store(this) {}

protected:
    void exposeEvent(QExposeEvent*) override
    {
        // Expose events also come on hiding and can repeat; the flag keeps the mark to one.
        if (!isExposed() || m_drawn)
            return;
        m_drawn = true;
        const QRect r(QPoint(), size());
        m_store.resize(size());
        m_store.beginPaint(r);
        QPainter p(m_store.paintDevice());
        p.fillRect(r, QColor(0x10, 0x40, 0x30));
        // The painter must release the paint device before endPaint.
        p.end();
        m_store.endPaint();
        m_store.flush(r);
        std::printf("mark first-frame\n");
        // Stdout to a pipe is block buffered, so the flush lets the timing program see the mark at
        // once.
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-minimal-frame URL CA.pem\n");
        return 2;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2])));
    // Set before the request below, which carries no configuration of its own and so takes this
    // default.
    QSslConfiguration::setDefaultConfiguration(conf);

    QNetworkAccessManager net;
    FrameWindow w;
    w.resize(1280, 720);
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(QString::fromLocal8Bit(argv[1]))));
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        // An empty body fails too, with exit code 1; bad usage gives 2.
        if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty()) {
            std::fprintf(stderr, "request failed: %s\n", qPrintable(reply->errorString()));
            QGuiApplication::exit(1);
            return;
        }
        w.show();
    });
    return QGuiApplication::exec();
}
