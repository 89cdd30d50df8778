#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The two folders the runtime gives an application: the read-only
// application folder (packaged module copies, embedded files) and the
// writable application storage. Both can be pointed elsewhere, so each test
// runs on folders of its own.
class AppFolders {
public:
    static QString applicationDirectory();
    static QString applicationStorageDirectory();

    static void setApplicationDirectory(const QString& path);
    static void setApplicationStorageDirectory(const QString& path);

    // A path below a folder; `relative` must not climb out of it. Returns ""
    // for a path that would leave the folder (absolute, "..", drive letters).
    static QString resolveInside(const QString& folder, const QString& relative);
    static QString storagePath(const QString& relative) { return resolveInside(applicationStorageDirectory(), relative); }
    static QString applicationPath(const QString& relative) { return resolveInside(applicationDirectory(), relative); }

    // Every name application storage keeps for itself at its top level (its
    // stores, caches, the installer's staging folder): what is left is module
    // folders. No module may take one of these names and no module's file or
    // local path may name one, compared without case, as some file systems do.
    static const QStringList& storageOwnNames();
    static bool isStorageOwnName(const QString& name);
};

} // namespace platform
