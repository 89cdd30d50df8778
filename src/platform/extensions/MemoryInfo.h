#pragma once

#include <QJsonObject>

#include <functional>
#include <optional>

namespace platform {

// The memory-information service: a report of the device's memory and the
// low-memory warning. On a desktop the report comes from the system; the
// warning never fires by itself. Tests script both.
class MemoryInfo {
public:
    static bool isSupported();
    // {totalMemory, freeMemory} in bytes, or nullopt where unsupported.
    static std::optional<QJsonObject> report();
    static void setLowMemoryHandler(std::function<void()> handler);

    // Test doubles: a fixed report (nullopt: "not supported"), and a warning
    // delivered on the event loop.
    static void scriptReport(std::optional<std::optional<QJsonObject>> report);
    static void raiseLowMemoryWarning();
};

} // namespace platform
