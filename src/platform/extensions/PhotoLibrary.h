#pragma once

#include "platform/extensions/PickedFile.h"

#include <QRect>

#include <functional>
#include <memory>

namespace platform {

// The device's photo library with its permission. On a desktop the library
// can be browsed, the permission is granted and browsing opens a file dialog
// on the pictures folder. Tests install a scripted one. Answers arrive on
// the event loop, never inside the call.
class PhotoLibrary : public FilePicker {
public:
    static std::shared_ptr<PhotoLibrary> current();
    // Replaces the current library (null: back to the host's).
    static void install(std::shared_ptr<PhotoLibrary> library);

    virtual bool canBrowseForImage() const { return true; }
    // Opens the system's photo picker; `area` is the picker's anchor area.
    virtual void browseForImage(const QRect& area);
};

// A scripted library for tests.
class ScriptedPhotoLibrary : public PhotoLibrary {
public:
    bool browsable = true;
    Permission status = Permission::Granted;
    bool grantOnRequest = true;
    int permissionRequests = 0;
    int browseCalls = 0;
    QRect lastArea;

    bool canBrowseForImage() const override { return browsable; }
    Permission permissionStatus() const override { return status; }
    void requestPermission() override;
    void browseForImage(const QRect& area) override;

    // The player picks a photo (its encoded bytes) or cancels.
    void pick(const QByteArray& photo, const QString& name = "photo.jpg");
    void cancel();
};

} // namespace platform
