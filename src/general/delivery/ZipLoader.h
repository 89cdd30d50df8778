#pragma once

#include "general/delivery/ConfigData.h"
#include "general/delivery/MirvoLoader.h"
#include "general/delivery/PackageInstaller.h"
#include "general/delivery/PackageSignature.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSaveFile;

namespace mirvo {

class HttpFetch;

// Fetches one module package into a temporary file as it arrives (hashed as
// it is written), verifies its signature, checks the free space and installs
// it into the module's folder.
//
// Network form: `path` is an address (or a path below the application
// folder); first-run form (isBinZip): a first copy in the application folder.
// In both forms the package and its detached signature (path + ".sig") must
// verify against the built-in public key for the identity the caller expects
// before anything is unpacked; the unpack goes through PackageInstaller
// (checked entries, staging folder, swap by rename, digest list).
//
// `done` is called once, after load() returned: ok, or one of the error
// codes below with a message. On any failure the module's folder, the
// configuration and the temporary folder are as they were. A load in flight
// keeps its loader alive until it has answered.
class ZipLoader : public MirvoLoader, public std::enable_shared_from_this<ZipLoader> {
public:
    // Error codes of a load.
    static inline const QString Download = QStringLiteral("Download");             // fetch failed after the retries
    static inline const QString NotEnoughSpace = QStringLiteral("NotEnoughSpace"); // less than the package (when its length is known) or its unpacked total
    static inline const QString Verification = QStringLiteral("Verification");     // the signature does not verify
    static inline const QString Unpack = QStringLiteral("Unpack");                 // refused or failed by the installer

    using Done = std::function<void(const platform::Status&)>;

    static constexpr const char* NOT_ENOUGH_SPACE_TEXT =
        "There is not enough disk space. Please free enough disk space and then try again!";
    static constexpr int maxRetry = 5;
    // Restarts of an unpack that failed for a reason that may pass (a write error).
    static constexpr int MAX_UNPACK_RESTARTS = 2;

    static std::shared_ptr<ZipLoader> create(bool isBinZip = false)
    {
        return std::shared_ptr<ZipLoader>(new ZipLoader(isBinZip));
    }
    ~ZipLoader();

    void load(const QString& moduleName, const QString& path, const PackageIdentity& expected, Done done);
    // The package a module's record announces: its zipUrl, signed for its packageIdentity().
    void load(const ModuleRecord& record, Done done);

    // Progress receivers (the module loader's entry points); onDownloadStart
    // at the start of every download attempt.
    std::function<void()> onDownloadStart;
    std::function<void(double)> onProgressGetFileDown;
    std::function<void(double)> onProgressDownload;
    std::function<void(const QString&)> onProgressPhaseText;
    PackageInstaller::Options installOptions;

    // Free bytes of application storage; replaceable for tests.
    static std::function<qint64(const QString& folder)>& freeSpaceProbe();
    // Shown when the free space is too small (the hub installs: the shell's
    // disk-space notice for the first-run form, the message box otherwise).
    static std::function<void(bool isBinZip, const QString& text)>& notEnoughSpaceNotice();

    int count = 0;
    bool isBinZip() const { return _isBinZip; }
    QString temporaryFile();

private:
    using Body = platform::Result<QByteArray>;

    explicit ZipLoader(bool isBinZip);
    void attempt();
    void attemptPackaged();
    void fetchSignature();
    // What the unpack reads: the download's temporary file, or the packaged copy itself.
    QString packageFile();
    void fetchPart(const QString& path, bool isPackage, std::function<void(const Body&)> then);
    // The package goes straight to its temporary file, hashed as it is written.
    platform::Status openTemporary();
    platform::Status writePiece(QByteArrayView piece);
    void dropTemporary();
    bool hasRoomFor(double bytes) const;
    void refuseForSpace();
    void downloaded();
    void retryOrFail(const QString& why);
    void startUnpack(int run);
    void fail(const QString& code, const QString& why);
    void answer(const platform::Status& status);
    void phase();

    bool _isBinZip;
    QString _moduleName;
    QString _path;
    PackageIdentity _expected;
    Done _callback;
    double _totalSize = 0;
    // Written under a temporary name, renamed to temporaryFile() once whole.
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<PackageSignature::Hasher> m_hasher;
    QString m_packageFile; // a packaged copy's own file, unpacked where it lies
    bool m_spaceChecked = false;
    QByteArray m_signature;
    QByteArray m_digest;
    std::shared_ptr<HttpFetch> m_fetch;
    // One step per load: answers and progress of a load that has answered
    // (or been replaced by another load) are dropped.
    platform::LifetimeGuard m_guard;
};

// Resource packages that a running game module asks for by address. They go
// only into that module's folder, carry no code and change no version.
class InModuleLoader {
public:
    static InModuleLoader& getInstance();
    // `callback(moduleName)` after the unpack; `onError` (optional) when the
    // package could not be fetched, verified or unpacked.
    void downLoadModuleUpdate(const QString& moduleName, const QString& urlPath,
                              std::function<void(const QString&)> callback,
                              std::function<void(const QString& why)> onError = {});

    QString moduleName;

private:
    InModuleLoader() = default;
};

} // namespace mirvo
