#include "general/utils/NativeDeviceInfo.h"

#include "platform/extensions/DeviceInformation.h"
#include "platform/runtime/Json.h"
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

std::shared_ptr<platform::DeviceInformation>& context()
{
    static std::shared_ptr<platform::DeviceInformation> ctx;
    return ctx;
}

// The extension's context, opened on first use and retried while absent.
platform::DeviceInformation* extension()
{
    auto& ctx = context();
    auto opened = platform::DeviceInformation::open();
    if (opened != ctx) {
        ctx = opened;
        if (ctx) {
            ctx->setStatusListener([](const QString& code, const QString& level) {
                if (level == QLatin1String("TRACE"))
                    qCDebug(lcDevice).noquote() << "[" + NativeDeviceInfo::EXTENSION_ID + "]" << code;
            });
        } else {
            static bool told = false;
            if (!told) {
                told = true;
                qCInfo(lcDevice) << "device extension did not load; its calls are answered by the fixed device facts";
            }
        }
    }
    return ctx.get();
}

QString textAnswer(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

bool NativeDeviceInfo::isEmulator()
{
    if (auto* ext = extension()) {
        const QVariant v = ext->call("isEmulator");
        return v.typeId() == QMetaType::Bool && v.toBool();
    }
    return false;
}

int NativeDeviceInfo::PlatformID()
{
    if (auto* ext = extension()) {
        const QVariant v = ext->call("getPlatformId");
        return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ? v.toInt() : 0;
    }
    return PLATFORM_ANDROID;
}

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

QString NativeDeviceInfo::ModelName()
{
    if (auto* ext = extension())
        return textAnswer(ext->call("getModelName"));
    return QStringLiteral("BPhone");
}

QString NativeDeviceInfo::OSVersion()
{
    if (auto* ext = extension())
        return textAnswer(ext->call("getOSVersion"));
    return QStringLiteral("7.1.2");
}

QString NativeDeviceInfo::HardwareID()
{
    if (auto* ext = extension())
        return textAnswer(ext->call("getHardwareId"));
    return generatedDeviceId();
}

QString NativeDeviceInfo::SimCountry()
{
    if (auto* ext = extension())
        return textAnswer(ext->call("getSimCountry"));
    return QStringLiteral("");
}

QString NativeDeviceInfo::MacAddress()
{
    if (auto* ext = extension())
        return textAnswer(ext->call("getMacAddress"));
    return {};
}

QString NativeDeviceInfo::LocalIPAddress()
{
    if (auto* ext = extension())
        return textAnswer(ext->call("getLocalIPAddress"));
    return {};
}

QString NativeDeviceInfo::getFingerprint(int version, int stabilityLevel)
{
    if (auto* ext = extension())
        return textAnswer(ext->call("getFingerprint", {version, stabilityLevel}));
    return {};
}

std::optional<QJsonValue> NativeDeviceInfo::getFingerprintDeviceId(int version)
{
    auto* ext = extension();
    if (!ext)
        return std::nullopt;
    const QString answer = textAnswer(ext->call("getFingerprintDeviceId", {version}));
    if (answer.isNull())
        return std::nullopt;
    auto parsed = platform::json::parse(answer.toUtf8());
    if (!parsed || parsed->isNull())
        return std::nullopt;
    return parsed;
}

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
