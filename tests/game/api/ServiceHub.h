#pragma once

// A hub for service tests: the members the web-service client, the usage log
// and the push client read (user record, device identity, app state, message
// box), everything else absent.

#include "game/api/WebserviceApi.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "game/device/DeviceInfo.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "platform/runtime/Network.h"
#include "support/NullHub.h"

#include <QStringList>

#include <ostream>

#include <memory>

namespace testhub {

// Records the messages shown.
using RecordingPopup = testsupport::RecordingNotify;

class ServiceHub : public testsupport::NullHub {
public:
    explicit ServiceHub(QJsonObject configRecord = QJsonObject{{"appVersion", 777}, {"channelId", 66}})
    {
        config = std::move(configRecord);
        // The test portal also answers over loopback HTTP.
        platform::Network::setLoopbackHttpAllowed(true);
        mirvo::UserInfo::resetForTests();
        user = mirvo::UserInfo::makeSignedInPlayer(66, this);
        device = std::make_unique<mirvo::DeviceInfo>(config);
    }

    mirvo::UserInfo* user = nullptr;
    std::unique_ptr<mirvo::DeviceInfo> device;
    RecordingPopup popup;
    bool withPopup = true;

    mirvo::UserInfo* userInfo() override { return user; }
    mirvo::IDeviceInfo* deviceInfo() override { return device.get(); }
    mirvo::IPopupNotify* popupNotify() override { return withPopup ? &popup : nullptr; }
};

} // namespace testhub

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
