/*
 * Keeps one process-wide table of extensions by id and implements the scripted extension. open()
 * hands out whatever install() last stored, and a status notice goes from deliverStatus() through
 * the event loop to the single listener. The scripted call() logs first, then consults three maps
 * keyed by function name.
 */
#include "platform/extensions/NativeExtension.h"

namespace platform {

namespace {
QMap<QString, std::shared_ptr<NativeExtension>>& installed()
{
    static QMap<QString, std::shared_ptr<NativeExtension>> extensions;
    return extensions;
}
} // namespace

std::shared_ptr<NativeExtension> NativeExtension::open(const QString& extensionId)
{
    // An unknown id yields a null pointer, and the lookup adds no entry to the table.
    return installed().value(extensionId);
}

bool NativeExtension::isAvailable(const QString& extensionId) { return installed().value(extensionId) != nullptr; }

void NativeExtension::install(const QString& extensionId, std::shared_ptr<NativeExtension> extension)
{
    if (extension)
        installed().insert(extensionId, std::move(extension));
    else
        installed().remove(extensionId);
}

void NativeExtension::deliverStatus(const QString& code, const QString& level)
{
    // The strings are captured by value because the caller's may be gone when the loop runs this.
    post(m_guard.wrap([this, code, level] {
        // Copied: a listener may replace itself.
        auto listener = m_status;
        if (listener)
            listener(code, level);
    }));
}

std::optional<QVariant> ScriptedNativeExtension::call(const QString& function, const QVariantList& args)
{
    m_calls.push_back({function, args});
    // Failure beats a handler, and a handler beats a fixed answer. A failing function is still
    // counted by callCount(), since the call is already recorded.
    if (m_failing.value(function))
        return std::nullopt;
    if (auto handler = m_handlers.value(function))
        return handler(args);
    // With no answer set this is an invalid QVariant, which is not the nullopt of a failure.
    return m_answers.value(function);
}

void ScriptedNativeExtension::setFailing(const QString& function, bool failing) { m_failing.insert(function, failing); }

int ScriptedNativeExtension::callCount(const QString& function) const
{
    int n = 0;
    for (const auto& c : m_calls)
        n += c.function == function;
    return n;
}

QVariantList ScriptedNativeExtension::lastArgs(const QString& function) const
{
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->function == function)
            return it->args;
    return {};
}

} // namespace platform
