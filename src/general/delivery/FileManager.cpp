#include "general/delivery/FileManager.h"

#include "general/delivery/MirvoLoader.h"

#include <QFile>
#include <QFileInfo>

namespace mirvo {

platform::Result<QByteArray> FileManager::readFile(const QString& file) { return readFile(file, -1); }

platform::Result<QByteArray> FileManager::readFile(const QString& file, qint64 maxBytes)
{
    using Bytes = platform::Result<QByteArray>;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return Bytes::fail(NotFound, "file cannot be read: no such file");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Bytes::fail(ReadFailed, "file cannot be read: " + f.errorString());
    const qint64 expected = f.size();
    if (maxBytes >= 0 && expected > maxBytes)
        return Bytes::fail(TooLarge, QString("file of %1 bytes, more than %2").arg(expected).arg(maxBytes));
    QByteArray bytes = maxBytes >= 0 ? f.read(maxBytes + 1) : f.readAll();
    if (f.error() != QFile::NoError || bytes.size() != expected)
        return Bytes::fail(ReadFailed, "file cannot be read whole");
    return bytes;
}

void FileManager::writeFileToCacheStorage(const QString& path, const QByteArray& bytes)
{
    MirvoLoader().writeFileToCacheStorage(path, bytes);
}

platform::Status FileManager::writeFile(const QString& file, const QByteArray& bytes)
{
    return MirvoLoader::writeFile(file, bytes);
}

bool FileManager::checkExistFileName(const QString& path)
{
    return path.isEmpty() || MirvoLoader().checkExistFileInLocalPath(path);
}

} // namespace mirvo
