#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Texture;

// One picture of an atlas. `texture` is filled by the texture loader given
// to the parser; the data side never draws.
struct AtlasPage {
    QString name;
    int width = 0;
    int height = 0;
    std::shared_ptr<Texture> texture;
};

// A named rectangle of a page. (x, y, width, height) is the rectangle on the
// page as packed; with `rotate` the picture is stored turned 90 degrees
// clockwise, so it covers height x width pixels there. `originalWidth/Height`
// and `offsetX/Y` restore whitespace that packing trimmed (offset from the
// bottom-left of the original picture).
struct AtlasRegion {
    QString name;
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool rotate = false;
    int originalWidth = 0;
    int originalHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    int index = -1;
};

// The atlas text: a page line (file name) followed by its "key: value"
// lines, then one block per region: its name on a line of its own and
// indented "key: value" lines (rotate, xy, size, orig, offset, index, or
// bounds and offsets). A blank line ends a page; another page may follow.
class Atlas {
public:
    using TextureLoader = std::function<void(AtlasPage&)>;

    // Nullopt with `error` set on malformed text.
    static std::optional<Atlas> parse(const QString& text, const TextureLoader& loader = {}, QString* error = nullptr);

    const std::vector<AtlasPage>& pages() const { return m_pages; }
    std::vector<AtlasPage>& pages() { return m_pages; }
    const std::vector<AtlasRegion>& regions() const { return m_regions; }
    const AtlasRegion* findRegion(const QString& name) const;

private:
    std::vector<AtlasPage> m_pages;
    std::vector<AtlasRegion> m_regions;
};

} // namespace platform
