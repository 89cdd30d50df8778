#include "general/delivery/ZipLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/HttpFetch.h"
#include "general/delivery/FileManager.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/SharedStore.h"
#include "platform/runtime/Worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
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

ZipLoader::ZipLoader(bool isBinZip) : _isBinZip(isBinZip) {}

ZipLoader::~ZipLoader() = default;

platform::Status ZipLoader::openTemporary()
{
    dropTemporary();
    const QString file = temporaryFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_file = std::make_unique<QSaveFile>(file);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString why = m_file->errorString();
        m_file.reset();
        return platform::Status::fail(platform::WriteFailed, "cannot save the package: " + why);
    }
    m_hasher = std::make_unique<PackageSignature::Hasher>();
    return {};
}

platform::Status ZipLoader::writePiece(QByteArrayView piece)
{
    if (!m_file)
        return platform::Status::fail(platform::WriteFailed, "the package file is closed");
    if (m_file->write(piece.data(), piece.size()) != piece.size())
        return platform::Status::fail(platform::WriteFailed, "cannot save the package: " + m_file->errorString());
    m_hasher->add(piece);
    return {};
}

// A cut download leaves nothing: the file only takes its name once complete.
void ZipLoader::dropTemporary()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_hasher.reset();
}

bool ZipLoader::hasRoomFor(double bytes) const
{
    const qint64 free = freeSpaceProbe()(platform::AppFolders::applicationStorageDirectory());
    return free < 0 || double(free) >= bytes;
}

void ZipLoader::refuseForSpace()
{
    if (auto& notice = notEnoughSpaceNotice())
        notice(_isBinZip, NOT_ENOUGH_SPACE_TEXT);
    fail(NotEnoughSpace, NOT_ENOUGH_SPACE_TEXT);
}

// Every callback of a step holds the loader, so a load keeps it alive until
// it has answered; the guard drops those of a step the loader has left. The
// package's bytes go to the temporary file (an answer with an empty body);
// the signature's come back as the body.
void ZipLoader::fetchPart(const QString& path, bool isPackage, std::function<void(const Body&)> then)
{
    auto self = shared_from_this();
    const HttpFetch::Limits limits = isPackage ? HttpFetch::packageLimits() : HttpFetch::signatureLimits();
    if (isNetworkAddress(path)) {
        HttpFetch::Progress progress;
        HttpFetch::Sink sink;
        if (isPackage) {
            progress = m_guard.wrap([this](qint64 received, qint64 total) {
                // Room for the package before much of it is written, once its length is known.
                if (total > 0 && !m_spaceChecked) {
                    m_spaceChecked = true;
                    if (!hasRoomFor(double(total))) {
                        refuseForSpace();
                        return;
                    }
                }
                if (total > 0 && onProgressGetFileDown)
                    onProgressGetFileDown(double(received) / double(total));
            });
            sink = [this, ticket = m_guard.ticket()](QByteArrayView piece) {
                if (!ticket)
                    return platform::Status::fail(HttpFetch::NetworkError, "aborted");
                return writePiece(piece);
            };
        }
        m_fetch = HttpFetch::get(path, progress, m_guard.wrap([self, then](const Body& body) { then(body); }), limits,
                                 sink);
        return;
    }
    // A packaged copy's signature below the application folder.
    const QString file = applicationFile(path);
    platform::post(m_guard.wrap([self, file, limits, then] { then(FileManager::readFile(file, limits.maxBytes)); }));
}

// A packaged copy below the application folder is unpacked where it lies: it
// is hashed on a worker (once: the first run's start hashed it already when
// it began the copy's art), never copied.
void ZipLoader::attemptPackaged()
{
    const QString file = applicationFile(_path);
    const qint64 cap = HttpFetch::packageLimits().maxBytes;
    platform::Worker::run(
        m_guard,
        [file, cap]() -> Body {
            const QFileInfo info(file);
            if (!info.isFile())
                return Body::fail(FileManager::NotFound, "cannot read " + info.fileName());
            if (info.size() > cap)
                return Body::fail(FileManager::TooLarge, QString("larger than %1 bytes").arg(cap));
            const QByteArray digest = PackageSignature::sha256OfFileRemembered(file);
            if (digest.isEmpty())
                return Body::fail(FileManager::ReadFailed, "cannot read " + info.fileName());
            return digest;
        },
        [self = shared_from_this(), file](const Body& digest) {
            if (!digest) {
                self->retryOrFail(digest.message());
                return;
            }
            self->m_packageFile = file;
            self->m_digest = *digest;
            self->_totalSize = double(QFileInfo(file).size());
            if (self->onProgressGetFileDown)
                self->onProgressGetFileDown(1.0);
            self->fetchSignature();
        });
}

void ZipLoader::fetchSignature()
{
    fetchPart(_path + ".sig", false, [this](const Body& signature) {
        if (!signature) {
            QFile::remove(temporaryFile());
            retryOrFail("signature: " + signature.message());
            return;
        }
        m_signature = *signature;
        downloaded();
    });
}

QString ZipLoader::packageFile() { return m_packageFile.isEmpty() ? temporaryFile() : m_packageFile; }

void ZipLoader::attempt()
{
    if (onDownloadStart)
        onDownloadStart();
    phase();
    m_spaceChecked = false;
    m_packageFile.clear();
    if (!isNetworkAddress(_path)) {
        attemptPackaged();
        return;
    }
    if (const platform::Status opened = openTemporary(); !opened) {
        platform::post(m_guard.wrap([self = shared_from_this(), opened] { self->fail(Unpack, opened.message()); }));
        return;
    }
    fetchPart(_path, true, [this](const Body& package) {
        if (!package) {
            retryOrFail(package.message());
            return;
        }
        _totalSize = double(m_file->size());
        m_digest = m_hasher->result();
        // Whole: the file takes its name.
        const bool saved = m_file->commit();
        const QString why = m_file->errorString();
        m_file.reset();
        m_hasher.reset();
        if (!saved) {
            retryOrFail("cannot save the package: " + why);
            return;
        }
        fetchSignature();
    });
}

void ZipLoader::retryOrFail(const QString& why)
{
    dropTemporary();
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
    const platform::Status verified =
        PackageSignature::verifyDigest(PackageSignature::builtInPublicKey(), _expected, m_digest, m_signature);
    if (!verified) {
        fail(Verification, "package signature does not verify: " + verified.message());
        return;
    }
    // Room for what the entries unpack to (the installer holds them to their
    // declared sizes); the package itself is already on disk.
    const auto unpacked = PackageInstaller::declaredUnpackedSize(packageFile());
    if (!unpacked) {
        fail(Unpack, unpacked.message());
        return;
    }
    if (!hasRoomFor(double(*unpacked))) {
        refuseForSpace();
        return;
    }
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
    const QString temp = packageFile();
    const QByteArray digest = m_digest;
    const QString module = _moduleName;
    PackageInstaller::Options options = installOptions;
    if (_expected.kind == PackageIdentity::Kind::Full) {
        options.full = true;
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
    platform::Worker::start([self, ticket, run, root, temp, digest, module, options, progress] {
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
    // Dropping the fetch drops its callbacks, which may hold the last reference.
    const auto keep = shared_from_this();
    m_guard.nextStep();
    if (auto fetch = std::exchange(m_fetch, nullptr))
        fetch->abort();
    dropTemporary();
    if (ConfigData::isValidModuleName(_moduleName)) {
        QFile::remove(temporaryFile());
        QDir(storageFile("tempzip")).rmdir(_moduleName);
        QDir(platform::AppFolders::applicationStorageDirectory()).rmdir("tempzip");
    }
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
