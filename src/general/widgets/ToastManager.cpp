/*
 * Hands out toasts and takes them back. show and getToast first let prepare drop a repeat or send
 * the newest toast away, then take one from the pool or make one, and append it to _listToast.
 * When a toast has left, its callback reaches onRemoveToast, which moves it to the pool or
 * destroys it.
 */
#include "general/widgets/ToastManager.h"

#include <algorithm>

namespace mirvo {

ToastManager::ToastManager() = default;

ToastManager::~ToastManager() = default;

bool ToastManager::prepare(const QString& text)
{
    if (!_listToast.empty()) {
        ToastPtr newest = _listToast.back();
        // isShow holds during the leaving animation too, so the same text is also dropped while
        // its toast fades out.
        if (newest->text() == text && newest->isShow())
            return false;
        // Hiding the newest is enough: the ones before it were sent away when their successors
        // were added.
        newest->hide();
    }
    return true;
}

void ToastManager::show(const QString& text, double time, std::optional<QPointF> fromPoint,
                        std::optional<QPointF> toPoint)
{
    if (!prepare(text))
        return;
    ToastPtr toast = getToastFromPool();
    _listToast.push_back(toast);
    toast->show(text, time, fromPoint, toPoint);
}

ToastPtr ToastManager::getToast(const QString& text)
{
    if (!prepare(text))
        return nullptr;
    // The toast counts as in use from here, though the caller still has to show it. If that never
    // happens, the next notice hides it and so brings it back to the pool.
    ToastPtr toast = getToastFromPool();
    _listToast.push_back(toast);
    return toast;
}

ToastPtr ToastManager::getToastFromPool()
{
    if (!_pool.empty()) {
        // A spare is still a child of the manager and still has its callback, so neither is set up
        // again.
        ToastPtr t = _pool.back();
        _pool.pop_back();
        return t;
    }
    auto toast = std::make_shared<Toast>(m_guard.wrap([this](Toast* t) { onRemoveToast(t); }));
    addChild(toast);
    return toast;
}

void ToastManager::onRemoveToast(Toast* toast)
{
    auto it = std::find_if(_listToast.begin(), _listToast.end(), [&](const ToastPtr& t) { return t.get() == toast; });
    // Also the way out for the second call that destroy makes through the toast's callback.
    if (it == _listToast.end())
        return;
    ToastPtr keep = *it;
    // The toast must leave the list before destroy runs. destroy calls back into this method, and
    // a toast still listed would be destroyed again without end.
    _listToast.erase(it);
    if (int(_pool.size()) < _maxPool) {
        keep->clear();
        _pool.push_back(keep);
    } else {
        keep->destroy();
    }
}

void ToastManager::hide()
{
    // Takes the front afresh each time because the call changes the list. With five in use and an
    // empty pool, three become spares and two are destroyed.
    while (!_listToast.empty())
        onRemoveToast(_listToast.front().get());
}

} // namespace mirvo
