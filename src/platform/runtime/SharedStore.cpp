#include "platform/runtime/SharedStore.h"

#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QLibrary>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStorageInfo>

#include <qt6keychain/keychain.h>

#include <deque>
#include <map>
#include <memory>
#include <utility>

namespace platform {

namespace {
std::map<QString, std::unique_ptr<SharedStore>>& registry()
{
    static auto* r = new std::map<QString, std::unique_ptr<SharedStore>>;
    return *r;
}

// `held` (optional): the file's bytes when they are the object's own compact
// form, as this process would write them; "" otherwise.
QJsonObject readObjectFile(const QString& path, QByteArray* held = nullptr)
{
    if (held)
        held->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    auto obj = json::parseObject(bytes);
    if (!obj) {
        qWarning().noquote() << "store file is not readable JSON, starting empty:" << QFileInfo(path).fileName();
        return {};
    }
    if (held && bytes == QJsonDocument(*obj).toJson(QJsonDocument::Compact))
        *held = bytes;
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

namespace {
// `held`: a file's bytes as last read or written ("" unknown). Writing the
// bytes a file holds is skipped: each write waits for the disk.
bool holds(const QByteArray& held, const QByteArray& bytes) { return !held.isEmpty() && bytes == held; }

// Writes the file and keeps what it now holds.
Status writeHeld(const QString& path, const QByteArray& bytes, QByteArray& held, bool ownerOnly = false)
{
    held.clear();
    const Status written = writeFileAtomically(path, bytes, ownerOnly);
    if (written)
        held = bytes;
    return written;
}
} // namespace

SharedStore::SharedStore(const QString& name, const QString& path) : m_name(name), m_path(path) { load(); }

void SharedStore::load() { m_data = readObjectFile(m_path, &m_fileBytes); }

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
    const QByteArray bytes = QJsonDocument(m_data).toJson(QJsonDocument::Compact);
    if (holds(m_fileBytes, bytes))
        return {};
    const QString dir = QFileInfo(m_path).absolutePath();
    QDir().mkpath(dir);
    if (minDiskSpace > 0) {
        const QStorageInfo info(dir);
        if (info.isValid() && info.bytesAvailable() >= 0 && info.bytesAvailable() < minDiskSpace)
            return Status::fail(Pending, "not enough free space to write the store");
    }
    if (const Status written = writeHeld(m_path, bytes, m_fileBytes); !written)
        return Status::fail(Failed, written.message());
    return {};
}

void SharedStore::clear()
{
    m_data = QJsonObject();
    m_fileBytes.clear();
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
//
// One copy in memory holds every item. With the file as backing each change
// rewrites the file. With the keyring each change becomes a job in one queue
// that runs a job at a time, so the keyring sees the changes in the order
// they were made; the keyring has no listing, so the names it holds are kept
// in an index item of their own. A failed or unanswered job switches the
// store to the file: the items whose changes were still unanswered are written
// there, the rest stay in the keyring for the next start.

namespace {
const QString IndexItem = QStringLiteral("#index");
// In the fallback file: items removed while the keyring did not answer, still
// to be removed from it, so that a removed secret does not come back.
const QString RemovedKey = QStringLiteral("#removed");
constexpr double KeyringAnswerMs = 10000;

using Answer = std::function<void(QKeychain::Error, const QString& data, const QString& why)>;

struct KeyringOp {
    enum Kind { Read, Write, Delete, Call };
    Kind kind;
    QString key;
    QString value;
    Answer done;
    // An item of the earlier form, named by itself alone (not by this
    // storage's id), read and removed once when it moves.
    bool earlierForm = false;
};

struct ProtectedState {
    QString path;
    QString service = QStringLiteral("mirvo");
    bool loaded = false;
    ProtectedStore::Backing backing = ProtectedStore::Backing::File;
    bool opening = false;
    QString why; // why the keyring is not in use
    QJsonObject items; // every item, whichever backing holds it
    QJsonObject fileItems; // what the fallback file holds
    QByteArray fileBytes; // the file's bytes as this process last read or wrote them ("" unknown)
    QSet<QString> fileRemoved; // removals the keyring still owes (kept in the file)
    QSet<QString> keyringNames; // what the keyring's index lists
    QJsonObject readFromKeyring; // open(): the keyring's items as read
    QString keyPrefix; // this storage's id and "/": what every item's keyring name starts with
    QJsonObject earlierItems; // open(): items of the earlier form, moving to this storage
    QStringList earlierNames; // open(): the earlier form's index
    bool earlierIndex = false; // open(): the earlier form has an index (to be removed)
    std::deque<KeyringOp> queue;
    bool running = false;
    std::map<QString, int> unanswered; // item -> changes handed to the keyring, not yet answered
    std::vector<std::function<void()>> waiters;
    LifetimeGuard guard;
    TimerId timeout = 0;
};

ProtectedState& state()
{
    static auto* s = new ProtectedState;
    return *s;
}

void forget(ProtectedState& s)
{
    s.guard.nextStep();
    Clock::instance().clear(s.timeout);
    s.timeout = 0;
    s.queue.clear();
    s.running = false;
    s.unanswered.clear();
    s.waiters.clear();
    s.backing = ProtectedStore::Backing::File;
    s.opening = false;
    s.why.clear();
    s.items = {};
    s.fileItems = {};
    s.fileBytes.clear();
    s.fileRemoved.clear();
    s.keyringNames.clear();
    s.readFromKeyring = {};
    s.keyPrefix.clear();
    s.earlierItems = {};
    s.earlierNames.clear();
    s.earlierIndex = false;
    s.loaded = false;
}

// The keyring is shared by every storage folder of the desktop user: each
// storage keeps an id of its own (in its defaults store) that begins the
// keyring name of each of its items. "" when the id cannot be kept.
QString storageKeyringId()
{
    static const QString key = QStringLiteral("protectedItemsId");
    QString id = DefaultsStore::getString(key);
    if (id.isEmpty()) {
        id = QString::fromLatin1(crypto::randomBytes(16).toHex());
        if (!DefaultsStore::setString(key, id) || DefaultsStore::getString(key) != id)
            return {};
    }
    return id;
}

ProtectedState& loaded()
{
    auto& s = state();
    const QString path = ProtectedStore::filePath();
    if (s.loaded && s.path == path)
        return s;
    forget(s);
    s.path = path;
    s.fileItems = readObjectFile(path, &s.fileBytes);
    for (const QJsonValue& v : s.fileItems.value(RemovedKey).toArray())
        s.fileRemoved.insert(v.toString());
    s.fileItems.remove(RemovedKey);
    s.items = s.fileItems;
    s.loaded = true;
    return s;
}

// A sign-in sets a token the file holds already: that writes nothing.
Status writeFallbackFile(ProtectedState& s)
{
    if (s.fileItems.isEmpty() && s.fileRemoved.isEmpty()) {
        s.fileBytes.clear();
        if (QFile::exists(s.path) && !QFile::remove(s.path))
            return Status::fail(WriteFailed, "cannot remove " + QFileInfo(s.path).fileName());
        return {};
    }
    QJsonObject o = s.fileItems;
    if (!s.fileRemoved.isEmpty()) {
        QStringList removed(s.fileRemoved.begin(), s.fileRemoved.end());
        removed.sort();
        o.insert(RemovedKey, QJsonArray::fromStringList(removed));
    }
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (holds(s.fileBytes, bytes))
        return {};
    return writeHeld(s.path, bytes, s.fileBytes, true);
}

void fireWaiters(ProtectedState& s)
{
    auto waiters = std::move(s.waiters);
    s.waiters.clear();
    for (auto& w : waiters)
        post(std::move(w));
}

void startJob(KeyringOp op);

// Runs the next job when none is running; answers the waiters once the
// queue is empty.
void pump()
{
    auto& s = state();
    while (!s.running && !s.queue.empty()) {
        KeyringOp op = std::move(s.queue.front());
        s.queue.pop_front();
        if (op.kind == KeyringOp::Call) {
            op.done(QKeychain::NoError, {}, {});
            continue;
        }
        startJob(std::move(op));
    }
    if (!s.running && s.queue.empty())
        fireWaiters(s);
}

void startJob(KeyringOp op)
{
    auto& s = state();
    QKeychain::Job* job = nullptr;
    switch (op.kind) {
    case KeyringOp::Read:
        job = new QKeychain::ReadPasswordJob(s.service);
        break;
    case KeyringOp::Write: {
        auto* w = new QKeychain::WritePasswordJob(s.service);
        w->setTextData(op.value);
        job = w;
        break;
    }
    default:
        job = new QKeychain::DeletePasswordJob(s.service);
        break;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(op.earlierForm ? op.key : s.keyPrefix + op.key);
    s.running = true;
    // The job's answer and the time-out share one step: whichever comes
    // first moves the guard on and drops the other.
    s.guard.nextStep();
    auto answer = s.guard.wrap([done = std::move(op.done)](QKeychain::Error e, const QString& data, const QString& why) {
        auto& s = state();
        s.guard.nextStep();
        Clock::instance().clear(s.timeout);
        s.timeout = 0;
        s.running = false;
        done(e, data, why);
        pump();
    });
    QObject::connect(job, &QKeychain::Job::finished, [answer](QKeychain::Job* j) mutable {
        auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j);
        answer(j->error(), read ? read->textData() : QString(), j->errorString());
    });
    s.timeout = Clock::instance().setTimeout(KeyringAnswerMs, [answer]() mutable {
        answer(QKeychain::OtherError, QString(), QStringLiteral("the keyring gave no answer in time"));
    });
    job->start();
}

void enqueue(KeyringOp::Kind kind, const QString& key, const QString& value, Answer done, bool earlierForm = false)
{
    state().queue.push_back(KeyringOp{kind, key, value, std::move(done), earlierForm});
}

// The keyring stopped answering: the store goes on with the file. Items whose
// changes the keyring had not confirmed are written there; the others stay in
// the keyring, where the next start finds them.
void fallBackToFile(const QString& why)
{
    auto& s = state();
    if (s.backing != ProtectedStore::Backing::Keyring)
        return;
    qWarning().noquote() << "protected items: the system keyring stopped answering (" + why
                                + "); changes now go to the owner-only file"
                         << QFileInfo(s.path).fileName();
    s.backing = ProtectedStore::Backing::File;
    s.why = why;
    // A job still running answers into nothing: its item goes to the file below.
    s.guard.nextStep();
    Clock::instance().clear(s.timeout);
    s.timeout = 0;
    s.running = false;
    s.queue.clear();
    for (const auto& [name, count] : s.unanswered) {
        if (s.items.contains(name)) {
            s.fileItems.insert(name, s.items.value(name));
            s.fileRemoved.remove(name);
        } else {
            s.fileItems.remove(name);
            s.fileRemoved.insert(name);
        }
    }
    s.unanswered.clear();
    if (const Status written = writeFallbackFile(s); !written)
        qWarning().noquote() << "protected items could not be written to the file:" << written.message();
    fireWaiters(s);
}

void failOpen(const QString& why)
{
    auto& s = state();
    s.opening = false;
    s.why = why;
    s.queue.clear();
    s.readFromKeyring = {};
    s.earlierItems = {};
    s.earlierNames.clear();
    s.earlierIndex = false;
    s.keyringNames.clear();
    qInfo().noquote() << "protected items are kept in the owner-only file" << QFileInfo(s.path).fileName()
                      << "(no system keyring answers:" << why + ")";
}

// A keyring job for an item has been answered.
void itemAnswered(const QString& name)
{
    auto& s = state();
    auto it = s.unanswered.find(name);
    if (it != s.unanswered.end() && --it->second <= 0)
        s.unanswered.erase(it);
}

void writeIndex()
{
    QStringList names(state().keyringNames.begin(), state().keyringNames.end());
    names.sort();
    enqueue(KeyringOp::Write, IndexItem, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)),
            [](QKeychain::Error e, const QString&, const QString& why) {
                if (e != QKeychain::NoError)
                    fallBackToFile(why);
            });
}

// Hands the item's current value (or its absence) to the keyring. Once the
// keyring confirmed it, a copy in the fallback file is removed.
void handToKeyring(const QString& name)
{
    auto& s = state();
    const bool present = s.items.contains(name);
    const bool listed = s.keyringNames.contains(name);
    ++s.unanswered[name];
    Answer confirmed = [name](QKeychain::Error e, const QString&, const QString& why) {
        if (e != QKeychain::NoError && e != QKeychain::EntryNotFound) {
            fallBackToFile(why);
            return;
        }
        itemAnswered(name);
        auto& s = state();
        if (s.fileItems.contains(name) || s.fileRemoved.contains(name)) {
            s.fileItems.remove(name);
            s.fileRemoved.remove(name);
            if (const Status written = writeFallbackFile(s); !written)
                qWarning().noquote() << "protected items: the file could not be rewritten:" << written.message();
        }
    };
    if (present) {
        // Listed first, so an item the keyring holds is always found again.
        if (!listed) {
            s.keyringNames.insert(name);
            writeIndex();
        }
        enqueue(KeyringOp::Write, name, s.items.value(name).toString(), std::move(confirmed));
    } else {
        enqueue(KeyringOp::Delete, name, {}, std::move(confirmed));
        if (listed) {
            s.keyringNames.remove(name);
            writeIndex();
        }
    }
}

void finishOpen()
{
    auto& s = state();
    if (!s.opening)
        return;
    s.opening = false;
    const QSet<QString> listed = s.keyringNames;
    s.keyringNames.clear();
    s.items = s.readFromKeyring;
    for (const QString& name : s.fileRemoved)
        s.items.remove(name);
    for (auto it = s.items.constBegin(); it != s.items.constEnd(); ++it)
        s.keyringNames.insert(it.key());
    s.readFromKeyring = {};
    // Items of the earlier form (named without a storage's id) that this
    // storage does not hold become its own; they leave the earlier form, so
    // no other storage takes them after it.
    QStringList moved;
    for (auto it = s.earlierItems.constBegin(); it != s.earlierItems.constEnd(); ++it) {
        if (!s.items.contains(it.key()) && !s.fileRemoved.contains(it.key()) && !s.fileItems.contains(it.key())) {
            s.items.insert(it.key(), it.value());
            moved << it.key();
        }
    }
    const QStringList earlierNames = std::exchange(s.earlierNames, {});
    const bool earlierIndex = std::exchange(s.earlierIndex, false);
    s.earlierItems = {};
    // The file's items are newer: they were written while the keyring did
    // not answer, or by a build without one.
    for (auto it = s.fileItems.constBegin(); it != s.fileItems.constEnd(); ++it)
        s.items.insert(it.key(), it.value());
    s.backing = ProtectedStore::Backing::Keyring;
    s.why.clear();
    qInfo().noquote() << "protected items are kept in the system keyring (service" << s.service + ")";
    if (!moved.isEmpty())
        qInfo().noquote() << "protected items: moved" << moved.size() << "items of the earlier form to this storage";
    if (listed != s.keyringNames)
        writeIndex();
    for (const QString& name : moved)
        handToKeyring(name);
    for (const QString& name : s.fileItems.keys())
        handToKeyring(name);
    for (const QString& name : QStringList(s.fileRemoved.begin(), s.fileRemoved.end()))
        handToKeyring(name);
    // Then the earlier form goes: its items (now written in this storage's
    // form, which the queue does first), then its index.
    if (earlierIndex) {
        auto dropped = [](QKeychain::Error e, const QString&, const QString& why) {
            if (e != QKeychain::NoError && e != QKeychain::EntryNotFound)
                qWarning().noquote() << "protected items: an item of the earlier form could not be removed:" << why;
        };
        for (const QString& name : earlierNames)
            enqueue(KeyringOp::Delete, name, {}, dropped, true);
        enqueue(KeyringOp::Delete, IndexItem, {}, dropped, true);
    }
}
// With the file as backing: the item's current value, or its removal, goes to
// the file; a removal of an item the keyring holds is remembered there.
void noteInFile(ProtectedState& s, const QString& name)
{
    if (s.items.contains(name)) {
        s.fileItems.insert(name, s.items.value(name));
        s.fileRemoved.remove(name);
        return;
    }
    s.fileItems.remove(name);
    if (s.keyringNames.contains(name))
        s.fileRemoved.insert(name);
}
// open(), after this storage's items: the items of the earlier form (named
// without a storage's id), then the end of the opening.
void readEarlierForm()
{
    enqueue(
        KeyringOp::Read, IndexItem, {},
        [](QKeychain::Error e, const QString& data, const QString& why) {
            auto& s = state();
            if (e != QKeychain::NoError && e != QKeychain::EntryNotFound) {
                failOpen(why);
                return;
            }
            for (const QJsonValue& v : QJsonDocument::fromJson(data.toUtf8()).array()) {
                const QString name = v.toString();
                if (name.isEmpty() || name == IndexItem)
                    continue;
                s.earlierNames << name;
                enqueue(
                    KeyringOp::Read, name, {},
                    [name](QKeychain::Error e, const QString& data, const QString& why) {
                        if (e == QKeychain::NoError)
                            state().earlierItems.insert(name, data);
                        else if (e != QKeychain::EntryNotFound)
                            failOpen(why);
                    },
                    true);
            }
            s.earlierIndex = e == QKeychain::NoError;
            enqueue(KeyringOp::Call, {}, {}, [](QKeychain::Error, const QString&, const QString&) { finishOpen(); });
        },
        true);
}
} // namespace

QString ProtectedStore::filePath()
{
    return AppFolders::applicationStorageDirectory() + "/protected-items.owner-only-unencrypted.json";
}

QString ProtectedStore::serviceName() { return state().service; }

QString ProtectedStore::keyringName(const QString& name) { return storageKeyringId() + QLatin1Char('/') + name; }

void ProtectedStore::setServiceName(const QString& name)
{
    forget(state());
    state().service = name;
}

ProtectedStore::Backing ProtectedStore::backing() { return loaded().backing; }

void ProtectedStore::open(std::function<void(Status)> done)
{
    auto& s = loaded();
    s.waiters.push_back([done = std::move(done)] {
        const auto& s = state();
        if (s.backing == Backing::Keyring)
            done({});
        else
            done(Status::fail(KeyringUnavailable, s.why));
    });
    if (s.backing == Backing::Keyring || s.opening) {
        pump();
        return;
    }
    s.opening = true;
    s.readFromKeyring = {};
    s.earlierItems = {};
    s.earlierNames.clear();
    s.earlierIndex = false;
    s.keyPrefix = storageKeyringId();
    if (s.keyPrefix.isEmpty()) {
        // Without an id of its own the storage cannot tell its items apart.
        failOpen(QStringLiteral("the storage's keyring id cannot be kept"));
        pump();
        return;
    }
    s.keyPrefix += QLatin1Char('/');
    enqueue(KeyringOp::Read, IndexItem, {}, [](QKeychain::Error e, const QString& data, const QString& why) {
        auto& s = state();
        if (e != QKeychain::NoError && e != QKeychain::EntryNotFound) {
            failOpen(why);
            return;
        }
        const QJsonArray names = QJsonDocument::fromJson(data.toUtf8()).array();
        s.keyringNames.clear();
        for (const QJsonValue& v : names) {
            const QString name = v.toString();
            if (name.isEmpty() || name == IndexItem)
                continue;
            s.keyringNames.insert(name);
            enqueue(KeyringOp::Read, name, {}, [name](QKeychain::Error e, const QString& data, const QString& why) {
                if (e == QKeychain::NoError)
                    state().readFromKeyring.insert(name, data);
                else if (e != QKeychain::EntryNotFound)
                    failOpen(why);
            });
        }
        readEarlierForm();
    });
    pump();
}

void ProtectedStore::prepareKeyring()
{
    // The name the keyring client loads it by; loaded once, it stays for the
    // process, and the client's own load finds it.
    QLibrary secretService(QStringLiteral("secret-1"), 0);
    (void)secretService.load();
}

Status ProtectedStore::openAndWait()
{
    QEventLoop wait;
    Status answer = Status::fail(KeyringUnavailable, QStringLiteral("no answer"));
    open([&](Status s) {
        answer = std::move(s);
        wait.quit();
    });
    wait.exec();
    return answer;
}

void ProtectedStore::whenWritten(std::function<void()> done)
{
    auto& s = loaded();
    s.waiters.push_back(std::move(done));
    pump();
}

void ProtectedStore::finishWrites(int maxMs)
{
    auto& s = loaded();
    if (!s.running && s.queue.empty())
        return;
    auto idle = std::make_shared<bool>(false);
    QEventLoop loop;
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    whenWritten([idle, l = QPointer<QEventLoop>(&loop)] {
        *idle = true;
        if (l)
            l->quit();
    });
    loop.exec();
    if (!*idle)
        fallBackToFile(QStringLiteral("no answer before the application ended"));
}

QString ProtectedStore::getItem(const QString& name) { return loaded().items.value(name).toString(); }

Status ProtectedStore::setItem(const QString& name, const QString& value)
{
    auto& s = loaded();
    if (value.isEmpty())
        s.items.remove(name);
    else
        s.items.insert(name, value);
    if (s.backing == Backing::Keyring) {
        handToKeyring(name);
        pump();
        return {};
    }
    noteInFile(s, name);
    return writeFallbackFile(s);
}

Status ProtectedStore::removeItem(const QString& name)
{
    if (!loaded().items.contains(name))
        return {};
    return setItem(name, {});
}

Status ProtectedStore::removeItemsWithPrefix(const QString& prefix)
{
    auto& s = loaded();
    QStringList names;
    for (const QString& k : s.items.keys())
        if (k.startsWith(prefix))
            names << k;
    if (names.isEmpty())
        return {};
    for (const QString& k : names) {
        s.items.remove(k);
        if (s.backing == Backing::Keyring)
            handToKeyring(k);
        else
            noteInFile(s, k);
    }
    if (s.backing == Backing::Keyring) {
        pump();
        return {};
    }
    return writeFallbackFile(s);
}

void ProtectedStore::resetAll() { forget(state()); }

} // namespace platform
