#include "general/delivery/ZipLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/HttpFetch.h"
#include "general/delivery/FileManager.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/SharedStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUrl>

#include <deque>
#include <utility>

namespace mirvo {

namespace {

// Unpacks run one at a time: two installs never race on one folder.
struct UnpackQueue {
    std::deque<std::function<void()>> waiting;
    bool running = false;

    void run(std::function<void()> job)
    {
        waiting.push_back(std::move(job));
        if (!running)
            next();
    }
    void next()
    {
        if (waiting.empty()) {
            running = false;
            return;
        }
        running = true;
        auto job = std::move(waiting.front());
        waiting.pop_front();
        job();
    }
    static UnpackQueue& get()
    {
        static UnpackQueue q;
        return q;
    }
};

// The temporary package needs no atomic replace: a restart checks its digest.
platform::Status saveTemporary(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return platform::Status::fail(platform::WriteFailed, "cannot save the package: " + f.errorString());
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    const QString why = f.errorString();
    f.close();
    if (!ok) {
        QFile::remove(file);
        return platform::Status::fail(platform::WriteFailed, "cannot save the package: " + why);
    }
    return {};
}

} // namespace

std::function<qint64(const QString&)>& ZipLoader::freeSpaceProbe()
{
    static std::function<qint64(const QString&)> probe = [](const QString& folder) {
        const QStorageInfo info(folder);
        return info.isValid() ? info.bytesAvailable() : qint64(-1);
    };
    return probe;
}

std::function<void(bool, const QString&)>& ZipLoader::notEnoughSpaceNotice()
{
    static std::function<void(bool, const QString&)> notice;
    return notice;
}

QString ZipLoader::temporaryFile()
{
    QString name = getFileName(_path);
    const QString file = storageFile("tempzip/" + _moduleName + "/" + name);
    return file.isEmpty() ? storageFile("tempzip/" + _moduleName + "/package.zip") : file;
}

void ZipLoader::load(const QString& moduleName, const QString& path, const PackageIdentity& expected, Done done)
{
    m_guard.nextStep();
    _moduleName = moduleName;
    _path = path;
    _expected = expected;
    _callback = std::move(done);
    count = 0;
    if (!ConfigData::isValidModuleName(moduleName) || expected.moduleName != moduleName) {
        platform::post(m_guard.wrap([self = shared_from_this()] { self->fail(Download, "module name is not acceptable"); }));
        return;
    }
    attempt();
}

void ZipLoader::load(const ModuleRecord& record, Done done)
{
    load(record.name, record.zipUrl, record.packageIdentity(), std::move(done));
}

void ZipLoader::phase()
{
    if (onProgressPhaseText)
        onProgressPhaseText("Loading...");
}

// Every callback of a step holds the loader, so a load keeps it alive until
// it has answered; the guard drops those of a step the loader has left.
void ZipLoader::fetchPart(const QString& path, bool isPackage, std::function<void(const Body&)> then)
{
    auto self = shared_from_this();
    if (isNetworkAddress(path)) {
        HttpFetch::Progress progress;
        if (isPackage)
            progress = m_guard.wrap([this](qint64 received, qint64 total) {
                if (total > 0 && onProgressGetFileDown)
                    onProgressGetFileDown(double(received) / double(total));
            });
        m_fetch = HttpFetch::get(path, progress, m_guard.wrap([self, then](const Body& body) { then(body); }),
                                 isPackage ? HttpFetch::packageLimits() : HttpFetch::signatureLimits());
        return;
    }
    // A packaged copy below the application folder.
    const QString file = applicationFile(path);
    platform::post(m_guard.wrap([self, file, isPackage, then] {
        const Body bytes = FileManager::readFile(
            file, isPackage ? HttpFetch::packageLimits().maxBytes : HttpFetch::signatureLimits().maxBytes);
        if (bytes && isPackage && self->onProgressGetFileDown)
            self->onProgressGetFileDown(1.0);
        then(bytes);
    }));
}

void ZipLoader::attempt()
{
    if (onDownloadStart)
        onDownloadStart();
    phase();
    fetchPart(_path, true, [this](const Body& package) {
        if (!package) {
            retryOrFail(package.message());
            return;
        }
        m_package = *package;
        _totalSize = double(m_package.size());
        fetchPart(_path + ".sig", false, [this](const Body& signature) {
            if (!signature) {
                retryOrFail("signature: " + signature.message());
                return;
            }
            m_signature = *signature;
            downloaded();
        });
    });
}

void ZipLoader::retryOrFail(const QString& why)
{
    m_package.clear();
    if (count < maxRetry) {
        ++count;
        attempt();
        return;
    }
    fail(Download, why);
}

void ZipLoader::downloaded()
{
    m_fetch.reset();
    m_digest = PackageSignature::sha256(m_package);
    const platform::Status verified =
        PackageSignature::verifyDigest(PackageSignature::builtInPublicKey(), _expected, m_digest, m_signature);
    if (!verified) {
        fail(Verification, "package signature does not verify: " + verified.message());
        return;
    }
    // Room for what the entries unpack to (the installer holds them to their
    // declared sizes) and for the saved package.
    const auto unpacked = PackageInstaller::declaredUnpackedSize(m_package);
    if (!unpacked) {
        fail(Unpack, unpacked.message());
        return;
    }
    const QString root = platform::AppFolders::applicationStorageDirectory();
    const qint64 free = freeSpaceProbe()(root);
    if (free >= 0 && double(free) < double(*unpacked) + _totalSize) {
        if (auto& notice = notEnoughSpaceNotice())
            notice(_isBinZip, NOT_ENOUGH_SPACE_TEXT);
        fail(NotEnoughSpace, NOT_ENOUGH_SPACE_TEXT);
        return;
    }
    if (const platform::Status saved = saveTemporary(temporaryFile(), m_package); !saved) {
        fail(Unpack, saved.message());
        return;
    }
    // From here on the saved file is the package: the unpack reads it as it goes.
    m_package = QByteArray();
    UnpackQueue::get().run([self = shared_from_this(), ticket = m_guard.ticket()] {
        if (ticket)
            self->startUnpack(0);
        else
            UnpackQueue::get().next();
    });
}

void ZipLoader::startUnpack(int run)
{
    phase();
    auto self = shared_from_this();
    const platform::LifetimeGuard::Ticket ticket = m_guard.ticket();
    const QString root = platform::AppFolders::applicationStorageDirectory();
    const QString temp = temporaryFile();
    const QByteArray digest = m_digest;
    const QString module = _moduleName;
    PackageInstaller::Options options = installOptions;
    if (_expected.kind == PackageIdentity::Kind::Full) {
        options.requiredEntry = module + ".json";
        options.version = _expected.toVersion;
    } else if (_expected.kind == PackageIdentity::Kind::Update) {
        options.patchesVersion = _expected.fromVersion;
        options.version = _expected.toVersion;
    }
    // Called on the pool thread; the report runs on the application thread.
    auto report = m_guard.wrap([this](double r) {
        if (onProgressDownload)
            onProgressDownload(r);
    });
    auto progress = std::make_shared<std::function<void(double)>>([report](double r) {
        platform::post([report, r]() mutable { report(r); });
    });
    QThreadPool::globalInstance()->start([self, ticket, run, root, temp, digest, module, options, progress] {
        platform::Status result;
        if (run > 0 && PackageSignature::sha256OfFile(temp) != digest) {
            // A restart unpacks the saved file, which must still be the package that verified.
            result = platform::Status::fail(PackageInstaller::CorruptEntry, "the saved package changed");
        }
        if (result.ok())
            result = PackageInstaller::installFile(temp, root, module, options, *progress);
        platform::post([self, ticket, run, result] {
            if (!ticket) {
                UnpackQueue::get().next();
                return;
            }
            if (result.ok()) {
                self->answer({});
            } else if (result.code() == PackageInstaller::WriteFailed && run < MAX_UNPACK_RESTARTS) {
                self->startUnpack(run + 1);
                return; // the queue stays with this package
            } else {
                self->fail(Unpack, result.message());
            }
            UnpackQueue::get().next();
        });
    });
}

void ZipLoader::fail(const QString& code, const QString& why) { answer(platform::Status::fail(code, why)); }

void ZipLoader::answer(const platform::Status& status)
{
    m_guard.nextStep();
    m_fetch.reset();
    if (ConfigData::isValidModuleName(_moduleName)) {
        QFile::remove(temporaryFile());
        QDir(storageFile("tempzip")).rmdir(_moduleName);
        QDir(platform::AppFolders::applicationStorageDirectory()).rmdir("tempzip");
    }
    m_package.clear();
    if (Done done = std::exchange(_callback, nullptr))
        done(status);
}

InModuleLoader& InModuleLoader::getInstance()
{
    static InModuleLoader loader;
    return loader;
}

void InModuleLoader::downLoadModuleUpdate(const QString& name, const QString& urlPath,
                                          std::function<void(const QString&)> callback,
                                          std::function<void(const QString&)> onError)
{
    moduleName = name;
    auto loader = ZipLoader::create(false);
    loader->installOptions.allowCode = false;
    loader->load(name, urlPath, PackageIdentity::resource(name, MirvoLoader().getFileName(QUrl(urlPath).path())), [name, callback, onError](const platform::Status& status) {
        if (status.ok()) {
            if (callback)
                callback(name);
        } else if (onError) {
            onError(status.message());
        }
    });
}

} // namespace mirvo
