#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <map>

// Every file and folder below a root with its bytes, to show that a refused
// operation left storage exactly as it was.
inline std::map<QString, QByteArray> storageSnapshot(const QString& root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        out[QDir(root).relativeFilePath(p)] =
            it.fileInfo().isDir() ? QByteArray("<dir>") : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return out;
}
