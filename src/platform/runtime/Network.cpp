#include "platform/runtime/Network.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <openssl/crypto.h>

#include <utility>

namespace platform {

namespace {
// Before any other use of OpenSSL in the process (this library is loaded
// before main): OpenSSL would otherwise free every thread's state in an exit
// handler, while a manager's worker thread that has finished its run may
// still be ending and free its own part of that state, the same memory.
[[maybe_unused]] const bool opensslStaysUpAtExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
} // namespace

QString Network::builtInTrustedCertificatesPath()
{
#ifdef MIRVO_TRUSTED_CA_FILE
    return QStringLiteral(MIRVO_TRUSTED_CA_FILE);
#else
    return {};
#endif
}

namespace {
enum Manager { Shared, Service, ManagerCount };
QNetworkAccessManager*& managerSlot(Manager which)
{
    static QNetworkAccessManager* managers[ManagerCount] = {};
    return managers[which];
}

// A manager runs HTTP on a worker thread of its own, which only its
// destructor stops. Left alive, that thread would still be serving
// connections (a TLS handshake, a peer closing) while exit() tears down Qt's
// TLS backend and the other statics under it; so the managers go with the
// application object, their replies and their pending answers with them.
void dropManagers()
{
    for (int m = 0; m < ManagerCount; ++m)
        delete std::exchange(managerSlot(Manager(m)), nullptr);
}

QNetworkAccessManager& manager(Manager which)
{
    static const bool builtInTrusted = [] {
        const QString builtIn = Network::builtInTrustedCertificatesPath();
        return !builtIn.isEmpty() && Network::addTrustedCertificates(builtIn);
    }();
    (void)builtInTrusted;
    QNetworkAccessManager*& slot = managerSlot(which);
    if (!slot) {
        slot = new QNetworkAccessManager;
        if (QCoreApplication::instance())
            qAddPostRoutine(dropManagers);
    }
    return *slot;
}
} // namespace

QNetworkAccessManager& Network::accessManager() { return manager(Shared); }

QNetworkAccessManager& Network::serviceAccessManager() { return manager(Service); }

void Network::prepareTls() { (void)QSslSocket::supportsSsl(); }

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
