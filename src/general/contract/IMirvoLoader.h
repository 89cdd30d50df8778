#pragma once

#include <QByteArray>
#include <QString>

namespace mirvo {

// File operations over application storage. Paths are relative to the
// storage folder and are confined to it.
class IMirvoLoader {
public:
    virtual ~IMirvoLoader() = default;
    // The text after the last "/" (the whole text when there is none).
    virtual QString getFileName(const QString& path) = 0;
    // For a text that holds "http": the part after the scheme and host; other
    // texts unchanged. This is the storage path of a cached copy.
    virtual QString removeDomain(const QString& pathOrUrl) = 0;
    virtual bool checkExistFileInLocalPath(const QString& path) = 0;
    virtual QString getFileLocalPath(const QString& path) = 0;
    // Writes the bytes (when given) atomically; false when the write failed.
    virtual bool saveFile(const QString& path, const QByteArray& bytes) = 0;
    // As saveFile, excluded from device backup; a failed write is ignored.
    virtual void writeFileToCacheStorage(const QString& path, const QByteArray& bytes) = 0;
};

} // namespace mirvo
