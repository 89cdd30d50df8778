#pragma once

#include "general/contract/IDeviceInfo.h"
#include "platform/extensions/ApplicationServices.h"

#include <QJsonObject>

namespace mirvo {

// The hub's device identity: the ids and versions that every web-service
// request, usage beacon and sign-in call carries, the soft-keyboard notices
// for the module on screen, and the avatar-picking pass-throughs. Facts come
// from NativeDeviceInfo; the unique id, display mode and keyboard from the
// application-services extension.
class DeviceInfo : public IDeviceInfo {
public:
    // `config` is the configuration record the hub has read (for appVersion).
    explicit DeviceInfo(const QJsonObject& config);
    ~DeviceInfo() override;
    DeviceInfo(const DeviceInfo&) = delete;
    DeviceInfo& operator=(const DeviceInfo&) = delete;

    QString PlatformID() override;
    QString AppVersion() override { return m_AppVersion; }
    QString HardwareID() override;
    QString BundleID() override { return m_BundleID; }
    QString ModelName() override;
    QString ModelVersion() override;
    QString OSVersion() override;
    QString SimCountry() override;
    QString getSimCountry() override { return SimCountry(); }
    QString FingerDeviceID() override;
    QString FingerPrintID() override;
    QString MacAddressID() override;
    QString AirVersion() override { return m_AirVersion; }
    int getKeyboardY() override { return m_KeyboardY; }
    int getKeyboardHeight() override { return m_KeyboardHeight; }

    void openMyGallery(GalleryCallback completeCallback, GalleryCallback errorCallback, qint64 limitFileSize = 1000000,
                       bool isGIF = false) override;
    QFileInfoList searchImageFiles(const QStringList& extensions = {"png", "jpg", "gif"}) override;
    QByteArray getBytesFromFile(const QFileInfo& file) override;
    QString getBase64FromByteArray(const QByteArray& bytes) override;

    static bool isIOS();
    static bool isAndroid();
    static bool isMobile();

    // The application id and the descriptor's name and version, as the
    // runtime gives them: the application's organisation domain (its id),
    // name and version.
    static QString applicationId();

private:
    QString m_BundleID;
    QString m_AppVersion;
    QString m_AirVersion;
    int m_KeyboardY = 0;
    int m_KeyboardHeight = 0;
    std::shared_ptr<platform::ApplicationServices> m_services;
    platform::ApplicationServices::ListenerId m_keyboardListener = 0;
};

} // namespace mirvo
