#include "core/ShellArt.h"

#include "general/widgets/PlaceholderArt.h"
#include "platform/display/FontRegistry.h"
#include "platform/runtime/AppFolders.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <map>
#include <utility>

namespace mirvo::core {

namespace {
const void* drawingCode() { return reinterpret_cast<const void*>(&ShellArt::background); }

// Pictures started by prepare(), each taken once.
std::function<QImage()>& prepared(const char* name)
{
    static std::map<QByteArray, std::function<QImage()>> takers;
    return takers[name];
}

// Drawn once; later starts read the pixels back (when the shell keeps them).
QImage kept(const char* name, const std::function<QImage()>& draw)
{
    if (auto take = std::exchange(prepared(name), nullptr))
        return take();
    return PlaceholderArt::keptPicture(QStringLiteral("ShellArt/") + QLatin1String(name), drawingCode(), draw);
}

QImage drawBackground()
{
    QImage img(1280, 720, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 720);
    g.setColorAt(0, QColor(0x12, 0x1a, 0x3a));
    g.setColorAt(1, QColor(0x3a, 0x12, 0x4a));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 24));
    for (int x = -720; x < 1280; x += 48)
        p.drawLine(x, 720, x + 720, 0);
    p.end();
    return img;
}

// Only the part that holds the emblem and its name is drawn and kept (a
// trimmed frame of the 1006 x 1062 canvas): the rest is transparent, and
// neither start-up nor every frame of the loading screen pays for it.
const QRect LOGO_DRAWN(200, 180, 606, 400);

QImage drawLogo()
{
    const QRect drawn = LOGO_DRAWN;
    QImage img(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(-drawn.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    // The emblem sits in the upper middle of the large transparent canvas,
    // clear of the phase text below it.
    QRadialGradient g(503, 380, 200);
    g.setColorAt(0, QColor(0xff, 0xd8, 0x4a));
    g.setColorAt(1, QColor(0xe0, 0x7a, 0x10));
    p.setBrush(g);
    p.setPen(QPen(QColor(0xff, 0xf4, 0xc8), 10));
    p.drawEllipse(QPointF(503, 380), 190, 190);
    QFont f = platform::FontRegistry::font(QStringLiteral("Aileron"), 86, QStringLiteral("MIRVO"), true);
    p.setFont(f);
    p.setPen(QColor(0x3a, 0x12, 0x4a));
    p.drawText(QRectF(0, 280, 1006, 200), Qt::AlignCenter, QStringLiteral("MIRVO"));
    p.end();
    return img;
}

// The logo the build drew into the application folder, used where it is of
// the size this code draws: a first run then waits neither for the font
// database nor for the drawing.
QString builtLogoFile()
{
    const QString folder = platform::AppFolders::applicationDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/ShellArt/logo.argb");
}

QImage builtLogo()
{
    const QString file = builtLogoFile();
    QImage img = file.isEmpty() ? QImage() : PlaceholderArt::readPicture(file);
    return img.size() == LOGO_DRAWN.size() ? img : QImage();
}
} // namespace

void ShellArt::prepare()
{
    prepared("background") = PlaceholderArt::keptPictureAhead("ShellArt/background", drawingCode(), drawBackground);
    if (!QFileInfo::exists(builtLogoFile()))
        prepared("logo") = PlaceholderArt::keptPictureAhead("ShellArt/logo", drawingCode(), drawLogo);
}

bool ShellArt::writeBuiltPictures(const QString& folder)
{
    return PlaceholderArt::writePicture(folder + QStringLiteral("/logo.argb"), drawLogo());
}

platform::TexturePtr ShellArt::background() { return platform::Texture::fromImage(kept("background", drawBackground)); }

platform::TexturePtr ShellArt::logo()
{
    const QRect drawn = LOGO_DRAWN;
    QImage img = builtLogo();
    if (img.isNull())
        img = kept("logo", drawLogo);
    else
        prepared("logo") = nullptr;
    return platform::Texture::fromTexture(platform::Texture::fromImage(img),
                                          QRectF(QPointF(0, 0), drawn.size()), QRectF(-drawn.x(), -drawn.y(), 1006, 1062));
}

platform::TexturePtr ShellArt::panel()
{
    QImage img(640, 378, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x22, 0x2a, 0x4a));
    p.setPen(QPen(QColor(0xff, 0xd8, 0x4a), 6));
    p.drawRoundedRect(QRectF(3, 3, 634, 372), 28, 28);
    // The two buttons' backgrounds, under the labels the notice places.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.drawRoundedRect(QRectF(371, 238, 150, 56), 14, 14);
    p.setBrush(QColor(0xb0, 0x30, 0x30));
    p.drawRoundedRect(QRectF(121, 238, 150, 56), 14, 14);
    return platform::Texture::fromImage(img);
}

} // namespace mirvo::core
