#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace platform {

// A named key/value store kept in application storage, held in memory once
// opened and written to disk (atomically) only when a flush is asked or the
// application ends. One instance per name and storage folder.
class SharedStore {
public:
    enum class FlushStatus { Flushed, Pending, Failed };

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
    FlushStatus flush(qint64 minDiskSpace = 0);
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
};

// The application-services extension's defaults store: small texts written
// at once ("isFirstRun").
class DefaultsStore {
public:
    static QString getString(const QString& key);
    // An empty value removes the key.
    static bool setString(const QString& key, const QString& value);
};

// The protected item store for secrets (passwords, tokens, the device id).
// No system keyring answers on the desktop hosts this runs on, so the items
// live in an owner-only file in application storage: protected by file
// permissions, not encrypted. Items are written at once.
class ProtectedStore {
public:
    static QString getItem(const QString& name);
    static bool setItem(const QString& name, const QString& value);
    static bool removeItem(const QString& name);
    // Removes every item whose name starts with the prefix.
    static bool removeItemsWithPrefix(const QString& prefix);
    static QString filePath();
    static void resetAll(); // tests: forget the in-memory copy
};

// Writes bytes to a file atomically (write to a temporary, then rename).
// Creates the parent folder. Returns false on any failure; the old file stays.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

// A store or file name made from outside text, safe to use as one path segment.
QString safeFileName(const QString& name);

} // namespace platform
