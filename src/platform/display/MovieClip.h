#pragma once

#include "platform/display/Animatable.h"
#include "platform/display/Image.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// A frame animation: an image that shows a list of textures at a frame
// rate. Add it to a juggler to run it. At the end of the last frame it
// dispatches COMPLETE; with loop it starts over, without it stays on the last
// frame and stops.
//
// A clip is a display object and an animatable at once; the juggler holds it
// through an aliasing handle, so keep clips in a shared_ptr<MovieClip> and
// pass asAnimatable() to the juggler.
class MovieClip : public Image {
public:
    MovieClip(std::vector<TexturePtr> textures, double fps = 12);
    ~MovieClip() override;
    MovieClip(const MovieClip&) = delete; // m_asked points into its own m_changes
    MovieClip& operator=(const MovieClip&) = delete;

    int numFrames() const { return static_cast<int>(m_textures.size()); }
    int currentFrame() const { return m_current; }
    void setCurrentFrame(int frame);
    double fps() const { return m_fps; }
    void setFps(double fps);
    bool loop() const { return m_loop; }
    void setLoop(bool on) { m_loop = on; }
    bool isPlaying() const;
    bool isComplete() const;
    double totalTime() const { return m_textures.size() / m_fps; }
    double currentTime() const { return m_time; }

    void play();
    void pause();
    // Pauses and goes back to the first frame.
    void stop();

    void addFrame(TexturePtr texture);
    void setFrameTexture(int frame, TexturePtr texture);

    // The handle the juggler holds (shares ownership with the clip).
    std::shared_ptr<Animatable> asAnimatable();

private:
    class Driver;
    void advance(double seconds);
    // Where frame `to`'s picture differs from frame `from`'s, in texture
    // pixels (found once per pair); none when the whole may differ.
    const std::optional<std::vector<QRectF>>& changeBetween(int from, int to);

    std::vector<TexturePtr> m_textures;
    double m_fps;
    double m_time = 0;
    int m_current = 0;
    bool m_loop = true;
    bool m_playing = true;
    std::shared_ptr<Driver> m_driver;
    std::map<std::pair<int, int>, std::optional<std::vector<QRectF>>> m_changes;
    // By frame: the pair last asked from it and its entry in m_changes (a
    // clip asks for the same next frame each time round; the map's nodes lie
    // scattered, and a frame's walk of dozens of clips finds them cold).
    struct Asked {
        int to = -1;
        const std::optional<std::vector<QRectF>>* change = nullptr;
    };
    std::vector<Asked> m_asked;
    quint64 m_changesGeneration = 0;
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

} // namespace platform
