#include "game/device/MyGallery.h"

#include "platform/extensions/FileBrowser.h"
#include "platform/extensions/PhotoLibrary.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Crypto.h"
#include "platform/ui/PictureFetch.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

namespace mirvo {

qint64 MyGallery::fileSizeLimit = 1000000;
MyGallery::Callback MyGallery::callbackComplete;
MyGallery::Callback MyGallery::callbackError;
QString MyGallery::s_userFolder;

namespace {
platform::EventDispatcher& dispatcher()
{
    static platform::EventDispatcher d;
    return d;
}

// Moves on with every pick: answers of an earlier pick are dropped.
platform::LifetimeGuard& pickGuard()
{
    static platform::LifetimeGuard guard;
    return guard;
}
platform::ListenerId s_completeListener = 0;
platform::ListenerId s_errorListener = 0;

const QList<QByteArray> kPhotoFormats{"png", "jpeg", "jpg", "gif", "bmp", "webp"};

bool isGifHeader(const QByteArray& bytes) { return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"); }

void getFilesInDirectory(const QDir& dir, const QString& root, const QStringList& extensions, int depth,
                         QFileInfoList& found)
{
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Links (and junctions) may lead anywhere: never followed, never taken.
        if (entry.isSymLink() || entry.isJunction())
            continue;
        if (entry.isDir()) {
            if (depth >= MyGallery::SEARCH_DEPTH)
                continue;
            const QString canonical = entry.canonicalFilePath();
            if (canonical.isEmpty() || !canonical.startsWith(root.endsWith('/') ? root : root + '/'))
                continue;
            getFilesInDirectory(QDir(entry.absoluteFilePath()), root, extensions, depth + 1, found);
        } else if (entry.isFile() && extensions.contains(entry.suffix())) {
            found.append(entry);
        }
    }
}
} // namespace

bool MyGallery::isSupport() { return platform::PhotoLibrary::current()->canBrowseForImage(); }

void MyGallery::open(Callback completeCallback, Callback errorCallback, qint64 limitFileSize, bool isGIF)
{
    beginPick(std::move(completeCallback), std::move(errorCallback));
    fileSizeLimit = limitFileSize;
    if (isGIF)
        openFileBrowser();
    else
        openImageBrowser();
}

void MyGallery::beginPick(Callback complete, Callback error)
{
    endPick();
    pickGuard().nextStep();
    callbackComplete = std::move(complete);
    callbackError = std::move(error);
}

void MyGallery::endPick()
{
    if (s_completeListener)
        dispatcher().removeEventListener(COMPLETE_LOAD_EVENT, s_completeListener);
    if (s_errorListener)
        dispatcher().removeEventListener(ERROR_LOAD_EVENT, s_errorListener);
    s_completeListener = s_errorListener = 0;
}

namespace {
void addPickListeners()
{
    if (!s_completeListener && MyGallery::callbackComplete)
        s_completeListener = dispatcher().addEventListener(MyGallery::COMPLETE_LOAD_EVENT, MyGallery::callbackComplete);
    if (!s_errorListener && MyGallery::callbackError)
        s_errorListener = dispatcher().addEventListener(MyGallery::ERROR_LOAD_EVENT, MyGallery::callbackError);
}
} // namespace

void MyGallery::dispatchError(const QString& key)
{
    const auto pick = pickGuard().ticket();
    platform::Event event(ERROR_LOAD_EVENT, false, QVariantMap{{"message", key}});
    dispatcher().dispatchEvent(event);
    // A callback may already have started the next pick.
    if (pick)
        endPick();
}

void MyGallery::dispatchComplete(const QVariantMap& data)
{
    const auto pick = pickGuard().ticket();
    platform::Event event(COMPLETE_LOAD_EVENT, false, data);
    dispatcher().dispatchEvent(event);
    if (pick)
        endPick();
}

// --- photo pick ---------------------------------------------------------------

void MyGallery::openImageBrowser()
{
    auto library = platform::PhotoLibrary::current();
    if (!library->canBrowseForImage()) {
        if (auto error = callbackError) {
            platform::Event event(ERROR_LOAD_EVENT, false, QVariantMap{{"message", KEY_NO_PERMISSION}});
            error(event);
        }
        return;
    }
    library->setListener(pickGuard().wrap([](const platform::PhotoLibrary::Answer& answer) {
        using Type = platform::PhotoLibrary::Answer::Type;
        switch (answer.type) {
        case Type::Permission:
            if (answer.granted)
                browsePhotos();
            break;
        case Type::Selected: {
            // Read, decoded and scaled off the application thread; the answer
            // belongs to this pick only.
            auto done = pickGuard().wrap([](const platform::Result<QByteArray>& png) {
                if (!png) {
                    dispatchError(KEY_NO_PERMISSION);
                    return;
                }
                const QByteArray scaled = png.value();
                dispatchComplete({{"byteArray", scaled}, {"fileName", QString()}, {"fileSize", scaled.size()},
                                  {"filePath", QString()}});
            });
            platform::runPictureWork([file = answer.file, done]() -> std::function<void()> {
                const auto bytes = file.read(MAX_PHOTO_BYTES);
                auto png = std::make_shared<platform::Result<QByteArray>>(
                    bytes ? scalePhoto(*bytes) : platform::Result<QByteArray>::fail(ERROR_UNREADABLE));
                return [png, done]() mutable { done(*png); };
            });
            break;
        }
        case Type::Cancelled:
            break;
        }
    }));
    if (library->permissionStatus() != platform::PhotoLibrary::Permission::Granted) {
        library->requestPermission();
        return;
    }
    browsePhotos();
}

void MyGallery::browsePhotos()
{
    addPickListeners();
    platform::PhotoLibrary::current()->browseForImage(QRect(0, 0, AVATAR_SIDE, AVATAR_SIDE));
}

QSize MyGallery::scaledSize(const QSize& photo)
{
    if (photo.width() <= 0 || photo.height() <= 0)
        return {};
    const double factor = std::max(double(AVATAR_SIDE) / photo.width(), double(AVATAR_SIDE) / photo.height());
    return QSize(int(photo.width() * factor), int(photo.height() * factor));
}

platform::Result<QByteArray> MyGallery::scalePhoto(const QByteArray& photo)
{
    using R = platform::Result<QByteArray>;
    if (photo.isEmpty())
        return R::fail(ERROR_NOT_A_PICTURE, "no photo");
    if (photo.size() > MAX_PHOTO_BYTES)
        return R::fail(ERROR_TOO_LARGE, "photo file too large");
    QBuffer buffer;
    buffer.setData(photo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Format and picture size come from the header, before any decoding.
    if (!kPhotoFormats.contains(reader.format()))
        return R::fail(ERROR_NOT_A_PICTURE, "not a photo format the loader reads");
    const QSize size = reader.size();
    if (size.isEmpty())
        return R::fail(ERROR_NOT_A_PICTURE, "photo has no size");
    if (qint64(size.width()) * size.height() > MAX_PHOTO_PIXELS)
        return R::fail(ERROR_TOO_LARGE, "photo has too many pixels");
    const QImage image = reader.read();
    if (image.isNull())
        return R::fail(ERROR_NOT_A_PICTURE, "photo cannot be decoded");

    const QSize target = scaledSize(image.size());
    if (target.isEmpty())
        return R::fail(ERROR_NOT_A_PICTURE, "photo has no size");
    const double factor =
        std::max(double(AVATAR_SIDE) / image.width(), double(AVATAR_SIDE) / image.height());
    QImage scaled(target, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(factor, factor);
        painter.drawImage(0, 0, image);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!QImageWriter(&out, "png").write(scaled))
        return R::fail(ERROR_ENCODING, "scaled photo cannot be written");
    return png;
}

// --- GIF pick -----------------------------------------------------------------

void MyGallery::openFileBrowser()
{
    auto browser = platform::FileBrowser::current();
    browser->setListener(pickGuard().wrap([](const platform::FileBrowser::Answer& answer) {
        using Type = platform::FileBrowser::Answer::Type;
        switch (answer.type) {
        case Type::Permission:
            if (answer.granted)
                browseFiles();
            break;
        case Type::Selected: {
            const platform::PickedFile& file = answer.file;
            if (file.size > fileSizeLimit) {
                dispatchError(KEY_FILE_TOO_LARGE);
                break;
            }
            const auto bytes = file.read(fileSizeLimit);
            if (!bytes) {
                // Grown past the limit since it was picked, or unreadable.
                dispatchError(QFileInfo(file.path).size() > fileSizeLimit ? KEY_FILE_TOO_LARGE : KEY_NO_PERMISSION);
                break;
            }
            if (!isGifHeader(*bytes)) {
                dispatchError(KEY_NO_PERMISSION);
                break;
            }
            const QString address = file.path.isEmpty() ? QString() : QUrl::fromLocalFile(file.path).toString();
            dispatchComplete({{"byteArray", *bytes}, {"fileName", file.name}, {"fileSize", qint64(bytes->size())},
                              {"filePath", address}});
            break;
        }
        case Type::Cancelled:
            break;
        }
    }));
    if (browser->permissionStatus() != platform::FileBrowser::Permission::Granted) {
        browser->requestPermission();
        return;
    }
    browseFiles();
}

void MyGallery::browseFiles()
{
    addPickListeners();
    platform::FileBrowser::current()->browseForOpen(QStringLiteral("GIF Files"), QStringLiteral("*.gif;"));
}

// --- files --------------------------------------------------------------------

QString MyGallery::userFolder()
{
    if (!s_userFolder.isEmpty())
        return s_userFolder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

QFileInfoList MyGallery::searchFileIMG(const QStringList& extensions) { return searchFileIMG(extensions, userFolder()); }

QFileInfoList MyGallery::searchFileIMG(const QStringList& extensions, const QString& folder)
{
    QFileInfoList found;
    if (extensions.isEmpty() || folder.isEmpty())
        return found;
    const QFileInfo rootInfo(folder);
    if (!rootInfo.isDir())
        return found;
    const QString root = rootInfo.canonicalFilePath();
    if (root.isEmpty())
        return found;
    getFilesInDirectory(QDir(root), root, extensions, 0, found);
    return found;
}

QByteArray MyGallery::getBytesFromFile(const QFileInfo& file)
{
    if (!file.isFile())
        return {};
    QFile f(file.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString MyGallery::getBase64FromByteArray(const QByteArray& bytes) { return platform::crypto::base64Encode(bytes); }

// --- dispatcher -----------------------------------------------------------------

platform::ListenerId MyGallery::addEventListener(const QString& type, platform::Listener listener)
{
    return dispatcher().addEventListener(type, std::move(listener));
}

void MyGallery::removeEventListener(const QString& type, platform::ListenerId id)
{
    dispatcher().removeEventListener(type, id);
}

void MyGallery::dispatchEvent(platform::Event& event) { dispatcher().dispatchEvent(event); }

bool MyGallery::hasEventListener(const QString& type) { return dispatcher().hasEventListener(type); }

void MyGallery::resetForTests()
{
    endPick();
    pickGuard().nextStep();
    callbackComplete = callbackError = nullptr;
    fileSizeLimit = 1000000;
    s_userFolder.clear();
}

} // namespace mirvo
