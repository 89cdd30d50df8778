#pragma once

#include "platform/display/Texture.h"
#include "platform/runtime/Async.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class TextureAtlas;
class BitmapFont;
class Sound;
using TextureAtlasPtr = std::shared_ptr<TextureAtlas>;
using BitmapFontPtr = std::shared_ptr<BitmapFont>;
using SoundPtr = std::shared_ptr<Sound>;

// Named assets of a module: textures (PNG/JPEG files and atlas regions),
// JSON objects, raw bytes, sounds and bitmap fonts. A file is named by its
// file name without folder and last extension ("ui/btn_ok.png" -> "btn_ok").
//
// A manager may hold named child managers; lookups search the manager itself
// first and then its children in name order, so a module's sets are found
// through the shared manager.
//
// Files are loaded by a queue: enqueue paths (a folder adds every file under
// it), then loadQueue(). Items load one per turn of the event loop; onProgress
// gets the finished share, onError each failed item (it is skipped), and
// onComplete runs exactly once when the queue is done. Nothing is called
// after the manager is gone or purgeQueue() ran.
//
// Kinds by extension: png/jpg/jpeg/webp -> texture; json -> object (a JSON
// atlas description becomes an atlas, see TextureAtlas); fnt -> bitmap font
// (with the texture of the same name); mp3/wav/ogg/m4a -> sound; anything
// else -> bytes.
class AssetManager {
public:
    AssetManager();
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // Textures.
    void addTexture(const QString& name, TexturePtr texture);
    // A texture made on its first get (or listing by getTextures), so art
    // that a first frame does not show costs nothing before it.
    void addTextureDeferred(const QString& name, std::function<TexturePtr()> make);
    TexturePtr getTexture(const QString& name) const;
    // Every texture whose name starts with prefix, in name order.
    std::vector<TexturePtr> getTextures(const QString& prefix = {}) const;
    QStringList getTextureNames(const QString& prefix = {}) const;
    void removeTexture(const QString& name, bool dispose = true);

    // Atlases: their regions are textures of this manager too.
    void addTextureAtlas(const QString& name, TextureAtlasPtr atlas);
    TextureAtlasPtr getTextureAtlas(const QString& name) const;
    void removeTextureAtlas(const QString& name, bool dispose = true);

    void addObject(const QString& name, const QJsonValue& value);
    // Undefined value when absent.
    QJsonValue getObject(const QString& name) const;
    bool hasObject(const QString& name) const;
    QStringList getObjectNames(const QString& prefix = {}) const;
    void removeObject(const QString& name);

    void addByteArray(const QString& name, const QByteArray& bytes);
    QByteArray getByteArray(const QString& name) const;
    bool hasByteArray(const QString& name) const;
    QStringList getByteArrayNames(const QString& prefix = {}) const;
    void removeByteArray(const QString& name);

    void addSound(const QString& name, SoundPtr sound);
    SoundPtr getSound(const QString& name) const;
    QStringList getSoundNames(const QString& prefix = {}) const;
    void removeSound(const QString& name);

    void addBitmapFont(const QString& name, BitmapFontPtr font);
    BitmapFontPtr getBitmapFont(const QString& name) const;
    void removeBitmapFont(const QString& name);

    // Child managers by name.
    void addChildManager(const QString& name, std::shared_ptr<AssetManager> manager);
    std::shared_ptr<AssetManager> getChildManager(const QString& name) const;
    QStringList childManagerNames() const;
    // Removes (and, when asked, purges) the child.
    void removeChildManager(const QString& name, bool dispose = true);

    // The queue.
    void enqueue(const QString& path);
    void enqueueWithName(const QString& path, const QString& name);
    void enqueueData(const QString& name, const QByteArray& bytes, const QString& extension);
    int numQueuedAssets() const { return static_cast<int>(m_queue.size()); }
    bool isLoading() const { return m_loading; }
    void loadQueue(std::function<void()> onComplete, std::function<void(const QString&)> onError = {},
                   std::function<void(double)> onProgress = {});
    void purgeQueue();

    // Drops every asset, the children's included; textures are disposed
    // (images still showing one draw nothing instead of reading freed pixels).
    void purge();

    // The name a file gets.
    static QString assetName(const QString& path);

private:
    struct QueueItem {
        QString name;
        QString path;
        QByteArray bytes;
        QString extension;
        bool hasBytes = false;
    };
    void loadNext();
    void finishLoad();
    void process(const QueueItem& item, std::vector<std::pair<QString, QJsonValue>>& pendingAtlases,
                 std::vector<std::pair<QString, QByteArray>>& pendingFonts);

    mutable std::map<QString, TexturePtr> m_textures;
    mutable std::map<QString, std::function<TexturePtr()>> m_deferred;
    std::map<QString, TextureAtlasPtr> m_atlases;
    std::map<QString, QJsonValue> m_objects;
    std::map<QString, QByteArray> m_bytes;
    std::map<QString, SoundPtr> m_sounds;
    std::map<QString, BitmapFontPtr> m_fonts;
    std::map<QString, std::shared_ptr<AssetManager>> m_children;

    std::vector<QueueItem> m_queue;
    std::vector<QueueItem> m_loadingItems;
    std::size_t m_loadIndex = 0;
    bool m_loading = false;
    std::function<void()> m_onComplete;
    std::function<void(const QString&)> m_onError;
    std::function<void(double)> m_onProgress;
    std::vector<std::pair<QString, QJsonValue>> m_pendingAtlases;
    std::vector<std::pair<QString, QByteArray>> m_pendingFonts;
    // The posted load steps belong to the queue: purgeQueue() moves it to a
    // new step. An answer to a refused loadQueue() belongs to the manager.
    LifetimeGuard m_queueGuard;
    LifetimeGuard m_guard;
};

using AssetManagerPtr = std::shared_ptr<AssetManager>;

} // namespace platform
