#pragma once

#include "platform/runtime/Result.h"

#include <QtGlobal>

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace mirvo {

// Unpacks a verified package into a module's folder of application storage
// without ever leaving a half-installed module behind:
//  - every entry name is checked first (relative, no "..", no absolute path,
//    no backslash or drive letter, no control or bidirectional formatting
//    character, not the installer's own names in any case, no link or special
//    file whatever system the entry says made it, no encrypted entry) and the
//    number of entries and the unpacked total are bounded; one bad entry
//    refuses the whole package before anything is written;
//  - what the folder holds after the install must still load (checked in the
//    staging folder, before the swap): a module that loaded before, or one
//    the caller says is code, keeps a module file naming its library;
//  - the package is unpacked into a staging folder that starts as a copy of
//    the installed folder (hard links), so files the package does not hold
//    stay, then swapped in by rename;
//  - a SHA-256 list of the module's code (its libraries) is written with it,
//    checked again before a module library is loaded (verifyInstalledFile);
//    nothing else is hashed at the unpack: the package's digest, checked
//    before, covers every byte once;
//  - a swap cut short between its two renames (the process killed) is put
//    right by recoverInterruptedInstall: the moved-aside folder comes back.
// The work is synchronous and may run on a worker thread; `progress` is
// called from the thread doing the work.
class PackageInstaller {
public:
    // Error codes of install.
    static inline const QString NotAZip = QStringLiteral("NotAZip");
    static inline const QString UnsafeEntry = QStringLiteral("UnsafeEntry");
    static inline const QString TooLarge = QStringLiteral("TooLarge");
    static inline const QString CodeNotAllowed = QStringLiteral("CodeNotAllowed");
    static inline const QString CorruptEntry = QStringLiteral("CorruptEntry");
    static inline const QString WriteFailed = QStringLiteral("WriteFailed"); // may pass: worth a restart
    static inline const QString DuplicateEntry = QStringLiteral("DuplicateEntry");
    static inline const QString Incomplete = QStringLiteral("Incomplete"); // no file, or a module left unable to load
    static inline const QString TooManyEntries = QStringLiteral("TooManyEntries");
    static inline const QString NoBase = QStringLiteral("NoBase");         // a patch for a version that is not installed
    // Error codes of verifyInstalledFile and loadModuleEntry.
    static inline const QString Unverified = QStringLiteral("Unverified");
    static inline const QString NotFound = QStringLiteral("NotFound");
    static inline const QString LoadFailed = QStringLiteral("LoadFailed");

    struct Options {
        bool allowCode = true; // false: entries that are module libraries refuse the package
        qint64 maxUnpackedBytes = defaultMaxUnpackedBytes();
        int threads = 0; // 0: chosen from the machine
        // The module is code the hub loads (a script game's package is not):
        // after the install its folder holds `<M>.json`, a JSON object whose
        // `swfPath` names a module library of the folder's digest list. A
        // full package must bring both itself.
        bool codeModule = false;
        // A whole package of the module (else a patch or a resource package).
        bool full = false;
        // > 0: the package is a patch from this version, applied only over a
        // folder holding it (the version its digest list records).
        int patchesVersion = 0;
        // Recorded in the digest list (0: the folder's recorded version stays).
        int version = 0;
    };

    static constexpr const char* DIGEST_LIST = ".mirvo-digests.json";
    static constexpr const char* STAGING_FOLDER = ".staging";

    static qint64 defaultMaxUnpackedBytes() { return qint64(1) << 30; }
    // The most entries a package may hold: this system's modules hold tens of
    // files, a large game a few thousand. A package with more is refused
    // before its entries are read.
    static constexpr qint64 MAX_ENTRIES = 10000;

    static platform::Status install(const QByteArray& package, const QString& storageRoot, const QString& moduleName,
                                    const Options& options, const std::function<void(double)>& progress = {});

    // The same for a package file, which is read as the entries are unpacked
    // and never held in memory whole.
    static platform::Status installFile(const QString& packageFile, const QString& storageRoot,
                                        const QString& moduleName, const Options& options,
                                        const std::function<void(double)>& progress = {});

    // The unpacked total the package's entries declare.
    static platform::Result<qint64> declaredUnpackedSize(const QByteArray& package);
    static platform::Result<qint64> declaredUnpackedSize(const QString& packageFile);

    // The entries of a package file that `wanted` takes by name, in the
    // package's order, each read whole when it unpacks to at most `maxBytes`
    // (a larger one is left out). Nothing is written.
    static platform::Result<std::vector<std::pair<QString, QByteArray>>>
    readEntries(const QString& packageFile, const std::function<bool(const QString&)>& wanted, qint64 maxBytes);

    // A swap interrupted between its renames leaves the module's folder moved
    // aside in the staging folder with no folder in its place: moves it back
    // and drops the other leftovers of that module's installs. Run before an
    // install and before a module is loaded (ConfigData::settleModule).
    static void recoverInterruptedInstall(const QString& storageRoot, const QString& moduleName);
    // The version the module's folder holds, as its digest list records it:
    // 0 when there is no folder or no digest list, -1 when the list records
    // no version.
    static int installedVersion(const QString& storageRoot, const QString& moduleName);
    // Ok when every library the module's digest list names is there with its
    // digest; Unverified (and the first that is not) otherwise.
    static platform::Status verifyInstalledFolder(const QString& storageRoot, const QString& moduleName);

    // The steps of an install's commit, in order: BEFORE_SWAP (the staging
    // folder is complete), BETWEEN_RENAMES (the installed folder is moved
    // aside; only when there was one), AFTER_SWAP (the new folder is in; the
    // old one not yet removed); and, from ConfigData, BEFORE_RECORD and
    // AFTER_RECORD around the write of a module's new version.
    static constexpr const char* BEFORE_SWAP = "before-swap";
    static constexpr const char* BETWEEN_RENAMES = "between-renames";
    static constexpr const char* AFTER_SWAP = "after-swap";
    static constexpr const char* BEFORE_RECORD = "before-record";
    static constexpr const char* AFTER_RECORD = "after-record";
    // Tests only: called at each of those steps with the module and the
    // version it is being moved to (so a test can end the process there).
    using StepHook = std::function<void(const char* step, const QString& moduleName, int version)>;
    static StepHook& stepHook();

    // Ok when the entry name is acceptable, else UnsafeEntry and why not.
    static platform::Status checkEntryName(const QString& name);
    static bool isCodeFile(const QString& name);

    // Ok when the file at `storagePath` (relative to the storage root, its
    // first part being the module's folder) is listed in that folder's digest
    // list (a module library) with the digest it has now; Unverified (and
    // why) otherwise.
    static platform::Status verifyInstalledFile(const QString& storageRoot, const QString& storagePath);

    // Loads a module library and resolves its entry point. A library in
    // storage is loaded only when it matches its digest list (else
    // Unverified); one missing there is taken from the application folder when
    // `allowApplicationFolder` (else NotFound). A library that does not load or
    // lacks the entry is LoadFailed. Libraries stay loaded for the life of the
    // process.
    //
    // `ahead` is a check of the same file made earlier (verifyAhead, on a
    // worker thread while the network is busy): taken in place of hashing
    // again when the file is still the one it hashed (same inode, size and
    // modification time); otherwise the file is checked here as usual.
    struct VerifiedFile {
        QString storagePath;
        platform::Status status;
        quint64 device = 0, inode = 0;
        qint64 size = -1, modifiedNs = -1;
    };
    static platform::Result<QFunctionPointer> loadModuleEntry(const QString& storagePath, const char* entryName,
                                                              bool allowApplicationFolder,
                                                              const VerifiedFile* ahead = nullptr);
    // verifyInstalledFile for the storage root in force, with the file's
    // identity when it was hashed. Safe on any thread. With `loadToo`, a
    // library that verified and is still the file hashed is loaded there
    // too, as loadModuleEntry would load it: its static data must not need
    // the event loop's thread.
    static VerifiedFile verifyAhead(const QString& storagePath, bool loadToo = false);

    struct Source;

private:
    static platform::Status installFrom(const Source& package, const QString& storageRoot, const QString& moduleName,
                                        const Options& options, const std::function<void(double)>& progress);
    static platform::Result<qint64> declaredSize(const Source& package);
};

} // namespace mirvo
