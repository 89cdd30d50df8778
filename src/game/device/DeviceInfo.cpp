#include "game/device/DeviceInfo.h"

#include "game/device/MyGallery.h"

#include "platform/runtime/Json.h"
#include "general/utils/NativeDeviceInfo.h"

#include <QCoreApplication>

namespace mirvo {

namespace {
bool isDigitsOnly(const QString& s)
{
    for (QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

QString DeviceInfo::applicationId()
{
    const QString domain = QCoreApplication::organizationDomain();
    return domain.isEmpty() ? QCoreApplication::applicationName() : domain;
}

DeviceInfo::DeviceInfo(const QJsonObject& config)
{
    m_BundleID = applicationId();
    m_AirVersion = QStringList{QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                               NativeDeviceInfo::ModelName(), NativeDeviceInfo::OSVersion()}
                       .join('.');
    m_AppVersion = platform::json::toText(config.value("appVersion"));
    if (!config.contains("appVersion"))
        m_AppVersion.clear();

    m_services = platform::ApplicationServices::current();
    m_services->setDisplayMode(platform::ApplicationServices::DisplayMode::Immersive);
    m_services->initKeyboard();
    m_KeyboardY = m_services->keyboardY();
    m_KeyboardHeight = m_services->keyboardHeight();
    m_keyboardListener = m_services->addKeyboardListener([this](bool shown) {
        // Copy first: a callback may replace itself.
        auto callback = shown ? callBackKeyboardActive : callBackKeyboardDeActive;
        if (callback)
            callback();
    });
}

DeviceInfo::~DeviceInfo()
{
    if (m_services)
        m_services->removeKeyboardListener(m_keyboardListener);
}

QString DeviceInfo::PlatformID() { return QString::number(NativeDeviceInfo::PlatformID()); }

QString DeviceInfo::HardwareID()
{
    const QString native = NativeDeviceInfo::HardwareID();
    if (!native.isEmpty() && !isDigitsOnly(native))
        return native;
    auto& services = platform::ApplicationServices::instance();
    return services.isSupported() ? services.deviceUniqueId() : QString("");
}

QString DeviceInfo::ModelName() { return NativeDeviceInfo::ModelName(); }
QString DeviceInfo::ModelVersion() { return NativeDeviceInfo::OSVersion(); }
QString DeviceInfo::OSVersion() { return NativeDeviceInfo::OSVersion(); }
QString DeviceInfo::SimCountry() { return NativeDeviceInfo::SimCountry(); }

QString DeviceInfo::FingerDeviceID()
{
    const auto answer = NativeDeviceInfo::getFingerprintDeviceId(NativeDeviceInfo::FINGERPRINT_VERSION_V5);
    if (!answer || !answer->isObject())
        return QStringLiteral("");
    const QJsonValue id = answer->toObject().value("deviceId");
    return id.isString() ? id.toString() : QStringLiteral("");
}

QString DeviceInfo::FingerPrintID()
{
    return NativeDeviceInfo::getFingerprint(NativeDeviceInfo::FINGERPRINT_VERSION_V5,
                                            NativeDeviceInfo::FINGERPRINT_STABILITY_OPTIMAL);
}

QString DeviceInfo::MacAddressID() { return NativeDeviceInfo::MacAddress(); }

void DeviceInfo::openMyGallery(GalleryCallback completeCallback, GalleryCallback errorCallback, qint64 limitFileSize,
                               bool isGIF)
{
    auto pass = [](GalleryCallback cb) -> MyGallery::Callback {
        if (!cb)
            return nullptr;
        return [cb = std::move(cb)](platform::Event& event) { cb(event.data().toMap()); };
    };
    MyGallery::open(pass(std::move(completeCallback)), pass(std::move(errorCallback)), limitFileSize, isGIF);
}

QFileInfoList DeviceInfo::searchImageFiles(const QStringList& extensions) { return MyGallery::searchFileIMG(extensions); }

QByteArray DeviceInfo::getBytesFromFile(const QFileInfo& file) { return MyGallery::getBytesFromFile(file); }

QString DeviceInfo::getBase64FromByteArray(const QByteArray& bytes) { return MyGallery::getBase64FromByteArray(bytes); }

bool DeviceInfo::isIOS() { return NativeDeviceInfo::isIOS(); }
bool DeviceInfo::isAndroid() { return NativeDeviceInfo::isAndroid(); }
bool DeviceInfo::isMobile() { return NativeDeviceInfo::isMobile(); }

} // namespace mirvo
