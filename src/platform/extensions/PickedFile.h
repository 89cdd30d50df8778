#pragma once

#include "platform/runtime/Async.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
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

// What the photo library and the file browser share: the permission, the
// one listener of their current user and answers delivered on the event
// loop (never inside the call, never after the picker is gone). On a desktop
// the permission is granted and browsing opens a file dialog.
class FilePicker {
public:
    enum class Permission { NotDetermined, Granted, Denied };
    struct Answer {
        enum class Type { Permission, Selected, Cancelled };
        Type type = Type::Cancelled;
        bool granted = false; // Permission
        PickedFile file;      // Selected
    };
    using Listener = std::function<void(const Answer&)>;

    virtual ~FilePicker() = default;

    virtual Permission permissionStatus() const { return Permission::Granted; }
    virtual void requestPermission();
    // The one listener of the current user (the picker).
    void setListener(Listener listener) { m_listener = std::move(listener); }

protected:
    void deliver(Answer answer);
    // A desktop file dialog for one existing file; its answer is delivered.
    void openFileDialog(const QString& title, const QString& folder, const QString& filter);
    // Scripted answers of the test doubles.
    void deliverPermission(bool granted);
    void deliverPick(PickedFile file);

private:
    Listener m_listener;
    LifetimeGuard m_guard;
};

} // namespace platform
