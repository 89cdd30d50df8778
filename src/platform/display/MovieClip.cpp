#include "platform/display/MovieClip.h"

#include <algorithm>
#include <cstring>

#include <cmath>

namespace platform {

// Forwards the juggler's time to the clip it belongs to. It shares the
// clip's lifetime through an aliasing pointer, so a clip on a juggler stays
// alive until the juggler lets it go.
class MovieClip::Driver : public Animatable {
public:
    explicit Driver(MovieClip* clip) : m_clip(clip) {}
    void advanceTime(double seconds) override { m_clip->advance(seconds); }
    const void* targetKey() const override { return static_cast<const DisplayObject*>(m_clip); }

private:
    MovieClip* m_clip;
};

MovieClip::MovieClip(std::vector<TexturePtr> textures, double fps)
    : Image(textures.empty() ? nullptr : textures.front()), m_textures(std::move(textures)),
      m_fps(fps > 0 ? fps : 12), m_driver(std::make_shared<Driver>(this))
{
}

MovieClip::~MovieClip() = default;

std::shared_ptr<Animatable> MovieClip::asAnimatable()
{
    auto self = weak_from_this().lock();
    if (!self)
        return m_driver; // not owned by a shared_ptr: the caller keeps it alive
    // Owns the clip, points at its driver.
    return std::shared_ptr<Animatable>(self, m_driver.get());
}

void MovieClip::setFps(double fps)
{
    if (fps > 0)
        m_fps = fps;
}

bool MovieClip::isComplete() const
{
    return !m_loop && !m_textures.empty() && m_time >= totalTime();
}

bool MovieClip::isPlaying() const { return m_playing && !isComplete(); }

void MovieClip::setCurrentFrame(int frame)
{
    if (m_textures.empty())
        return;
    m_current = std::clamp(frame, 0, numFrames() - 1);
    m_time = m_current / m_fps;
    setTexture(m_textures[m_current]);
}

void MovieClip::play() { m_playing = true; }
void MovieClip::pause() { m_playing = false; }

void MovieClip::stop()
{
    m_playing = false;
    m_time = 0;
    setCurrentFrame(0);
}

void MovieClip::addFrame(TexturePtr texture)
{
    if (!texture)
        return;
    m_changes.clear();
    m_asked.clear();
    m_textures.push_back(std::move(texture));
    if (m_textures.size() == 1)
        setCurrentFrame(0);
}

void MovieClip::setFrameTexture(int frame, TexturePtr texture)
{
    if (frame < 0 || frame >= numFrames() || !texture)
        return;
    m_changes.clear();
    m_asked.clear();
    m_textures[frame] = std::move(texture);
    if (frame == m_current)
        setTexture(m_textures[frame]);
}

void MovieClip::advance(double seconds)
{
    if (!m_playing || m_textures.empty() || seconds <= 0)
        return;
    auto self = weak_from_this().lock(); // listeners may drop the clip
    const double total = totalTime();
    if (!m_loop && m_time >= total)
        return;
    m_time += seconds;
    bool completed = false;
    if (m_time >= total) {
        completed = true;
        if (m_loop)
            m_time = std::fmod(m_time, total);
        else
            m_time = total;
    }
    const int frame = std::min(numFrames() - 1, int(std::floor(m_time * m_fps + 1e-9)));
    if (frame != m_current) {
        const int from = std::exchange(m_current, frame);
        // Only from the frame it shows (a texture set on the clip itself is another picture).
        const bool ownFrame = texture() == m_textures[std::size_t(from)];
        if (const auto* within = ownFrame ? &changeBetween(from, frame) : nullptr; within && *within)
            setTextureChangedWithin(m_textures[frame], **within);
        else if (const TexturePtr& next = m_textures[std::size_t(frame)]; ownFrame && next)
            // Other pixels in the same place (a frame of another size is a
            // change of shape): the layouts around the clip stay as they are.
            setTextureChangedWithin(next, {QRectF(0, 0, next->width(), next->height())});
        else
            setTexture(m_textures[frame]);
    }
    if (completed)
        dispatchEventWith(Event::COMPLETE);
}

namespace {

// Where `b`'s pixels differ from `a`'s, as rectangles of 16-pixel cells
// (joined along rows, then down columns), one pixel wider all round for
// smoothed edges; none when the two cannot be compared pixel for pixel or
// differ in much of their area.
std::optional<std::vector<QRectF>> changedCells(const Texture& a, const Texture& b)
{
    constexpr int CELL = 16;
    const QRect ra = a.region().toRect(), rb = b.region().toRect();
    const QImage &ia = a.image(), &ib = b.image();
    if (a.isDisposed() || b.isDisposed() || a.frame() || b.frame() || QRectF(ra) != a.region() ||
        QRectF(rb) != b.region() || ra.size() != rb.size() || ra.isEmpty() || ia.format() != ib.format() ||
        ia.depth() != 32 || !ia.rect().contains(ra) || !ib.rect().contains(rb))
        return std::nullopt;
    const int W = ra.width(), H = ra.height();
    std::vector<QRect> runs;
    for (int y0 = 0; y0 < H; y0 += CELL) {
        const int y1 = std::min(H, y0 + CELL);
        const std::size_t bandStart = runs.size();
        int start = -1;
        // One step past the last cell closes a run that reaches the edge.
        for (int x0 = 0; x0 < W + CELL; x0 += CELL) {
            bool differs = false;
            if (x0 < W) {
                const int w = std::min(CELL, W - x0);
                for (int y = y0; y < y1 && !differs; ++y)
                    differs = memcmp(ia.constScanLine(ra.y() + y) + (ra.x() + x0) * 4,
                                     ib.constScanLine(rb.y() + y) + (rb.x() + x0) * 4, std::size_t(w) * 4) != 0;
            }
            if (differs && start < 0)
                start = x0;
            if (!differs && start >= 0) {
                const QRect run(start, y0, std::min(x0, W) - start, y1 - y0);
                // The same columns right above: one rectangle.
                auto above = std::find_if(runs.begin(), runs.begin() + std::ptrdiff_t(bandStart), [&](const QRect& r) {
                    return r.left() == run.left() && r.width() == run.width() && r.bottom() + 1 == run.top();
                });
                if (above != runs.begin() + std::ptrdiff_t(bandStart))
                    above->setBottom(run.bottom());
                else
                    runs.push_back(run);
                start = -1;
            }
        }
    }
    qint64 area = 0;
    for (const QRect& r : runs)
        area += qint64(r.width()) * r.height();
    if (runs.size() > 12 || area * 2 > qint64(W) * H)
        return std::nullopt;
    std::vector<QRectF> out;
    out.reserve(runs.size());
    for (const QRect& r : runs)
        out.push_back(QRectF(r.adjusted(-1, -1, 1, 1)).intersected(QRectF(0, 0, W, H)));
    return out;
}

} // namespace

const std::optional<std::vector<QRectF>>& MovieClip::changeBetween(int from, int to)
{
    // Pixels changed in place anywhere: what was compared may be stale.
    if (m_changesGeneration != Texture::generation()) {
        m_changes.clear();
        m_asked.clear();
        m_changesGeneration = Texture::generation();
    }
    const std::size_t at = std::size_t(from);
    if (at < m_asked.size() && m_asked[at].to == to)
        return *m_asked[at].change;
    const auto key = std::make_pair(from, to);
    auto it = m_changes.find(key);
    if (it == m_changes.end()) {
        const TexturePtr& a = m_textures[std::size_t(from)];
        const TexturePtr& b = m_textures[std::size_t(to)];
        it = m_changes.emplace(key, a && b ? changedCells(*a, *b) : std::nullopt).first;
    }
    if (m_asked.size() < m_textures.size())
        m_asked.resize(m_textures.size());
    m_asked[at] = {to, &it->second};
    return it->second;
}

} // namespace platform
