// The protected store against a real Secret Service: the session bus and
// throwaway keyring of tests/support/keyring-session (CTest runs these so).
#include "platform/runtime/SharedStore.h"
#include "support/KeyringSession.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>

#include <csignal>

using platform::ProtectedStore;
namespace kr = testsupport::keyring;

namespace {

class ProtectedStoreKeyringTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        const QString problem = kr::sessionProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        m_service = kr::serviceForThisTest();
        ProtectedStore::setServiceName(m_service);
    }
    void TearDown() override
    {
        ProtectedStore::resetAll();
        ProtectedStore::setServiceName(QStringLiteral("mirvo"));
        TempFoldersTest::TearDown();
    }
    // A new process: nothing in memory, the keyring opened again.
    platform::Status restart()
    {
        ProtectedStore::resetAll();
        return kr::openStore();
    }
    // What the keyring holds for this storage's item.
    QString lookup(const QString& item) const { return kr::lookup(m_service, ProtectedStore::keyringName(item)); }

    QString m_service;
};

TEST_F(ProtectedStoreKeyringTest, ItemsLiveInTheKeyringAndNotInAnyFile)
{
    ASSERT_TRUE(kr::openStore().ok());
    EXPECT_EQ(ProtectedStore::backing(), ProtectedStore::Backing::Keyring);
    ASSERT_TRUE(ProtectedStore::setItem("myAppMirvo.password", "pw-in-keyring").ok());
    ASSERT_TRUE(ProtectedStore::setItem("UDID_V2", "device-id-1").ok());
    ASSERT_TRUE(ProtectedStore::setItem("sgkey.Token", "tok-1").ok());
    // Readable at once, before the keyring answered.
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "pw-in-keyring");
    ASSERT_TRUE(kr::waitForWrites());
    EXPECT_EQ(ProtectedStore::backing(), ProtectedStore::Backing::Keyring);

    EXPECT_EQ(lookup("myAppMirvo.password"), "pw-in-keyring");
    EXPECT_EQ(lookup("UDID_V2"), "device-id-1");
    for (const char* secret : {"pw-in-keyring", "device-id-1", "tok-1"})
        EXPECT_EQ(kr::filesHolding(storageDir(), secret), QStringList()) << secret;
    EXPECT_FALSE(QFile::exists(ProtectedStore::filePath()));

    ASSERT_TRUE(restart().ok());
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "pw-in-keyring");
    EXPECT_EQ(ProtectedStore::getItem("UDID_V2"), "device-id-1");
    EXPECT_EQ(ProtectedStore::getItem("sgkey.Token"), "tok-1");

    // Changes and removals reach the keyring too, and survive a restart.
    ASSERT_TRUE(ProtectedStore::setItem("UDID_V2", "device-id-2").ok());
    ASSERT_TRUE(ProtectedStore::removeItem("sgkey.Token").ok());
    ASSERT_TRUE(ProtectedStore::removeItemsWithPrefix("myAppMirvo.").ok());
    ASSERT_TRUE(kr::waitForWrites());
    EXPECT_EQ(lookup("UDID_V2"), "device-id-2");
    EXPECT_TRUE(lookup("sgkey.Token").isEmpty());
    EXPECT_TRUE(lookup("myAppMirvo.password").isEmpty());
    ASSERT_TRUE(restart().ok());
    EXPECT_EQ(ProtectedStore::getItem("UDID_V2"), "device-id-2");
    EXPECT_EQ(ProtectedStore::getItem("sgkey.Token"), "");
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "");
}

TEST_F(ProtectedStoreKeyringTest, OpenAnswersOnceAndOnALaterTurn)
{
    int answers = 0;
    bool answeredInside = false;
    ProtectedStore::open([&](platform::Status) { ++answers; });
    answeredInside = answers > 0;
    ASSERT_TRUE(testsupport::spinUntil([&] { return answers > 0; }, 20000));
    // A second open while open answers at once, on the next turn.
    int again = 0;
    ProtectedStore::open([&](platform::Status s) {
        EXPECT_TRUE(s.ok());
        ++again;
    });
    EXPECT_EQ(again, 0);
    testsupport::spinUntil([&] { return again > 0; }, 5000);
    testsupport::spinUntil([] { return false; }, 200);
    EXPECT_FALSE(answeredInside);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(again, 1);
}

TEST_F(ProtectedStoreKeyringTest, MovesTheFallbackFileIntoTheKeyring)
{
    // An older value already in the keyring.
    ASSERT_TRUE(kr::openStore().ok());
    ASSERT_TRUE(ProtectedStore::setItem("myAppMirvo.password", "old-pw").ok());
    ASSERT_TRUE(kr::waitForWrites());

    // A run without a keyring wrote the fallback file.
    ProtectedStore::resetAll();
    ASSERT_EQ(ProtectedStore::backing(), ProtectedStore::Backing::File);
    ASSERT_TRUE(ProtectedStore::setItem("myAppMirvo.password", "new-pw").ok());
    ASSERT_TRUE(ProtectedStore::setItem("UDID_V2", "file-device").ok());
    ASSERT_TRUE(readFile(ProtectedStore::filePath()).contains("file-device"));

    // The next start finds the keyring: the file's items move into it.
    ASSERT_TRUE(restart().ok());
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "new-pw");
    EXPECT_EQ(ProtectedStore::getItem("UDID_V2"), "file-device");
    EXPECT_EQ(lookup("myAppMirvo.password"), "new-pw");
    EXPECT_EQ(lookup("UDID_V2"), "file-device");
    EXPECT_FALSE(QFile::exists(ProtectedStore::filePath()));
    for (const char* secret : {"new-pw", "old-pw", "file-device"})
        EXPECT_EQ(kr::filesHolding(storageDir(), secret), QStringList()) << secret;

    ASSERT_TRUE(restart().ok());
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "new-pw");
    EXPECT_EQ(ProtectedStore::getItem("UDID_V2"), "file-device");
}

TEST_F(ProtectedStoreKeyringTest, TwoStorageFoldersOfOneUserNeverSeeEachOthersItems)
{
    // A build before items were keyed by storage left these in the keyring.
    ASSERT_TRUE(kr::storeEarlierForm(m_service, "UDID_V2", "earlier-device"));
    ASSERT_TRUE(kr::storeEarlierForm(m_service, "sgkey.Token", "earlier-token"));
    ASSERT_TRUE(kr::storeEarlierForm(m_service, "#index", R"(["UDID_V2","sgkey.Token"])"));
    const QString a = storageDir() + "/a", b = storageDir() + "/b";
    // Each start is a process of its own, as the application's are.
    auto start = [this](const QString& storage, const QStringList& items) {
        QProcess p;
        p.start(testsupport::buildDir() + "/bin/protected_store_child", QStringList{storage, m_service} + items);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    // The first storage to open the keyring takes the earlier items, once.
    EXPECT_EQ(start(a, {"UDID_V2", "sgkey.Token=token-9001"}),
              QStringList({"backing=keyring", "UDID_V2=earlier-device", "sgkey.Token=token-9001"}));
    for (const char* item : {"UDID_V2", "sgkey.Token", "#index"})
        EXPECT_TRUE(kr::lookup(m_service, item).isEmpty()) << item;
    // Another storage folder of the same user sees none of them, and keeps its own.
    EXPECT_EQ(start(b, {"UDID_V2", "sgkey.Token"}), QStringList({"backing=keyring", "UDID_V2=", "sgkey.Token="}));
    EXPECT_EQ(start(b, {"UDID_V2=device-b", "sgkey.Token=token-9002"}),
              QStringList({"backing=keyring", "UDID_V2=device-b", "sgkey.Token=token-9002"}));
    EXPECT_EQ(start(a, {"UDID_V2", "sgkey.Token"}),
              QStringList({"backing=keyring", "UDID_V2=earlier-device", "sgkey.Token=token-9001"}));
    EXPECT_EQ(start(b, {"UDID_V2", "sgkey.Token"}),
              QStringList({"backing=keyring", "UDID_V2=device-b", "sgkey.Token=token-9002"}));
    // No secret is kept in either storage folder.
    for (const char* secret : {"earlier-device", "token-9001", "device-b", "token-9002"})
        EXPECT_EQ(kr::filesHolding(storageDir(), secret), QStringList()) << secret;
}

// Stops or pauses the session's daemon: runs in a session of its own.
class ProtectedStoreDaemonStoppedKeyringTest : public ProtectedStoreKeyringTest {
protected:
    void TearDown() override
    {
        kr::killDaemon(m_restarted);
        ProtectedStoreKeyringTest::TearDown();
    }
    QStringList freshProcess(const QStringList& items)
    {
        QProcess p;
        p.start(testsupport::buildDir() + "/bin/protected_store_child", QStringList{storageDir(), m_service} + items);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    qint64 m_restarted = 0;
};

TEST_F(ProtectedStoreDaemonStoppedKeyringTest, AKeyringThatHangsIsGivenUpAfterATimeOut)
{
    ASSERT_TRUE(kr::openStore().ok());
    ASSERT_TRUE(ProtectedStore::setItem("UDID_V2", "before-hang").ok());
    ASSERT_TRUE(kr::waitForWrites());

    const qint64 pid = qEnvironmentVariableIntValue("MIRVO_TEST_KEYRING_PID");
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    // The signal is delivered when the daemon is next scheduled: wait until
    // the kernel shows it stopped, so no write slips in before the hang.
    ASSERT_TRUE(testsupport::spinUntil([pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.size() > close + 2 && line.at(close + 2) == 'T';
    }, 5000));
    ASSERT_TRUE(ProtectedStore::setItem("UDID_V2", "during-hang").ok());
    bool written = false;
    ProtectedStore::whenWritten([&] { written = true; });
    testsupport::spinUntil([] { return false; }, 200);
    EXPECT_FALSE(written);
    EXPECT_EQ(ProtectedStore::backing(), ProtectedStore::Backing::Keyring);
    testsupport::advance(10000, 1000);
    const bool gaveUp = testsupport::spinUntil([&] { return written; }, 2000);
    ::kill(pid_t(pid), SIGCONT);
    ASSERT_TRUE(gaveUp);
    EXPECT_EQ(ProtectedStore::backing(), ProtectedStore::Backing::File);
    EXPECT_TRUE(readFile(ProtectedStore::filePath()).contains("during-hang"));
    // The daemon's late answer changes nothing.
    testsupport::spinUntil([] { return false; }, 300);
    EXPECT_EQ(ProtectedStore::getItem("UDID_V2"), "during-hang");
    EXPECT_EQ(freshProcess({"UDID_V2"}), QStringList({"backing=keyring", "UDID_V2=during-hang"}));
    EXPECT_FALSE(QFile::exists(ProtectedStore::filePath()));
}

TEST_F(ProtectedStoreDaemonStoppedKeyringTest, FallsBackToTheFileAndLosesNothing)
{
    ASSERT_TRUE(kr::openStore().ok());
    ASSERT_TRUE(ProtectedStore::setItem("myAppMirvo.password", "kept-in-keyring").ok());
    ASSERT_TRUE(ProtectedStore::setItem("UDID_V2", "device-before").ok());
    ASSERT_TRUE(ProtectedStore::setItem("myAppMirvo.facebook", "fb-removed-in-outage").ok());
    ASSERT_TRUE(kr::waitForWrites());

    ASSERT_TRUE(kr::stopDaemon());
    // Changes after the keyring went away: the first fails in the keyring and
    // moves the store to the file; nothing the caller sees is lost.
    ASSERT_TRUE(ProtectedStore::setItem("UDID_V2", "device-after").ok());
    ASSERT_TRUE(kr::waitForWrites());
    EXPECT_EQ(ProtectedStore::backing(), ProtectedStore::Backing::File);
    ASSERT_TRUE(ProtectedStore::setItem("sgkey.Token", "tok-during-outage").ok());
    // A removal the keyring could not take must not bring the secret back later.
    ASSERT_TRUE(ProtectedStore::removeItem("myAppMirvo.facebook").ok());
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "kept-in-keyring");
    EXPECT_EQ(ProtectedStore::getItem("UDID_V2"), "device-after");
    EXPECT_EQ(ProtectedStore::getItem("sgkey.Token"), "tok-during-outage");
    // Only what the keyring did not take is in the file.
    const QByteArray file = readFile(ProtectedStore::filePath());
    EXPECT_TRUE(file.contains("device-after"));
    EXPECT_TRUE(file.contains("tok-during-outage"));
    EXPECT_FALSE(file.contains("kept-in-keyring"));
    EXPECT_FALSE(file.contains("fb-removed-in-outage"));

    // A start while the keyring is away: one answer, the file in use.
    ProtectedStore::resetAll();
    int answers = 0;
    const platform::Status opened = kr::openStore(&answers);
    EXPECT_EQ(opened.code(), ProtectedStore::KeyringUnavailable);
    testsupport::spinUntil([] { return false; }, 200);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(ProtectedStore::backing(), ProtectedStore::Backing::File);
    EXPECT_EQ(ProtectedStore::getItem("UDID_V2"), "device-after");

    // The keyring is back. A fresh process (this one keeps its keyring
    // connection to the stopped daemon) has every item and empties the file
    // into the keyring.
    m_restarted = kr::startDaemon();
    ASSERT_GT(m_restarted, 0);
    const QStringList expected = {"backing=keyring", "myAppMirvo.password=kept-in-keyring", "UDID_V2=device-after",
                                  "sgkey.Token=tok-during-outage", "myAppMirvo.facebook="};
    EXPECT_EQ(freshProcess({"myAppMirvo.password", "UDID_V2", "sgkey.Token", "myAppMirvo.facebook"}), expected);
    EXPECT_FALSE(QFile::exists(ProtectedStore::filePath()));
    EXPECT_EQ(lookup("UDID_V2"), "device-after");
    EXPECT_EQ(lookup("sgkey.Token"), "tok-during-outage");
    EXPECT_TRUE(lookup("myAppMirvo.facebook").isEmpty());
    EXPECT_EQ(freshProcess({"UDID_V2"}), QStringList({"backing=keyring", "UDID_V2=device-after"}));
}

} // namespace
