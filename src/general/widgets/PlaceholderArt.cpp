#include "general/widgets/PlaceholderArt.h"

#include "platform/display/BitmapFont.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Worker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QJsonDocument>
#include <QPainterPath>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvo {

namespace {

// Labels and glyph pages of the placeholder art take the system's bold
// Latin name; the registry picks the Khmer or Myanmar face for such text.
const QString ART_FAMILY = QStringLiteral("UTM Neo Sans IntelBold");

QColor colorOf(const QJsonObject& e, const QString& key, QColor fallback)
{
    const QString t = e.value(key).toString();
    if (t.isEmpty())
        return fallback;
    // "#rrggbbaa" is read as colour then alpha (Qt reads "#aarrggbb").
    if (t.size() == 9 && t.startsWith('#')) {
        QColor c(t.left(7));
        c.setAlpha(t.mid(7, 2).toInt(nullptr, 16));
        return c;
    }
    const QColor c(t);
    return c.isValid() ? c : fallback;
}

// `textSize` > 0: a caption picture's words at that pixel size, one line,
// made smaller only as far as the picture's width needs.
void drawLabel(QPainter& p, const QRectF& r, const QString& text, int textSize = 0)
{
    if (text.isEmpty())
        return;
    QFont f;
    if (textSize > 0) {
        int size = textSize;
        f = platform::FontRegistry::font(ART_FAMILY, size, text, true);
        while (size > 8 && QFontMetrics(f).horizontalAdvance(text) > r.width()) {
            --size;
            f.setPixelSize(size);
        }
    } else {
        f = platform::FontRegistry::font(
            ART_FAMILY,
            std::max(8, int(std::min(r.height() * 0.3, r.width() / std::max<qsizetype>(4, text.size()) * 1.6))), text,
            true);
    }
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(r.translated(1.5, 1.5), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

QString frameName(const QString& prefix, int i) { return prefix + QStringLiteral("%1").arg(i, 2, 10, QChar('0')); }

// A glyph page of the manifest entry's characters and its description.
std::pair<QImage, QByteArray> drawFontPage(const QJsonObject& e, const QString& name)
{
    const int size = std::max(6, e.value("size").toInt(20));
    const QString chars = e.value("chars").toString(QStringLiteral("0123456789+-,./%"));
    QFont f = platform::FontRegistry::font(ART_FAMILY, size, chars, true);
    const QFontMetrics fm(f);
    const int cell = fm.height() + 4;
    const int cols = 16;
    const int rows = int((chars.size() + cols - 1) / cols) + 1;
    QImage page(cols * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(f);
    QString fnt = QStringLiteral("info face=\"%1\" size=%2\ncommon lineHeight=%3 base=%4 scaleW=%5 scaleH=%6 pages=1\n"
                                 "page id=0 file=\"%1.png\"\n")
                      .arg(name)
                      .arg(size)
                      .arg(fm.height())
                      .arg(fm.ascent())
                      .arg(page.width())
                      .arg(page.height());
    QList<QChar> all(chars.begin(), chars.end());
    all.append(QChar(' '));
    for (int i = 0; i < all.size(); ++i) {
        const QChar ch = all[i];
        const int cx = (i % cols) * cell, cy = (i / cols) * cell;
        const int adv = fm.horizontalAdvance(ch);
        QLinearGradient g(0, cy, 0, cy + fm.height());
        g.setColorAt(0, colorOf(e, "color", Qt::white));
        g.setColorAt(1, colorOf(e, "color2", colorOf(e, "color", Qt::white)));
        QPainterPath path;
        path.addText(cx + 2, cy + 2 + fm.ascent(), f, QString(ch));
        p.setPen(QPen(colorOf(e, "border", QColor(0, 0, 0, 200)), std::max(1.0, size / 12.0)));
        p.setBrush(g);
        p.drawPath(path);
        fnt += QStringLiteral("char id=%1 x=%2 y=%3 width=%4 height=%5 xoffset=0 yoffset=0 xadvance=%6 page=0\n")
                   .arg(ch.unicode())
                   .arg(cx + 1)
                   .arg(cy + 1)
                   .arg(adv + 2)
                   .arg(fm.height() + 2)
                   .arg(adv);
    }
    p.end();
    return {page, fnt.toUtf8()};
}


// --- pictures kept between runs ---------------------------------------------

// The build of some drawing code: the file of the library holding `code`
// (size and modification time) and Qt's version. Pictures drawn by another
// build are not used. Found once per code address: a path costs no lookup
// of the library after the first.
QString libraryStamp(const void* code)
{
    static std::mutex m;
    static std::map<const void*, QString> byCode;
    static std::map<QString, QString> byFile;
    std::lock_guard lock(m);
    if (auto it = byCode.find(code); it != byCode.end())
        return it->second;
    Dl_info info{};
    if (!dladdr(code, &info) || !info.dli_fname)
        return {};
    const QString file = QString::fromLocal8Bit(info.dli_fname);
    if (auto it = byFile.find(file); it != byFile.end())
        return byCode[code] = it->second;
    QByteArray id = qVersion();
    struct stat st{};
    if (::stat(info.dli_fname, &st) != 0)
        return {};
    id += QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
          QByteArray::number(qint64(st.st_mtim.tv_nsec));
    const QString stamp = QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16));
    byFile[file] = stamp;
    return byCode[code] = stamp;
}

// The folder of this build's kept pictures is named after the library of
// this file's drawing code.
QString buildStamp() { return libraryStamp(reinterpret_cast<const void*>(&PlaceholderArt::drawTexture)); }

std::mutex& keptMutex()
{
    static std::mutex m;
    return m;
}
QString& keptFolder()
{
    static QString folder;
    return folder;
}

// "MVA1", width, height (little-endian 32-bit), then the premultiplied ARGB rows.
constexpr char KEPT_MAGIC[4] = {'M', 'V', 'A', '1'};
constexpr qint64 KEPT_HEADER = 12;

QString keptPath(const QByteArray& key, const void* code)
{
    QString folder;
    {
        std::lock_guard lock(keptMutex());
        folder = keptFolder();
    }
    const QString build = buildStamp(), codeStamp = libraryStamp(code);
    if (folder.isEmpty() || build.isEmpty() || codeStamp.isEmpty())
        return {};
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(codeStamp.toLatin1());
    h.addData(key);
    return folder + "/" + build + "/" + QString::fromLatin1(h.result().toHex()) + ".argb";
}

QString keptPath(const QJsonObject& e, int frame)
{
    return keptPath(QJsonDocument(e).toJson(QJsonDocument::Compact) + '#' + QByteArray::number(frame),
                    reinterpret_cast<const void*>(&PlaceholderArt::drawTexture));
}

// The pixels stay in the file: the picture is the file's mapping (read as
// it is drawn, never decoded or copied), released with its last copy.
QImage readKept(const QString& path)
{
    if (path.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st{};
    void* base = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size > KEPT_HEADER)
        base = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED)
        return {};
    struct Mapping {
        void* base;
        size_t size;
    };
    auto* mapping = new Mapping{base, size_t(st.st_size)};
    auto release = [](void* info) {
        auto* m = static_cast<Mapping*>(info);
        ::munmap(m->base, m->size);
        delete m;
    };
    const auto* bytes = static_cast<const uchar*>(base);
    const qint32 w = qFromLittleEndian<qint32>(bytes + 4), h = qFromLittleEndian<qint32>(bytes + 8);
    if (memcmp(bytes, KEPT_MAGIC, 4) != 0 || w <= 0 || h <= 0 || w > 8192 || h > 8192 ||
        qint64(st.st_size) != KEPT_HEADER + qint64(w) * h * 4) {
        release(mapping);
        return {};
    }
    QImage img(bytes + KEPT_HEADER, w, h, qsizetype(w) * 4, QImage::Format_ARGB32_Premultiplied, release, mapping);
    if (img.isNull())
        release(mapping);
    return img;
}

// Written by a worker: the drawing thread only hands over the (shared) image.
// A file appears complete or not at all.
void keep(const QString& path, const QImage& img)
{
    if (path.isEmpty() || img.isNull() || img.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    platform::Worker::start([path, img] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString part = path + ".part";
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        char header[KEPT_HEADER];
        memcpy(header, KEPT_MAGIC, 4);
        qToLittleEndian<qint32>(img.width(), header + 4);
        qToLittleEndian<qint32>(img.height(), header + 8);
        bool ok = f.write(header, KEPT_HEADER) == KEPT_HEADER;
        for (int y = 0; ok && y < img.height(); ++y)
            ok = f.write(reinterpret_cast<const char*>(img.constScanLine(y)), qint64(img.width()) * 4) ==
                 qint64(img.width()) * 4;
        f.close();
        if (!ok || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path))
            QFile::remove(part);
    });
}


void keepText(const QString& path, const QByteArray& text)
{
    if (path.isEmpty() || text.isEmpty())
        return;
    platform::Worker::start([path, text] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString part = path + ".part";
        QFile f(part);
        bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
        f.close();
        if (!ok || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path))
            QFile::remove(part);
    });
}

// A bitmap font of the entry: its kept glyph page and description, else drawn.
platform::BitmapFontPtr fontOf(const QJsonObject& e, const QString& name)
{
    const QString path = keptPath(e, -1); // frame -1: the glyph page
    QImage page = readKept(path);
    QByteArray description;
    if (!page.isNull()) {
        QFile f(path + ".fnt");
        if (f.open(QIODevice::ReadOnly))
            description = f.readAll();
    }
    if (page.isNull() || description.isEmpty()) {
        std::tie(page, description) = drawFontPage(e, name);
        keep(path, page);
        keepText(path.isEmpty() ? QString() : path + ".fnt", description);
    }
    return platform::BitmapFont::fromText(platform::Texture::fromImage(page), description);
}

// A picture made ahead by a worker. Whoever comes first makes it: the worker
// walking the store, or the event loop's thread asking for it before the
// worker got there (it then waits only for a picture already being made).
template <class T>
class MadeAhead {
public:
    // `kept` (optional) tells a worker that the thing is kept already: mapping
    // a kept file costs less where it is asked for than a worker's mapping
    // (each takes the process's memory map) costs the event loop's thread.
    explicit MadeAhead(std::function<T()> make, std::function<bool()> kept = {})
        : m_make(std::move(make)), m_kept(std::move(kept))
    {
    }

    T take()
    {
        std::unique_lock lock(m_mutex);
        if (m_state == State::Waiting)
            makeHere(lock);
        m_made.wait(lock, [this] { return m_state == State::Done; });
        return m_image;
    }

    void makeAhead()
    {
        if (m_kept && m_kept())
            return;
        std::unique_lock lock(m_mutex);
        if (m_state != State::Waiting)
            return;
        makeHere(lock);
    }

private:
    enum class State { Waiting, Making, Done };

    void makeHere(std::unique_lock<std::mutex>& lock)
    {
        m_state = State::Making;
        lock.unlock();
        T made = m_make();
        lock.lock();
        m_image = std::move(made);
        m_make = nullptr;
        m_state = State::Done;
        m_made.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_made;
    State m_state = State::Waiting;
    std::function<T()> m_make;
    const std::function<bool()> m_kept;
    T m_image;
};

using Ahead = MadeAhead<QImage>;
using AheadPtr = std::shared_ptr<Ahead>;

// Pictures are made ahead only where they are kept (the shell): tests draw
// each when it is first asked for, on the thread that asks.
bool makesAhead()
{
    std::lock_guard lock(keptMutex());
    return !keptFolder().isEmpty();
}

// Two workers walk a store's pictures in manifest order, leaving the other
// threads of the pool to the work the start waits on.
void makeAllAhead(std::vector<AheadPtr> pictures, int workers = 2)
{
    if (pictures.empty())
        return;
    auto list = std::make_shared<const std::vector<AheadPtr>>(std::move(pictures));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (int i = 0; i < std::min(workers, platform::Worker::threads()); ++i)
        platform::Worker::start([list, next] {
            for (std::size_t k; !platform::Worker::stopping() && (k = next->fetch_add(1)) < list->size();)
                (*list)[k]->makeAhead();
        });
}

} // namespace

void PlaceholderArt::keepDrawnArtIn(const QString& folder)
{
    {
        std::lock_guard lock(keptMutex());
        keptFolder() = folder;
    }
    if (folder.isEmpty())
        return;
    // Pictures of other builds are never read again.
    platform::Worker::start([folder, current = buildStamp()] {
        for (const QString& old : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (old != current)
                QDir(folder + "/" + old).removeRecursively();
    });
}

QImage PlaceholderArt::picture(const QJsonObject& entry, int frame)
{
    const QString path = keptPath(entry, frame);
    QImage img = readKept(path);
    const int w = std::max(1, entry.value("width").toInt(64)), h = std::max(1, entry.value("height").toInt(64));
    if (!img.isNull() && img.width() == w && img.height() == h)
        return img;
    img = drawTexture(entry, frame);
    keep(path, img);
    return img;
}

QImage PlaceholderArt::keptPicture(const QString& key, const void* code, const std::function<QImage()>& draw)
{
    const QString path = keptPath(key.toUtf8(), code);
    QImage img = readKept(path);
    if (!img.isNull())
        return img;
    img = draw ? draw() : QImage();
    keep(path, img);
    return img;
}

std::function<QImage()> PlaceholderArt::keptPictureAhead(const QString& key, const void* code,
                                                          std::function<QImage()> draw)
{
    auto made = std::make_shared<Ahead>([key, code, draw = std::move(draw)] { return keptPicture(key, code, draw); },
                                        [key, code] { return QFileInfo::exists(keptPath(key.toUtf8(), code)); });
    if (makesAhead())
        makeAllAhead({made}, 1);
    return [made] { return made->take(); };
}

QImage PlaceholderArt::drawTexture(const QJsonObject& e, int frame)
{
    const int w = std::max(1, e.value("width").toInt(64));
    const int h = std::max(1, e.value("height").toInt(64));
    const QString shape = e.value("shape").toString(QStringLiteral("panel"));
    const QColor c1 = colorOf(e, "color", QColor(90, 110, 140));
    const QColor c2 = colorOf(e, "color2", c1.darker(150));
    const QColor border = colorOf(e, "border", QColor(0, 0, 0, 0));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, w, h);
    const double bw = border.alpha() ? std::max(2.0, std::min(w, h) * 0.04) : 0;
    const QRectF inner = all.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, c1);
    g.setColorAt(1, c2);
    p.setPen(bw > 0 ? QPen(border, bw) : Qt::NoPen);
    p.setBrush(g);
    if (shape == QLatin1String("gradient")) {
        p.drawRect(all);
        // A faint grid, so the picture reads as a backdrop and not a flat fill.
        p.setPen(QPen(QColor(255, 255, 255, 18), 1));
        for (int x = 0; x < w; x += 64)
            p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += 64)
            p.drawLine(0, y, w, y);
    } else if (shape == QLatin1String("circle")) {
        p.drawEllipse(inner);
    } else if (shape == QLatin1String("tick")) {
        p.setPen(QPen(c1, std::max(3.0, w * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(w * 0.18, h * 0.52);
        path.lineTo(w * 0.42, h * 0.76);
        path.lineTo(w * 0.84, h * 0.26);
        p.drawPath(path);
    } else if (shape == QLatin1String("ring")) {
        // A logo mark: a ring with an arc that turns with the frame number.
        const int frames = std::max(1, e.value("frames").toInt(1));
        const double side = std::min(w, h) * 0.8;
        const QRectF box((w - side) / 2, (h - side) / 2, side, side);
        p.setPen(QPen(c2, side * 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
        p.setPen(QPen(c1, side * 0.1, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, int(-360.0 * 16 * frame / frames), 100 * 16);
    } else if (shape == QLatin1String("label") || shape == QLatin1String("none")) {
        // Text only (a caption picture), or nothing but the regions below.
    } else {
        const double radius = std::min(w, h) * 0.18;
        p.drawRoundedRect(inner, radius, radius);
    }
    drawLabel(p, all.adjusted(4, 4, -4, -4), e.value("label").toString(), e.value("textSize").toInt());
    // An atlas page: each region drawn where its description places it.
    for (const QJsonValue& r : e.value("regions").toArray()) {
        const QJsonObject region = r.toObject();
        p.drawImage(QPointF(region.value("x").toDouble(), region.value("y").toDouble()), drawTexture(region));
    }
    return img;
}

std::shared_ptr<platform::AssetManager> PlaceholderArt::install(platform::AssetManager& shared, const QString& childName,
                                                                const QJsonObject& manifest)
{
    // Drawn once per run: a second module instance shares the first one's art.
    if (auto existing = shared.getChildManager(childName))
        return existing;
    auto store = std::make_shared<platform::AssetManager>();
    const bool ahead = makesAhead();
    std::vector<AheadPtr> pictures;
    // A texture's maker: its picture made ahead, or made when first asked for.
    auto deferred = [&](const QString& name, const QJsonObject& e, int frame) {
        auto make = [e, frame] { return picture(e, frame); };
        if (!ahead) {
            store->addTextureDeferred(name, [make] { return platform::Texture::fromImage(make()); });
            return;
        }
        auto made = std::make_shared<Ahead>(make, [e, frame] { return QFileInfo::exists(keptPath(e, frame)); });
        pictures.push_back(made);
        store->addTextureDeferred(name, [made] { return platform::Texture::fromImage(made->take()); });
    };
    for (const QJsonValue& v : manifest.value("textures").toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value("name").toString();
        if (name.isEmpty())
            continue;
        const int frames = e.value("frames").toInt(0);
        if (frames > 0) {
            // Listing the names draws nothing.
            if (!shared.getTextureNames(name).isEmpty())
                continue;
            if (e.value("shape").toString() == QLatin1String("ring")) {
                for (int i = 0; i < frames; ++i)
                    deferred(frameName(name, i), e, i);
                continue;
            }
            // Only a ring turns with the frame number: the frames of any other
            // shape are one texture, drawn once and shared, so a clip playing
            // them shows no change and nothing is painted again.
            auto once = std::make_shared<Ahead>([e] { return picture(e); },
                                                [e] { return QFileInfo::exists(keptPath(e, 0)); });
            if (ahead)
                pictures.push_back(once);
            auto texture = std::make_shared<platform::TexturePtr>();
            for (int i = 0; i < frames; ++i)
                store->addTextureDeferred(frameName(name, i), [once, texture] {
                    if (!*texture)
                        *texture = platform::Texture::fromImage(once->take());
                    return *texture;
                });
        } else if (!shared.getTexture(name)) {
            // Made when first shown (or ahead, off the event loop's thread):
            // most of a module's art is not on its first frame.
            deferred(name, e, 0);
        }
    }
    for (const QJsonValue& v : manifest.value("fonts").toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value("name").toString();
        if (name.isEmpty() || shared.getBitmapFont(name) || platform::BitmapFont::getFont(name))
            continue;
        // Fonts stay drawn here, on the event loop's thread, in manifest order:
        // a glyph page drawn elsewhere or later, after other faces were loaded,
        // differs in its edge pixels (up to 6/255 drawn on a worker).
        auto font = fontOf(e, name);
        if (!font)
            continue;
        store->addBitmapFont(name, font);
        platform::BitmapFont::registerFont(font, name);
    }
    shared.addChildManager(childName, store);
    makeAllAhead(std::move(pictures));
    return store;
}

} // namespace mirvo
