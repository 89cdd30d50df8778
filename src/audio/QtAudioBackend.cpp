// The sound mixer's device: one QMediaPlayer per playing channel.
#include "platform/display/Sound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

namespace {

class QtAudioPlayer : public platform::IAudioPlayer {
public:
    ~QtAudioPlayer() override { m_player.stop(); }

    // The buffer holds its own reference to the bytes, so the caller may drop its array
    // afterwards. The data goes in before open, since QBuffer refuses setData while it is open.
    void play(const QByteArray& data, const QString& extension, int plays, double startMs, float volume) override
    {
        m_buffer.setData(data);
        m_buffer.open(QIODevice::ReadOnly);
        m_player.setAudioOutput(&m_output);
        // With a device as the source the URL is not fetched; it only hints at the format, as in
        // "sound.mp3".
        m_player.setSourceDevice(&m_buffer, QUrl(QStringLiteral("sound.") + extension));
        m_player.setLoops(plays);
        m_player.setPosition(qint64(startMs));
        m_output.setVolume(volume);
        m_player.play();
    }
    void setVolume(float volume) override { m_output.setVolume(volume); }
    void stop() override { m_player.stop(); }

private:
    // Destroyed in reverse: the player before its output and source.
    QAudioOutput m_output;
    QBuffer m_buffer;
    QMediaPlayer m_player;
};

class QtAudioBackend : public platform::IAudioBackend {
public:
    bool hasDevice() override { return !QMediaDevices::audioOutputs().isEmpty(); }
    std::unique_ptr<platform::IAudioPlayer> createPlayer() override { return std::make_unique<QtAudioPlayer>(); }
};

} // namespace

// C linkage keeps the name unmangled, so it can be looked up as a plain symbol. The backend is a
// static built on the first call; callers must not delete it.
extern "C" Q_DECL_EXPORT platform::IAudioBackend* mirvo_audio_backend()
{
    static QtAudioBackend backend;
    return &backend;
}
