#include "platform/display/MovieClip.h"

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
    m_textures.push_back(std::move(texture));
    if (m_textures.size() == 1)
        setCurrentFrame(0);
}

void MovieClip::setFrameTexture(int frame, TexturePtr texture)
{
    if (frame < 0 || frame >= numFrames() || !texture)
        return;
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
        m_current = frame;
        setTexture(m_textures[frame]);
    }
    if (completed)
        dispatchEventWith(Event::COMPLETE);
}

} // namespace platform
