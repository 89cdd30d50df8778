// The mirvo application: the start-up shell's entry.
//
// Options for running from a build tree (tools/run, the start-up benchmark):
//   --app-dir DIR       the application folder (first module copies)
//   --storage-dir DIR   application storage
//   --screen WxH        the screen size instead of the main screen's
//   --screenshots DIR   save what is shown (each change, as numbered PNGs)
//   --quit-after MS     end after that many milliseconds
//   --tap X,Y@MS        tap the screen at (X, Y) MS milliseconds after start
//                       (repeatable; lets an offscreen run sign in)
//   --config-url URL    (development builds) the remote configuration's
//                       address, for a test portal on a port of its own
//   --print-marks       print "mark <name>" when a display paints its first
//                       frame ("hub-first-frame") and the first frame with the
//                       Lobby shown ("lobby-first-frame"), for start-up timing
//   --write-shell-art DIR  draw the shell's built pictures into DIR and end
//                       (the build does, into the application folder)
// Development builds, for a harness that drives a real window: with
// MIRVO_LAYOUT_DUMP naming a file in an owner-only folder under the temporary
// folder, SIGUSR1 writes what the display trees lay out there (LayoutDump).
#include "core/LayoutDump.h"
#include "core/Main.h"
#include "core/ShellArt.h"
#include "general/contract/IPreloaderBridge.h"
#include "general/widgets/PlaceholderArt.h"
#include "platform/display/Display.h"
#include "platform/display/FontRegistry.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/ProcessEnd.h"
#include "platform/runtime/SharedStore.h"
#include "platform/runtime/Worker.h"

#include <QApplication>
#include <QMouseEvent>
#include "core/ShellBuildConfig.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>

#include <dlfcn.h>
#include <mutex>

namespace {
// The font configuration (read by the first text the loading screen draws)
// is loaded on a worker while Qt starts, so the first frame does not wait for
// it. fontconfig is already loaded with Qt's GUI library; it is thread-safe.
void warmFontConfiguration()
{
    using FcInitFunction = int (*)();
    if (auto init = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
        platform::Worker::start([init] { init(); });
}
} // namespace

int main(int argc, char** argv)
{
    warmFontConfiguration();
    QApplication app(argc, argv);
    // The font database and the faces of the system's font names are found
    // on a worker while the shell starts, not by its first text.
    platform::Worker::start([] { platform::FontRegistry::warmUp(); });
    // Ctrl+C, a terminal's hang-up or a polite kill end the event loop, so
    // the stores are finished below as on any other way out.
    platform::ProcessEnd::quitOnSignals();
    QApplication::setApplicationName(QStringLiteral("mirvo"));
    // The application descriptor's version: the hub's device facts carry it.
    QApplication::setApplicationVersion(mirvo::core::ShellBuildConfig::appVersionNumber());

    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"app-dir", "Application folder.", "dir"});
    args.addOption({"storage-dir", "Application storage.", "dir"});
    args.addOption({"screen", "Screen size, WxH.", "size"});
    args.addOption({"screenshots", "Save what is shown into this folder.", "dir"});
    args.addOption({"quit-after", "End after this many milliseconds.", "ms"});
    args.addOption({"print-marks", "Print a mark line when a display paints its first frame."});
    args.addOption({"write-shell-art", "Draw the shell's built pictures into this folder and end (the build's step).",
                    "dir"});
    args.addOption({"tap", "Tap the screen at X,Y this many milliseconds after start (repeatable).", "x,y@ms"});
#ifdef MIRVO_DEV_PORTAL_CA
    args.addOption({"config-url", "The remote configuration's address (https).", "url"});
#endif
    args.process(app);
    if (args.isSet("write-shell-art"))
        return mirvo::core::ShellArt::writeBuiltPictures(args.value("write-shell-art")) ? 0 : 1;
    platform::Display::setPaintMarksEnabled(args.isSet("print-marks"));

    if (args.isSet("app-dir"))
        platform::AppFolders::setApplicationDirectory(QFileInfo(args.value("app-dir")).absoluteFilePath());
    if (args.isSet("storage-dir"))
        platform::AppFolders::setApplicationStorageDirectory(QFileInfo(args.value("storage-dir")).absoluteFilePath());
    // Placeholder art drawn on one start is read back on the next.
    mirvo::PlaceholderArt::keepDrawnArtIn(platform::AppFolders::applicationStorageDirectory() + "/art_cache");
    // The loading screen's pictures are made on workers while the keyring and
    // the certificates are read.
    mirvo::core::ShellArt::prepare();
    // Libraries the start would load on the event loop's thread (the
    // keyring's client, then the TLS backend) are loaded on a worker while
    // the shell builds its screens; the chain's first request needs them
    // (and, in a development build, the test portal's authority): it waits
    // for the worker, or loads them itself when the worker has not begun.
    auto loadLibraries = std::make_shared<std::once_flag>();
    auto prepare = [loadLibraries] {
        std::call_once(*loadLibraries, [] {
            platform::ProtectedStore::prepareKeyring();
            platform::Network::prepareTls();
#ifdef MIRVO_DEV_PORTAL_CA
            // Development build: trust the test portal's authority (the portal
            // writes it there when it starts); certificate checks stay on.
            if (QFileInfo::exists(QStringLiteral(MIRVO_DEV_PORTAL_CA)))
                platform::Network::addTrustedCertificates(QStringLiteral(MIRVO_DEV_PORTAL_CA));
#endif
        });
    };
    platform::Worker::start(prepare);

    mirvo::core::ShellOptions options;
    options.beforeChain = prepare;
#ifdef MIRVO_DEV_PORTAL_CA
    if (args.isSet("config-url"))
        options.configUrl = args.value("config-url");
#endif
    if (args.isSet("screen")) {
        const QStringList wh = args.value("screen").split('x');
        if (wh.size() == 2)
            options.screenSize = QSize(wh[0].toInt(), wh[1].toInt());
    }

    // Secrets come from the system keyring where one answers (the owner-only
    // file otherwise): read before the hub asks for them.
    {
        QEventLoop wait;
        platform::ProtectedStore::open([&wait](const platform::Status&) { wait.quit(); });
        wait.exec();
    }

    int rc = 0;
    {
        mirvo::core::Main shell(options);

        QTimer shots;
        QImage last;
        int shotCount = 0;
        if (args.isSet("screenshots")) {
            const QString dir = args.value("screenshots");
            QDir().mkpath(dir);
            QObject::connect(&shots, &QTimer::timeout, [&, dir] {
                const QImage now = shell.grabScreen();
                if (now == last)
                    return;
                last = now;
                now.save(QString("%1/%2.png").arg(dir).arg(++shotCount, 3, 10, QChar('0')));
            });
            shots.start(250);
        }
#ifdef MIRVO_DEV_PORTAL_CA
        if (qEnvironmentVariableIsSet("MIRVO_LAYOUT_DUMP")) {
            QString refused;
            if (auto file = mirvo::core::LayoutDump::target(qEnvironmentVariable("MIRVO_LAYOUT_DUMP"), &refused)) {
                mirvo::core::LayoutDump::writeOnSignal(*file, [&shell] {
                    auto tree = [](const platform::Stage& stage) {
                        return QJsonObject{{"screen", QJsonArray{stage.stageWidth(), stage.stageHeight()}},
                                           {"tree", mirvo::core::LayoutDump::describe(stage)}};
                    };
                    QJsonObject all{{"shell", tree(*shell.stage())}};
                    if (platform::Display* hub = shell.preloaderBridge() ? shell.preloaderBridge()->display() : nullptr)
                        all.insert("hub", tree(*hub->stage()));
                    return all;
                });
            } else {
                qWarning().noquote() << "MIRVO_LAYOUT_DUMP refused:" << refused;
            }
        }
#endif
        if (args.isSet("quit-after"))
            QTimer::singleShot(args.value("quit-after").toInt(), &app, [] { QApplication::exit(0); });
        // A tap is a press and a release on the window's widget under the point.
        for (const QString& tap : args.values("tap")) {
            const QStringList at = tap.split('@');
            const QStringList xy = at.value(0).split(',');
            if (at.size() != 2 || xy.size() != 2)
                continue;
            const QPoint point(xy[0].toInt(), xy[1].toInt());
            QTimer::singleShot(at[1].toInt(), &app, [&shell, point] {
                QWidget* top = shell.window();
                if (!top)
                    return;
                QWidget* target = top->childAt(point);
                if (!target)
                    target = top;
                const QPointF local = target->mapFrom(top, point);
                const QPointF global = top->mapToGlobal(point);
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent e(type, local, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(target, &e);
                }
            });
        }

        rc = QApplication::exec();
    }
    platform::ProcessEnd::finishStores();
    return rc;
}
