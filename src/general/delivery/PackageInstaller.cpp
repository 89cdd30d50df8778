#include "general/delivery/PackageInstaller.h"

#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/SharedStore.h"
#include "platform/runtime/Worker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QRegularExpression>

#include <dlfcn.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <limits>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace mirvo {

// Where a package's bytes are: in memory, or a file libzip reads as it goes.
struct PackageInstaller::Source {
    const QByteArray* bytes = nullptr;
    QString file;
};

namespace {
using Source = PackageInstaller::Source;

struct Entry {
    zip_uint64_t index;
    QString name;
    bool isDir;
    qint64 size;
    // Deflated entries small enough to inflate whole (the compressed size
    // and CRC-32 as the directory declares them), else 0.
    qint64 wholeCompressed = 0;
    quint32 crc = 0;
};

// Deflated entries up to this size are inflated in one piece, with a faster
// inflater than the streaming one, while the threads' whole entries together
// hold at most the budget; the others stream, so memory stays flat.
constexpr qint64 WHOLE_INFLATE_LIMIT = qint64(8) << 20;
constexpr qint64 WHOLE_INFLATE_BUDGET = qint64(16) << 20;

struct ZipHandle {
    zip_t* zip = nullptr;
    ~ZipHandle()
    {
        if (zip)
            zip_discard(zip);
    }
    bool open(const Source& package)
    {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src = nullptr;
        if (package.bytes)
            src = zip_source_buffer_create(package.bytes->constData(), zip_uint64_t(package.bytes->size()), 0, &err);
        else
            src = zip_source_file_create(QFile::encodeName(package.file).constData(), 0, -1, &err); // -1: to the end
        if (src)
            zip = zip_open_from_source(src, ZIP_RDONLY, &err);
        if (src && !zip)
            zip_source_free(src);
        zip_error_fini(&err);
        return zip != nullptr;
    }
};

// The number of entries the package's end record claims (its ZIP64 form
// too), read from its last bytes before any entry is: a package with too many
// is refused without the zip library reading them all. None when the end
// record cannot be found (the zip library then says what is wrong).
std::optional<quint64> claimedEntries(const Source& package)
{
    auto readAt = [&](qint64 offset, qint64 length) -> QByteArray {
        if (offset < 0 || length <= 0)
            return {};
        if (package.bytes)
            return offset + length <= package.bytes->size() ? package.bytes->mid(offset, length) : QByteArray();
        QFile f(package.file);
        if (!f.open(QIODevice::ReadOnly) || offset + length > f.size() || !f.seek(offset))
            return {};
        return f.read(length);
    };
    const qint64 size = package.bytes ? package.bytes->size() : QFileInfo(package.file).size();
    auto u16 = [](const QByteArray& b, qsizetype at) { return quint64(quint8(b[at])) | quint64(quint8(b[at + 1])) << 8; };
    auto u32 = [&](const QByteArray& b, qsizetype at) { return u16(b, at) | u16(b, at + 2) << 16; };
    auto u64 = [&](const QByteArray& b, qsizetype at) { return u32(b, at) | u32(b, at + 4) << 32; };
    constexpr qint64 endRecord = 22, longestComment = 65535, locator = 20;
    const qint64 tailStart = std::max<qint64>(0, size - endRecord - longestComment);
    const QByteArray tail = readAt(tailStart, size - tailStart);
    const qsizetype at = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (at < 0 || tail.size() - at < endRecord)
        return std::nullopt;
    quint64 entries = u16(tail, at + 10);
    // A ZIP64 end record, when its locator stands just before: its count holds.
    const QByteArray loc = readAt(tailStart + at - locator, locator);
    if (loc.size() == locator && loc.startsWith(QByteArrayLiteral("PK\x06\x07"))) {
        const quint64 offset = u64(loc, 8);
        const QByteArray record = offset < quint64(size) ? readAt(qint64(offset), 56) : QByteArray();
        if (record.size() == 56 && record.startsWith(QByteArrayLiteral("PK\x06\x06")))
            entries = std::max(entries, u64(record, 32));
    }
    return entries;
}

// Opens the package for reading once its claimed and its real number of
// entries are within the limit; `count` gets the latter.
platform::Status openPackage(const Source& package, ZipHandle& zh, zip_int64_t& count)
{
    using platform::Status;
    if (const auto claimed = claimedEntries(package); claimed && *claimed > quint64(PackageInstaller::MAX_ENTRIES))
        return Status::fail(PackageInstaller::TooManyEntries,
                            QString("the package holds more than %1 entries").arg(PackageInstaller::MAX_ENTRIES));
    if (!zh.open(package))
        return Status::fail(PackageInstaller::NotAZip, "package is not a readable zip");
    count = zip_get_num_entries(zh.zip, 0);
    if (count > PackageInstaller::MAX_ENTRIES)
        return Status::fail(PackageInstaller::TooManyEntries,
                            QString("the package holds more than %1 entries").arg(PackageInstaller::MAX_ENTRIES));
    return {};
}

// Entry `i`'s record, with its name and unpacked size; false where the
// package cannot tell them.
bool statEntry(const ZipHandle& zh, zip_int64_t i, zip_stat_t& st)
{
    zip_stat_init(&st);
    return zip_stat_index(zh.zip, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_NAME)
        && (st.valid & ZIP_STAT_SIZE);
}

QString randomSuffix() { return QString::fromLatin1(platform::crypto::randomBytes(6).toHex()); }

// Copies a folder tree with hard links where the file system allows.
bool linkTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = QDir(from).relativeFilePath(path);
        const QString target = to + "/" + rel;
        if (info.isSymLink())
            continue; // never installed by a package; not carried over
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (rel != PackageInstaller::DIGEST_LIST) {
            if (::link(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0
                && !QFile::copy(path, target))
                return false;
        }
    }
    return true;
}

QJsonObject readDigestList(const QString& moduleFolder)
{
    QFile f(moduleFolder + "/" + PackageInstaller::DIGEST_LIST);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QJsonObject readDigests(const QString& moduleFolder) { return readDigestList(moduleFolder).value("files").toObject(); }

// Held across a swap and its recovery, so a recovery never takes a live
// install's moved-aside folder for an interrupted one.
std::mutex& swapMutex()
{
    static std::mutex m;
    return m;
}

void recoverLocked(const QString& storageRoot, const QString& moduleName)
{
    const QString stagingRoot = storageRoot + "/" + PackageInstaller::STAGING_FOLDER;
    if (!QFileInfo(stagingRoot).isDir())
        return;
    const QString target = storageRoot + "/" + moduleName;
    QFileInfoList aside = QDir(stagingRoot).entryInfoList({moduleName + "-old-*"}, QDir::Dirs | QDir::NoDotAndDotDot,
                                                          QDir::Time);
    // Newest first: one swap at a time leaves at most one, but be sure.
    if (!aside.isEmpty() && !QFileInfo::exists(target))
        QDir().rename(aside.first().absoluteFilePath(), target);
    for (const QString& left : QDir(stagingRoot).entryList({moduleName + "-*"}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(stagingRoot + "/" + left).removeRecursively();
    QDir(storageRoot).rmdir(PackageInstaller::STAGING_FOLDER);
}

QByteArray fileSha256(const QString& path, bool* ok)
{
    *ok = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    QByteArray buf(1 << 18, 0);
    qint64 n;
    while ((n = f.read(buf.data(), buf.size())) > 0)
        EVP_DigestUpdate(ctx, buf.constData(), size_t(n));
    QByteArray out(32, 0);
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()), &len);
    EVP_MD_CTX_free(ctx);
    *ok = n == 0 && f.error() == QFile::NoError;
    return out;
}

struct Shared {
    qint64 done = 0; // under mutex
    qint64 total = 0;
    std::mutex mutex;
    platform::Error failure;
    std::map<QString, QString> digests;
    std::atomic<bool> failed{false};
    const std::function<void(double)>* progress = nullptr;
    std::atomic<qint64> wholeBytes{0}; // held by entries being inflated whole

    bool reserveWhole(qint64 bytes)
    {
        qint64 held = wholeBytes.load();
        while (held + bytes <= WHOLE_INFLATE_BUDGET)
            if (wholeBytes.compare_exchange_weak(held, held + bytes))
                return true;
        return false;
    }

    void fail(const QString& code, const QString& msg)
    {
        std::lock_guard lock(mutex);
        if (!failed.exchange(true))
            failure = {code, msg};
    }
};

// Reads an entry's raw deflate stream (zf opened compressed) and inflates it
// whole into `out`, checking its size and CRC-32 against the directory's.
bool inflateWhole(zip_file_t* zf, const Entry& e,
                  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>& inflater,
                  QByteArray& compressed, QByteArray& out, Shared& shared)
{
    auto corrupt = [&](const char* what) {
        shared.fail(PackageInstaller::CorruptEntry, QString::fromLatin1(what) + e.name);
        return false;
    };
    compressed.resize(e.wholeCompressed);
    qint64 got = 0;
    while (got < e.wholeCompressed) {
        const zip_int64_t n = zip_fread(zf, compressed.data() + got, zip_uint64_t(e.wholeCompressed - got));
        if (n <= 0)
            return corrupt("entry is corrupt: ");
        got += n;
    }
    if (!inflater)
        inflater.reset(libdeflate_alloc_decompressor());
    if (!inflater) {
        shared.fail(PackageInstaller::WriteFailed, "out of memory unpacking " + e.name);
        return false;
    }
    out.resize(e.size);
    size_t length = 0;
    switch (libdeflate_deflate_decompress(inflater.get(), compressed.constData(), size_t(got), out.data(),
                                          size_t(e.size), &length)) {
    case LIBDEFLATE_SUCCESS:
        break;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        return corrupt("entry is larger than declared: ");
    default:
        return corrupt("entry is corrupt: ");
    }
    if (qint64(length) != e.size)
        return corrupt("entry is shorter than declared: ");
    if (libdeflate_crc32(0, out.constData(), length) != e.crc)
        return corrupt("entry is corrupt: ");
    return true;
}

void extractEntries(const Source& package, const std::vector<const Entry*>& entries, const QString& staging,
                    Shared& shared)
{
    ZipHandle zh;
    if (!zh.open(package)) {
        shared.fail(PackageInstaller::NotAZip, "package is not a readable zip");
        return;
    }
    QByteArray buf(1 << 18, 0);
    QByteArray compressed, whole; // reused by this thread's whole entries
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        nullptr, &libdeflate_free_decompressor);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    for (const Entry* e : entries) {
        if (shared.failed)
            break;
        const QString target = staging + "/" + e->name;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target); // a hard link to the installed copy is replaced, never written through
        QFile out(target);
        const qint64 wholeBytes = e->wholeCompressed + e->size;
        const bool inWhole = e->wholeCompressed > 0 && shared.reserveWhole(wholeBytes);
        struct Share {
            Shared* shared;
            qint64 bytes;
            ~Share()
            {
                if (shared)
                    shared->wholeBytes -= bytes;
            }
        } share{inWhole ? &shared : nullptr, wholeBytes};
        zip_file_t* zf = zip_fopen_index(zh.zip, e->index, inWhole ? ZIP_FL_COMPRESSED : 0);
        if (!zf) {
            shared.fail(PackageInstaller::CorruptEntry, "entry cannot be read: " + e->name);
            break;
        }
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(zf);
            shared.fail(PackageInstaller::WriteFailed, "cannot write " + e->name);
            break;
        }
        // Only code is hashed here: the package's own digest, checked before
        // the unpack, already covers every byte, and a library is what is
        // checked again before it runs.
        const bool hashed = PackageInstaller::isCodeFile(e->name);
        if (hashed)
            EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
        qint64 written = 0;
        bool ok = true;
        auto take = [&](const char* data, qint64 n) {
            if (out.write(data, n) != n) {
                shared.fail(PackageInstaller::WriteFailed, "cannot write " + e->name);
                return false;
            }
            if (hashed)
                EVP_DigestUpdate(ctx, data, size_t(n));
            // Counted and reported under one lock: reports from the threads
            // go out in the order of their counts, so they never go back.
            if (shared.progress && *shared.progress && shared.total > 0) {
                std::lock_guard lock(shared.mutex);
                shared.done += n;
                (*shared.progress)(double(shared.done) / double(shared.total));
            }
            return true;
        };
        if (inWhole) {
            ok = inflateWhole(zf, *e, inflater, compressed, whole, shared) && take(whole.constData(), e->size);
            written = ok ? e->size : 0;
            // Small buffers are kept for this thread's next entry; large ones
            // go back now, as their share of the budget does.
            if (wholeBytes > (1 << 20)) {
                compressed = QByteArray();
                whole = QByteArray();
            }
        } else {
            for (;;) {
                const zip_int64_t n = zip_fread(zf, buf.data(), zip_uint64_t(buf.size()));
                if (n < 0) {
                    shared.fail(PackageInstaller::CorruptEntry, "entry is corrupt: " + e->name);
                    ok = false;
                    break;
                }
                if (n == 0)
                    break;
                written += n;
                if (written > e->size) {
                    shared.fail(PackageInstaller::CorruptEntry, "entry is larger than declared: " + e->name);
                    ok = false;
                    break;
                }
                if (!take(buf.constData(), n)) {
                    ok = false;
                    break;
                }
            }
        }
        if (ok && written != e->size) {
            shared.fail(PackageInstaller::CorruptEntry, "entry is shorter than declared: " + e->name);
            ok = false;
        }
        if (ok && !out.flush()) {
            shared.fail(PackageInstaller::WriteFailed, "cannot write " + e->name);
            ok = false;
        }
        out.close();
        if (!ok)
            break;
        if (!hashed)
            continue;
        QByteArray digest(32, 0);
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx, reinterpret_cast<unsigned char*>(digest.data()), &len);
        std::lock_guard lock(shared.mutex);
        shared.digests[e->name] = QString::fromLatin1(digest.toHex());
    }
    EVP_MD_CTX_free(ctx);
}

// A link or special file is refused whatever system the entry says made it:
// the Unix mode in the high half of the external attributes is honoured by
// unpackers whatever the marking, and a Windows reparse point is a link.
platform::Status checkEntryKind(zip_t* zip, zip_uint64_t index, bool isDir)
{
    using platform::Status;
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attr) != 0)
        return Status::fail(PackageInstaller::CorruptEntry, "entry attributes cannot be read");
    const mode_t type = mode_t(attr >> 16) & S_IFMT;
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
        return Status::fail(PackageInstaller::UnsafeEntry, "entry is a link or special file");
    if (type == S_IFDIR && !isDir)
        return Status::fail(PackageInstaller::UnsafeEntry, "directory entry without a trailing slash");
    constexpr zip_uint32_t reparsePoint = 0x400; // FILE_ATTRIBUTE_REPARSE_POINT
    if (opsys != ZIP_OPSYS_UNIX && (attr & reparsePoint))
        return Status::fail(PackageInstaller::UnsafeEntry, "entry is a link");
    return {};
}

// The module file's library: "" when the file is missing, not a JSON object
// or names no library inside the module's folder.
QString moduleLibrary(const QString& folder, const QString& moduleName)
{
    QFile f(folder + "/" + moduleName + ".json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QString swfPath = doc.object().value("swfPath").toString();
    const QString prefix = moduleName + "/";
    if (!doc.isObject() || !swfPath.startsWith(prefix) || !PackageInstaller::isCodeFile(swfPath)
        || !PackageInstaller::checkEntryName(swfPath.mid(prefix.size())).ok())
        return {};
    return swfPath.mid(prefix.size());
}

// Whether an installed folder holds a module that loads: a module file whose
// library is there and in the digest list.
bool moduleLoads(const QString& folder, const QString& moduleName, const QJsonObject& digests)
{
    const QString library = moduleLibrary(folder, moduleName);
    return !library.isEmpty() && digests.contains(library) && QFileInfo(folder + "/" + library).isFile();
}

// The same of the staging folder, as a refusal; with `brought`, the module
// file and library must be among the package's own entries.
platform::Status checkModuleLoads(const QString& staging, const QString& moduleName, const QJsonObject& digests,
                                  const std::set<QString>* brought)
{
    const QString moduleFile = moduleName + ".json";
    const QString library = moduleLibrary(staging, moduleName);
    if (library.isEmpty())
        return platform::Status::fail(PackageInstaller::Incomplete,
                                      "after the install " + moduleFile + " would name no module library");
    if (brought && (!brought->count(moduleFile) || !brought->count(library)))
        return platform::Status::fail(PackageInstaller::Incomplete, "the package lacks its module library " + library);
    if (!digests.contains(library) || !QFileInfo(staging + "/" + library).isFile())
        return platform::Status::fail(PackageInstaller::Incomplete,
                                      "after the install the module library " + library + " would be missing");
    return {};
}

} // namespace

platform::Status PackageInstaller::checkEntryName(const QString& rawName)
{
    auto refuse = [](const char* why) { return platform::Status::fail(UnsafeEntry, QString::fromLatin1(why)); };
    QString name = rawName;
    if (name.endsWith('/'))
        name.chop(1);
    if (name.isEmpty())
        return refuse("empty entry name");
    if (name.contains('\\'))
        return refuse("entry name holds a backslash");
    for (const QChar c : name) {
        // Control characters (NUL, line breaks, escapes) and the marks that
        // reorder text, which make a name show as another.
        if (c.category() == QChar::Other_Control)
            return refuse("entry name holds a control character");
        if (c.direction() == QChar::DirLRE || c.direction() == QChar::DirRLE || c.direction() == QChar::DirLRO
            || c.direction() == QChar::DirRLO || c.direction() == QChar::DirPDF || c.direction() == QChar::DirLRI
            || c.direction() == QChar::DirRLI || c.direction() == QChar::DirFSI || c.direction() == QChar::DirPDI
            || c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C))
            return refuse("entry name holds a bidirectional formatting character");
    }
    if (name.startsWith('/'))
        return refuse("absolute entry name");
    if (name.size() >= 2 && name[1] == ':')
        return refuse("entry name with a drive letter");
    for (const QString& part : name.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return refuse("entry name with an empty, \".\" or \"..\" part");
    }
    // Compared without case: on a file system that ignores it, ".Mirvo-Digests.json"
    // would replace the digest list.
    const QString first = name.section('/', 0, 0);
    if (first.compare(QLatin1String(DIGEST_LIST), Qt::CaseInsensitive) == 0
        || first.compare(QLatin1String(STAGING_FOLDER), Qt::CaseInsensitive) == 0)
        return refuse("entry name reserved by the installer");
    return {};
}

bool PackageInstaller::isCodeFile(const QString& name)
{
    static const QRegularExpression code(R"((\.so(\.\d+)*|\.dll|\.dylib)$)", QRegularExpression::CaseInsensitiveOption);
    return code.match(name).hasMatch();
}

platform::Status PackageInstaller::install(const QByteArray& package, const QString& storageRoot,
                                           const QString& moduleName, const Options& options,
                                           const std::function<void(double)>& progress)
{
    return installFrom(Source{&package, {}}, storageRoot, moduleName, options, progress);
}

platform::Status PackageInstaller::installFile(const QString& packageFile, const QString& storageRoot,
                                               const QString& moduleName, const Options& options,
                                               const std::function<void(double)>& progress)
{
    return installFrom(Source{nullptr, packageFile}, storageRoot, moduleName, options, progress);
}

platform::Status PackageInstaller::installFrom(const Source& package, const QString& storageRoot,
                                               const QString& moduleName, const Options& options,
                                               const std::function<void(double)>& progress)
{
    using platform::Status;
    const QString target = platform::AppFolders::resolveInside(storageRoot, moduleName);
    if (target.isEmpty() || moduleName.contains('/') || moduleName.isEmpty())
        return Status::fail(UnsafeEntry, "module folder name is not acceptable");

    // 1. Read and check every entry before anything is written.
    ZipHandle zh;
    zip_int64_t count = 0;
    if (const Status opened = openPackage(package, zh, count); !opened)
        return opened;
    std::vector<Entry> entries;
    std::set<QString> names;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (!statEntry(zh, i, st))
            return Status::fail(CorruptEntry, "entry cannot be read");
        const QString name = QString::fromUtf8(st.name);
        if (const Status checked = checkEntryName(name); !checked)
            return Status::fail(UnsafeEntry, checked.message() + ": " + name);
        // A name without the UTF-8 mark is read as code page 437, which shows
        // control bytes as symbols: the bytes themselves are checked too.
        const char* raw = zip_get_name(zh.zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            return Status::fail(CorruptEntry, "entry cannot be read");
        for (const char* c = raw; *c; ++c)
            if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
                return Status::fail(UnsafeEntry, "entry name holds a control character: " + name);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Status::fail(UnsafeEntry, "encrypted entry: " + name);
        const bool isDir = name.endsWith('/');
        if (const Status kind = checkEntryKind(zh.zip, zip_uint64_t(i), isDir); !kind)
            return Status::fail(kind.code(), kind.message() + ": " + name);
        // Two entries of one name would be written at once by two threads.
        if (!names.insert(isDir ? name.chopped(1) : name).second)
            return Status::fail(DuplicateEntry, "entry name repeats: " + name);
        if (!options.allowCode && !isDir && isCodeFile(name))
            return Status::fail(CodeNotAllowed, "package holds code: " + name);
        total += qint64(st.size);
        if (st.size > zip_uint64_t(options.maxUnpackedBytes) || total > options.maxUnpackedBytes)
            return Status::fail(TooLarge, "unpacked size exceeds the limit");
        Entry entry{zip_uint64_t(i), isDir ? name.chopped(1) : name, isDir, qint64(st.size)};
        constexpr auto wholeFields = ZIP_STAT_COMP_METHOD | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
        if (!isDir && (st.valid & wholeFields) == wholeFields && st.comp_method == ZIP_CM_DEFLATE
            && st.size <= zip_uint64_t(WHOLE_INFLATE_LIMIT) && st.comp_size > 0
            && st.comp_size <= zip_uint64_t(WHOLE_INFLATE_LIMIT)) {
            entry.wholeCompressed = qint64(st.comp_size);
            entry.crc = st.crc;
        }
        entries.push_back(std::move(entry));
    }
    // Folders alone change nothing a module loads: such a package is no update.
    if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return !e.isDir; }))
        return Status::fail(Incomplete, "the package holds no file");
    const QString moduleFile = moduleName + ".json";
    if (options.full && options.codeModule && !names.count(moduleFile))
        return Status::fail(Incomplete, "the package lacks its module file " + moduleFile);

    // Nothing below runs beside another swap or a recovery.
    std::lock_guard swapLock(swapMutex());
    recoverLocked(storageRoot, moduleName);
    const QJsonObject oldList = readDigestList(target);
    if (options.patchesVersion > 0) {
        const QJsonValue recorded = oldList.value("version");
        if (!QFileInfo(target).isDir() || oldList.isEmpty())
            return Status::fail(NoBase, "the version this patch applies to is not installed");
        if (!recorded.isUndefined() && recorded.toInt() != options.patchesVersion)
            return Status::fail(NoBase, QString("the patch applies to version %1, version %2 is installed")
                                            .arg(options.patchesVersion)
                                            .arg(recorded.toInt()));
    }

    // 2. Staging folder: a copy of the installed folder.
    const QString stagingRoot = storageRoot + "/" + STAGING_FOLDER;
    const QString staging = stagingRoot + "/" + moduleName + "-" + randomSuffix();
    auto abandon = [&](platform::Error error) {
        QDir(staging).removeRecursively();
        QDir(storageRoot).rmdir(STAGING_FOLDER);
        return Status(std::move(error));
    };
    const QJsonObject oldDigests = oldList.value("files").toObject();
    if (QFileInfo(target).isDir() ? !linkTree(target, staging) : !QDir().mkpath(staging))
        return abandon({WriteFailed, "cannot prepare the staging folder"});

    // 3. Unpack, spreading the files over a few threads by size.
    Shared shared;
    shared.total = total;
    shared.progress = &progress;
    std::vector<const Entry*> files;
    for (const Entry& e : entries) {
        if (e.isDir) {
            if (!QDir().mkpath(staging + "/" + e.name))
                return abandon({WriteFailed, "cannot create " + e.name});
        } else {
            files.push_back(&e);
        }
    }
    int threads = options.threads > 0 ? options.threads : platform::Worker::threads();
    threads = std::max(1, std::min<int>(threads, int(files.size())));
    std::vector<std::vector<const Entry*>> parts(size_t(std::max(threads, 1)));
    std::vector<qint64> load(parts.size(), 0);
    std::vector<const Entry*> bySize = files;
    std::sort(bySize.begin(), bySize.end(), [](const Entry* a, const Entry* b) { return a->size > b->size; });
    for (const Entry* e : bySize) {
        const size_t k = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        parts[k].push_back(e);
        load[k] += e->size;
    }
    if (parts.size() == 1) {
        extractEntries(package, parts[0], staging, shared);
    } else {
        platform::Worker::forEach(parts.size(), [&](size_t k) { extractEntries(package, parts[k], staging, shared); });
    }
    if (shared.failed)
        return abandon(shared.failure);

    // 4. Digest list of the module's code: the old digests of libraries the
    // package left alone, the new ones of those it brought.
    QJsonObject digests;
    for (auto it = oldDigests.begin(); it != oldDigests.end(); ++it)
        if (isCodeFile(it.key()) && !names.count(it.key()) && QFileInfo(staging + "/" + it.key()).isFile())
            digests.insert(it.key(), it.value());
    for (const auto& [name, hex] : shared.digests)
        digests.insert(name, hex);
    QJsonObject list;
    list.insert("files", digests);
    if (options.version > 0)
        list.insert("version", options.version);
    else if (oldList.contains("version"))
        list.insert("version", oldList.value("version"));
    // What a module needs to load is there (it was before, or the caller
    // says the module is code); a full package brings it itself.
    if (options.codeModule || moduleLoads(target, moduleName, oldDigests)) {
        const std::set<QString>* brought = options.full ? &names : nullptr;
        if (const Status loads = checkModuleLoads(staging, moduleName, digests, brought); !loads)
            return abandon(loads.error());
    }
    if (!platform::writeFileAtomically(staging + "/" + DIGEST_LIST, QJsonDocument(list).toJson(QJsonDocument::Compact)))
        return abandon({WriteFailed, "cannot write the digest list"});

    // 5. Swap in by rename; the previous folder comes back on failure. A kill
    // at any step leaves either folder whole, which the next start finds
    // (recoverInterruptedInstall, ConfigData::settleModule).
    const int toVersion = int(list.value("version").toInt());
    auto step = [&](const char* name) {
        if (const StepHook& hook = stepHook())
            hook(name, moduleName, toVersion);
    };
    step(BEFORE_SWAP);
    const bool hadTarget = QFileInfo::exists(target);
    const QString old = stagingRoot + "/" + moduleName + "-old-" + randomSuffix();
    if (hadTarget && !QDir().rename(target, old))
        return abandon({WriteFailed, "cannot move the installed folder aside"});
    if (hadTarget)
        step(BETWEEN_RENAMES);
    if (!QDir().rename(staging, target)) {
        if (hadTarget)
            QDir().rename(old, target);
        return abandon({WriteFailed, "cannot swap in the new folder"});
    }
    step(AFTER_SWAP);
    if (hadTarget)
        QDir(old).removeRecursively();
    QDir(storageRoot).rmdir(STAGING_FOLDER);
    return {};
}

platform::Result<qint64> PackageInstaller::declaredUnpackedSize(const QByteArray& package)
{
    return declaredSize(Source{&package, {}});
}

platform::Result<qint64> PackageInstaller::declaredUnpackedSize(const QString& packageFile)
{
    return declaredSize(Source{nullptr, packageFile});
}

platform::Result<std::vector<std::pair<QString, QByteArray>>>
PackageInstaller::readEntries(const QString& packageFile, const std::function<bool(const QString&)>& wanted,
                              qint64 maxBytes)
{
    using Entries = std::vector<std::pair<QString, QByteArray>>;
    using Read = platform::Result<Entries>;
    ZipHandle zh;
    zip_int64_t count = 0;
    if (const platform::Status opened = openPackage(Source{nullptr, packageFile}, zh, count); !opened)
        return Read::fail(opened.code(), opened.message());
    Entries read;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (!statEntry(zh, i, st))
            return Read::fail(CorruptEntry, "entry cannot be read");
        const QString name = QString::fromUtf8(st.name);
        if (!checkEntryName(name).ok() || !wanted(name) || st.size > zip_uint64_t(maxBytes))
            continue;
        zip_file_t* zf = zip_fopen_index(zh.zip, zip_uint64_t(i), 0);
        if (!zf)
            return Read::fail(CorruptEntry, "entry cannot be read: " + name);
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = st.size ? zip_fread(zf, bytes.data(), st.size) : 0;
        zip_fclose(zf);
        if (got != zip_int64_t(st.size))
            return Read::fail(CorruptEntry, "entry cannot be read: " + name);
        read.emplace_back(name, std::move(bytes));
    }
    return read;
}

platform::Result<qint64> PackageInstaller::declaredSize(const Source& package)
{
    using Size = platform::Result<qint64>;
    ZipHandle zh;
    zip_int64_t count = 0;
    if (const platform::Status opened = openPackage(package, zh, count); !opened)
        return Size::fail(opened.code(), opened.message());
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (!statEntry(zh, i, st))
            return Size::fail(CorruptEntry, "entry cannot be read");
        if (st.size > zip_uint64_t(std::numeric_limits<qint64>::max() - total))
            return Size::fail(TooLarge, "unpacked size exceeds the limit");
        total += qint64(st.size);
    }
    return total;
}

void PackageInstaller::recoverInterruptedInstall(const QString& storageRoot, const QString& moduleName)
{
    if (moduleName.isEmpty() || moduleName.contains('/') || moduleName.startsWith('.'))
        return;
    std::lock_guard lock(swapMutex());
    recoverLocked(storageRoot, moduleName);
}

PackageInstaller::StepHook& PackageInstaller::stepHook()
{
    static StepHook hook;
    return hook;
}

int PackageInstaller::installedVersion(const QString& storageRoot, const QString& moduleName)
{
    const QString folder = platform::AppFolders::resolveInside(storageRoot, moduleName);
    if (folder.isEmpty() || moduleName.contains('/') || !QFileInfo(folder + "/" + DIGEST_LIST).isFile())
        return 0;
    const QJsonValue version = readDigestList(folder).value("version");
    return version.isDouble() && version.toInt() >= 1 ? version.toInt() : -1;
}

platform::Status PackageInstaller::verifyInstalledFolder(const QString& storageRoot, const QString& moduleName)
{
    const QString folder = platform::AppFolders::resolveInside(storageRoot, moduleName);
    if (folder.isEmpty() || moduleName.contains('/'))
        return platform::Status::fail(Unverified, "not a module folder");
    const QJsonObject list = readDigestList(folder);
    if (list.isEmpty())
        return platform::Status::fail(Unverified, "the folder has no digest list");
    const QJsonObject digests = list.value("files").toObject();
    for (auto it = digests.begin(); it != digests.end(); ++it) {
        bool ok = false;
        const QString file = platform::AppFolders::resolveInside(folder, it.key());
        const QByteArray digest = file.isEmpty() ? QByteArray() : fileSha256(file, &ok);
        if (!ok || QString::fromLatin1(digest.toHex()) != it.value().toString())
            return platform::Status::fail(Unverified, "does not match its recorded digest: " + it.key());
    }
    return {};
}

platform::Status PackageInstaller::verifyInstalledFile(const QString& storageRoot, const QString& storagePath)
{
    auto refuse = [](const char* why) { return platform::Status::fail(Unverified, QString::fromLatin1(why)); };
    const QString full = platform::AppFolders::resolveInside(storageRoot, storagePath);
    const QStringList parts = storagePath.split('/', Qt::SkipEmptyParts);
    if (full.isEmpty() || parts.size() < 2)
        return refuse("path is not inside a module folder");
    const QString folder = storageRoot + "/" + parts.first();
    const QString rel = parts.mid(1).join('/');
    const QString expected = readDigests(folder).value(rel).toString();
    if (expected.isEmpty())
        return refuse("file is not in the module's digest list");
    bool ok = false;
    const QByteArray digest = fileSha256(full, &ok);
    if (!ok)
        return refuse("file cannot be read");
    if (QString::fromLatin1(digest.toHex()) != expected)
        return refuse("file does not match its recorded digest");
    return {};
}

namespace {
// The identity of a file on disk; false when it cannot be read.
bool fileIdentity(const QString& path, PackageInstaller::VerifiedFile& id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}
// Whether `path` is still the file whose identity `was` holds.
bool stillTheFile(const QString& path, const PackageInstaller::VerifiedFile& was)
{
    PackageInstaller::VerifiedFile now;
    return was.size >= 0 && fileIdentity(path, now) && now.device == was.device && now.inode == was.inode &&
           now.size == was.size && now.modifiedNs == was.modifiedNs;
}
} // namespace

PackageInstaller::VerifiedFile PackageInstaller::verifyAhead(const QString& storagePath, bool loadToo)
{
    VerifiedFile v;
    v.storagePath = storagePath;
    const QString stored = platform::AppFolders::storagePath(storagePath);
    // The identity first: a file replaced while it is hashed no longer
    // matches it and is checked again at the load.
    if (stored.isEmpty() || !fileIdentity(stored, v)) {
        v.status = platform::Status::fail(Unverified, "file cannot be read");
        return v;
    }
    v.status = verifyInstalledFile(platform::AppFolders::applicationStorageDirectory(), storagePath);
    // The library is also loaded here, off the event loop's thread, with the
    // flags its load uses (mapped, relocated, its static data made): that
    // load then finds it in place. Only while the file is the one hashed.
    if (loadToo && v.status && stillTheFile(stored, v))
        (void)::dlopen(QFile::encodeName(stored).constData(), RTLD_LAZY | RTLD_LOCAL); // never closed, as loaded modules
    return v;
}

platform::Result<QFunctionPointer> PackageInstaller::loadModuleEntry(const QString& storagePath, const char* entryName,
                                                                    bool allowApplicationFolder, const VerifiedFile* ahead)
{
    using Entry = platform::Result<QFunctionPointer>;
    const QString storageRoot = platform::AppFolders::applicationStorageDirectory();
    const QString stored = platform::AppFolders::storagePath(storagePath);
    QString file;
    if (!storagePath.isEmpty() && !stored.isEmpty() && QFileInfo(stored).isFile()) {
        const bool same = ahead && ahead->storagePath == storagePath && stillTheFile(stored, *ahead);
        const platform::Status verified = same ? ahead->status : verifyInstalledFile(storageRoot, storagePath);
        if (!verified)
            return Entry::fail(Unverified, "module library refused: " + verified.message());
        file = stored;
    } else if (allowApplicationFolder && !storagePath.isEmpty()) {
        file = platform::AppFolders::applicationPath(storagePath);
    }
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return Entry::fail(NotFound, "module library not found");
    static std::vector<std::unique_ptr<QLibrary>> loaded; // never unloaded
    auto lib = std::make_unique<QLibrary>(file);
    // Symbols bind on first call: a hub or game library has thousands the
    // first frame never needs.
    lib->setLoadHints({});
    QFunctionPointer entry = lib->resolve(entryName);
    if (!entry)
        return Entry::fail(LoadFailed, "module library does not load: " + lib->errorString());
    loaded.push_back(std::move(lib));
    return entry;
}

} // namespace mirvo
