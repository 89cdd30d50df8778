#pragma once

#include <QByteArray>
#include <QFileInfoList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace mirvo {

// Who and what the device is, as every module reads it through
// IPreloader::deviceInfo(). Facts are read afresh on every call unless noted.
class IDeviceInfo {
public:
    // A pick's result: {byteArray, fileName, fileSize, filePath} on
    // completion, {message} (a general text key) on error.
    using GalleryCallback = std::function<void(const QVariantMap& data)>;

    virtual ~IDeviceInfo() = default;

    // Platform number as decimal text: 1 web, 2 Android, 3 iOS, 4 web app.
    virtual QString PlatformID() = 0;
    // The configuration's appVersion, fixed when the object is made.
    virtual QString AppVersion() = 0;
    virtual QString HardwareID() = 0;
    // The application id, fixed when the object is made.
    virtual QString BundleID() = 0;
    virtual QString ModelName() = 0;
    virtual QString ModelVersion() = 0;
    virtual QString OSVersion() = 0;
    virtual QString SimCountry() = 0;
    virtual QString getSimCountry() = 0;
    // The device fingerprint id sent at sign-in; "" when the device gives none.
    virtual QString FingerDeviceID() = 0;
    virtual QString FingerPrintID() = 0;
    virtual QString MacAddressID() = 0;
    // The version text of the usage log, fixed when the object is made.
    virtual QString AirVersion() = 0;
    virtual int getKeyboardY() = 0;
    virtual int getKeyboardHeight() = 0;

    // Photo and GIF picking for avatar uploads.
    virtual void openMyGallery(GalleryCallback completeCallback, GalleryCallback errorCallback,
                               qint64 limitFileSize = 1000000, bool isGIF = false) = 0;
    virtual QFileInfoList searchImageFiles(const QStringList& extensions = {"png", "jpg", "gif"}) = 0;
    // The whole content of a file; empty for anything that is not a file.
    virtual QByteArray getBytesFromFile(const QFileInfo& file) = 0;
    virtual QString getBase64FromByteArray(const QByteArray& bytes) = 0;

    // Soft keyboard shown and hidden: installed by the module on screen,
    // cleared by the hub when it hides the module.
    std::function<void()> callBackKeyboardActive;
    std::function<void()> callBackKeyboardDeActive;
};

} // namespace mirvo
