/*
 * Works out the application and storage folders on first use and keeps them in function statics,
 * which the setters overwrite. Paths below either folder go through resolveInside(), which checks
 * text only and never looks at the disk. An empty result means refusal, so callers must test for
 * it before using the path.
 */
#include "platform/runtime/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
QString& appDir()
{
    static QString dir;
    return dir;
}
QString& storageDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString AppFolders::applicationDirectory()
{
    // An empty value means not worked out yet, so setting an empty path brings back the default.
    if (appDir().isEmpty()) {
        // Installed layout: <prefix>/bin/mirvo next to <prefix>/share/mirvo.
        const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        // An executable in /usr/bin gives /usr/share/mirvo.
        appDir() = QDir::cleanPath(exeDir + "/../share/mirvo");
    }
    return appDir();
}

QString AppFolders::applicationStorageDirectory()
{
    if (storageDir().isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (base.isEmpty())
            base = QDir::homePath() + "/.mirvo";
        storageDir() = base;
    }
    // Done on each call, so a folder removed in the meantime is created again.
    QDir().mkpath(storageDir());
    return storageDir();
}

void AppFolders::setApplicationDirectory(const QString& path) { appDir() = QDir::cleanPath(path); }
void AppFolders::setApplicationStorageDirectory(const QString& path) { storageDir() = QDir::cleanPath(path); }

const QStringList& AppFolders::storageOwnNames()
{
    static const QStringList names{
        QStringLiteral("stores"),        // named stores (SharedStore)
        QStringLiteral("defaults.json"), // the defaults store
        QStringLiteral("protected-items.owner-only-unencrypted.json"), // the protected store without a keyring
        QStringLiteral("tempzip"),       // packages while they download
        QStringLiteral(".staging"),      // installs before their swap
        QStringLiteral("image_cache"),   // remote pictures
        QStringLiteral("json_cache"),    // fetched JSON files
        QStringLiteral("art_cache"),     // the shell's kept placeholder art
    };
    return names;
}

bool AppFolders::isStorageOwnName(const QString& name) { return storageOwnNames().contains(name, Qt::CaseInsensitive); }

QString AppFolders::resolveInside(const QString& folder, const QString& relative)
{
    QString rel = relative;
    if (rel.startsWith("file://"))
        return {};
    // Only "/" separates parts below, so a ".." between backslashes would pass as part of a name
    // if backslashes were let through.
    if (rel.contains('\\') || rel.contains(QChar(0)) || (rel.size() >= 2 && rel[1] == ':'))
        return {};
    while (rel.startsWith('/'))
        return {};
    const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    // Only a whole part counts: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const QString& p : parts)
        if (p == "..")
            return {};
    const QString base = QDir::cleanPath(folder);
    // Empty parts are gone by now, so "a//b/" becomes "a/b" below the folder, and an empty path
    // gives the folder itself.
    return parts.isEmpty() ? base : base + "/" + parts.join('/');
}

} // namespace platform
