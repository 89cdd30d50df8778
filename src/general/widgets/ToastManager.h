#pragma once

#include "general/widgets/Toast.h"
#include "platform/runtime/Async.h"

#include <vector>

namespace mirvo {

// The hub's one owner of toasts, on its untouchable top layer. Each new
// notice sends the newest one away; up to three spare toasts wait for reuse.
class ToastManager : public platform::Sprite {
public:
    ToastManager();
    ~ToastManager() override;

    void show(const QString& text = {}, double time = 3, std::optional<QPointF> fromPoint = std::nullopt,
              std::optional<QPointF> toPoint = std::nullopt);
    // The toast prepared for a new notice (not shown), or null when the
    // newest toast already shows the text.
    ToastPtr getToast(const QString& text = {});
    // Removes every toast in use at once, without the leaving animation.
    void hide();

    int inUse() const { return static_cast<int>(_listToast.size()); }
    int pooled() const { return static_cast<int>(_pool.size()); }
    const std::vector<ToastPtr>& toasts() const { return _listToast; }

protected:
    ToastPtr getToastFromPool();
    void onRemoveToast(Toast* toast);

private:
    bool prepare(const QString& text);

    std::vector<ToastPtr> _listToast;
    std::vector<ToastPtr> _pool;
    int _maxPool = 3;
    // The toasts call back only while the manager lives.
    platform::LifetimeGuard m_guard;
};

using ToastManagerPtr = std::shared_ptr<ToastManager>;

} // namespace mirvo
