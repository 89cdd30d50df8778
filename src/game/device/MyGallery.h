#pragma once

#include "platform/display/Event.h"
#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QFileInfoList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mirvo {

// Avatar picking: a photo from the photo library, scaled so that its shorter
// side is 196 pixels and re-encoded as PNG, or a GIF file taken unchanged
// under a size limit; and the search for image files under the user's
// pictures folder. Class-level state only. Results are events on one
// class-wide dispatcher; one pick is served at a time.
class MyGallery {
public:
    static inline const QString COMPLETE_LOAD_EVENT = QStringLiteral("MyGallery_complete_load");
    static inline const QString ERROR_LOAD_EVENT = QStringLiteral("MyGallery_error_load");
    static inline const QString KEY_NO_PERMISSION = QStringLiteral("up_avatar_no_permission");
    static inline const QString KEY_FILE_TOO_LARGE = QStringLiteral("key_file_exceed_1mb");

    static constexpr int AVATAR_SIDE = 196;
    // A photo is refused before decoding when its file or its picture is
    // larger than this (phone photos are far below both).
    static constexpr qint64 MAX_PHOTO_BYTES = 64ll * 1024 * 1024;
    static constexpr qint64 MAX_PHOTO_PIXELS = 100ll * 1000 * 1000;
    // How many folder levels below the pictures folder the search goes.
    static constexpr int SEARCH_DEPTH = 8;

    using Callback = std::function<void(platform::Event&)>;

    static qint64 fileSizeLimit;
    static Callback callbackComplete;
    static Callback callbackError;

    MyGallery() = delete;

    // Whether the device's photo library can be browsed for an image.
    static bool isSupport();

    // Starts a pick; the callbacks get the completion or error event (data:
    // {byteArray, fileName, fileSize, filePath} or {message}).
    static void open(Callback completeCallback, Callback errorCallback, qint64 limitFileSize = 1000000,
                     bool isGIF = false);
    static void openImageBrowser();
    static void openFileBrowser();

    // Every file under the pictures folder (or `folder`) whose extension is
    // in the list, letter case counting; depth first, at most SEARCH_DEPTH
    // levels down, never through a link.
    static QFileInfoList searchFileIMG(const QStringList& extensions);
    static QFileInfoList searchFileIMG(const QStringList& extensions, const QString& folder);
    // The folder the search starts from (the user's pictures folder).
    static QString userFolder();
    static void setUserFolder(const QString& folder) { s_userFolder = folder; }

    static QByteArray getBytesFromFile(const QFileInfo& file);
    static QString getBase64FromByteArray(const QByteArray& bytes);

    static platform::ListenerId addEventListener(const QString& type, platform::Listener listener);
    static void removeEventListener(const QString& type, platform::ListenerId id);
    static void dispatchEvent(platform::Event& event);
    static bool hasEventListener(const QString& type);

    // The avatar size of a photo: the shorter side becomes 196, each side cut
    // to whole pixels.
    static QSize scaledSize(const QSize& photo);
    // Why a photo is refused.
    static inline const QString ERROR_UNREADABLE = QStringLiteral("unreadable");
    static inline const QString ERROR_TOO_LARGE = QStringLiteral("too-large");
    static inline const QString ERROR_NOT_A_PICTURE = QStringLiteral("not-a-picture");
    static inline const QString ERROR_ENCODING = QStringLiteral("encoding");

    // Decodes a photo (format and size checked first) and gives it scaled
    // and encoded as PNG, or why it is no picture the loader accepts.
    static platform::Result<QByteArray> scalePhoto(const QByteArray& photo);

    static void resetForTests();

private:
    static void beginPick(Callback complete, Callback error);
    static void endPick();
    static void dispatchError(const QString& key);
    static void dispatchComplete(const QVariantMap& data);
    static void browsePhotos();
    static void browseFiles();

    static QString s_userFolder;
};

} // namespace mirvo
