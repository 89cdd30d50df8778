#pragma once

#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

namespace platform {

// The runtime's HTTP access: network managers for the application thread
// (each made on first use and gone with the application object, so its worker
// thread never outlives it) and the trust setting for HTTPS. Certificate
// checks always stay on; a private certificate authority (the test portal's,
// a staging server's) is trusted by adding it, never by ignoring errors.
class Network {
public:
    static QNetworkAccessManager& accessManager();
    // The web-service calls' own manager. A manager keeps at most six
    // connections per host, and a call waiting for one of them still runs
    // its time-out: apart, pictures and downloads that hold every connection
    // to a host (dripping until their deadline) never hold a call back.
    static QNetworkAccessManager& serviceAccessManager();

    // Adds the certificate authorities of a PEM file to those trusted for
    // HTTPS, process-wide. False when the file holds no certificate.
    static bool addTrustedCertificates(const QString& pemPath);
    // Loads the TLS backend and its crypto library on the calling thread (a
    // worker at start-up), so that neither the first certificate nor the
    // first secure request loads them on the event loop's thread.
    static void prepareTls();
    // The build setting MIRVO_TRUSTED_CA_FILE ("" when not set); applied on
    // first use of the access manager.
    static QString builtInTrustedCertificatesPath();

    // The one address check of the system: https with a host, or plain http
    // to a loopback host (localhost, 127.0.0.0/8, ::1) where the process
    // allows it (the development build and tests talking to the test portal).
    static bool isAllowedAddress(const QUrl& url);
    static bool isAllowedAddress(const QString& address) { return isAllowedAddress(QUrl(address)); }
    static void setLoopbackHttpAllowed(bool allowed);

    // A request for a URL with the system's usual attributes.
    static QNetworkRequest request(const QUrl& url);
};

} // namespace platform
