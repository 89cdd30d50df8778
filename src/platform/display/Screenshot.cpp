/*
 * Writes an image, or a fresh render of the stage, to a PNG file. The stage overload hands its
 * picture to the image overload, which settles the directory, creates it and answers the path, or
 * an empty string when a step fails.
 */
#include "platform/display/Screenshot.h"

#include "platform/display/Stage.h"
#include "platform/runtime/SharedStore.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString Screenshot::folder()
{
    const QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        return dir;
    QString build = qEnvironmentVariable("MIRVO_BUILD_DIR");
    if (build.isEmpty()) // executables live in <build>/bin
        build = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    return build + QStringLiteral("/screenshots");
}

QString Screenshot::save(const QImage& image, const QString& name, const QString& dir)
{
    const QString target = dir.isEmpty() ? folder() : dir;
    // mkpath also succeeds when the directory is already there, so repeated saves pass.
    if (!QDir().mkpath(target))
        return {};
    const QString file = safeFileName(name);
    if (file.isEmpty())
        return {};
    const QString path = target + QLatin1Char('/') + file + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

QString Screenshot::save(Stage& stage, const QString& name, double scale)
{
    return save(stage.drawToImage(scale), name);
}

} // namespace platform
