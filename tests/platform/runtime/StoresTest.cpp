/*
 * Tests the file-backed stores and the naming rules that keep their files in place. SharedStore
 * holds changes in memory until flush, while ProtectedStore writes each change at once. resetAll
 * drops what is in memory, so the next read has to come from disk; the tests use it to stand in
 * for a restart and fetch the store again afterwards.
 */
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <sys/stat.h>

using namespace platform;

class StoresTest : public testsupport::TempFoldersTest {};

TEST_F(StoresTest, ValuesReachDiskOnlyWhenFlushed)
{
    auto& s = SharedStore::get("settingTelk6");
    EXPECT_EQ(&s, &SharedStore::get("settingTelk6"));
    s.setValue("language", "km");
    EXPECT_FALSE(QFile::exists(s.filePath()));
    EXPECT_TRUE(s.flush(10000).ok());
    SharedStore::resetAll();
    EXPECT_EQ(SharedStore::get("settingTelk6").value("language").toString(), "km");
    // clear removes the file as well, with no flush in between.
    SharedStore::get("settingTelk6").clear();
    EXPECT_FALSE(QFile::exists(SharedStore::get("settingTelk6").filePath()));
}

TEST_F(StoresTest, FlushThatCannotReserveSpaceIsPendingAndKeepsValues)
{
    auto& s = SharedStore::get("myAppMirvo");
    s.setValue("login", 2);
    // The argument is the space to reserve. No disk can offer the largest qint64, so the flush
    // answers Pending, writes nothing and keeps the value for the plain flush below.
    EXPECT_EQ(s.flush(std::numeric_limits<qint64>::max()).code(), SharedStore::Pending);
    EXPECT_EQ(s.value("login").toInt(), 2);
    EXPECT_FALSE(QFile::exists(s.filePath()));
    EXPECT_TRUE(s.flush().ok());
}

TEST_F(StoresTest, FailedWriteKeepsTheOldFileAndReportsFailure)
{
    auto& s = SharedStore::get("sgkey");
    s.setValue("a", "1");
    ASSERT_TRUE(s.flush().ok());
    const QString dir = QFileInfo(s.filePath()).absolutePath();
    // Takes write permission from the folder and not from the file: the write has to fail because
    // no new file can be put in the folder, which leaves the old one whole.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    s.setValue("a", "2");
    // Root may write whatever the mode says, so the failure cannot be provoked there and its
    // checks are skipped.
    const bool rootIgnoresModes = QFileInfo(dir).isWritable();
    if (!rootIgnoresModes) {
        const auto flushed = s.flush();
        EXPECT_EQ(flushed.code(), SharedStore::Failed);
        EXPECT_FALSE(flushed.message().isEmpty());
        // The shared atomic write answers the same way.
        EXPECT_EQ(writeFileAtomically(dir + "/other.json", "{}").code(), WriteFailed);
    }
    // Restored before the remaining checks, so that the folder can be changed and removed again.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!rootIgnoresModes) {
        // Memory still holds "2"; only after dropping it does the read show that the file kept
        // "1".
        SharedStore::resetAll();
        EXPECT_EQ(SharedStore::get("sgkey").value("a").toString(), "1");
    }
}

TEST_F(StoresTest, CorruptStoreFileStartsEmpty)
{
    // Placed before the store is first asked for, so that loading meets the broken text.
    writeFile(storageDir() + "/stores/sgkey.json", "{not json");
    EXPECT_TRUE(SharedStore::get("sgkey").data().isEmpty());
}

TEST_F(StoresTest, ProtectedItemsAreOwnerOnlyAndWrittenAtOnce)
{
    ASSERT_TRUE(ProtectedStore::setItem("myAppMirvo.password", "s3cret").ok());
    const auto perms = QFile::permissions(ProtectedStore::filePath());
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // No flush came before this, so the value read next proves that setItem itself wrote the file.
    ProtectedStore::resetAll();
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "s3cret");
    EXPECT_TRUE(ProtectedStore::removeItemsWithPrefix("myAppMirvo.").ok());
    ProtectedStore::resetAll();
    EXPECT_EQ(ProtectedStore::getItem("myAppMirvo.password"), "");
    EXPECT_TRUE(ProtectedStore::removeItem("absent").ok()); // nothing to write
}

// A flush whose bytes the file holds already writes nothing, in this process
// and in the next; a change is written, and a file another hand rewrote is
// written again in the store's own form.
TEST_F(StoresTest, AFlushThatChangesNothingLeavesTheFileAsItIs)
{
    SharedStore& store = SharedStore::get("dataUserTelk6");
    // A real write puts a new file in place of the old one, which gives a new inode number; an
    // equal number therefore means nothing was written. A missing file gives 0.
    auto inode = [&store] {
        struct stat st {};
        return ::stat(QFile::encodeName(store.filePath()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    store.setValue("Coin", "1500");
    ASSERT_TRUE(store.flush().ok());
    const auto written = inode();
    store.setValue("Coin", "1500");
    ASSERT_TRUE(store.flush().ok());
    EXPECT_EQ(inode(), written);
    SharedStore::resetAll();
    SharedStore& again = SharedStore::get("dataUserTelk6");
    // The store was only just loaded and nothing was set, so the comparison has to be with the
    // bytes already on disk.
    ASSERT_TRUE(again.flush().ok());
    EXPECT_EQ(inode(), written);
    again.setValue("Coin", "1600");
    ASSERT_TRUE(again.flush().ok());
    EXPECT_NE(inode(), written);
    // Same value but different bytes: the flush below must write although no value was set, and
    // the compact text shows that it did.
    writeFile(again.filePath(), "{\n    \"Coin\": \"1600\"\n}\n");
    SharedStore::resetAll();
    SharedStore& third = SharedStore::get("dataUserTelk6");
    EXPECT_EQ(third.value("Coin").toString(), "1600");
    ASSERT_TRUE(third.flush().ok());
    EXPECT_EQ(readFile(third.filePath()), "{\"Coin\":\"1600\"}");
}

// Setting the value an item holds leaves the file as it is (each write waits
// for the disk), in this process and in the next one; any other change, or a
// file that changed under it, is written.
TEST_F(StoresTest, AProtectedItemSetToItsOwnValueIsNotWrittenAgain)
{
    auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(ProtectedStore::filePath()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    ASSERT_TRUE(ProtectedStore::setItem("sgkey.Token", "t1").ok());
    // Both items hold "t1", so a later change to one also shows that the other keeps its own
    // value.
    ASSERT_TRUE(ProtectedStore::setItem("dataUserTelk6.Token", "t1").ok());
    const auto written = inode();
    ASSERT_TRUE(ProtectedStore::setItem("sgkey.Token", "t1").ok());
    EXPECT_EQ(inode(), written);
    ProtectedStore::resetAll(); // as the next start reads it
    ASSERT_TRUE(ProtectedStore::setItem("dataUserTelk6.Token", "t1").ok());
    EXPECT_EQ(inode(), written);
    ASSERT_TRUE(ProtectedStore::setItem("sgkey.Token", "t2").ok());
    EXPECT_NE(inode(), written);
    ProtectedStore::resetAll();
    EXPECT_EQ(ProtectedStore::getItem("sgkey.Token"), "t2");
    EXPECT_EQ(ProtectedStore::getItem("dataUserTelk6.Token"), "t1");
    // A file another hand rewrote (pretty-printed, same items) is written in
    // the store's own form at the next change, even one to an unchanged value.
    const QByteArray pretty = QJsonDocument(QJsonDocument::fromJson(readFile(ProtectedStore::filePath())).object()).toJson();
    writeFile(ProtectedStore::filePath(), pretty);
    ProtectedStore::resetAll();
    // The value is unchanged, but the file's bytes are not what the store would write, so this
    // counts as a change. The text is compared this time, not the inode.
    ASSERT_TRUE(ProtectedStore::setItem("sgkey.Token", "t2").ok());
    EXPECT_NE(readFile(ProtectedStore::filePath()), pretty);
    EXPECT_EQ(ProtectedStore::getItem("dataUserTelk6.Token"), "t1");
}

TEST_F(StoresTest, OutsideNamesStayInsideTheirFolder)
{
    EXPECT_EQ(AppFolders::resolveInside("/s", "a/b.txt"), "/s/a/b.txt");
    // Refused names give an empty path and are not repaired. "a/../../x" goes down one level and
    // up two, so it ends outside; absolute paths, drive letters, backslashes and URLs are refused
    // too.
    for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "C:/x", "a\\b", "file:///etc"})
        EXPECT_EQ(AppFolders::resolveInside("/s", bad), "") << bad;
    EXPECT_EQ(safeFileName("sgkey"), "sgkey");
    // Unlike resolveInside, safeFileName alters a bad name into a usable one, and leaves a plain
    // name as it is.
    EXPECT_FALSE(safeFileName("../../x").contains('/'));
    EXPECT_NE(safeFileName(".."), "..");
    ASSERT_TRUE(DefaultsStore::setString("isFirstRun", "no").ok());
    EXPECT_EQ(DefaultsStore::getString("isFirstRun"), "no");
    // Setting an empty text succeeds and replaces "no"; the old value must not come back.
    ASSERT_TRUE(DefaultsStore::setString("isFirstRun", "").ok());
    EXPECT_EQ(DefaultsStore::getString("isFirstRun"), "");
}
