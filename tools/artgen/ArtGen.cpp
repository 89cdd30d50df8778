// mirvo-artgen: draws honest placeholder art from an art manifest.
//
//   mirvo-artgen --manifest art.json --output DIR
//
// The manifest is JSON:
//   {
//     "textures": [ ENTRY, ... ],            // one PNG each: DIR/<name>.png
//     "atlases": [                           // one PNG + JSON each: DIR/<atlas>.png, DIR/<atlas>.json
//       { "name": "lobby_ui", "padding": 2, "textures": [ ENTRY, ... ] } ],
//     "skeletons": [                         // DIR/<name>.png, DIR/<name>.atlas, DIR/<name>.json
//       { "name": "hero", "padding": 2, "parts": [ ENTRY, ... ],   // the page's regions
//         "skeleton": { ... } } ]            // the skeleton description, written as it is
//   }
// ENTRY:
//   { "name": "btnGreen",          // asset name (the file's base name)
//     "width": 200, "height": 60,  // pixels
//     "color": "#2e9d3a",          // fill; "#rrggbb" or "#aarrggbb"; default a colour made from the name
//     "label": "OK",               // drawn centred; default the name; "" for none
//     "labelColor": "#ffffff",     // default white or black, whichever reads better
//     "shape": "rect",             // rect | round (corner "radius", default 12) | circle
//     "border": "#000000",         // optional 2 px outline
//     "frames": 8 }                // optional: a sequence <name>01 .. <name>08 that pulses
// Atlas descriptions use the asset manager's atlas format (see
// platform/display/TextureAtlas.h). The same manifest always gives the same
// bytes, so builds do not redo work.
#include "platform/display/FontRegistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// One picture to draw, with defaults already settled. An invalid border colour means no outline,
// and an empty label means no text.
struct Entry {
    QString name;
    int width = 64, height = 64;
    QColor color, labelColor, border;
    QString label, shape = QStringLiteral("rect");
    double radius = 12;
    double scale = 1, alpha = 1; // for sequence frames
};

// Ends the run with status 1. Files written before the failure stay where they are.
[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "mirvo-artgen: %s\n", qPrintable(why));
    std::exit(1);
}

QColor colourFromName(const QString& name)
{
    // The first hash byte picks the hue, so a name keeps its colour from run to run: byte 128
    // gives 180, and 255 gives 358. The cast keeps bytes above 127 from turning negative where
    // char is signed.
    const QByteArray h = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    return QColor::fromHsv(static_cast<unsigned char>(h[0]) * 360 / 256, 150, 200);
}

QColor parseColour(const QJsonValue& v, const QColor& fallback)
{
    // A missing or non-string value takes the fallback; a string that is no colour stops the run.
    if (!v.isString())
        return fallback;
    QColor c = QColor::fromString(v.toString());
    if (!c.isValid())
        fail(QStringLiteral("bad colour %1").arg(v.toString()));
    return c;
}

// Turns manifest entries into pictures, checking the whole list before the caller draws or writes
// any of it. An entry with frames becomes that many pictures and gives none under its plain name.
std::vector<Entry> readEntries(const QJsonArray& arr)
{
    std::vector<Entry> out;
    for (const QJsonValue& v : arr) {
        // Something other than an object reads as an empty one and so fails the name check below.
        const QJsonObject o = v.toObject();
        Entry e;
        e.name = o.value(QStringLiteral("name")).toString();
        // Texture names become file names in the output folder, so a name must not lead out of it.
        if (e.name.isEmpty() || e.name.contains(QLatin1Char('/')) || e.name.contains(QLatin1String("..")))
            fail(QStringLiteral("an entry needs a plain name"));
        // A value that is missing, not a number or not whole counts as 64.
        e.width = o.value(QStringLiteral("width")).toInt(64);
        e.height = o.value(QStringLiteral("height")).toInt(64);
        if (e.width <= 0 || e.height <= 0 || e.width > 4096 || e.height > 4096)
            fail(QStringLiteral("%1: size out of range").arg(e.name));
        e.color = parseColour(o.value(QStringLiteral("color")), colourFromName(e.name));
        e.label = o.contains(QStringLiteral("label")) ? o.value(QStringLiteral("label")).toString() : e.name;
        // Colours made from a name have a lightness of about 0.55 whatever their hue, so their
        // labels come out white.
        const bool dark = e.color.lightnessF() < 0.6;
        e.labelColor = parseColour(o.value(QStringLiteral("labelColor")), dark ? Qt::white : Qt::black);
        e.border = parseColour(o.value(QStringLiteral("border")), QColor());
        e.shape = o.value(QStringLiteral("shape")).toString(QStringLiteral("rect"));
        e.radius = o.value(QStringLiteral("radius")).toDouble(12);
        const int frames = o.value(QStringLiteral("frames")).toInt(0);
        if (frames <= 0) {
            out.push_back(e);
            continue;
        }
        for (int i = 0; i < frames; ++i) {
            Entry f = e;
            // Numbers start at 1 and have at least two digits: "glow" with 8 frames gives glow01
            // to glow08.
            f.name = e.name + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            // Runs from 0 on the first frame to 1 on the last, so the shape grows from 0.4 to full
            // size while its opacity falls from 1 to 0.3. A single frame stays at 0, which also
            // avoids dividing by zero.
            const double t = frames > 1 ? double(i) / (frames - 1) : 0;
            f.scale = 0.4 + 0.6 * t;
            f.alpha = 1.0 - 0.7 * t;
            // The default label is the entry's name, which frames do not show; only a label
            // written in the manifest is repeated on them.
            if (!o.contains(QStringLiteral("label")))
                f.label.clear();
            out.push_back(f);
        }
    }
    return out;
}

// Draws an entry into a box of the painter's picture, for single textures and shared pages alike.
// The painter is saved and restored because a page draws many entries with one painter, and a
// faded frame's opacity would otherwise carry over to the next entry.
void draw(QPainter& p, const Entry& e, const QRectF& box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Shrinks the box about its centre: 100 x 60 at scale 0.4 becomes 40 x 24, set in by 30 and
    // 18.
    const QRectF r = QRectF(box.center().x() - box.width() * e.scale / 2, box.center().y() - box.height() * e.scale / 2,
                            box.width() * e.scale, box.height() * e.scale);
    // Applies to the fill, the outline and the label together.
    p.setOpacity(e.alpha);
    QPainterPath shape;
    if (e.shape == QLatin1String("circle"))
        shape.addEllipse(r);
    else if (e.shape == QLatin1String("round"))
        shape.addRoundedRect(r, e.radius * e.scale, e.radius * e.scale);
    else
        shape.addRect(r);
    p.fillPath(shape, e.color);
    // The pen is centred on the edge, so one of its 2 px lies outside the shape; at full scale in
    // a single texture the image border cuts that half off.
    if (e.border.isValid())
        p.strokePath(shape, QPen(e.border, 2));
    if (!e.label.isEmpty()) {
        // The application's own font registry, so labels in every script
        // are shaped with the faces the screens use.
        double size = std::max(6.0, r.height() * 0.4);
        QFont f = platform::FontRegistry::font(QStringLiteral("UTM Neo Sans IntelBold"), int(size), e.label, true);
        // Starts at 40% of the height and shrinks by a pixel at a time until the label fits 90% of
        // the width. A 200 x 60 button starts at 24 and must fit 180. It gives up at 6 or below,
        // so a very long label can still be too wide.
        while (size > 6 && QFontMetricsF(f).horizontalAdvance(e.label) > r.width() * 0.9) {
            size -= 1;
            f.setPixelSize(int(size));
        }
        p.setFont(f);
        p.setPen(e.labelColor);
        p.drawText(r, Qt::AlignCenter, e.label);
    }
    p.restore();
}

QImage render(const Entry& e)
{
    QImage img(e.width, e.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, the area round the shape would be
    // random and the bytes would differ between runs.
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw(p, e, QRectF(0, 0, e.width, e.height));
    return img;
}

// Leaves a file with the same bytes untouched, so its modification time stays and builds depending
// on it do not rerun. QSaveFile replaces the target only on commit, so a failed write leaves the
// old file whole.
void writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return;
    // Closed before the replacement, since some platforms refuse to replace an open file.
    old.close();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QByteArray png(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Shelf packing: tallest first, rows as wide as the atlas.
void writeAtlas(const QString& dir, const QJsonObject& atlas)
{
    const QString name = atlas.value(QStringLiteral("name")).toString();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        fail(QStringLiteral("an atlas needs a plain name"));
    const int pad = atlas.value(QStringLiteral("padding")).toInt(2);
    std::vector<Entry> entries = readEntries(atlas.value(QStringLiteral("textures")).toArray());
    // Stable, so entries of equal height keep the manifest's order and the layout is the same each
    // time.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.height > b.height; });
    double area = 0;
    int widest = 0;
    for (const Entry& e : entries) {
        area += double(e.width + pad) * (e.height + pad);
        widest = std::max(widest, e.width + pad);
    }
    // Aims at a roughly square page with 15% to spare for gaps, but never narrower than the widest
    // entry. Four 98 x 98 entries with padding 2 have an area of 40000, so the width is 230: two
    // fit in a row, the third wraps to y 100, and the height is 198.
    const int width = std::max(widest, int(std::ceil(std::sqrt(area) * 1.15)));
    // Points into the sorted entries, which must not be resorted or resized from here on.
    struct Placed { const Entry* e; int x, y; };
    std::vector<Placed> placed;
    int x = 0, y = 0, rowH = 0;
    for (const Entry& e : entries) {
        // Trailing padding is left out of the test, so an entry may end right at the page's edge.
        // The first entry always fits, so no empty row is made.
        if (x + e.width > width) {
            x = 0;
            y += rowH + pad;
            rowH = 0;
        }
        placed.push_back({&e, x, y});
        x += e.width + pad;
        rowH = std::max(rowH, e.height);
    }
    // An atlas without entries still gives a 1 x 1 picture, because a painter cannot work on an
    // image of no size.
    const int height = std::max(1, y + rowH);
    QImage img(std::max(1, width), height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QJsonArray regions;
    for (const Placed& pl : placed) {
        // Drawn and listed from the same placement, so picture and description agree. The regions
        // come in packing order, tallest first, not in the manifest's order.
        draw(p, *pl.e, QRectF(pl.x, pl.y, pl.e->width, pl.e->height));
        regions.append(QJsonObject{{QStringLiteral("name"), pl.e->name}, {QStringLiteral("x"), pl.x},
                                   {QStringLiteral("y"), pl.y}, {QStringLiteral("width"), pl.e->width},
                                   {QStringLiteral("height"), pl.e->height}});
    }
    // Painting must be finished before the picture is encoded.
    p.end();
    writeIfChanged(dir + QLatin1Char('/') + name + QStringLiteral(".png"), png(img));
    const QJsonObject desc{{QStringLiteral("textureAtlas"),
                            QJsonObject{{QStringLiteral("image"), name + QStringLiteral(".png")},
                                        {QStringLiteral("regions"), regions}}}};
    writeIfChanged(dir + QLatin1Char('/') + name + QStringLiteral(".json"), QJsonDocument(desc).toJson());
}

// A skeleton's three files of one base name: the page picture, its atlas
// text (regions named after the parts) and the skeleton description.
void writeSkeleton(const QString& dir, const QJsonObject& sk)
{
    const QString name = sk.value(QStringLiteral("name")).toString();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        fail(QStringLiteral("a skeleton needs a plain name"));
    // Checked before any drawing, so a skeleton without a description leaves none of its three
    // files.
    if (!sk.value(QStringLiteral("skeleton")).isObject())
        fail(QStringLiteral("skeleton %1 has no description").arg(name));
    const int pad = sk.value(QStringLiteral("padding")).toInt(2);
    const std::vector<Entry> parts = readEntries(sk.value(QStringLiteral("parts")).toArray());
    // Parts stand in one row in manifest order, each followed by its padding: widths 30 and 40
    // with padding 2 start at x 0 and 32 on a page 74 wide.
    int width = 0, height = 0;
    for (const Entry& e : parts) {
        width += e.width + pad;
        height = std::max(height, e.height);
    }
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Takes the size from the image, not from the sums, since a page without parts is widened to 1
    // x 1.
    QString atlas = QStringLiteral("%1.png\nsize: %2,%3\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n")
                        .arg(name).arg(img.width()).arg(img.height());
    int x = 0;
    for (const Entry& e : parts) {
        // Uses the same x as the region text below; both must move together or the atlas would
        // point at the wrong pixels.
        draw(p, e, QRectF(x, 0, e.width, e.height));
        atlas += QStringLiteral("%1\n  rotate: false\n  xy: %2, 0\n  size: %3, %4\n  orig: %3, %4\n  offset: 0, 0\n  index: -1\n")
                     .arg(e.name).arg(x).arg(e.width).arg(e.height);
        x += e.width + pad;
    }
    p.end();
    writeIfChanged(dir + QLatin1Char('/') + name + QStringLiteral(".png"), png(img));
    writeIfChanged(dir + QLatin1Char('/') + name + QStringLiteral(".atlas"), atlas.toUtf8());
    // The description is parsed and written anew, so its keys come out in QJsonObject's sorted
    // order and its spacing may differ from the manifest's.
    writeIfChanged(dir + QLatin1Char('/') + name + QStringLiteral(".json"),
                   QJsonDocument(sk.value(QStringLiteral("skeleton")).toObject()).toJson());
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the tool run on machines without a display, while a platform set by the caller still
    // wins. It must come before the application object, which reads the variable as it is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString manifest, output;
    // Options are read in pairs. If the last one has no value it is not read, and the check below
    // reports it when that leaves a path empty.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--manifest"))
            manifest = args[i + 1];
        else if (args[i] == QLatin1String("--output"))
            output = args[i + 1];
        else
            fail(QStringLiteral("unknown option %1").arg(args[i]));
    }
    if (manifest.isEmpty() || output.isEmpty())
        fail(QStringLiteral("usage: mirvo-artgen --manifest art.json --output DIR"));
    QFile f(manifest);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(manifest));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("%1: %2").arg(manifest, err.errorString()));
    if (!QDir().mkpath(output))
        fail(QStringLiteral("cannot make %1").arg(output));
    const QJsonObject root = doc.object();
    // Each section may be missing, as an absent array reads as empty. Sections are read one after
    // another, so a bad atlas entry is found only after the textures are written.
    for (const Entry& e : readEntries(root.value(QStringLiteral("textures")).toArray()))
        writeIfChanged(output + QLatin1Char('/') + e.name + QStringLiteral(".png"), png(render(e)));
    for (const QJsonValue& a : root.value(QStringLiteral("atlases")).toArray())
        writeAtlas(output, a.toObject());
    for (const QJsonValue& sk : root.value(QStringLiteral("skeletons")).toArray())
        writeSkeleton(output, sk.toObject());
    return 0;
}
