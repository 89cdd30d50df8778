// A separate process for the store round-trip test: "write DIR" fills the
// stores the way a run of the application does and exits normally; "read DIR"
// prints what a fresh process finds, one key=value a line. A third argument
// names a keyring service: the process then opens the protected store in the
// system keyring first, as the application's start does.
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/state/UserInfo.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/SharedStore.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace mirvo;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    platform::AppFolders::setApplicationStorageDirectory(QString::fromLocal8Bit(argv[2]));
    if (argc == 4) {
        platform::ProtectedStore::setServiceName(QString::fromLocal8Bit(argv[3]));
        const platform::Status opened = platform::ProtectedStore::openAndWait();
        if (!opened) {
            QTextStream(stderr) << "no keyring: " << opened.message() << "\n";
            return 3;
        }
    }
    auto& a = AppInfo::getInstance();
    a.setStorage();
    if (QByteArray(argv[1]) == "write") {
        UserInfo* me = UserInfo::makeSignedInPlayer(66, nullptr);
        me->parseDataLogin(QJsonObject{{"ui", 42}, {"tk", "tok-xyz"}, {"dn", "Bob"}, {"oi", 1500}});
        a.setKeyLogin(AppInfo::USERNAME_PASSWORD);
        a.setLoginSuccessByUserPass("bob", "secret-pw");
        a.setKeyLanguage("km");
        if (!InfoStorageData::saveData("PreloaderConfigJson", "{\"a\":1}"))
            return 1;
        // Values not saved explicitly reach the disk when the application ends.
        platform::SharedStore::flushAll();
        platform::ProtectedStore::finishWrites();
        return 0;
    }
    QTextStream out(stdout);
    UserInfo* me = UserInfo::makeSignedInPlayer(0, nullptr);
    out << "UserID=" << me->UserID() << "\n";
    out << "Token=" << me->Token() << "\n";
    out << "login=" << a.getKeyLogin() << "\n";
    out << "username=" << a.getKeyUserName() << "\n";
    out << "password=" << a.getKeyPassword() << "\n";
    out << "language=" << a.getKeyLanguage() << "\n";
    out << "config=" << InfoStorageData::getData("PreloaderConfigJson") << "\n";
    out << "cachedName=" << a.getUserInfoWhenLogin().value("dn").toString() << "\n";
    return 0;
}
