#pragma once

#include "platform/extensions/PickedFile.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The runtime's file browser with its file permission. On a desktop the
// permission is granted and browsing opens a file dialog. Tests install a
// scripted one. Answers arrive on the event loop, never inside the call.
class FileBrowser : public FilePicker {
public:
    static std::shared_ptr<FileBrowser> current();
    // Replaces the current browser (null: back to the host's).
    static void install(std::shared_ptr<FileBrowser> browser);

    // Opens the browser for one file; `description` names the filter and
    // `pattern` lists its globs separated by ";" ("*.gif;").
    virtual void browseForOpen(const QString& description, const QString& pattern);
};

// A scripted browser for tests.
class ScriptedFileBrowser : public FileBrowser {
public:
    Permission status = Permission::Granted;
    bool grantOnRequest = true;
    int permissionRequests = 0;
    int browseCalls = 0;
    QString lastDescription, lastPattern;

    Permission permissionStatus() const override { return status; }
    void requestPermission() override;
    void browseForOpen(const QString& description, const QString& pattern) override;

    // The player picks a file on disk, or cancels.
    void pick(const QString& filePath);
    void cancel();
};

} // namespace platform
