#include "platform/runtime/SharedStore.h"
#include "support/KeyringSession.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>

class StoreRoundTripTest : public testsupport::TempFoldersTest {
protected:
    // A fresh process; with a service name it keeps its secrets in the keyring.
    QString run(const char* mode, const QString& service = {})
    {
        QProcess p;
        QStringList args = {mode, storageDir()};
        if (!service.isEmpty())
            args << service;
        p.start(testsupport::buildDir() + "/bin/store_roundtrip_child", args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        m_diagnostics += QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString m_diagnostics;
};

namespace {
const QStringList expectedRead = {"UserID=42",          "Token=tok-xyz",       "login=2",          "username=bob",
                                  "password=secret-pw", "language=km",         "config={\"a\":1}", "cachedName=Bob"};
}

TEST_F(StoreRoundTripTest, ASecondProcessReadsWhatTheFirstWrote)
{
    run("write");
    const QStringList lines = run("read").split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, expectedRead);
    // Secrets never reach the named stores' files.
    for (const char* store : {"sgkey", "myAppMirvo", "settingTelk6", "dataUserTelk6"}) {
        const QByteArray bytes = readFile(storageDir() + "/stores/" + store + ".json");
        EXPECT_FALSE(bytes.contains("tok-xyz")) << store;
        EXPECT_FALSE(bytes.contains("secret-pw")) << store;
    }
}

// The same two processes with a real Secret Service (run on the session bus
// of tests/support/keyring-session).
class StoreRoundTripKeyringTest : public StoreRoundTripTest {};

TEST_F(StoreRoundTripKeyringTest, TheSecretsGoToTheKeyringAndComeBackInAFreshProcess)
{
    const QString problem = testsupport::keyring::sessionProblem();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const QString service = testsupport::keyring::serviceForThisTest();
    run("write", service);
    EXPECT_EQ(run("read", service).split('\n', Qt::SkipEmptyParts), expectedRead);

    using platform::ProtectedStore;
    EXPECT_EQ(testsupport::keyring::lookup(service, ProtectedStore::keyringName("myAppMirvo.password")), "secret-pw");
    EXPECT_EQ(testsupport::keyring::lookup(service, ProtectedStore::keyringName("sgkey.Token")), "tok-xyz");
    for (const char* secret : {"tok-xyz", "secret-pw"})
        EXPECT_EQ(testsupport::keyring::filesHolding(storageDir(), secret), QStringList()) << secret;
    EXPECT_FALSE(QFile::exists(platform::ProtectedStore::filePath()));
    // Each process said which backing it used, and never a value.
    EXPECT_EQ(m_diagnostics.count("protected items are kept in the system keyring"), 2) << m_diagnostics.toStdString();
    EXPECT_FALSE(m_diagnostics.contains("secret-pw"));
    EXPECT_FALSE(m_diagnostics.contains("tok-xyz"));
}
