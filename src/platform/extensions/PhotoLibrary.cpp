#include "platform/extensions/PhotoLibrary.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace platform {

namespace {
std::shared_ptr<PhotoLibrary>& installed()
{
    static std::shared_ptr<PhotoLibrary> library;
    return library;
}
} // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::current()
{
    static const auto host = std::make_shared<PhotoLibrary>();
    return installed() ? installed() : host;
}

void PhotoLibrary::install(std::shared_ptr<PhotoLibrary> library) { installed() = std::move(library); }

void PhotoLibrary::requestPermission()
{
    Answer a;
    a.type = Answer::Type::Permission;
    a.granted = true;
    deliver(a);
}

void PhotoLibrary::browseForImage(const QRect&)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    openFileDialog(QStringLiteral("Choose a photo"), folder,
                   QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"),
                   [this, alive = std::weak_ptr<int>(m_alive)](const QString& path) {
                       if (alive.expired())
                           return;
                       Answer a;
                       if (!path.isEmpty()) {
                           a.type = Answer::Type::Selected;
                           a.file = PickedFile::fromPath(path);
                       }
                       deliver(a);
                   });
}

void PhotoLibrary::deliver(Answer answer)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<int>(m_alive), answer = std::move(answer)] {
            if (alive.expired())
                return;
            auto listener = m_listener;
            if (listener)
                listener(answer);
        },
        Qt::QueuedConnection);
}

void ScriptedPhotoLibrary::requestPermission()
{
    ++permissionRequests;
    status = grantOnRequest ? Permission::Granted : Permission::Denied;
    Answer a;
    a.type = Answer::Type::Permission;
    a.granted = grantOnRequest;
    deliver(a);
}

void ScriptedPhotoLibrary::browseForImage(const QRect& area)
{
    ++browseCalls;
    lastArea = area;
}

void ScriptedPhotoLibrary::pick(const QByteArray& photo, const QString& name)
{
    Answer a;
    a.type = Answer::Type::Selected;
    a.file.name = name;
    a.file.size = photo.size();
    a.file.data = photo;
    deliver(a);
}

void ScriptedPhotoLibrary::cancel() { deliver(Answer{}); }

} // namespace platform
