#pragma once

#include "platform/runtime/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace platform {

// A named key/value store kept in application storage, held in memory once
// opened and written to disk (atomically) only when a flush is asked or the
// application ends. One instance per name and storage folder.
class SharedStore {
public:
    // Why a flush did not write the store. Pending: too little free space, the
    // values stay in memory for the next flush. Failed: the write failed.
    static inline const QString Pending = QStringLiteral("Pending");
    static inline const QString Failed = QStringLiteral("Failed");

    // Opens (and on first use reads) the store of that name.
    static SharedStore& get(const QString& name);
    // Writes every open store; the shell calls it when the application ends.
    static void flushAll();
    // Forgets every in-memory copy, as a new process would (tests only).
    static void resetAll();

    const QString& name() const { return m_name; }
    QString filePath() const { return m_path; }

    const QJsonObject& data() const { return m_data; }
    QJsonValue value(const QString& key) const { return m_data.value(key); }
    void setValue(const QString& key, const QJsonValue& v) { m_data.insert(key, v); }
    void remove(const QString& key) { m_data.remove(key); }
    bool contains(const QString& key) const { return m_data.contains(key); }

    // Writes the store. `minDiskSpace` bytes must be free on the volume, else
    // the answer is Pending (the in-memory values stay for the next flush).
    Status flush(qint64 minDiskSpace = 0);
    // Empties the store in memory and on disk.
    void clear();

    // Pointer-identity registry: stores are never destroyed while the process
    // lives, so references handed out stay valid.
    SharedStore(const QString& name, const QString& path);

private:
    void load();

    QString m_name;
    QString m_path;
    QJsonObject m_data;
    // The file's bytes as last read or written ("" unknown): a flush that
    // would write them again writes nothing (each write waits for the disk).
    QByteArray m_fileBytes;
};

// The application-services extension's defaults store: small texts written
// at once ("isFirstRun").
class DefaultsStore {
public:
    static QString getString(const QString& key);
    // An empty value removes the key.
    static Status setString(const QString& key, const QString& value);
};

// The protected item store for secrets (passwords, tokens, the device id).
// Where a system keyring answers (the Secret Service of the desktop), each
// item is kept there under the service name and a name made of an id that
// the application storage keeps for itself and the item's name, so two
// storage folders of one desktop user never see each other's items (items
// of the earlier form, named by the item alone, move to the first storage
// that opens the keyring, once); otherwise,
// and until open() found one, in an owner-only file in application storage:
// protected by file permissions, not encrypted. Everything runs on the one
// thread: the getters answer from a copy in memory that open() fills at
// start-up, and each change is written through at once (to the file, or as a
// keyring job that answers on the event loop).
class ProtectedStore {
public:
    enum class Backing { File, Keyring };
    // open() found no keyring that answers; the store goes on with the file.
    static inline const QString KeyringUnavailable = QStringLiteral("KeyringUnavailable");

    // Start-up: reads every item from the keyring into memory and moves the
    // items of the fallback file into it (each leaves the file only once the
    // keyring confirmed its write). Answers exactly once, on a later turn:
    // ok when the keyring is in use, KeyringUnavailable otherwise. Says once
    // in the diagnostic output which backing is used.
    static void open(std::function<void(Status)> done);
    // The same for a process's start, before anything asks for a secret:
    // waits on a local event loop for open()'s answer and gives it.
    static Status openAndWait();
    // Loads the keyring client's Secret Service library on the calling thread
    // (a worker at start-up): open() would load it on the event loop's thread.
    static void prepareKeyring();
    static Backing backing();
    // Answers once every change handed to the keyring so far has been
    // answered (on the next turn when none is waiting).
    static void whenWritten(std::function<void()> done);
    // At exit: waits up to maxMs for the keyring's answers; what is still
    // unanswered then goes to the file, so nothing is lost.
    static void finishWrites(int maxMs = 5000);

    static QString getItem(const QString& name);
    // Each change is written at once; a failed file write answers WriteFailed
    // (the change stays in memory). With the keyring the answer is ok at once;
    // should the keyring fail the write later, the item goes to the file.
    static Status setItem(const QString& name, const QString& value);
    static Status removeItem(const QString& name);
    // Removes every item whose name starts with the prefix.
    static Status removeItemsWithPrefix(const QString& prefix);
    static QString filePath();

    // The keyring's service name for this application's items ("mirvo").
    static QString serviceName();
    // An item's name in the keyring: this storage's id, "/", the item's name.
    static QString keyringName(const QString& name);
    static void setServiceName(const QString& name); // tests: a keyring of their own
    static void resetAll(); // tests: forget the in-memory copy, back to the file
};

// Writes bytes to a file atomically (write to a temporary, then rename).
// Creates the parent folder. On any failure the answer is WriteFailed and the
// old file stays.
inline const QString WriteFailed = QStringLiteral("WriteFailed");
Status writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

// A store or file name made from outside text, safe to use as one path segment.
QString safeFileName(const QString& name);

} // namespace platform
