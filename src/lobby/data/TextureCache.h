#pragma once

#include "platform/display/Texture.h"

#include <QHash>
#include <QString>

#include <list>

namespace mirvo::lobby {

// Remote images by address, shared by the Lobby's image views so that a
// picture scrolled out of view and back is neither fetched nor decoded again.
// A texture counts as held while anything besides the cache owns it; up to
// `maxUnretained` unheld textures are kept, and beyond that the least
// recently used unheld ones are dropped. Held textures are never dropped.
class TextureCache {
public:
    static constexpr int DEFAULT_MAX_UNRETAINED = 1000;

    explicit TextureCache(int maxUnretained = DEFAULT_MAX_UNRETAINED) : m_maxUnretained(maxUnretained) {}
    ~TextureCache() { dispose(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for the address, or null; a hit counts as the latest use.
    platform::TexturePtr get(const QString& key);
    bool has(const QString& key) const { return m_index.contains(key); }
    // Keeps a texture under the address (replacing an older one) and drops
    // unheld textures beyond the limit.
    void add(const QString& key, platform::TexturePtr texture);
    void remove(const QString& key);
    // Drops unheld textures beyond the limit, least recently used first.
    // Callers that let go of textures may call it; add() always does.
    void trim();

    int size() const { return int(m_order.size()); }
    int unretainedCount() const;
    int maxUnretained() const { return m_maxUnretained; }

    // Disposes every texture (a view still showing one draws nothing) and
    // empties the cache.
    void dispose();

private:
    struct Entry {
        QString key;
        platform::TexturePtr texture;
    };
    int m_maxUnretained;
    std::list<Entry> m_order; // least recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace mirvo::lobby
