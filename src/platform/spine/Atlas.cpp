/*
 * Reads atlas text line by line into pages and regions, then answers lookups by region name. The
 * parser is a small state machine: the current page, the current region and a header flag decide
 * what the next line means, and a blank line resets all three. Region sizes are checked and
 * defaults filled in after the last line. The texture loader runs after those checks, so text that
 * fails to parse loads no texture.
 */
#include "platform/spine/Atlas.h"

#include <QStringList>

namespace platform {

namespace {

// Takes the first `count` comma-separated integers, so "2, 4, 9" with a count of 2 gives 2 and 4
// and ignores the 9. On failure `out` may already hold the earlier values.
bool readInts(const QString& value, int count, int* out)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() < count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::optional<Atlas> Atlas::parse(const QString& text, const TextureLoader& loader, QString* error)
{
    Atlas atlas;
    auto fail = [&](int line, const QString& why) -> std::optional<Atlas> {
        if (error)
            *error = QStringLiteral("atlas line %1: %2").arg(line).arg(why);
        return std::nullopt;
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool pageHeader = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            page = nullptr;
            region = nullptr;
            pageHeader = false;
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        const bool indented = raw.at(0).isSpace();
        // The first non-blank line of the text, or after a blank line, is a page name and is taken
        // whole, even with a colon in it. `page` stays valid because m_pages grows only while it
        // is null.
        if (!page) {
            atlas.m_pages.push_back({line, 0, 0, nullptr});
            page = &atlas.m_pages.back();
            pageHeader = true;
            continue;
        }
        // A line without a colon starts a region. The push may move the vector's elements, so
        // `region` is taken again from back(); the page is stored as an index, which stays right
        // when m_pages grows.
        if (colon < 0) {
            atlas.m_regions.push_back({});
            region = &atlas.m_regions.back();
            region->name = line;
            region->page = int(atlas.m_pages.size()) - 1;
            pageHeader = false;
            continue;
        }
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        int v[4] = {0, 0, 0, 0};
        // "size" is the page's size here but the region's size further down; the flag and the
        // missing indent tell them apart. An indented value before the first region name falls
        // through and is refused below.
        if (pageHeader && !indented) {
            if (key == QLatin1String("size")) {
                if (!readInts(value, 2, v))
                    return fail(i + 1, QStringLiteral("bad page size"));
                page->width = v[0];
                page->height = v[1];
            }
            continue; // format, filter, repeat, pma: nothing to keep
        }
        if (!region)
            return fail(i + 1, QStringLiteral("value outside a region"));
        if (key == QLatin1String("rotate")) {
            region->rotate = value == QLatin1String("true") || value == QLatin1String("90");
        } else if (key == QLatin1String("xy")) {
            if (!readInts(value, 2, v))
                return fail(i + 1, QStringLiteral("bad xy"));
            region->x = v[0];
            region->y = v[1];
        } else if (key == QLatin1String("size")) {
            if (!readInts(value, 2, v))
                return fail(i + 1, QStringLiteral("bad size"));
            region->width = v[0];
            region->height = v[1];
        } else if (key == QLatin1String("bounds")) {
            if (!readInts(value, 4, v))
                return fail(i + 1, QStringLiteral("bad bounds"));
            region->x = v[0];
            region->y = v[1];
            region->width = v[2];
            region->height = v[3];
        } else if (key == QLatin1String("orig")) {
            if (!readInts(value, 2, v))
                return fail(i + 1, QStringLiteral("bad orig"));
            region->originalWidth = v[0];
            region->originalHeight = v[1];
        } else if (key == QLatin1String("offset")) {
            if (!readInts(value, 2, v))
                return fail(i + 1, QStringLiteral("bad offset"));
            region->offsetX = v[0];
            region->offsetY = v[1];
        } else if (key == QLatin1String("offsets")) {
            if (!readInts(value, 4, v))
                return fail(i + 1, QStringLiteral("bad offsets"));
            region->offsetX = v[0];
            region->offsetY = v[1];
            region->originalWidth = v[2];
            region->originalHeight = v[3];
        } else if (key == QLatin1String("index")) {
            region->index = value.toInt();
        }
    }
    // This waits for the last line because a region's keys may come in any order. An original size
    // of 0 counts as not given: a region packed as 30 x 16 without "orig" gets an original size of
    // 30 x 16. SkeletonAnimation::render divides by width and height, so neither may be 0.
    for (auto& r : atlas.m_regions) {
        if (r.width <= 0 || r.height <= 0) {
            if (error)
                *error = QStringLiteral("atlas region \"%1\" has no size").arg(r.name);
            return std::nullopt;
        }
        if (r.originalWidth == 0)
            r.originalWidth = r.width;
        if (r.originalHeight == 0)
            r.originalHeight = r.height;
    }
    if (atlas.m_pages.empty()) {
        if (error)
            *error = QStringLiteral("atlas has no page");
        return std::nullopt;
    }
    if (loader)
        for (auto& p : atlas.m_pages)
            loader(p);
    return atlas;
}

// The result points into m_regions, so it is good only while this Atlas lives and its regions stay
// in place. With duplicate names the first one read wins.
const AtlasRegion* Atlas::findRegion(const QString& name) const
{
    for (const auto& r : m_regions)
        if (r.name == name)
            return &r;
    return nullptr;
}

} // namespace platform
