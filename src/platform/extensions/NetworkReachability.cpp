/*
 * Reports reachability from Qt's network information and passes its changes to the one listener. A
 * single slot holds the current instance: instance() fills it with the desktop implementation on
 * demand, and setInstance() swaps it. The scripted double stores its state at once but sends the
 * notice through the event loop.
 */
#include "platform/extensions/NetworkReachability.h"

#include <QNetworkInformation>
#include <QObject>
#include <QPointer>

namespace platform {

namespace {

// Reachability through the system's network-information backend; without a
// backend that reports reachability, the extension is not supported.
class DesktopNetworkReachability : public NetworkReachability {
public:
    DesktopNetworkReachability()
    {
        // On failure m_info stays null, which is what makes isSupported() false and leaves no
        // signal connected.
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return;
        m_info = QNetworkInformation::instance();
        if (!m_info)
            return;
        // m_context is the receiver, so the connection ends with this object and the lambda cannot
        // run on a destroyed one.
        QObject::connect(m_info, &QNetworkInformation::reachabilityChanged, &m_context,
                         [this] { notify(isReachable(), isWWAN()); });
    }
    bool isSupported() const override
    {
        // Unknown counts as unsupported, so this answer can change while the program runs.
        return m_info && m_info->reachability() != QNetworkInformation::Reachability::Unknown;
    }
    bool isReachable() const override
    {
        if (!isSupported())
            return true;
        const auto r = m_info->reachability();
        // Site, a network without confirmed internet access, still counts as reachable; Local and
        // Disconnected do not.
        return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Site;
    }
    bool isWWAN() const override
    {
        return m_info && m_info->transportMedium() == QNetworkInformation::TransportMedium::Cellular;
    }

private:
    QPointer<QNetworkInformation> m_info;
    QObject m_context;
};

std::shared_ptr<NetworkReachability>& slot()
{
    static std::shared_ptr<NetworkReachability> s;
    return s;
}

} // namespace

NetworkReachability& NetworkReachability::instance()
{
    // Taken by reference, so the new object is stored in the slot and later calls reuse it.
    auto& s = slot();
    if (!s)
        s = std::make_shared<DesktopNetworkReachability>();
    return *s;
}

void NetworkReachability::setInstance(std::shared_ptr<NetworkReachability> reachability)
{
    // A listener belongs to its instance and does not move to the replacement.
    slot() = std::move(reachability);
}

void ScriptedNetworkReachability::setReachable(bool reachable, bool mobileData)
{
    m_reachable = reachable;
    m_wwan = mobileData;
    // The values are captured, so after setReachable(false) and setReachable(true) in a row the
    // first notice still says false, although isReachable() is already true.
    post(m_guard.wrap([this, reachable, mobileData] { notify(reachable, mobileData); }));
}

} // namespace platform
