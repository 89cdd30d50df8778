// A fresh process for the keyring tests: "ProtectedStoreChild DIR SERVICE
// ITEM..." opens the protected store of that storage folder and keyring
// service as the application's start does, prints the backing and each item
// as item=value, and exits once the keyring has answered every change. An
// ITEM of the form item=value sets the item first.
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/SharedStore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    platform::AppFolders::setApplicationStorageDirectory(QString::fromLocal8Bit(argv[1]));
    platform::ProtectedStore::setServiceName(QString::fromLocal8Bit(argv[2]));
    const bool keyring = platform::ProtectedStore::openAndWait().ok();
    QTextStream out(stdout);
    out << "backing=" << (keyring ? "keyring" : "file") << "\n";
    for (int i = 3; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString item = arg.section('=', 0, 0);
        if (arg.contains('='))
            (void)platform::ProtectedStore::setItem(item, arg.section('=', 1));
        out << item << "=" << platform::ProtectedStore::getItem(item) << "\n";
    }
    platform::ProtectedStore::finishWrites();
    return 0;
}
