#pragma once

#include "general/contract/IMirvoLoader.h"
#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QString>

namespace mirvo {

// The base of the hub's loaders: maps addresses to files of application
// storage, tests for them and writes them. Every storage path is confined to
// the storage folder: a path that would leave it (absolute, "..", backslash,
// drive letter) names no file, is never read and never written.
class MirvoLoader : public IMirvoLoader {
public:
    QString getFileName(const QString& path) override;
    QString removeDomain(const QString& pathOrUrl) override;
    bool checkExistFileInLocalPath(const QString& path) override;
    QString getFileLocalPath(const QString& path) override;
    // False when no bytes are given or the write failed.
    bool saveFile(const QString& path, const QByteArray& bytes) override;
    void writeFileToCacheStorage(const QString& path, const QByteArray& bytes) override;

    // Writes the file atomically (the old content stays on failure) and
    // creates missing folders; platform::WriteFailed on any failure.
    static platform::Status writeFile(const QString& file, const QByteArray& bytes);

    // An address is a text that starts with "http://" or "https://": what
    // is fetched rather than read from a folder. Whether an address may be
    // fetched is the network layer's check, not this one.
    static bool isNetworkAddress(const QString& path);
    // The confined file of a storage path, "" when it would leave storage.
    static QString storageFile(const QString& path);
    // The confined file of a path in the application folder.
    static QString applicationFile(const QString& path);
};

} // namespace mirvo
