#include "general/delivery/ZipLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/HttpFetch.h"
#include "general/delivery/FileManager.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Crypto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <QThreadPool>
#include <QTimer>

#include <deque>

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

void later(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }

// Runs fn on the application thread from any thread.
void onAppThread(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

// The temporary package needs no atomic replace: a restart checks its digest.
bool saveTemporary(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    if (!ok)
        QFile::remove(file);
    return ok;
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

void ZipLoader::load(const QString& moduleName, const QString& path, const PackageIdentity& expected,
                     std::function<void()> callbackSuccess, std::function<void(Failure, const QString&)> callbackError)
{
    _moduleName = moduleName;
    _path = path;
    _expected = expected;
    _callbackSuccess = std::move(callbackSuccess);
    _callbackError = std::move(callbackError);
    count = 0;
    m_done = false;
    m_self = shared_from_this();
    if (!ConfigData::isValidModuleName(moduleName) || expected.moduleName != moduleName) {
        later([self = m_self] { self->fail(Failure::Download, "module name is not acceptable"); });
        return;
    }
    attempt();
}

void ZipLoader::phase()
{
    if (onProgressPhaseText)
        onProgressPhaseText("Loading...");
}

void ZipLoader::fetchPart(const QString& path, bool isPackage, std::function<void(bool, QByteArray, QString)> done)
{
    std::weak_ptr<ZipLoader> weak = weak_from_this();
    if (isNetworkAddress(path)) {
        HttpFetch::Progress progress;
        if (isPackage)
            progress = [weak](qint64 received, qint64 total) {
                auto self = weak.lock();
                if (self && total > 0 && self->onProgressGetFileDown)
                    self->onProgressGetFileDown(double(received) / double(total));
            };
        m_fetch = HttpFetch::get(path, progress, [weak, done](bool ok, const QByteArray& bytes, const QString& error) {
            if (weak.lock())
                done(ok, bytes, error);
        });
        return;
    }
    // A packaged copy below the application folder.
    const QString file = applicationFile(path);
    later([weak, file, isPackage, done] {
        auto self = weak.lock();
        if (!self)
            return;
        auto bytes = FileManager::readFile(file);
        if (bytes && isPackage && self->onProgressGetFileDown)
            self->onProgressGetFileDown(1.0);
        done(bytes.has_value(), bytes.value_or(QByteArray()), bytes ? QString() : "file cannot be read");
    });
}

void ZipLoader::attempt()
{
    if (onDownloadStart)
        onDownloadStart();
    phase();
    std::weak_ptr<ZipLoader> weak = weak_from_this();
    fetchPart(_path, true, [weak](bool ok, QByteArray bytes, QString error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!ok) {
            self->retryOrFail(error);
            return;
        }
        self->m_package = std::move(bytes);
        self->_totalSize = double(self->m_package.size());
        self->fetchPart(self->_path + ".sig", false, [weak](bool ok2, QByteArray sig, QString error2) {
            auto self2 = weak.lock();
            if (!self2)
                return;
            if (!ok2) {
                self2->retryOrFail("signature: " + error2);
                return;
            }
            self2->m_signature = std::move(sig);
            self2->downloaded();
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
    fail(Failure::Download, why);
}

void ZipLoader::downloaded()
{
    m_fetch.reset();
    const QString root = platform::AppFolders::applicationStorageDirectory();
    const qint64 free = freeSpaceProbe()(root);
    if (free >= 0 && double(free) < _totalSize * X_FILE_SIZE) {
        if (auto& notice = notEnoughSpaceNotice())
            notice(_isBinZip, NOT_ENOUGH_SPACE_TEXT);
        fail(Failure::NotEnoughSpace, NOT_ENOUGH_SPACE_TEXT);
        return;
    }
    m_digest = PackageSignature::sha256(m_package);
    if (!PackageSignature::verifyDigest(PackageSignature::builtInPublicKey(), _expected, m_digest, m_signature)) {
        fail(Failure::Verification, "package signature does not verify");
        return;
    }
    if (!saveTemporary(temporaryFile(), m_package)) {
        fail(Failure::Unpack, "cannot save the package");
        return;
    }
    std::weak_ptr<ZipLoader> weak = weak_from_this();
    UnpackQueue::get().run([weak] {
        if (auto self = weak.lock())
            self->startUnpack(0);
        else
            UnpackQueue::get().next();
    });
}

void ZipLoader::startUnpack(int run)
{
    phase();
    auto self = shared_from_this();
    const QString root = platform::AppFolders::applicationStorageDirectory();
    const QString temp = temporaryFile();
    QByteArray package = run == 0 ? m_package : QByteArray();
    const QByteArray digest = m_digest;
    const QString module = _moduleName;
    const PackageInstaller::Options options = installOptions;
    auto progress = std::make_shared<std::function<void(double)>>([weak = std::weak_ptr<ZipLoader>(self)](double r) {
        onAppThread([weak, r] {
            auto s = weak.lock();
            if (s && !s->m_done && s->onProgressDownload)
                s->onProgressDownload(r);
        });
    });
    QThreadPool::globalInstance()->start([self, run, root, temp, package, digest, module, options, progress]() mutable {
        PackageInstaller::Result result;
        if (run > 0) {
            // A restart unpacks the saved file, which must still be the package that verified.
            auto saved = FileManager::readFile(temp);
            if (!saved || PackageSignature::sha256(*saved) != digest)
                result = {PackageInstaller::Error::CorruptEntry, "the saved package changed"};
            else
                package = *saved;
        }
        if (result.ok())
            result = PackageInstaller::install(package, root, module, options, *progress);
        onAppThread([self, run, result] {
            if (result.ok()) {
                self->succeed();
            } else if (result.error == PackageInstaller::Error::WriteFailed && run < MAX_UNPACK_RESTARTS) {
                self->startUnpack(run + 1);
                return; // the queue stays with this package
            } else {
                self->fail(Failure::Unpack, result.message);
            }
            UnpackQueue::get().next();
        });
    });
}

void ZipLoader::succeed()
{
    if (m_done)
        return;
    m_done = true;
    auto keep = std::move(m_self);
    QFile::remove(temporaryFile());
    QDir(storageFile("tempzip")).rmdir(_moduleName);
    QDir(platform::AppFolders::applicationStorageDirectory()).rmdir("tempzip");
    m_package.clear();
    if (_callbackSuccess)
        _callbackSuccess();
}

void ZipLoader::fail(Failure failure, const QString& why)
{
    if (m_done)
        return;
    m_done = true;
    auto keep = std::move(m_self);
    m_fetch.reset();
    if (ConfigData::isValidModuleName(_moduleName)) {
        QFile::remove(temporaryFile());
        QDir(storageFile("tempzip")).rmdir(_moduleName);
        QDir(platform::AppFolders::applicationStorageDirectory()).rmdir("tempzip");
    }
    m_package.clear();
    if (_callbackError)
        _callbackError(failure, why);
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
    loader->load(name, urlPath, PackageIdentity::resource(name),
                 [name, callback] {
                     if (callback)
                         callback(name);
                 },
                 [onError](ZipLoader::Failure, const QString& why) {
                     if (onError)
                         onError(why);
                 });
}

} // namespace mirvo
