#include "general/delivery/FileManager.h"

#include "general/delivery/MirvoLoader.h"

#include <QFile>
#include <QFileInfo>

namespace mirvo {

std::optional<QByteArray> FileManager::readFile(const QString& file)
{
    QFile f(file);
    if (file.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 expected = f.size();
    QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError || bytes.size() != expected)
        return std::nullopt;
    return bytes;
}

void FileManager::writeFileToCacheStorage(const QString& path, const QByteArray& bytes)
{
    MirvoLoader().writeFileToCacheStorage(path, bytes);
}

bool FileManager::writeFile(const QString& file, const QByteArray& bytes) { return MirvoLoader::writeFile(file, bytes); }

bool FileManager::checkExistFileName(const QString& path)
{
    return path.isEmpty() || MirvoLoader().checkExistFileInLocalPath(path);
}

} // namespace mirvo
