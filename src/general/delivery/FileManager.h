#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirvo {

// Class-level file operations over application storage.
class FileManager {
public:
    // All bytes of the file; none when it does not exist or cannot be read
    // whole (a partial read is an error, not data).
    static std::optional<QByteArray> readFile(const QString& file);
    static void writeFileToCacheStorage(const QString& path, const QByteArray& bytes);
    static bool writeFile(const QString& file, const QByteArray& bytes);
    // True for an empty path, otherwise whether the storage path exists.
    static bool checkExistFileName(const QString& path = {});
};

} // namespace mirvo
