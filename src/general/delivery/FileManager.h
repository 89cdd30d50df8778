#pragma once

#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QString>

namespace mirvo {

// Class-level file operations over application storage.
class FileManager {
public:
    // Error codes of readFile.
    static inline const QString NotFound = QStringLiteral("NotFound");
    static inline const QString ReadFailed = QStringLiteral("ReadFailed");
    static inline const QString TooLarge = QStringLiteral("TooLarge");

    // All bytes of the file: NotFound when there is no such file, ReadFailed
    // when it cannot be read whole (a partial read is an error, not data).
    static platform::Result<QByteArray> readFile(const QString& file);
    // As readFile, for a file of at most maxBytes: a larger one is TooLarge,
    // found without reading it.
    static platform::Result<QByteArray> readFile(const QString& file, qint64 maxBytes);
    static void writeFileToCacheStorage(const QString& path, const QByteArray& bytes);
    // As MirvoLoader::writeFile.
    static platform::Status writeFile(const QString& file, const QByteArray& bytes);
    // True for an empty path, otherwise whether the storage path exists.
    static bool checkExistFileName(const QString& path = {});
};

} // namespace mirvo
