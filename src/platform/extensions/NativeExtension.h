#pragma once

#include "platform/runtime/Async.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The bridge to the application's own native extensions: a context opened
// by extension id, native functions called by name, and status notices
// (a code and a level text) from the native side. A desktop host has none
// of them, so open() gives none there; tests install scripted ones.
class NativeExtension {
public:
    using StatusListener = std::function<void(const QString& code, const QString& level)>;

    virtual ~NativeExtension() = default;

    // Opens a context of the extension; null when the extension is absent.
    static std::shared_ptr<NativeExtension> open(const QString& extensionId);
    // Whether the extension exists on this host.
    static bool isAvailable(const QString& extensionId);
    // Replaces what open() gives for the id (null: back to the host's).
    static void install(const QString& extensionId, std::shared_ptr<NativeExtension> extension);

    // Calls a native function. nullopt when the native side failed; an
    // invalid QVariant when it answered nothing.
    virtual std::optional<QVariant> call(const QString& function, const QVariantList& args = {}) = 0;

    // Status notices, delivered on the event loop, never inside a call.
    void setStatusListener(StatusListener listener) { m_status = std::move(listener); }

protected:
    void deliverStatus(const QString& code, const QString& level);

private:
    StatusListener m_status;
    LifetimeGuard m_guard;
};

// A scripted extension for tests: answers by function name, fails the
// functions it is told to, and records every call in order.
class ScriptedNativeExtension : public NativeExtension {
public:
    struct Call {
        QString function;
        QVariantList args;
    };

    std::optional<QVariant> call(const QString& function, const QVariantList& args = {}) override;

    void setAnswer(const QString& function, const QVariant& answer) { m_answers.insert(function, answer); }
    void removeAnswer(const QString& function) { m_answers.remove(function); }
    // The native side raises an error for the function.
    void setFailing(const QString& function, bool failing = true);
    // Runs when the function is called (after the call is recorded); its
    // answer replaces the scripted one.
    void setHandler(const QString& function, std::function<QVariant(const QVariantList&)> handler)
    {
        m_handlers[function] = std::move(handler);
    }
    int callCount(const QString& function) const;
    QVariantList lastArgs(const QString& function) const;
    const std::vector<Call>& calls() const { return m_calls; }
    // Sends a status notice (it arrives on the event loop, not inside this call).
    void sendStatus(const QString& code, const QString& level) { deliverStatus(code, level); }

private:
    QVariantMap m_answers;
    QMap<QString, bool> m_failing;
    QMap<QString, std::function<QVariant(const QVariantList&)>> m_handlers;
    std::vector<Call> m_calls;
};

} // namespace platform
