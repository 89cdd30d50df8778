#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// A file the player picked with the photo library or the file browser: a
// file on disk (path and size) or bytes the picker holds in memory.
struct PickedFile {
    QString name; // with its extension
    QString path; // empty for an in-memory pick
    qint64 size = 0;
    QByteArray data; // used when path is empty

    // The whole content when it holds at most maxBytes (checked against the
    // size before anything is read, and against what is read); nullopt when
    // it is larger or cannot be read.
    std::optional<QByteArray> read(qint64 maxBytes) const
    {
        if (size > maxBytes)
            return std::nullopt;
        if (path.isEmpty())
            return data.size() <= maxBytes ? std::optional<QByteArray>(data) : std::nullopt;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray bytes = f.read(maxBytes + 1);
        if (bytes.size() > maxBytes || f.error() != QFile::NoError)
            return std::nullopt;
        return bytes;
    }

    // A pick of a file on disk.
    static PickedFile fromPath(const QString& filePath);
};

// Opens a desktop file dialog for one existing file; `onDone` gets the path,
// or an empty text when the dialog was cancelled.
void openFileDialog(const QString& title, const QString& folder, const QString& filter,
                    std::function<void(const QString& path)> onDone);

} // namespace platform
