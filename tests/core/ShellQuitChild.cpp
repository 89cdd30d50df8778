// A start of the shell for the keyring tests: "shell_quit_child DIR SERVICE
// quit|signal TOKEN" opens the protected store of that storage folder in the
// keyring, waits for the shell's network notice, writes the token and at once
// ends the way it is told: a tap on the notice's QUIT, or SIGTERM to itself
// with the application's signal handling, after which it ends as the
// application's main does.
#include "core/Main.h"
#include "core/MirvoPopupNotify.h"
#include "general/state/InfoStorageData.h"
#include "platform/extensions/NetworkReachability.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/ProcessEnd.h"
#include "platform/runtime/SharedStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

#include <csignal>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 5)
        return 2;
    platform::ProcessEnd::quitOnSignals();
    platform::AppFolders::setApplicationStorageDirectory(QString::fromLocal8Bit(argv[1]));
    platform::ProtectedStore::setServiceName(QString::fromLocal8Bit(argv[2]));
    const QByteArray mode = argv[3];
    if (!platform::ProtectedStore::openAndWait().ok()) {
        QTextStream(stderr) << "no keyring answers\n";
        return 3;
    }
    platform::NetworkReachability::setInstance(std::make_shared<platform::ScriptedNetworkReachability>(true, false));
    mirvo::core::ShellOptions options;
    options.window = false;
    options.screenSize = QSize(1280, 720);
    mirvo::core::Main shell(options);
    QElapsedTimer waited;
    waited.start();
    while (!(shell.popupSprite() && shell.popupSprite()->visible()) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!shell.popupSprite() || !shell.popupSprite()->visible()) {
        QTextStream(stderr) << "the network notice never showed\n";
        return 4;
    }
    // Written just before the end: the keyring has not answered it yet.
    if (!mirvo::InfoStorageData::saveData("Token", QString::fromLocal8Bit(argv[4])).ok())
        return 5;
    if (mode == "quit") {
        const QPointF at = shell.popupSprite()->quitArea()->getBounds(nullptr).center();
        shell.stage()->processTouch(1, platform::TouchPhase::Began, at);
        shell.stage()->processTouch(1, platform::TouchPhase::Ended, at);
        QTextStream(stderr) << "QUIT did not end the process\n";
        return 6;
    }
    ::raise(SIGTERM);
    const int rc = QApplication::exec();
    platform::ProcessEnd::finishStores();
    return rc == 128 + SIGTERM ? 0 : 7;
}
