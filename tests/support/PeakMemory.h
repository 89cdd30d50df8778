#pragma once

// The process's peak resident memory (Linux /proc), for the tests and the
// benchmark that show an install's memory does not grow with its package.
#include <QByteArray>
#include <QFile>

namespace testsupport {

// VmHWM in KiB; -1 where /proc does not say.
inline qint64 peakResidentKiB()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Lowers the peak resident mark to what is resident now; false where the
// kernel does not offer it.
inline bool resetPeakResident()
{
    QFile f("/proc/self/clear_refs");
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace testsupport
