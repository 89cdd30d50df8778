/*
 * Keeps textures in a list ordered by use, with a hash from key to list position, so lookup,
 * reordering and removal need no search. Each entry has to be in both containers. Whether a
 * texture may be dropped is read from its shared pointer's use count.
 */
#include "lobby/data/TextureCache.h"

namespace mirvo::lobby {

namespace {
bool unheld(const platform::TexturePtr& t) { return t.use_count() <= 1; }
} // namespace

platform::TexturePtr TextureCache::get(const QString& key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return nullptr;
    // Splicing moves the node without invalidating its iterator, so the index needs no update.
    m_order.splice(m_order.end(), m_order, it.value());
    return it.value()->texture;
}

void TextureCache::add(const QString& key, platform::TexturePtr texture)
{
    if (!texture)
        return;
    remove(key);
    // The handle is moved in, so this function's parameter does not count as a second owner when
    // trim() looks at it.
    m_order.push_back(Entry{key, std::move(texture)});
    m_index.insert(key, std::prev(m_order.end()));
    trim();
}

void TextureCache::remove(const QString& key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    m_order.erase(it.value());
    m_index.erase(it);
}

void TextureCache::trim()
{
    // With a limit of 1000, 1002 unheld and 3 held textures give an excess of 2: the two oldest
    // unheld ones go and held ones are skipped.
    int excess = unretainedCount() - m_maxUnretained;
    for (auto it = m_order.begin(); excess > 0 && it != m_order.end();) {
        if (!unheld(it->texture)) {
            ++it;
            continue;
        }
        // Nothing else owns it; dropping the last reference frees the
        // pixels without touching regions cut from it.
        m_index.remove(it->key);
        it = m_order.erase(it);
        --excess;
    }
}

int TextureCache::unretainedCount() const
{
    int n = 0;
    for (const Entry& e : m_order)
        n += unheld(e.texture) ? 1 : 0;
    return n;
}

void TextureCache::dispose()
{
    for (Entry& e : m_order)
        e.texture->dispose();
    m_index.clear();
    m_order.clear();
}

} // namespace mirvo::lobby
