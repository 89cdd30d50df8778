#include "platform/extensions/FileBrowser.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace platform {

namespace {
std::shared_ptr<FileBrowser>& installed()
{
    static std::shared_ptr<FileBrowser> browser;
    return browser;
}

// "*.gif;*.png;" -> "*.gif *.png"
QString dialogGlobs(const QString& pattern)
{
    return pattern.split(';', Qt::SkipEmptyParts).join(' ');
}
} // namespace

std::shared_ptr<FileBrowser> FileBrowser::current()
{
    static const auto host = std::make_shared<FileBrowser>();
    return installed() ? installed() : host;
}

void FileBrowser::install(std::shared_ptr<FileBrowser> browser) { installed() = std::move(browser); }

void FileBrowser::requestPermission()
{
    Answer a;
    a.type = Answer::Type::Permission;
    a.granted = true;
    deliver(a);
}

void FileBrowser::browseForOpen(const QString& description, const QString& pattern)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    openFileDialog(description, folder, description + " (" + dialogGlobs(pattern) + ")",
                   [this, alive = std::weak_ptr<int>(m_alive)](const QString& path) {
                       if (alive.expired())
                           return;
                       Answer a;
                       if (!path.isEmpty()) {
                           a.type = Answer::Type::Selected;
                           a.file = PickedFile::fromPath(path);
                       }
                       deliver(a);
                   });
}

void FileBrowser::deliver(Answer answer)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<int>(m_alive), answer = std::move(answer)] {
            if (alive.expired())
                return;
            auto listener = m_listener;
            if (listener)
                listener(answer);
        },
        Qt::QueuedConnection);
}

void ScriptedFileBrowser::requestPermission()
{
    ++permissionRequests;
    if (grantOnRequest)
        status = Permission::Granted;
    else
        status = Permission::Denied;
    Answer a;
    a.type = Answer::Type::Permission;
    a.granted = grantOnRequest;
    deliver(a);
}

void ScriptedFileBrowser::browseForOpen(const QString& description, const QString& pattern)
{
    ++browseCalls;
    lastDescription = description;
    lastPattern = pattern;
}

void ScriptedFileBrowser::pick(const QString& filePath)
{
    Answer a;
    a.type = Answer::Type::Selected;
    a.file = PickedFile::fromPath(filePath);
    deliver(a);
}

void ScriptedFileBrowser::cancel() { deliver(Answer{}); }

} // namespace platform
