/*
 * Sends text to a replacement writer when one is set, otherwise to the system clipboard. Setting
 * an empty writer brings the system clipboard back.
 */
#include "platform/extensions/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

namespace {
std::function<void(const QString&)>& writer()
{
    static std::function<void(const QString&)> w;
    return w;
}
} // namespace

void Clipboard::setText(const QString& text)
{
    if (writer()) {
        writer()(text);
        return;
    }
    // Only a GUI application has a clipboard; under a plain QCoreApplication, or none, the text is
    // dropped.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(text);
}

void Clipboard::setWriter(std::function<void(const QString&)> w) { writer() = std::move(w); }

} // namespace platform
