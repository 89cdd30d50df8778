#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

namespace platform {

// The device-information extension ("net.mirvo.extensions.device"): native
// functions called by name. A desktop host has no such extension, so open()
// gives none there; tests install a scripted one.
class DeviceInformation {
public:
    using StatusListener = std::function<void(const QString& code, const QString& level)>;

    virtual ~DeviceInformation() = default;

    // Opens a context of the extension; null when the extension is absent.
    static std::shared_ptr<DeviceInformation> open();
    // Replaces what open() gives (null: back to the host's, none on a desktop).
    static void install(std::shared_ptr<DeviceInformation> extension);

    // Calls a native function; an invalid QVariant when it answers nothing.
    virtual QVariant call(const QString& function, const QVariantList& args = {}) = 0;

    // Status notices of the native side, delivered on the event loop.
    void setStatusListener(StatusListener listener) { m_status = std::move(listener); }

protected:
    void deliverStatus(const QString& code, const QString& level);

private:
    StatusListener m_status;
};

// A scripted extension for tests: answers by function name and records calls.
class ScriptedDeviceInformation : public DeviceInformation {
public:
    QVariant call(const QString& function, const QVariantList& args = {}) override;

    void setAnswer(const QString& function, const QVariant& answer) { m_answers.insert(function, answer); }
    void removeAnswer(const QString& function) { m_answers.remove(function); }
    int callCount(const QString& function) const { return m_calls.value(function); }
    QVariantList lastArgs(const QString& function) const { return m_lastArgs.value(function); }
    // Sends a status notice (it arrives on the event loop, not inside this call).
    void sendStatus(const QString& code, const QString& level) { deliverStatus(code, level); }

private:
    QVariantMap m_answers;
    QMap<QString, int> m_calls;
    QMap<QString, QVariantList> m_lastArgs;
};

} // namespace platform
