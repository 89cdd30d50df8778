/*
 * Reports memory totals from the system or from a script, and queues low-memory warnings for one
 * handler. The handler is read at delivery, so a warning reaches whichever is set by then, or
 * nobody.
 */
#include "platform/extensions/MemoryInfo.h"

#include "platform/runtime/Async.h"

#include <QFile>

namespace platform {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}
// Two levels: an empty outer value means ask the system, while a set outer with an empty inner
// scripts a host that has no report.
std::optional<std::optional<QJsonObject>>& scripted()
{
    static std::optional<std::optional<QJsonObject>> s;
    return s;
}

std::optional<QJsonObject> systemReport()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonObject out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // Also skips the empty piece after the last newline.
        if (parts.size() < 2)
            continue;
        // The figures are in KiB and are reported in bytes: "MemTotal: 2048 kB" gives 2097152.
        const double kib = parts[1].toDouble();
        if (parts[0] == "MemTotal:")
            out.insert("totalMemory", kib * 1024);
        else if (parts[0] == "MemAvailable:")
            out.insert("freeMemory", kib * 1024);
    }
    // The total is required; a missing free figure just leaves its key out.
    if (!out.contains("totalMemory"))
        return std::nullopt;
    return out;
}
} // namespace

bool MemoryInfo::isSupported() { return scripted() ? scripted()->has_value() : systemReport().has_value(); }

std::optional<QJsonObject> MemoryInfo::report() { return scripted() ? *scripted() : systemReport(); }

void MemoryInfo::setLowMemoryHandler(std::function<void()> h) { handler() = std::move(h); }

void MemoryInfo::scriptReport(std::optional<std::optional<QJsonObject>> report) { scripted() = std::move(report); }

void MemoryInfo::raiseLowMemoryWarning()
{
    post([] {
        if (handler())
            handler()();
    });
}

} // namespace platform
