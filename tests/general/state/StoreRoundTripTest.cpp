#include "support/TestEnv.h"

#include <QProcess>

class StoreRoundTripTest : public testsupport::TempFoldersTest {
protected:
    QString run(const char* mode)
    {
        QProcess p;
        p.start(testsupport::buildDir() + "/bin/store_roundtrip_child", {mode, storageDir()});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(StoreRoundTripTest, ASecondProcessReadsWhatTheFirstWrote)
{
    run("write");
    const QStringList lines = run("read").split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {"UserID=42",          "Token=tok-xyz",       "login=2",      "username=bob",
                                  "password=secret-pw", "language=km",         "config={\"a\":1}", "cachedName=Bob"};
    EXPECT_EQ(lines, expected);
    // Secrets never reach the named stores' files.
    for (const char* store : {"sgkey", "myAppMirvo", "settingTelk6", "dataUserTelk6"}) {
        const QByteArray bytes = readFile(storageDir() + "/stores/" + store + ".json");
        EXPECT_FALSE(bytes.contains("tok-xyz")) << store;
        EXPECT_FALSE(bytes.contains("secret-pw")) << store;
    }
}
