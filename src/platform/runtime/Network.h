#pragma once

#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

namespace platform {

// The runtime's HTTP access: one network manager for the application thread
// and the trust setting for HTTPS. Certificate checks always stay on; a
// private certificate authority (the test portal's, a staging server's) is
// trusted by adding it, never by ignoring errors.
class Network {
public:
    static QNetworkAccessManager& accessManager();

    // Adds the certificate authorities of a PEM file to those trusted for
    // HTTPS, process-wide. False when the file holds no certificate.
    static bool addTrustedCertificates(const QString& pemPath);
    // The build setting MIRVO_TRUSTED_CA_FILE ("" when not set); applied on
    // first use of the access manager.
    static QString builtInTrustedCertificatesPath();

    // A request for a URL with the system's usual attributes.
    static QNetworkRequest request(const QUrl& url);
};

} // namespace platform
