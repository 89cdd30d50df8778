#pragma once

// A mono 16-bit PCM WAV of `ms` milliseconds of silence at 8 kHz, for tests
// that play sounds and count on their length.
#include <QByteArray>
#include <QtEndian>

namespace testsupport {

inline QByteArray wav(int ms)
{
    const quint32 rate = 8000, byteRate = rate * 2, dataSize = byteRate * ms / 1000;
    QByteArray b;
    auto u32 = [&](quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    auto u16 = [&](quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    b.append("RIFF"); u32(36 + dataSize); b.append("WAVE");
    b.append("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(byteRate); u16(2); u16(16);
    b.append("data"); u32(dataSize); b.append(QByteArray(dataSize, '\0'));
    return b;
}

} // namespace testsupport
