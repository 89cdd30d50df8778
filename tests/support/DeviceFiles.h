#pragma once

// Files a hostile address may name instead of a picture on the web: a FIFO
// (a read would block the screen for good), /dev/zero (a read never ends)
// and a real PNG on the device (a read would show it). The FIFO holds a few
// bytes of its own that nobody may take: fifoUntouched() says whether they
// are still there.
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class DeviceFiles {
public:
    static constexpr QColor pngColour() { return QColor(0, 250, 250); }

    DeviceFiles()
    {
        fifo = dir.path() + "/secret.png";
        png = dir.path() + "/local.png";
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(pngColour());
        img.save(png, "PNG");
        if (::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0) {
            // Read and write, non-blocking: the test's own end never waits,
            // and a reader elsewhere would find the bytes below and take them.
            m_fd = ::open(fifo.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
            if (m_fd >= 0 && ::write(m_fd, kMark, sizeof kMark - 1) != ssize_t(sizeof kMark - 1)) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
    }
    ~DeviceFiles()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DeviceFiles(const DeviceFiles&) = delete;
    DeviceFiles& operator=(const DeviceFiles&) = delete;

    bool ready() const { return m_fd >= 0; }

    bool fifoUntouched()
    {
        char buf[64];
        const ssize_t n = m_fd >= 0 ? ::read(m_fd, buf, sizeof buf) : -1;
        const bool same = n == ssize_t(sizeof kMark - 1) && QByteArray(buf, int(n)) == QByteArray(kMark);
        if (n > 0 && ::write(m_fd, buf, size_t(n)) != n)
            return false;
        return same;
    }

    // Every way of naming the three, as paths and as file addresses.
    QStringList addresses() const
    {
        return {fifo, QUrl::fromLocalFile(fifo).toString(), QStringLiteral("/dev/zero"), QStringLiteral("file:///dev/zero"),
                png,  QUrl::fromLocalFile(png).toString()};
    }

    QTemporaryDir dir;
    QString fifo, png;

private:
    static constexpr char kMark[] = "untouched";
    int m_fd = -1;
};

} // namespace testsupport
