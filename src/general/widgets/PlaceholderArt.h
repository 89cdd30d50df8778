#pragma once

#include "platform/display/AssetManager.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace mirvo {

struct PackageIdentity;

// Plain placeholder art drawn from a module's art manifest: flat shapes in
// the intended sizes and colours, each with its name written on it, standing
// in for artwork that does not exist yet. A module draws what its store
// lacks, so real pictures, once packaged, win over the placeholders.
//
// Manifest:
//   { "textures": [ { "name": "bg", "width": 1280, "height": 720,
//                     "shape": "gradient" | "panel" | "circle" | "tick" | "ring" | "label" | "none",
//                     "color": "#rrggbb[aa]", "color2": "#...", "border": "#...",
//                     "label": "text drawn on it" (default: none),
//                     "textSize": px  (the label at that size on one line, a caption's words),
//                     "frames": n  (n textures name00..name<n-1>, a turning mark),
//                     "regions": [ {x, y, width, height, shape, ...} ]  (an atlas page) } ],
//     "fonts":    [ { "name": "coin-font", "size": 20, "color": "#...",
//                     "chars": "0123456789+,./" } ] }
// Fonts become bitmap fonts registered under their names, drawn when the
// manifest is installed; textures are drawn when first asked for.
class PlaceholderArt {
public:
    // Draws every texture and font of the manifest that `shared` (with its
    // children) does not already have into a new store, which is added to
    // `shared` as the child `childName`; when that child exists already it is
    // answered as it is.
    static std::shared_ptr<platform::AssetManager> install(platform::AssetManager& shared, const QString& childName,
                                                           const QJsonObject& manifest);
    static QImage drawTexture(const QJsonObject& entry, int frame = 0);
    // Where pictures are kept, begins making, off the event loop's thread,
    // the pictures and glyph pages of the art manifests a module's package
    // has just unpacked (`res/*Art.json` below `moduleFolder`), so that the
    // module's install later takes them as made (or waits for them) instead
    // of drawing them then. Elsewhere it does nothing.
    static void prepare(const QString& moduleFolder);
    // The same for the art manifests inside a module's package file (a
    // packaged first copy, before it is unpacked), once the package verifies
    // as `identity`.
    static void preparePackaged(const QString& packageFile, const PackageIdentity& identity);
    // Forgets what prepare began and no install has taken (a module's art
    // the start does not show), and stops making it.
    static void forgetPrepared();
    // Pictures and glyph pages prepare listed that no install has taken yet.
    static int preparedCount();

    // Keeps the pictures drawn for installed stores in `folder` between runs,
    // so a later start reads their pixels instead of drawing them again (the
    // shell turns it on in application storage; empty: off, the default).
    // A picture is found again only for the same entry, frame and build of
    // the code that draws it; pictures of other builds are removed.
    static void keepDrawnArtIn(const QString& folder);
    // The same for a picture drawn by other code: `key` names it among that
    // code's pictures, `code` is an address in the library holding the code
    // (a rebuilt library draws afresh).
    static QImage keptPicture(const QString& key, const void* code, const std::function<QImage()>& draw);
    // keptPicture made ahead: where pictures are kept a worker starts on it
    // now, and the maker answers it (waiting for a picture the worker is
    // making, or making it there when the worker has not started it).
    // Elsewhere the maker draws it when called, as keptPicture does.
    static std::function<QImage()> keptPictureAhead(const QString& key, const void* code, std::function<QImage()> draw);
    // A picture in the form kept pictures have (premultiplied ARGB rows after
    // a short header), read by mapping the file: none when the file is
    // missing or not of that form. Written whole or not at all.
    static QImage readPicture(const QString& file);
    static bool writePicture(const QString& file, const QImage& picture);
};

} // namespace mirvo
