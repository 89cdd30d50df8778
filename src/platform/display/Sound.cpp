/*
 * Measures WAV, MP3 and Ogg bytes without decoding them, and plays them through a backend library
 * loaded at run time. Playing a sound builds a channel and starts it: it enters the mixer's map,
 * gets a player if there is a device, and sets a timer for the computed duration. Either that
 * timer or an early stop takes it out of the map again. The end comes from the timer and not from
 * the player, so a channel without a player runs the same course.
 */
#include "platform/display/Sound.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QtEndian>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace platform {

namespace {

struct MixerState {
    double volume = 1.0;
    bool silent = false;
    // The raw key lets a channel find its own entry from `this`; the shared value is what keeps it
    // alive.
    std::map<SoundChannel*, SoundChannelPtr> channels;
};

// The audio library beside this one, loaded once; nullptr when it is not
// there or does not load (then the mixer is silent).
IAudioBackend* audioBackend()
{
    // Runs once and keeps the answer, a failure included: a library that did not load is not tried
    // again.
    static IAudioBackend* backend = [] () -> IAudioBackend* {
        Dl_info self{};
        // Asks for the path of the binary holding this very function, so the library is looked for
        // beside it, whatever the working directory is.
        if (!dladdr(reinterpret_cast<void*>(&audioBackend), &self) || !self.dli_fname)
            return nullptr;
        static QLibrary lib(QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath()
                            + QStringLiteral("/libmirvo-audio.so"));
        // resolve() loads the library if needed, so a null entry stands for a missing file as well
        // as a missing symbol.
        auto entry = reinterpret_cast<AudioBackendEntry>(lib.resolve(MIRVO_AUDIO_ENTRY));
        if (!entry) {
            qWarning().noquote() << "no audio output:" << lib.errorString();
            return nullptr;
        }
        return entry(); // never unloaded
    }();
    return backend;
}

MixerState& mixer()
{
    static MixerState s = [] {
        MixerState m;
        m.silent = qEnvironmentVariableIsSet("MIRVO_SILENT_AUDIO");
        return m;
    }();
    return s;
}

// Walks the chunks to "data" and divides its size by the byte rate, so "fmt " has to come first.
// 88200 bytes at 176400 bytes per second give 500 ms.
double wavLength(const QByteArray& b)
{
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    qint64 pos = 12;
    while (pos + 8 <= b.size()) {
        const QByteArray id = b.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(b.constData() + pos + 4);
        if (id == "fmt " && pos + 8 + 12 <= b.size())
            byteRate = qFromLittleEndian<quint32>(b.constData() + pos + 8 + 8);
        if (id == "data") {
            if (byteRate == 0)
                return -1;
            // A cut-off file may declare more data than it holds; only the bytes present count.
            const qint64 avail = std::min<qint64>(size, b.size() - pos - 8);
            return avail * 1000.0 / byteRate;
        }
        pos += 8 + size + (size & 1);
    }
    return -1;
}

// Counts MPEG audio frames (Layer III) after an optional ID3v2 tag.
double mp3Length(const QByteArray& b)
{
    qint64 pos = 0;
    if (b.startsWith("ID3") && b.size() >= 10) {
        const auto* d = reinterpret_cast<const unsigned char*>(b.constData());
        // The tag size holds seven bits per byte and leaves out the 10-byte header: size bytes 0,
        // 0, 2, 1 mean 257, so the scan starts at 267.
        pos = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
    }
    static const int bitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const auto* d = reinterpret_cast<const unsigned char*>(b.constData());
    double ms = 0;
    int frames = 0;
    while (pos + 4 <= b.size()) {
        // A frame starts with eleven set bits; anything else is stepped over a byte at a time
        // until the next match.
        if (d[pos] != 0xff || (d[pos + 1] & 0xe0) != 0xe0) {
            ++pos;
            continue;
        }
        const int version = (d[pos + 1] >> 3) & 3; // 3: MPEG1, 2: MPEG2, 0: MPEG2.5
        const int layer = (d[pos + 1] >> 1) & 3;    // 1: Layer III
        const int br = (d[pos + 2] >> 4) & 15, sr = (d[pos + 2] >> 2) & 3, pad = (d[pos + 2] >> 1) & 1;
        if (version == 1 || layer != 1 || br == 0 || br == 15 || sr == 3) {
            ++pos;
            continue;
        }
        const int vIdx = version == 3 ? 0 : (version == 2 ? 1 : 2);
        const int bitrate = bitrates[vIdx == 0 ? 0 : 1][br] * 1000;
        const int rate = rates[vIdx][sr];
        const int samples = vIdx == 0 ? 1152 : 576;
        // At 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417 bytes, 418 with padding, lasting
        // about 26.12 ms.
        const int size = samples / 8 * bitrate / rate + pad;
        if (size <= 4)
            break;
        ms += samples * 1000.0 / rate;
        ++frames;
        pos += size;
    }
    return frames ? ms : -1;
}

// Ogg Vorbis: the granule position of the last page over the sample rate of
// the identification header.
double oggLength(const QByteArray& b)
{
    if (!b.startsWith("OggS"))
        return -1;
    const int vi = b.indexOf("\x01vorbis");
    if (vi < 0 || vi + 16 > b.size())
        return -1;
    // The rate follows the 7-byte signature, a 4-byte version and a channel count byte, hence
    // offset 12.
    const quint32 rate = qFromLittleEndian<quint32>(b.constData() + vi + 12);
    const int last = b.lastIndexOf("OggS");
    if (rate == 0 || last < 0 || last + 14 > b.size())
        return -1;
    const qint64 granule = qFromLittleEndian<qint64>(b.constData() + last + 6);
    // A last granule of 96000 at 48000 Hz gives 2000 ms.
    return granule > 0 ? granule * 1000.0 / rate : -1;
}

} // namespace

double SoundMixer::volume() { return mixer().volume; }

void SoundMixer::setVolume(double v)
{
    mixer().volume = std::clamp(v, 0.0, 1.0);
    // Players hold the product of both volumes, so those already playing must be given the new
    // one.
    for (auto& [raw, c] : mixer().channels)
        raw->applyVolume();
}

bool SoundMixer::hasDevice()
{
    // Tested first, so a silent mixer never gets as far as loading the library.
    if (mixer().silent)
        return false;
    IAudioBackend* backend = audioBackend();
    return backend && backend->hasDevice();
}

void SoundMixer::setSilent(bool silent) { mixer().silent = silent; }
int SoundMixer::activeChannels() { return int(mixer().channels.size()); }
void SoundMixer::add(const SoundChannelPtr& c) { mixer().channels[c.get()] = c; }
void SoundMixer::remove(SoundChannel* c)
{
    auto it = mixer().channels.find(c);
    if (it == mixer().channels.end())
        return;
    SoundChannelPtr keep = std::move(it->second); // destroyed after the erase
    mixer().channels.erase(it);
}

// The extension or the leading bytes pick the reader, WAV before Ogg; the rest is scanned as MP3,
// which answers -1 if no frame is found.
double Sound::readLength(const QByteArray& bytes, const QString& ext)
{
    const QString e = ext.toLower();
    if (e == QLatin1String("wav") || bytes.startsWith("RIFF"))
        return wavLength(bytes);
    if (e == QLatin1String("ogg") || bytes.startsWith("OggS"))
        return oggLength(bytes);
    return mp3Length(bytes);
}

SoundPtr Sound::fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return fromData(f.readAll(), QFileInfo(path).suffix());
}

SoundPtr Sound::fromData(const QByteArray& bytes, const QString& extension)
{
    const double len = readLength(bytes, extension);
    // Zero is accepted: a WAV with an empty data chunk is still a sound.
    if (len < 0)
        return nullptr;
    SoundPtr s(new Sound);
    s->m_data = bytes;
    s->m_extension = extension.toLower();
    s->m_length = len;
    return s;
}

SoundChannelPtr Sound::play(double startTime, int loops, double volume)
{
    SoundChannelPtr c(new SoundChannel(shared_from_this(), startTime, loops, volume));
    // Kept out of the constructor because start() calls shared_from_this(), which needs a
    // shared_ptr to own the channel already.
    c->start();
    return c;
}

SoundChannel::SoundChannel(SoundPtr sound, double startTime, int loops, double volume)
    : m_sound(std::move(sound)), m_startTime(std::max(0.0, startTime)), m_loops(std::max(0, loops)),
      m_volume(std::clamp(volume, 0.0, 1.0))
{
}

SoundChannel::~SoundChannel()
{
    if (m_player)
        m_player->stop();
}

void SoundChannel::start()
{
    // A 2000 ms sound with one extra loop, started at 500, ends after 3500 ms; a start past the
    // end gives 0.
    const double total = std::max(0.0, m_sound->length() * (m_loops + 1) - m_startTime);
    m_playing = true;
    m_startedAt = Clock::instance().now();
    SoundMixer::add(shared_from_this());
    // m_player stays null without a device, so each later use tests it.
    if (SoundMixer::hasDevice() && (m_player = audioBackend()->createPlayer()))
        m_player->play(m_sound->data(), m_sound->extension(), m_loops + 1, m_startTime,
                       float(m_volume * SoundMixer::volume()));
    // The mixer owns the channel until it ends; the timer dies with it.
    SoundChannel* self = this;
    m_end.start(total, [self] { self->finish(); });
}

void SoundChannel::finish()
{
    if (!m_playing)
        return;
    // The mixer may hold the last reference; this one keeps the channel alive through the removal
    // and the dispatch.
    auto keep = weak_from_this().lock();
    // Cleared before the dispatch, so a listener that calls stop() returns at once.
    m_playing = false;
    if (m_player)
        m_player->stop();
    SoundMixer::remove(this);
    dispatchEventWith(Event::COMPLETE);
}

void SoundChannel::stop()
{
    if (!m_playing)
        return;
    auto keep = shared_from_this();
    m_playing = false;
    // Without this the timer would still be pending; with it no COMPLETE follows a stop.
    m_end.cancel();
    if (m_player)
        m_player->stop();
    SoundMixer::remove(this);
}

double SoundChannel::position() const
{
    if (!m_playing)
        return 0;
    // At least 1, since fmod by a zero length has no usable result. With a length of 2000, a start
    // at 500 and 1800 ms elapsed, the position is 300.
    const double len = std::max(1.0, m_sound->length());
    return std::fmod(m_startTime + Clock::instance().now() - m_startedAt, len);
}

void SoundChannel::setVolume(double v)
{
    m_volume = std::clamp(v, 0.0, 1.0);
    applyVolume();
}

void SoundChannel::applyVolume()
{
    // Half volume on the channel and half on the mixer reach the player as 0.25.
    if (m_player)
        m_player->setVolume(float(m_volume * SoundMixer::volume()));
}

} // namespace platform
