// mirvo-pack: builds a module package (zip) from a module's folder and signs
// it with the package signing key (detached <package>.sig, Ed25519).
//
//   mirvo-pack --module M --version V [--from F | --resource]
//              --source DIR [--library FILE [--store-library]] --key PRIVATE.pem
//              --output OUT.zip
//
// A resource package's signature is bound to its file name (OUT.zip's), the
// name it is fetched under.
//
// Entries are the files below DIR, relative to it (the module's folder). With
// --library the library is packed as lib<M>_<V>.so and the module file
// <M>.json (which must be in DIR) gets swfPath "<M>/lib<M>_<V>.so": every
// version of a library has its own file name, since a loaded library is never
// replaced in place. --store-library stores it uncompressed (a first copy
// inside the application, which the application's own package compresses):
// a first run then copies it instead of inflating it. Timestamps are fixed so equal inputs give equal packages.
#include "general/delivery/PackageSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

#include <cstdio>
#include <map>

namespace {

int fail(const QString& msg)
{
    std::fprintf(stderr, "mirvo-pack: %s\n", qPrintable(msg));
    return 1;
}

QByteArray readAll(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QMap<QString, QString> opt;
    bool resource = false;
    bool storeLibrary = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--resource")
            resource = true;
        else if (args[i] == "--store-library")
            storeLibrary = true;
        else if (args[i].startsWith("--") && i + 1 < args.size()) {
            opt[args[i].mid(2)] = args[i + 1];
            ++i;
        }
        else
            return fail("unexpected argument " + args[i]);
    }
    const QString module = opt.value("module");
    if (module.isEmpty() || !QRegularExpression("^[A-Za-z0-9_]+$").match(module).hasMatch())
        return fail("--module must match [A-Za-z0-9_]+");
    if (!opt.contains("source") || !opt.contains("key") || !opt.contains("output"))
        return fail("--source, --key and --output are required");
    const int version = opt.value("version", "0").toInt();
    const int from = opt.value("from", "0").toInt();
    if (!resource && version < 1)
        return fail("--version must be 1 or more");
    if (resource && opt.contains("library"))
        return fail("a resource package carries no code");
    if (storeLibrary && !opt.contains("library"))
        return fail("--store-library needs --library");

    mirvo::PackageIdentity id = resource ? mirvo::PackageIdentity::resource(module, QFileInfo(opt["output"]).fileName())
        : opt.contains("from")           ? mirvo::PackageIdentity::update(module, from, version)
                                         : mirvo::PackageIdentity::full(module, version);

    // Collect the entries (sorted for a stable package).
    std::map<QString, QByteArray> entries;
    const QDir source(opt["source"]);
    if (!source.exists())
        return fail("no folder " + source.path());
    QDirIterator it(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            return fail("links are not packed: " + path);
        bool ok = false;
        entries[source.relativeFilePath(path)] = readAll(path, &ok);
        if (!ok)
            return fail("cannot read " + path);
    }
    QString libName;
    if (opt.contains("library")) {
        bool ok = false;
        const QByteArray lib = readAll(opt["library"], &ok);
        if (!ok)
            return fail("cannot read " + opt["library"]);
        libName = QString("lib%1_%2.so").arg(module).arg(version);
        entries[libName] = lib;
        const QString moduleFile = module + ".json";
        auto mf = entries.find(moduleFile);
        if (mf == entries.end())
            return fail("the module file " + moduleFile + " must be in the source folder");
        QJsonParseError err;
        QJsonObject o = QJsonDocument::fromJson(mf->second, &err).object();
        if (err.error != QJsonParseError::NoError)
            return fail("the module file is not JSON: " + err.errorString());
        o.insert("swfPath", module + "/" + libName);
        mf->second = QJsonDocument(o).toJson(QJsonDocument::Indented);
    }

    // Write the zip in memory.
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr) : nullptr;
    if (!zip)
        return fail("cannot create the zip");
    zip_source_keep(buffer);
    const time_t fixedTime = 1577836800; // 2020-01-01
    for (const auto& [name, bytes] : entries) {
        zip_source_t* src = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t idx = src ? zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0)
            return fail("cannot add " + name);
        zip_file_set_mtime(zip, zip_uint64_t(idx), fixedTime, 0);
        zip_file_set_external_attributes(zip, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, (0100644u) << 16);
        const bool stored = name.endsWith(".png") || name.endsWith(".jpg") || name.endsWith(".zip")
            || (storeLibrary && name == libName);
        zip_set_file_compression(zip, zip_uint64_t(idx), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(zip) != 0)
        return fail("cannot write the zip");
    QByteArray package;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        package.resize(qsizetype(size));
        zip_source_read(buffer, package.data(), zip_uint64_t(size));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (package.isEmpty())
        return fail("empty package");

    bool ok = false;
    const QByteArray key = readAll(opt["key"], &ok);
    if (!ok)
        return fail("cannot read the signing key");
    const auto sig = mirvo::PackageSignature::sign(key, id, package);
    if (!sig)
        return fail("signing failed: " + sig.message());
    const QString out = opt["output"];
    if (!writeAll(out, package) || !writeAll(out + ".sig", *sig))
        return fail("cannot write " + out);
    return 0;
}
