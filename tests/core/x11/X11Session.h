#pragma once

// What the X11 road test drives: an X server of its own (Xvfb), the
// development portal as a process, and the real application (bin/mirvo) in
// a real window, played only with X events (xdotool) and seen only through
// the X server's own window dumps (xwd, read through netpbm's xwdtopnm).
#include <QImage>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace x11road {

// The programs the harness needs, with what is missing ("" when none is).
QString missingTools();

// An Xvfb server on a free display number.
class XServer {
public:
    ~XServer();
    bool start(QSize screen);
    QString display() const { return m_display; }
    // xdotool with this display; answers its standard output (trimmed),
    // nothing when it failed.
    std::optional<QString> xdotool(const QStringList& args, int timeoutMs = 15000) const;
    // The window dump of a window as an image (null when it failed).
    QImage grab(const QString& window) const;

private:
    std::unique_ptr<QProcess> m_server;
    QString m_display;
};

// The development portal as tools/run starts it, on a free port, keeping its
// accounts and tokens in a state file; its output is the request log.
class Portal {
public:
    ~Portal();
    bool start(const QString& packages, const QString& config, const QString& stateFile);
    void stop();
    QString configUrl() const;
    // The log so far, one line per request.
    QStringList lines();
    // Web-service calls told as "ws <action> r=<r> c=<c> ui=<ui>".
    QStringList calls(const QString& action);
    // Waits (real time, the event loop turning) until a line matches,
    // counting from line `from`; answers the line ("" on a time-out).
    QString waitFor(const QRegularExpression& line, int timeoutMs = 30000, int from = 0);
    int lineCount() { return int(lines().size()); }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_log;
    quint16 m_port = 0;
};

// The application in a window of the X server.
class App {
public:
    ~App();
    struct Options {
        QSize screen{1280, 720};
        double scaleFactor = 1; // Qt's device pixel ratio for the window
    };
    // `layoutFile`: where it writes its layout dump on request (a file in
    // the test's own temporary folder).
    bool start(const XServer& x, const QString& appDir, const QString& storageDir, const QString& configUrl,
               const Options& options, const QString& layoutFile);
    // Ends it as closing its window would (it writes its stores).
    void stop();
    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    QString window() const { return m_window; }
    QString output();
    const Options& options() const { return m_options; }
    // What its display trees lay out now, as it writes it on SIGUSR1
    // ({"hub": ..., "shell": ...}, each {"screen", "tree"}); empty when no
    // answer came.
    QJsonObject layout(int timeoutMs = 15000);

private:
    std::unique_ptr<QProcess> m_process;
    QString m_layoutFile;
    int m_layoutRequests = 0;
    QString m_window;
    Options m_options;
};

// Real input into the application's window, in design coordinates of the
// 1280 x 720 stage mapped as the window maps them (the window's logical size
// through the stage's view port, times the device pixel ratio).
class Player {
public:
    Player(XServer& x, App& app) : m_x(x), m_app(app) {}
    // The window pixel of a design point: the stage laid out for a screen of
    // `laidOut`, shown in a window of `logical` size (fitted and centred) at
    // `scale` device pixels to the logical pixel.
    static QPointF windowPoint(QPointF design, QSize laidOut, QSize logical, double scale);
    // The window's logical size (as the application sees it).
    QSize logicalSize() const;
    // Press, a short real pause, release, without moving: a person's click.
    bool click(QPointF design);
    // Turns the wheel over a point: positive notches towards the player (down).
    bool wheel(QPointF design, int notches);
    bool type(const QString& text);
    bool key(const QString& name);
    // Resizes the window (logical pixels).
    bool resize(QSize logical);
    QImage grab() const { return m_x.grab(m_app.window()); }

private:
    XServer& m_x;
    App& m_app;
};

} // namespace x11road
