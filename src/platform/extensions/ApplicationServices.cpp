/*
 * Chooses between installed application services and a plain host object, and fans keyboard
 * notices out to listeners. A notice is queued first; the listener map is read when it is
 * delivered, so a listener added in between hears it too.
 */
#include "platform/extensions/ApplicationServices.h"

#include <vector>

namespace platform {

namespace {
std::shared_ptr<ApplicationServices>& installed()
{
    static std::shared_ptr<ApplicationServices> services;
    return services;
}
} // namespace

std::shared_ptr<ApplicationServices> ApplicationServices::current()
{
    static const auto host = std::make_shared<ApplicationServices>();
    return installed() ? installed() : host;
}

ApplicationServices& ApplicationServices::instance() { return *current(); }

void ApplicationServices::install(std::shared_ptr<ApplicationServices> services) { installed() = std::move(services); }

ApplicationServices::ListenerId ApplicationServices::addKeyboardListener(KeyboardListener listener)
{
    // Ids start at 1 and are not reused, so a stale id cannot remove a later listener.
    const ListenerId id = m_nextId++;
    m_keyboard.emplace(id, std::make_shared<KeyboardListener>(std::move(listener)));
    return id;
}

void ApplicationServices::deliverKeyboard(bool shown)
{
    post(m_guard.wrap([this, shown] {
        // Listeners may remove themselves while being called.
        std::vector<std::shared_ptr<KeyboardListener>> listeners;
        // Copying the shared pointers keeps the loop valid when a listener erases map entries. One
        // removed during this round still gets this notice.
        for (auto& [id, fn] : m_keyboard)
            listeners.push_back(fn);
        for (auto& fn : listeners)
            if (*fn)
                (*fn)(shown);
    }));
}

} // namespace platform
