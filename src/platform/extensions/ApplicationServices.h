#pragma once

#include "platform/runtime/Async.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

// The application-services extension: the device's unique id, the display
// mode and the soft keyboard. (Its defaults store is DefaultsStore.) A
// desktop host has no such service: unsupported, no unique id, no soft
// keyboard and so no keyboard notices. Tests install a scripted one.
class ApplicationServices {
public:
    enum class DisplayMode { Normal, Immersive };
    using KeyboardListener = std::function<void(bool shown)>;
    using ListenerId = std::uint64_t;

    virtual ~ApplicationServices() = default;

    static ApplicationServices& instance();
    // The same, shared, for holders that outlive an install().
    static std::shared_ptr<ApplicationServices> current();
    // Replaces the current services (null: back to the host's).
    static void install(std::shared_ptr<ApplicationServices> services);

    virtual bool isSupported() const { return false; }
    virtual QString deviceUniqueId() { return {}; }
    virtual void setDisplayMode(DisplayMode) {}
    virtual void initKeyboard() {}
    virtual int keyboardY() { return 0; }
    virtual int keyboardHeight() { return 0; }

    // Whether a soft keyboard comes up over the screen when a text input
    // takes the focus. A desktop types on a physical keyboard: none does, so
    // no screen makes room for one.
    virtual bool softKeyboardCoversScreen() const { return false; }
    // A text input took (true) or lost (false) the focus: where a soft
    // keyboard covers the screen, it shows and hides with the focus.
    void textInputFocusChanged(bool focused)
    {
        if (softKeyboardCoversScreen())
            deliverKeyboard(focused);
    }

    // Soft keyboard shown (true) and hidden (false), delivered on the event loop.
    ListenerId addKeyboardListener(KeyboardListener listener);
    void removeKeyboardListener(ListenerId id) { m_keyboard.erase(id); }
    std::size_t keyboardListenerCount() const { return m_keyboard.size(); }

protected:
    void deliverKeyboard(bool shown);

private:
    std::map<ListenerId, std::shared_ptr<KeyboardListener>> m_keyboard;
    ListenerId m_nextId = 1;
    LifetimeGuard m_guard;
};

// Scripted services for tests.
class ScriptedApplicationServices : public ApplicationServices {
public:
    bool supported = true;
    QString uniqueId;
    int y = 0;
    int height = 0;
    DisplayMode mode = DisplayMode::Normal;
    int keyboardInits = 0;
    int uniqueIdReads = 0;
    // A device whose soft keyboard comes up over the screen with a text focus.
    bool keyboardCoversScreen = false;

    bool isSupported() const override { return supported; }
    QString deviceUniqueId() override
    {
        ++uniqueIdReads;
        return supported ? uniqueId : QString();
    }
    void setDisplayMode(DisplayMode m) override { mode = m; }
    void initKeyboard() override { ++keyboardInits; }
    int keyboardY() override { return y; }
    int keyboardHeight() override { return height; }
    bool softKeyboardCoversScreen() const override { return keyboardCoversScreen; }

    // The keyboard appears or goes (arrives on the event loop).
    void showKeyboard() { deliverKeyboard(true); }
    void hideKeyboard() { deliverKeyboard(false); }
};

} // namespace platform
