#pragma once

#include "platform/runtime/Async.h"

#include <functional>
#include <memory>

namespace platform {

// The network-reachability extension: whether the device can reach the
// network, and a notice on every change. Where reachability cannot be
// observed, isSupported() is false, the device counts as reachable and no
// change is ever reported.
class NetworkReachability {
public:
    using Listener = std::function<void(bool reachable, bool mobileData)>;

    virtual ~NetworkReachability() = default;
    virtual bool isSupported() const = 0;
    virtual bool isReachable() const = 0;
    // Whether the connection is a mobile data (WWAN) one.
    virtual bool isWWAN() const = 0;
    // One listener; an empty function removes it.
    void setListener(Listener listener) { m_listener = std::move(listener); }

    // The application's instance: the desktop one unless a double was set.
    static NetworkReachability& instance();
    // Replaces the instance (tests); null goes back to the desktop one.
    static void setInstance(std::shared_ptr<NetworkReachability> reachability);

protected:
    void notify(bool reachable, bool mobileData)
    {
        if (m_listener)
            m_listener(reachable, mobileData);
    }

private:
    Listener m_listener;
};

// A scriptable double: changes are reported on the event loop, never inside
// the call that makes them.
class ScriptedNetworkReachability : public NetworkReachability {
public:
    explicit ScriptedNetworkReachability(bool supported = true, bool reachable = true)
        : m_supported(supported), m_reachable(reachable)
    {
    }
    bool isSupported() const override { return m_supported; }
    bool isReachable() const override { return m_reachable; }
    bool isWWAN() const override { return m_wwan; }
    void setReachable(bool reachable, bool mobileData = false);

private:
    bool m_supported;
    bool m_reachable;
    bool m_wwan = false;
    LifetimeGuard m_guard;
};

} // namespace platform
