#pragma once

#include "platform/display/Event.h"
#include "platform/runtime/Clock.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

// The audio device, behind an interface: Qt Multimedia (and the sound server
// it talks to) lives in a library of its own, mirvo-audio, loaded beside this
// one the first time a sound plays, so a start that plays nothing never loads
// it. Its C entry MIRVO_AUDIO_ENTRY answers the backend.
class IAudioPlayer {
public:
    virtual ~IAudioPlayer() = default;
    // Plays encoded bytes (kept alive by the caller while playing).
    virtual void play(const QByteArray& data, const QString& extension, int plays, double startMs, float volume) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void stop() = 0;
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual bool hasDevice() = 0;
    virtual std::unique_ptr<IAudioPlayer> createPlayer() = 0;
};

#define MIRVO_AUDIO_ENTRY "mirvo_audio_backend"
using AudioBackendEntry = IAudioBackend* (*)();

class Sound;
class SoundChannel;
using SoundPtr = std::shared_ptr<Sound>;
using SoundChannelPtr = std::shared_ptr<SoundChannel>;

// The application's global sound volume, which scales every channel.
// Playback goes to the audio device through Qt Multimedia when one exists;
// without one the mixer is silent but keeps the same timing. Either way a
// channel ends on the one clock after the sound's length, so timing never
// depends on the device.
class SoundMixer {
public:
    static double volume();
    static void setVolume(double v);
    // Loads the audio library on first use (not when silent).
    static bool hasDevice();
    // Tests and headless runs: never open the device.
    static void setSilent(bool silent);
    static int activeChannels();

private:
    friend class SoundChannel;
    // The mixer owns every playing channel, so a sound played and forgotten
    // plays to its end.
    static void add(const SoundChannelPtr& c);
    static void remove(SoundChannel* c);
};

// A decoded-on-demand sound: encoded bytes (WAV, MP3 or Ogg) and their
// length in milliseconds (read from the file's headers).
class Sound : public std::enable_shared_from_this<Sound> {
public:
    static SoundPtr fromFile(const QString& path);
    // nullptr when the bytes are not a sound whose length can be read.
    static SoundPtr fromData(const QByteArray& bytes, const QString& extension = {});

    double length() const { return m_length; }
    const QByteArray& data() const { return m_data; }
    const QString& extension() const { return m_extension; }

    // Plays from startTime (ms), loops extra times, at volume (0..1). The
    // channel keeps the sound alive while it plays.
    SoundChannelPtr play(double startTime = 0, int loops = 0, double volume = 1.0);

    // Length in ms of an encoded sound, or a negative value.
    static double readLength(const QByteArray& bytes, const QString& extension = {});

private:
    Sound() = default;
    QByteArray m_data;
    QString m_extension;
    double m_length = 0;
};

// One playing instance of a sound. Dispatches COMPLETE once when it reaches
// its end (never after stop()).
class SoundChannel : public EventDispatcher, public std::enable_shared_from_this<SoundChannel> {
public:
    ~SoundChannel() override;
    void stop();
    bool isPlaying() const { return m_playing; }
    // Milliseconds into the sound.
    double position() const;
    double volume() const { return m_volume; }
    void setVolume(double v);
    const SoundPtr& sound() const { return m_sound; }

private:
    friend class Sound;
    friend class SoundMixer;
    SoundChannel(SoundPtr sound, double startTime, int loops, double volume);
    void start();
    void finish();
    void applyVolume();

    SoundPtr m_sound;
    double m_startTime;
    int m_loops;
    double m_volume;
    double m_startedAt = 0;
    bool m_playing = false;
    ScopedTimer m_end;
    std::unique_ptr<IAudioPlayer> m_player;
};

} // namespace platform
