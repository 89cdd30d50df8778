#pragma once

#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace mirvo {

// What a package's detached signature (<package>.sig, 64 raw bytes of
// Ed25519) is made over: the package's SHA-256 together with the module
// name, the kind of package and its versions, or for a resource package (which
// has no version) its file name. A validly signed package of another module,
// kind, version pair or resource name therefore fails verification.
struct PackageIdentity {
    enum class Kind { Full, Update, Resource };
    Kind kind = Kind::Full;
    QString moduleName;
    int fromVersion = 0; // Update only; 0 otherwise
    int toVersion = 0;   // Full and Update; 0 for Resource
    QString packageName; // Resource only: the package's file name ("Lobby_resource_2.zip")

    static PackageIdentity full(const QString& module, int version) { return {Kind::Full, module, 0, version, {}}; }
    static PackageIdentity update(const QString& module, int from, int to) { return {Kind::Update, module, from, to, {}}; }
    static PackageIdentity resource(const QString& module, const QString& packageName)
    {
        return {Kind::Resource, module, 0, 0, packageName};
    }
};

class PackageSignature {
public:
    // Error codes of verify and sign.
    static inline const QString BadKey = QStringLiteral("BadKey");             // not an Ed25519 key in PEM
    static inline const QString Malformed = QStringLiteral("Malformed");       // not 64 bytes, or a digest that is not 32
    static inline const QString Mismatch = QStringLiteral("Mismatch");         // does not verify for this package and identity
    static inline const QString SignFailed = QStringLiteral("SignFailed");

    // SHA-256 of a package (OpenSSL: uses the processor's SHA instructions).
    static QByteArray sha256(const QByteArray& bytes);
    // The same of a file, read in pieces; empty when it cannot be read.
    static QByteArray sha256OfFile(const QString& file);
    // The same, remembered for the file as it is (device, inode, size and
    // modification time), so a file hashed once is not hashed again: for the
    // application folder's packaged copies, which nothing rewrites (the art
    // of a first copy is begun from it before the copy is unpacked).
    static QByteArray sha256OfFileRemembered(const QString& file);

    // The same of bytes that arrive in pieces.
    class Hasher {
    public:
        Hasher();
        ~Hasher();
        Hasher(const Hasher&) = delete;
        Hasher& operator=(const Hasher&) = delete;
        void add(QByteArrayView piece);
        // The digest of everything added; the hasher starts over.
        QByteArray result();

    private:
        struct Context;
        std::unique_ptr<Context> m_ctx;
    };

    // The signed statement for a package's digest (32 raw bytes). Full and
    // update packages: "mirvo-package-v1", kind, module, from, to, digest hex,
    // one per line. Resource packages: "mirvo-package-v2", "resource",
    // module, package file name, digest hex (the v1 form of a resource, bound
    // to the module only, is no longer accepted).
    static QByteArray statement(const PackageIdentity& id, const QByteArray& sha256);

    // Ok when `signature` is a valid Ed25519 signature by the key in
    // `publicKeyPem` over the statement of `package` as `id`.
    static platform::Status verify(const QByteArray& publicKeyPem, const PackageIdentity& id, const QByteArray& package,
                                   const QByteArray& signature);
    // As verify, for a digest already computed.
    static platform::Status verifyDigest(const QByteArray& publicKeyPem, const PackageIdentity& id,
                                         const QByteArray& sha256, const QByteArray& signature);

    // Signs (build tool and tests): the 64-byte signature.
    static platform::Result<QByteArray> sign(const QByteArray& privateKeyPem, const PackageIdentity& id,
                                             const QByteArray& package);

    // The public key the build embeds (the MIRVO_PACKAGE_PUBLIC_KEY setting).
    static QByteArray builtInPublicKey();
};

} // namespace mirvo
