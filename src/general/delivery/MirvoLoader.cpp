/*
 * Turns addresses and relative paths into file names and absolute files, with the existence test,
 * the URL form and both storage writers going through storageFile(), whose empty answer stops them
 * before the disk is touched.
 */
#include "general/delivery/MirvoLoader.h"

#include "platform/runtime/AppFolders.h"
#include "platform/runtime/SharedStore.h"

#include <QFileInfo>
#include <QUrl>

namespace mirvo {

QString MirvoLoader::getFileName(const QString& path)
{
    const int slash = int(path.lastIndexOf('/'));
    // "a/b.json" gives "b.json", and a path ending in a slash gives "".
    return slash < 0 ? path : path.mid(slash + 1);
}

bool MirvoLoader::isNetworkAddress(const QString& path)
{
    return path.startsWith("http://", Qt::CaseInsensitive) || path.startsWith("https://", Qt::CaseInsensitive);
}

QString MirvoLoader::removeDomain(const QString& pathOrUrl)
{
    if (!isNetworkAddress(pathOrUrl))
        return pathOrUrl;
    return pathOrUrl.split('/').mid(3).join('/');
}

QString MirvoLoader::storageFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    return platform::AppFolders::storagePath(path);
}

QString MirvoLoader::applicationFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    return platform::AppFolders::applicationPath(path);
}

bool MirvoLoader::checkExistFileInLocalPath(const QString& path)
{
    const QString file = storageFile(path);
    // True for a folder as well as a file.
    return !file.isEmpty() && QFileInfo::exists(file);
}

QString MirvoLoader::getFileLocalPath(const QString& path)
{
    const QString file = storageFile(path);
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString();
}

bool MirvoLoader::saveFile(const QString& path, const QByteArray& bytes)
{
    // Refused before the path is resolved, so a file already there keeps its content.
    if (bytes.isEmpty())
        return false;
    const QString file = storageFile(path);
    return !file.isEmpty() && writeFile(file, bytes).ok();
}

void MirvoLoader::writeFileToCacheStorage(const QString& path, const QByteArray& bytes)
{
    // Desktop storage has no device backup to exclude the file from.
    const QString file = storageFile(path);
    if (!file.isEmpty())
        (void)writeFile(file, bytes); // a cache copy: a failed write only means a later fetch
}

platform::Status MirvoLoader::writeFile(const QString& file, const QByteArray& bytes)
{
    // Takes the path as given: confining it to storage is done earlier, in storageFile().
    return platform::writeFileAtomically(file, bytes);
}

} // namespace mirvo
