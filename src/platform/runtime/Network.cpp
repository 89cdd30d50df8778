#include "platform/runtime/Network.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace platform {

QString Network::builtInTrustedCertificatesPath()
{
#ifdef MIRVO_TRUSTED_CA_FILE
    return QStringLiteral(MIRVO_TRUSTED_CA_FILE);
#else
    return {};
#endif
}

QNetworkAccessManager& Network::accessManager()
{
    static QNetworkAccessManager* manager = [] {
        const QString builtIn = builtInTrustedCertificatesPath();
        if (!builtIn.isEmpty())
            addTrustedCertificates(builtIn);
        return new QNetworkAccessManager;
    }();
    return *manager;
}

bool Network::addTrustedCertificates(const QString& pemPath)
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(pemPath, QSsl::Pem);
    if (certs.isEmpty())
        return false;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(conf);
    return true;
}

namespace {
bool& loopbackHttp()
{
    static bool allowed = false;
    return allowed;
}
} // namespace

void Network::setLoopbackHttpAllowed(bool allowed) { loopbackHttp() = allowed; }
bool Network::loopbackHttpAllowed() { return loopbackHttp(); }

bool Network::isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http") || !loopbackHttp())
        return false;
    // Plain HTTP never leaves the machine.
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QNetworkRequest Network::request(const QUrl& url)
{
    QNetworkRequest r(url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    return r;
}

} // namespace platform
