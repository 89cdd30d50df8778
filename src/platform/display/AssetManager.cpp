/*
 * Stores loaded assets by name, one map per kind, and fills those maps from a queue of files and
 * in-memory bytes. Lookups try the manager's own map first and then its child managers, so a name
 * held here hides the same name further down. A load runs as posted steps: loadQueue takes over
 * the queue, loadNext handles one item per step through process, and finishLoad builds the atlases
 * and bitmap fonts that had to wait for their pictures. Callbacks may purge the queue or release
 * the manager, so steps are wrapped in a guard, and loadNext checks a ticket after running caller
 * code.
 */
#include "platform/display/AssetManager.h"

#include "platform/display/BitmapFont.h"
#include "platform/display/Sound.h"
#include "platform/display/TextureAtlas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonParseError>

namespace platform {

namespace {

// Relies on the map being sorted: names that share a prefix sit next to each other, so the walk
// starts at the first candidate and stops at the first mismatch. With keys bg, btn_a, btn_b and
// card, the prefix btn starts at btn_a, stops at card and yields two names. An empty prefix lists
// the whole map.
template <typename Map>
QStringList namesWithPrefix(const Map& m, const QString& prefix)
{
    QStringList out;
    for (auto it = m.lower_bound(prefix); it != m.end() && it->first.startsWith(prefix); ++it)
        out.push_back(it->first);
    return out;
}

// Expects a lower-case extension without its dot; the queueing methods lower the case before an
// item is stored.
bool isImageExtension(const QString& ext)
{
    return ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")
        || ext == QLatin1String("webp");
}

} // namespace

AssetManager::AssetManager() = default;

AssetManager::~AssetManager() = default;

// Drops the directory and only the last extension, so ui/lobby.main.png becomes lobby.main. Files
// that differ only in extension share a name, which is how an atlas description finds its picture.
QString AssetManager::assetName(const QString& path) { return QFileInfo(path).completeBaseName(); }

// ---- textures ----

void AssetManager::addTexture(const QString& name, TexturePtr texture)
{
    if (!texture)
        return;
    // A maker left behind would keep its captures alive and could supply a texture again once this
    // entry is gone.
    m_deferred.erase(name);
    m_textures[name] = std::move(texture);
}

// A texture already stored here wins and the maker is dropped; children are not consulted. A
// second maker for a name still waiting replaces the first.
void AssetManager::addTextureDeferred(const QString& name, std::function<TexturePtr()> make)
{
    if (!make || m_textures.count(name))
        return;
    m_deferred[name] = std::move(make);
}

// May run a maker and store its result although it is const, so a lookup can change both texture
// maps. A maker that yields null is not kept for another try; the search goes on in the children.
TexturePtr AssetManager::getTexture(const QString& name) const
{
    if (auto it = m_textures.find(name); it != m_textures.end())
        return it->second;
    if (auto it = m_deferred.find(name); it != m_deferred.end()) {
        // Taken out first: a maker never runs twice.
        auto make = std::move(it->second);
        m_deferred.erase(it);
        if (TexturePtr made = make()) {
            m_textures[name] = made;
            return made;
        }
    }
    for (const auto& [n, child] : m_children)
        if (auto t = child->getTexture(name))
            return t;
    return nullptr;
}

// Lists deferred names without running their makers. The final sort and duplicate removal merge
// names that both this manager and a child hold.
QStringList AssetManager::getTextureNames(const QString& prefix) const
{
    QStringList names = namesWithPrefix(m_textures, prefix) + namesWithPrefix(m_deferred, prefix);
    for (const auto& [n, child] : m_children)
        names += child->getTextureNames(prefix);
    names.sort();
    names.removeDuplicates();
    return names;
}

// Runs the maker of each matching deferred texture. An entry is null when its maker yields nothing
// and no child has the name.
std::vector<TexturePtr> AssetManager::getTextures(const QString& prefix) const
{
    std::vector<TexturePtr> out;
    for (const QString& n : getTextureNames(prefix))
        out.push_back(getTexture(n));
    return out;
}

// Also drops a waiting maker without running it. Children are untouched, so a child's texture of
// the same name becomes visible afterwards.
void AssetManager::removeTexture(const QString& name, bool dispose)
{
    m_deferred.erase(name);
    auto it = m_textures.find(name);
    if (it == m_textures.end())
        return;
    if (dispose)
        it->second->dispose();
    m_textures.erase(it);
}

// ---- atlases ----

void AssetManager::addTextureAtlas(const QString& name, TextureAtlasPtr atlas)
{
    if (!atlas)
        return;
    // Regions become ordinary named textures and replace existing entries of the same name.
    for (const QString& region : atlas->getNames())
        m_textures[region] = atlas->getTexture(region);
    m_atlases[name] = std::move(atlas);
}

TextureAtlasPtr AssetManager::getTextureAtlas(const QString& name) const
{
    if (auto it = m_atlases.find(name); it != m_atlases.end())
        return it->second;
    for (const auto& [n, child] : m_children)
        if (auto a = child->getTextureAtlas(name))
            return a;
    return nullptr;
}

void AssetManager::removeTextureAtlas(const QString& name, bool dispose)
{
    auto it = m_atlases.find(name);
    if (it == m_atlases.end())
        return;
    // An entry is erased only while it still points at this atlas's region, so a texture stored
    // later under the same name survives. The comparison needs the atlas to return the same
    // pointer for a region each time.
    for (const QString& region : it->second->getNames())
        if (auto t = m_textures.find(region); t != m_textures.end() && t->second == it->second->getTexture(region))
            m_textures.erase(t);
    if (dispose)
        it->second->dispose();
    m_atlases.erase(it);
}

// ---- objects, bytes, sounds, fonts ----

void AssetManager::addObject(const QString& name, const QJsonValue& value) { m_objects[name] = value; }

// Children are asked with hasObject rather than by testing the value, so a stored JSON null counts
// as found. Undefined is the answer for a missing name.
QJsonValue AssetManager::getObject(const QString& name) const
{
    if (auto it = m_objects.find(name); it != m_objects.end())
        return it->second;
    for (const auto& [n, child] : m_children)
        if (child->hasObject(name))
            return child->getObject(name);
    return QJsonValue(QJsonValue::Undefined);
}

bool AssetManager::hasObject(const QString& name) const
{
    if (m_objects.count(name))
        return true;
    for (const auto& [n, child] : m_children)
        if (child->hasObject(name))
            return true;
    return false;
}

QStringList AssetManager::getObjectNames(const QString& prefix) const
{
    QStringList names = namesWithPrefix(m_objects, prefix);
    for (const auto& [n, child] : m_children)
        names += child->getObjectNames(prefix);
    names.sort();
    names.removeDuplicates();
    return names;
}

void AssetManager::removeObject(const QString& name) { m_objects.erase(name); }

void AssetManager::addByteArray(const QString& name, const QByteArray& bytes) { m_bytes[name] = bytes; }

// A missing name gives an empty array, just as a stored empty array does; hasByteArray tells the
// two apart.
QByteArray AssetManager::getByteArray(const QString& name) const
{
    if (auto it = m_bytes.find(name); it != m_bytes.end())
        return it->second;
    for (const auto& [n, child] : m_children)
        if (child->hasByteArray(name))
            return child->getByteArray(name);
    return {};
}

bool AssetManager::hasByteArray(const QString& name) const
{
    if (m_bytes.count(name))
        return true;
    for (const auto& [n, child] : m_children)
        if (child->hasByteArray(name))
            return true;
    return false;
}

QStringList AssetManager::getByteArrayNames(const QString& prefix) const
{
    QStringList names = namesWithPrefix(m_bytes, prefix);
    for (const auto& [n, child] : m_children)
        names += child->getByteArrayNames(prefix);
    names.sort();
    names.removeDuplicates();
    return names;
}

void AssetManager::removeByteArray(const QString& name) { m_bytes.erase(name); }

void AssetManager::addSound(const QString& name, SoundPtr sound)
{
    if (sound)
        m_sounds[name] = std::move(sound);
}

SoundPtr AssetManager::getSound(const QString& name) const
{
    if (auto it = m_sounds.find(name); it != m_sounds.end())
        return it->second;
    for (const auto& [n, child] : m_children)
        if (auto s = child->getSound(name))
            return s;
    return nullptr;
}

QStringList AssetManager::getSoundNames(const QString& prefix) const
{
    QStringList names = namesWithPrefix(m_sounds, prefix);
    for (const auto& [n, child] : m_children)
        names += child->getSoundNames(prefix);
    names.sort();
    names.removeDuplicates();
    return names;
}

void AssetManager::removeSound(const QString& name) { m_sounds.erase(name); }

void AssetManager::addBitmapFont(const QString& name, BitmapFontPtr font)
{
    if (font)
        m_fonts[name] = std::move(font);
}

BitmapFontPtr AssetManager::getBitmapFont(const QString& name) const
{
    if (auto it = m_fonts.find(name); it != m_fonts.end())
        return it->second;
    for (const auto& [n, child] : m_children)
        if (auto f = child->getBitmapFont(name))
            return f;
    return nullptr;
}

void AssetManager::removeBitmapFont(const QString& name) { m_fonts.erase(name); }

// ---- children ----

void AssetManager::addChildManager(const QString& name, std::shared_ptr<AssetManager> manager)
{
    // A manager that is its own child would make every failed lookup recurse without end. Only
    // this direct case is checked, so callers must keep longer loops out of the tree.
    if (!manager || manager.get() == this)
        return;
    m_children[name] = std::move(manager);
}

std::shared_ptr<AssetManager> AssetManager::getChildManager(const QString& name) const
{
    auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : it->second;
}

QStringList AssetManager::childManagerNames() const { return namesWithPrefix(m_children, QString()); }

void AssetManager::removeChildManager(const QString& name, bool dispose)
{
    auto it = m_children.find(name);
    if (it == m_children.end())
        return;
    // Held locally so the child outlives its map entry while it is purged. Without dispose, only
    // this manager's reference is dropped.
    auto child = std::move(it->second);
    m_children.erase(it);
    if (dispose)
        child->purge();
}

void AssetManager::purge()
{
    // Stops a running load first, so no later step fills the maps again.
    purgeQueue();
    for (auto& [n, a] : m_atlases)
        a->dispose();
    for (auto& [n, t] : m_textures)
        t->dispose();
    m_atlases.clear();
    m_textures.clear();
    m_deferred.clear();
    m_objects.clear();
    m_bytes.clear();
    m_sounds.clear();
    m_fonts.clear();
    // Moved out so that this manager no longer lists its children while they are purged.
    auto children = std::move(m_children);
    m_children.clear();
    for (auto& [n, c] : children)
        c->purge();
}

// ---- queue ----

void AssetManager::enqueue(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isDir()) {
        QStringList files;
        QDirIterator it(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // Directory iteration promises no order. Sorting makes it predictable which file wins when
        // two give the same name: of a/icon.png and b/icon.png, the second is loaded later and
        // replaces the first.
        files.sort();
        for (const QString& f : files)
            enqueue(f);
        return;
    }
    // A path that does not exist is queued as well; it is reported when the load reaches it.
    enqueueWithName(path, assetName(path));
}

void AssetManager::enqueueWithName(const QString& path, const QString& name)
{
    m_queue.push_back({name, path, {}, QFileInfo(path).suffix().toLower(), false});
}

// The extension is given without a dot, since process compares it with names such as png. The
// stored flag, not the length of the bytes, marks the item as data, so empty data never leads to a
// file read.
void AssetManager::enqueueData(const QString& name, const QByteArray& bytes, const QString& extension)
{
    m_queue.push_back({name, {}, bytes, extension.toLower(), true});
}

void AssetManager::purgeQueue()
{
    // Invalidates the posted steps and the tickets of a load in progress. That load then ends
    // silently: neither its completion nor its error callback is called for the purge.
    m_queueGuard.nextStep();
    m_queue.clear();
    m_loadingItems.clear();
    m_loading = false;
    m_onComplete = nullptr;
    m_onError = nullptr;
    m_onProgress = nullptr;
    m_pendingAtlases.clear();
    m_pendingFonts.clear();
}

void AssetManager::loadQueue(std::function<void()> onComplete, std::function<void(const QString&)> onError,
                             std::function<void(double)> onProgress)
{
    if (m_loading) {
        // One queue at a time; this call gets its one answer: the error.
        if (onError)
            post(m_guard.wrap([onError] { onError(QStringLiteral("asset queue is already loading")); }));
        return;
    }
    m_loading = true;
    // Items queued from here on gather in m_queue and wait for the next loadQueue call. An empty
    // queue still goes through finishLoad and completes.
    m_loadingItems = std::move(m_queue);
    m_queue.clear();
    m_loadIndex = 0;
    m_onComplete = std::move(onComplete);
    m_onError = std::move(onError);
    m_onProgress = std::move(onProgress);
    post(m_queueGuard.wrap([this] { loadNext(); }));
}

void AssetManager::loadNext()
{
    if (m_loadIndex >= m_loadingItems.size()) {
        finishLoad();
        return;
    }
    const auto ticket = m_queueGuard.ticket();
    // Copied, because an error callback inside process may purge the queue and clear
    // m_loadingItems while the item is still in use.
    const QueueItem item = m_loadingItems[m_loadIndex++];
    process(item, m_pendingAtlases, m_pendingFonts);
    if (!ticket)
        return; // a callback purged the queue, or let the manager go
    if (m_onProgress) {
        // The copy keeps the function alive if it calls purgeQueue, which resets the member.
        auto progress = m_onProgress;
        // The extra one in the divisor reserves a share for finishLoad. Three items report 0.25,
        // 0.5 and 0.75, and finishLoad reports 1.0.
        progress(double(m_loadIndex) / double(std::max<std::size_t>(1, m_loadingItems.size() + 1)));
        if (!ticket)
            return;
    }
    post(m_queueGuard.wrap([this] { loadNext(); }));
}

// The extension alone picks the kind of asset, and anything unrecognized is kept as raw bytes. A
// failed item is reported and skipped while the queue goes on. Calling fail must stay the last act
// of a branch, since the callback may purge the queue or release the manager.
void AssetManager::process(const QueueItem& item, std::vector<std::pair<QString, QJsonValue>>& atlases,
                           std::vector<std::pair<QString, QByteArray>>& fonts)
{
    auto fail = [&](const QString& why) {
        if (m_onError) {
            auto onError = m_onError;
            onError(QStringLiteral("%1: %2").arg(item.path.isEmpty() ? item.name : item.path, why));
        }
    };
    QByteArray bytes = item.bytes;
    if (!item.hasBytes) {
        QFile f(item.path);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot be read"));
            return;
        }
        bytes = f.readAll();
    }
    const QString& ext = item.extension;
    if (isImageExtension(ext)) {
        if (auto t = Texture::fromData(bytes))
            addTexture(item.name, std::move(t));
        else
            fail(QStringLiteral("not a picture"));
    } else if (ext == QLatin1String("json")) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
        if (err.error != QJsonParseError::NoError) {
            fail(QStringLiteral("invalid JSON (%1)").arg(err.errorString()));
            return;
        }
        const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        // Descriptions of atlases are set aside for finishLoad; other JSON is available as an
        // object at once.
        if (TextureAtlas::isAtlasDescription(value))
            atlases.emplace_back(item.name, value);
        else
            addObject(item.name, value);
    } else if (ext == QLatin1String("fnt")) {
        fonts.emplace_back(item.name, bytes);
    } else if (ext == QLatin1String("mp3") || ext == QLatin1String("wav") || ext == QLatin1String("ogg")) {
        if (auto sound = Sound::fromData(bytes, ext))
            addSound(item.name, std::move(sound));
        else
            fail(QStringLiteral("not a sound"));
    } else {
        addByteArray(item.name, bytes);
    }
}

void AssetManager::finishLoad()
{
    // Atlases and bitmap fonts need their pictures, which may come later in
    // the queue than their descriptions.
    auto atlases = std::move(m_pendingAtlases);
    m_pendingAtlases.clear();
    // Atlases come before fonts because their regions become named textures, and a font's page may
    // be one of them. The picture can also come from a deferred maker or a child manager.
    for (auto& [name, desc] : atlases) {
        TexturePtr tex = getTexture(name);
        if (!tex) {
            if (m_onError)
                m_onError(QStringLiteral("%1: atlas without its picture").arg(name));
            continue;
        }
        addTextureAtlas(name, std::make_shared<TextureAtlas>(tex, desc.toObject()));
    }
    auto fonts = std::move(m_pendingFonts);
    m_pendingFonts.clear();
    for (auto& [name, desc] : fonts) {
        // The picture is the page file's, or the one of the same name.
        BitmapFontPtr font;
        TexturePtr tex;
        if (auto probe = BitmapFont::fromText(Texture::fromColor(1, 1, Qt::transparent), desc))
            tex = getTexture(assetName(probe->pageFile()));
        if (!tex)
            tex = getTexture(name);
        if (tex)
            font = BitmapFont::fromText(tex, desc);
        if (!font) {
            if (m_onError)
                m_onError(QStringLiteral("%1: bitmap font without its picture or characters").arg(name));
            continue;
        }
        addBitmapFont(name, font);
        // The manager's key is the asset name, while the shared registration prefers the name the
        // font itself carries.
        BitmapFont::registerFont(font, font->name().isEmpty() ? name : font->name());
    }
    // Callbacks are moved to locals and the loading state is reset before either runs, so
    // onComplete can start another loadQueue without being refused. No member is used after them,
    // as they may release the manager. Completion is also reported when single items failed.
    auto done = std::move(m_onComplete);
    auto progress = std::move(m_onProgress);
    m_onComplete = nullptr;
    m_onError = nullptr;
    m_onProgress = nullptr;
    m_loadingItems.clear();
    m_loading = false;
    if (progress)
        progress(1.0);
    if (done)
        done();
}

} // namespace platform
