#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace mirvo {

// The device facts of the whole application, shared by the start-up shell
// and the hub: fixed answers (an Android "BPhone" on 7.1.2, no SIM country,
// no addresses or fingerprints), whatever the device; the device-information
// extension is never called. HardwareID is a generated id kept in the
// protected store under "UDID_V2", the same from start to start. Texts
// that are not given are null QStrings ("none").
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
