/*
 * Supplies the current file browser and turns a browse request into a file dialog with a name
 * filter. The scripted browser opens nothing: it records the request, and the test answers later
 * through pick or cancel.
 */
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
    // Skipping empty parts keeps the trailing ";" from leaving a space at the end.
    return pattern.split(';', Qt::SkipEmptyParts).join(' ');
}
} // namespace

std::shared_ptr<FileBrowser> FileBrowser::current()
{
    static const auto host = std::make_shared<FileBrowser>();
    return installed() ? installed() : host;
}

void FileBrowser::install(std::shared_ptr<FileBrowser> browser) { installed() = std::move(browser); }

void FileBrowser::browseForOpen(const QString& description, const QString& pattern)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // For "Images" and "*.gif;*.png;" the filter becomes "Images (*.gif *.png)".
    openFileDialog(description, folder, description + " (" + dialogGlobs(pattern) + ")");
}

void ScriptedFileBrowser::requestPermission()
{
    ++permissionRequests;
    // The status changes before the answer is delivered, so a listener that reads permissionStatus
    // sees the new value.
    status = grantOnRequest ? Permission::Granted : Permission::Denied;
    deliverPermission(grantOnRequest);
}

void ScriptedFileBrowser::browseForOpen(const QString& description, const QString& pattern)
{
    ++browseCalls;
    lastDescription = description;
    lastPattern = pattern;
}

void ScriptedFileBrowser::pick(const QString& filePath)
{
    deliverPick(PickedFile::fromPath(filePath));
}

void ScriptedFileBrowser::cancel() { deliver(Answer{}); }

} // namespace platform
