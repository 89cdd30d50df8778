#include "platform/runtime/SharedStore.h"

#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStorageInfo>

#include <map>
#include <memory>

namespace platform {

namespace {
std::map<QString, std::unique_ptr<SharedStore>>& registry()
{
    static auto* r = new std::map<QString, std::unique_ptr<SharedStore>>;
    return *r;
}

QJsonObject readObjectFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    auto obj = json::parseObject(f.readAll());
    if (!obj) {
        qWarning().noquote() << "store file is not readable JSON, starting empty:" << QFileInfo(path).fileName();
        return {};
    }
    return *obj;
}
} // namespace

QString safeFileName(const QString& name)
{
    bool plain = !name.isEmpty() && name != "." && name != "..";
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '_' && c != '-' && c != '.')
            plain = false;
    if (plain)
        return name;
    return "x_" + QString::fromLatin1(name.toUtf8().toHex());
}

Status writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Status::fail(WriteFailed, "cannot open " + QFileInfo(path).fileName() + ": " + f.errorString());
    if (ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return Status::fail(WriteFailed, "cannot write " + QFileInfo(path).fileName() + ": " + why);
    }
    if (!f.commit())
        return Status::fail(WriteFailed, "cannot replace " + QFileInfo(path).fileName() + ": " + f.errorString());
    if (ownerOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

SharedStore::SharedStore(const QString& name, const QString& path) : m_name(name), m_path(path) { load(); }

void SharedStore::load() { m_data = readObjectFile(m_path); }

SharedStore& SharedStore::get(const QString& name)
{
    const QString path = AppFolders::applicationStorageDirectory() + "/stores/" + safeFileName(name) + ".json";
    auto& r = registry();
    auto it = r.find(path);
    if (it == r.end())
        it = r.emplace(path, std::make_unique<SharedStore>(name, path)).first;
    return *it->second;
}

void SharedStore::flushAll()
{
    for (auto& [path, store] : registry()) {
        const Status flushed = store->flush();
        if (!flushed)
            qWarning().noquote() << "store" << store->name() << "could not be written:" << flushed.message();
    }
}

void SharedStore::resetAll()
{
    // Kept alive (leaked on purpose) so references held by callers stay
    // valid; they now point at a store nobody else opens.
    for (auto& [path, store] : registry())
        store.release();
    registry().clear();
}

Status SharedStore::flush(qint64 minDiskSpace)
{
    const QString dir = QFileInfo(m_path).absolutePath();
    QDir().mkpath(dir);
    if (minDiskSpace > 0) {
        const QStorageInfo info(dir);
        if (info.isValid() && info.bytesAvailable() >= 0 && info.bytesAvailable() < minDiskSpace)
            return Status::fail(Pending, "not enough free space to write the store");
    }
    const QByteArray bytes = QJsonDocument(m_data).toJson(QJsonDocument::Compact);
    const Status written = writeFileAtomically(m_path, bytes);
    if (!written)
        return Status::fail(Failed, written.message());
    return {};
}

void SharedStore::clear()
{
    m_data = QJsonObject();
    QFile::remove(m_path);
}

// --- defaults store ---------------------------------------------------------

namespace {
QString defaultsPath() { return AppFolders::applicationStorageDirectory() + "/defaults.json"; }
} // namespace

QString DefaultsStore::getString(const QString& key) { return readObjectFile(defaultsPath()).value(key).toString(); }

Status DefaultsStore::setString(const QString& key, const QString& value)
{
    QJsonObject o = readObjectFile(defaultsPath());
    if (value.isEmpty())
        o.remove(key);
    else
        o.insert(key, value);
    return writeFileAtomically(defaultsPath(), QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// --- protected store -------------------------------------------------------

namespace {
struct ProtectedCache {
    QString path;
    QJsonObject items;
    bool loaded = false;
};
ProtectedCache& protectedCache()
{
    static ProtectedCache c;
    const QString path = ProtectedStore::filePath();
    if (!c.loaded || c.path != path) {
        c.path = path;
        c.items = readObjectFile(path);
        c.loaded = true;
    }
    return c;
}
Status writeProtected(const ProtectedCache& c)
{
    return writeFileAtomically(c.path, QJsonDocument(c.items).toJson(QJsonDocument::Compact), true);
}
} // namespace

QString ProtectedStore::filePath()
{
    return AppFolders::applicationStorageDirectory() + "/protected-items.owner-only-unencrypted.json";
}

QString ProtectedStore::getItem(const QString& name) { return protectedCache().items.value(name).toString(); }

Status ProtectedStore::setItem(const QString& name, const QString& value)
{
    auto& c = protectedCache();
    if (value.isEmpty())
        c.items.remove(name);
    else
        c.items.insert(name, value);
    return writeProtected(c);
}

Status ProtectedStore::removeItem(const QString& name)
{
    auto& c = protectedCache();
    if (!c.items.contains(name))
        return {};
    c.items.remove(name);
    return writeProtected(c);
}

Status ProtectedStore::removeItemsWithPrefix(const QString& prefix)
{
    auto& c = protectedCache();
    bool changed = false;
    for (const QString& k : c.items.keys())
        if (k.startsWith(prefix)) {
            c.items.remove(k);
            changed = true;
        }
    if (!changed)
        return {};
    return writeProtected(c);
}

void ProtectedStore::resetAll() { protectedCache().loaded = false; }

} // namespace platform
