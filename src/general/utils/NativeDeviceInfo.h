#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace mirvo {

// The device facts of the whole application, shared by the start-up shell
// and the hub. Every operation asks the device-information extension again
// when one is present; without it (a desktop host) the fixed answers below
// are given, and HardwareID is a generated id kept in the protected store
// under "UDID_V2", the same from start to start. Texts that the device does
// not give are null QStrings ("none").
class NativeDeviceInfo {
public:
    static inline const QString EXTENSION_ID = QStringLiteral("net.mirvo.extensions.device");
    static inline const QString VERSION = QStringLiteral("1.0.3");
    static inline const QString DEVICE_ID_ITEM = QStringLiteral("UDID_V2");

    static constexpr int PLATFORM_WEB = 1;
    static constexpr int PLATFORM_ANDROID = 2;
    static constexpr int PLATFORM_IOS = 3;
    static constexpr int PLATFORM_WEB_APP = 4;

    static constexpr int FINGERPRINT_VERSION_V1 = 0;
    static constexpr int FINGERPRINT_VERSION_V2 = 1;
    static constexpr int FINGERPRINT_VERSION_V3 = 2;
    static constexpr int FINGERPRINT_VERSION_V4 = 3;
    static constexpr int FINGERPRINT_VERSION_V5 = 4;

    static constexpr int FINGERPRINT_STABILITY_STABLE = 0;
    static constexpr int FINGERPRINT_STABILITY_OPTIMAL = 1;
    static constexpr int FINGERPRINT_STABILITY_UNIQUE = 2;

    static bool isEmulator();
    static int PlatformID();
    static bool isWeb();
    static bool isIOS();
    static bool isAndroid();
    static bool isMobile();
    static QString ModelName();
    static QString OSVersion();
    static QString HardwareID();
    static QString SimCountry();
    static QString MacAddress();
    static QString LocalIPAddress();
    static QString getFingerprint(int version, int stabilityLevel);
    // The parsed JSON answer; nullopt when missing, not JSON or null.
    static std::optional<QJsonValue> getFingerprintDeviceId(int version);

    // The generated device id (what HardwareID answers without the extension).
    static QString generatedDeviceId();
    // Tests: forget the id held for a run whose store could not be written.
    static void resetForTests();
};

} // namespace mirvo
