/*
 * Drives the real application from outside: helper programs, the portal and the application run as
 * child processes, and the display number, the port and the window id all come back as text they
 * print. The order matters: XServer::start() yields the display and Portal::start() the port
 * inside configUrl(); App::start() takes both and looks for the window, and only then can Player
 * turn stage points into window pixels for xdotool. Waits poll against real time with an upper
 * limit. A start() that answers false may leave its process running until the owner is stopped or
 * destroyed.
 */
#include "X11Session.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>

namespace x11road {

namespace {

// Runs a program to its end; false when it failed. `out` gets its standard output.
bool runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs,
             QByteArray* out = nullptr, const QByteArray& input = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    if (!input.isEmpty())
        p.write(input);
    // The end of input tells xwdtopnm that the dump is complete; without it the tool would wait
    // for more until the time-out. Qt closes the channel only after the written bytes have gone
    // out.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    // The exit code means nothing after a crash, so the way the process ended is checked as well.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Leaves `p` null in every case, so a second call does nothing. The gentle way sends SIGTERM and
// allows 10 seconds for an orderly end before killing; the last wait lets the child be reaped
// before the QProcess is destroyed.
void endProcess(std::unique_ptr<QProcess>& p, bool gently)
{
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        if (gently) {
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
        } else {
            p->kill();
        }
        p->waitForFinished(5000);
    }
    p.reset();
}

} // namespace

// Looks each program up on the PATH; with two of them absent the answer reads like "xwd,
// xwdtopnm".
QString missingTools()
{
    QStringList missing;
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwdtopnm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.join(", ");
}

// --- X server ---

XServer::~XServer() { endProcess(m_server, true); }

bool XServer::start(QSize screen)
{
    // Each xdotool or xwd call is a client that comes and goes; without -noreset the server would
    // reset itself whenever its last client left.
    m_server = std::make_unique<QProcess>();
    // -displayfd: the server picks a free display and writes its number once it is ready.
    m_server->start("Xvfb", {"-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                             "-nolisten", "tcp", "-noreset"});
    if (!m_server->waitForStarted(5000))
        return false;
    QElapsedTimer t;
    t.start();
    // Waits for a whole line, because a number such as 12 could otherwise be read as 1 while it is
    // still arriving.
    while (t.elapsed() < 15000 && !m_server->canReadLine())
        m_server->waitForReadyRead(200);
    const QString number = QString::fromLatin1(m_server->readLine()).trimmed();
    if (number.isEmpty())
        return false;
    m_display = ":" + number;
    return true;
}

std::optional<QString> XServer::xdotool(const QStringList& args, int timeoutMs) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in a copy of the environment, so the test process keeps its own DISPLAY.
    env.insert("DISPLAY", m_display);
    QByteArray out;
    if (!runTool("xdotool", args, env, timeoutMs, &out))
        return std::nullopt;
    return QString::fromUtf8(out).trimmed();
}

// The dump goes from xwd to xwdtopnm through memory, with no file between. Bytes Qt cannot decode
// also give a null image.
QImage XServer::grab(const QString& window) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    QByteArray dump, pixmap;
    if (!runTool("xwd", {"-silent", "-id", window}, env, 15000, &dump))
        return {};
    // A portable pixmap, which Qt reads.
    if (!runTool("xwdtopnm", {}, env, 15000, &pixmap, dump))
        return {};
    return QImage::fromData(pixmap, "PPM");
}

// --- portal ---

Portal::~Portal() { stop(); }

void Portal::stop() { endProcess(m_process, true); }

bool Portal::start(const QString& packages, const QString& config, const QString& stateFile)
{
    stop();
    // An old "listening" line would satisfy the wait below at once and give the port of the portal
    // that has just been stopped.
    m_log.clear();
    m_port = 0;
    const QString build = testsupport::buildDir();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The development build trusts the authority kept in the build tree.
    m_process->start(QStringLiteral(MIRVO_DEV_PORTAL_BIN),
                     {"--port", "0", "--packages", packages, "--ca-out", build + "/dev-portal/ca.pem", "--keep-authority",
                      build + "/dev-portal/authority", "--keep-state", stateFile, "--config", config});
    if (!m_process->waitForStarted(5000))
        return false;
    const QString line = waitFor(QRegularExpression("^listening (\\d+)$"), 20000);
    // "listening 40123" gives 40123. After a time-out the line is empty, nothing is captured, the
    // port stays 0 and start() answers false.
    m_port = quint16(QRegularExpression("(\\d+)$").match(line).captured(1).toUInt());
    return m_port != 0;
}

QString Portal::configUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/korvel/v1_0_0/config_live_v1_0_0.json").arg(m_port);
}

// Moves what has arrived into m_log and splits the whole log again. Blank lines are dropped, so
// indexes, and with them lineCount() and `from`, count only lines with text.
QStringList Portal::lines()
{
    if (m_process)
        m_log += QString::fromUtf8(m_process->readAll());
    return m_log.split('\n', Qt::SkipEmptyParts);
}

QStringList Portal::calls(const QString& action)
{
    // The action is escaped to be matched literally, and the space after it keeps "login" from
    // also matching "loginGuest".
    return lines().filter(QRegularExpression("^ws " + QRegularExpression::escape(action) + " "));
}

// Lines already in the log count too. To wait for a new one, take lineCount() before the action
// that causes it and pass that as `from`. The log is looked at once even with a time-out of 0.
QString Portal::waitFor(const QRegularExpression& re, int timeoutMs, int from)
{
    QElapsedTimer t;
    t.start();
    do {
        const QStringList all = lines();
        for (int i = from; i < all.size(); ++i)
            if (re.match(all[i]).hasMatch())
                return all[i];
        if (m_process)
            m_process->waitForReadyRead(100);
        QCoreApplication::processEvents();
    } while (t.elapsed() < timeoutMs);
    return {};
}

// --- application ---

App::~App() { stop(); }

bool App::start(const XServer& x, const QString& appDir, const QString& storageDir, const QString& configUrl,
                const Options& options, const QString& layoutFile)
{
    stop();
    m_options = options;
    m_layoutFile = layoutFile;
    m_layoutRequests = 0;
    // The request count restarts at 0, so a dump left by an earlier run, with a higher "seq",
    // would pass for a fresh answer in layout().
    QFile::remove(layoutFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("MIRVO_SILENT_AUDIO", "1");
    env.insert("QT_SCALE_FACTOR", QString::number(options.scaleFactor));
    env.insert("MIRVO_LAYOUT_DUMP", layoutFile);
    // Its secrets stay in its own storage, never in the session's keyring.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral(MIRVO_BIN),
                     {"--app-dir", appDir, "--storage-dir", storageDir, "--config-url", configUrl, "--screen",
                      QStringLiteral("%1x%2").arg(options.screen.width()).arg(options.screen.height())});
    if (!m_process->waitForStarted(5000))
        return false;
    // The shell's one window.
    QElapsedTimer t;
    t.start();
    // Gives up early if the application dies. A failed search and an empty answer both mean that
    // the window is not there yet.
    while (t.elapsed() < 30000 && isRunning()) {
        const auto found = x.xdotool({"search", "--onlyvisible", "--name", "^Mirvo$"}, 5000);
        if (found && !found->isEmpty()) {
            m_window = found->split('\n').first();
            return true;
        }
        QThread::msleep(200);
    }
    return false;
}

void App::stop()
{
    endProcess(m_process, true);
    // The id belongs to the ended process and must not reach a later xdotool call.
    m_window.clear();
}

// Reading empties the buffer: each call answers only what came since the one before.
QString App::output() { return m_process ? QString::fromUtf8(m_process->readAll()) : QString(); }

QJsonObject App::layout(int timeoutMs)
{
    // The running check has to come first: processId() is 0 without a process, and kill(0, ...)
    // would signal the test's whole process group.
    if (!isRunning() || ::kill(pid_t(m_process->processId()), SIGUSR1) != 0)
        return {};
    const int wanted = ++m_layoutRequests;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs && isRunning()) {
        QFile f(m_layoutFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QJsonObject dump = QJsonDocument::fromJson(f.readAll()).object();
            // The third request waits for "seq" 3 and passes over a dump that still says 2. A
            // half-written file does not parse and reads as 0, below any wanted number, so it is
            // tried again.
            if (dump.value("seq").toInt() >= wanted)
                return dump;
        }
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    return {};
}

// --- player ---

QPointF Player::windowPoint(QPointF design, QSize laidOut, QSize logical, double scale)
{
    const double k = std::min(double(logical.width()) / laidOut.width(), double(logical.height()) / laidOut.height());
    const QPointF origin((logical.width() - laidOut.width() * k) / 2, (logical.height() - laidOut.height() * k) / 2);
    const QPointF onScreen(design.x() * laidOut.width() / 1280.0, design.y() * laidOut.height() / 720.0);
    return (origin + onScreen * k) * scale;
}

// Device pixels divided by the scale factor: 2560 at 2 gives 1280. A failed query leaves no text
// to match and gives 0 x 0.
QSize Player::logicalSize() const
{
    // "WIDTH=..." and "HEIGHT=..." of the window in device pixels.
    const QString shell = m_x.xdotool({"getwindowgeometry", "--shell", m_app.window()}).value_or(QString());
    const auto value = [&shell](const char* key) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(key))).match(shell).captured(1).toInt();
    };
    const double s = m_app.options().scaleFactor;
    return QSize(int(std::lround(value("WIDTH") / s)), int(std::lround(value("HEIGHT") / s)));
}

// The size is asked anew for each click, so a resize in between is followed. The whole gesture is
// one xdotool call, with the button held for 80 ms.
bool Player::click(QPointF design)
{
    const QPointF p = windowPoint(design, m_app.options().screen, logicalSize(), m_app.options().scaleFactor);
    return m_x
        .xdotool({"mousemove", "--window", m_app.window(), QString::number(std::lround(p.x())), QString::number(std::lround(p.y())),
                  "mousedown", "1", "sleep", "0.08", "mouseup", "1"})
        .has_value();
}

// -3 notches become three clicks of button 4; 0 only moves the pointer.
bool Player::wheel(QPointF design, int notches)
{
    const QPointF p = windowPoint(design, m_app.options().screen, logicalSize(), m_app.options().scaleFactor);
    QStringList args{"mousemove", "--window", m_app.window(), QString::number(std::lround(p.x())),
                     QString::number(std::lround(p.y()))};
    // Buttons 4 and 5 are the wheel turned away from and towards the player.
    for (int i = 0; i < std::abs(notches); ++i)
        args << "click" << (notches > 0 ? "5" : "4") << "sleep" << "0.05";
    return m_x.xdotool(args).has_value();
}

// Keys go where the X server sends the keyboard (the window under the
// pointer, or the one with the input focus), as a person's would.
bool Player::type(const QString& text) { return m_x.xdotool({"type", "--delay", "60", text}).has_value(); }

bool Player::key(const QString& name) { return m_x.xdotool({"key", name}).has_value(); }

// At scale 2 a logical 640 x 360 asks for 1280 x 720 device pixels. --sync holds xdotool back
// until the window has changed size, so a logicalSize() after it reads the new one.
bool Player::resize(QSize logical)
{
    const double s = m_app.options().scaleFactor;
    return m_x
        .xdotool({"windowsize", "--sync", m_app.window(), QString::number(std::lround(logical.width() * s)),
                  QString::number(std::lround(logical.height() * s))})
        .has_value();
}

} // namespace x11road
