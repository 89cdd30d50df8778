#include "general/utils/NativeDeviceInfo.h"

#include "platform/runtime/SharedStore.h"

#include <QLoggingCategory>
#include <QUuid>

namespace {
Q_LOGGING_CATEGORY(lcDevice, "mirvo.device")
}

namespace mirvo {

namespace {

// Held when the protected store cannot be written, so one run keeps one id.
QString& unsavedDeviceId()
{
    static QString id;
    return id;
}

} // namespace

// The fixed device facts of the whole application: the device-information
// extension is never asked, so every host presents itself the same way.
bool NativeDeviceInfo::isEmulator() { return false; }
int NativeDeviceInfo::PlatformID() { return PLATFORM_ANDROID; }

bool NativeDeviceInfo::isWeb()
{
    const int p = PlatformID();
    return p == PLATFORM_WEB || p == PLATFORM_WEB_APP;
}

bool NativeDeviceInfo::isIOS() { return PlatformID() == PLATFORM_IOS; }
bool NativeDeviceInfo::isAndroid() { return PlatformID() == PLATFORM_ANDROID; }

bool NativeDeviceInfo::isMobile()
{
    const int p = PlatformID();
    return p == PLATFORM_ANDROID || p == PLATFORM_IOS;
}

QString NativeDeviceInfo::ModelName() { return QStringLiteral("BPhone"); }
QString NativeDeviceInfo::OSVersion() { return QStringLiteral("7.1.2"); }
QString NativeDeviceInfo::HardwareID() { return generatedDeviceId(); }
QString NativeDeviceInfo::SimCountry() { return QStringLiteral(""); }
QString NativeDeviceInfo::MacAddress() { return {}; }
QString NativeDeviceInfo::LocalIPAddress() { return {}; }
QString NativeDeviceInfo::getFingerprint(int, int) { return {}; }
std::optional<QJsonValue> NativeDeviceInfo::getFingerprintDeviceId(int) { return std::nullopt; }

QString NativeDeviceInfo::generatedDeviceId()
{
    const QString stored = platform::ProtectedStore::getItem(DEVICE_ID_ITEM);
    if (!stored.isEmpty())
        return stored;
    QString& held = unsavedDeviceId();
    if (!held.isEmpty())
        return held;
    // A UUID always holds letters or dashes, never digits alone.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!platform::ProtectedStore::setItem(DEVICE_ID_ITEM, id)) {
        qCWarning(lcDevice) << "device id could not be stored; it is kept for this run only";
        held = id;
    }
    return id;
}

void NativeDeviceInfo::resetForTests() { unsavedDeviceId().clear(); }

} // namespace mirvo
