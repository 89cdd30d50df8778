/*
 * Holds the one installed device extension, or null, and queues its status notices; the scripted
 * extension answers from a table.
 */
#include "platform/extensions/DeviceInformation.h"

#include "platform/runtime/Async.h"

namespace platform {

namespace {
std::shared_ptr<DeviceInformation>& installed()
{
    static std::shared_ptr<DeviceInformation> extension;
    return extension;
}
} // namespace

std::shared_ptr<DeviceInformation> DeviceInformation::open() { return installed(); }

void DeviceInformation::install(std::shared_ptr<DeviceInformation> extension) { installed() = std::move(extension); }

// The listener is copied at the call, not looked up at delivery: replacing it later does not
// redirect a queued notice, and the notice needs nothing from this object.
void DeviceInformation::deliverStatus(const QString& code, const QString& level)
{
    // Native notices never arrive inside the call that caused them.
    post([listener = m_status, code, level] {
        if (listener)
            listener(code, level);
    });
}

QVariant ScriptedDeviceInformation::call(const QString& function, const QVariantList& args)
{
    // Calls are counted even for a function with no answer set, which gets an invalid QVariant.
    m_calls[function] += 1;
    m_lastArgs[function] = args;
    return m_answers.value(function);
}

} // namespace platform
