#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>

namespace mirvo {

// The push client as modules see it through IPreloader::oneSignal().
class IOneSignal {
public:
    virtual ~IOneSignal() = default;

    // "<registration token>:<user id>:<channel id>"; the token part is ""
    // until the push service has registered the device.
    virtual QString getToken() = 0;

    // Called with each notification's payload parsed from its JSON text;
    // installed by the module on screen, cleared by the hub when it hides it.
    std::function<void(const QJsonValue& payload)> callbackNotification;
};

} // namespace mirvo
