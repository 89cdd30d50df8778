#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

namespace mirvo {

class IPreloader;

// Sends usage beacons: one GET of the log address followed by the beacon's
// items joined with "|" (channel id, application version, the items, then
// the user id, or the escaped hardware id and version text when nobody is
// signed in). The reply is not read; a failure loses the beacon. The log
// address must be HTTPS (see platform::Network::isAllowedAddress).
class WebserviceLog : public QObject {
public:
    static WebserviceLog& getInstance();
    static void resetForTests();

    ~WebserviceLog() override;

    void init(IPreloader* hub, const QString& logFullPath);
    void send(const QJsonArray& params);
    // The beacon's items joined with "|" (what follows the log address).
    QString beaconLine(const QJsonArray& params) const;

    const QString& wsFullPath() const { return m_wsFullPath; }

private:
    // Only getInstance() makes one ("WebserviceLog ... use getInstance()"): a second
    // construction does not compile, so nothing throws across a library.
    WebserviceLog();
    IPreloader* m_hub = nullptr;
    QString m_wsFullPath;
};

} // namespace mirvo
