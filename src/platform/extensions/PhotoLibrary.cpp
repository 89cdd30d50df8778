/*
 * Selects between an installed photo library and one shared host library, whose browsing opens a
 * file dialog. The scripted library only records browse requests; the test then answers with
 * pick() or cancel(), which use the delivery path inherited from FilePicker.
 */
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
    // Created once and kept, so a listener set on the host is still there after a double is
    // installed and removed.
    static const auto host = std::make_shared<PhotoLibrary>();
    return installed() ? installed() : host;
}

void PhotoLibrary::install(std::shared_ptr<PhotoLibrary> library) { installed() = std::move(library); }

void PhotoLibrary::browseForImage(const QRect&)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    openFileDialog(QStringLiteral("Choose a photo"), folder,
                   QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
}

void ScriptedPhotoLibrary::requestPermission()
{
    ++permissionRequests;
    // Set before the answer is queued, so a listener that reads permissionStatus() sees the new
    // value.
    status = grantOnRequest ? Permission::Granted : Permission::Denied;
    deliverPermission(grantOnRequest);
}

void ScriptedPhotoLibrary::browseForImage(const QRect& area)
{
    ++browseCalls;
    lastArea = area;
}

void ScriptedPhotoLibrary::pick(const QByteArray& photo, const QString& name)
{
    PickedFile file;
    file.name = name;
    file.size = photo.size();
    // path stays empty, which makes read() take these bytes instead of opening a file.
    file.data = photo;
    deliverPick(std::move(file));
}

// A default Answer has the type Cancelled.
void ScriptedPhotoLibrary::cancel() { deliver(Answer{}); }

} // namespace platform
