/*
 * Queues functions on the Qt application object, so they run in its thread; without that object
 * they are dropped with a warning.
 */
#include "platform/runtime/Async.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

namespace platform {

void post(std::function<void()> fn)
{
    auto* app = QCoreApplication::instance();
    if (!app) {
        qWarning("post: no event loop; the call is dropped");
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace platform
