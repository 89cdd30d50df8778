#include "general/widgets/PlaceholderArt.h"

#include "general/delivery/FileManager.h"
#include "general/delivery/HttpFetch.h"
#include "general/delivery/PackageInstaller.h"
#include "general/delivery/PackageSignature.h"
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
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>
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

// An art manifest is a few hundred entries of text.
constexpr qint64 MANIFEST_LIMIT = 4 * 1024 * 1024;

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

QString keptPath(const QByteArray& key, const void* code, const QString& suffix = QStringLiteral(".argb"))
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
    return folder + "/" + build + "/" + QString::fromLatin1(h.result().toHex()) + suffix;
}

QString keptPath(const QJsonObject& e, int frame)
{
    return keptPath(QJsonDocument(e).toJson(QJsonDocument::Compact) + '#' + QByteArray::number(frame),
                    reinterpret_cast<const void*>(&PlaceholderArt::drawTexture));
}

// A file mapped whole, read-only; unmapped with its last holder.
struct Mapping {
    const uchar* bytes = nullptr;
    size_t size = 0;
    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping()
    {
        if (bytes)
            ::munmap(const_cast<uchar*>(bytes), size);
    }
};
using MappingPtr = std::shared_ptr<const Mapping>;

MappingPtr mapFile(const QString& path, qint64 minSize)
{
    if (path.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st{};
    void* base = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size >= minSize && st.st_size > 0)
        base = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED)
        return {};
    auto m = std::make_shared<Mapping>();
    m->bytes = static_cast<const uchar*>(base);
    m->size = size_t(st.st_size);
    return m;
}

// A picture that is `mapping`'s pixels at `offset` (never decoded or
// copied): it holds the mapping while it lives.
QImage viewOf(const MappingPtr& mapping, qint64 offset, int w, int h)
{
    auto* hold = new MappingPtr(mapping);
    QImage img(mapping->bytes + offset, w, h, qsizetype(w) * 4, QImage::Format_ARGB32_Premultiplied,
               [](void* info) { delete static_cast<MappingPtr*>(info); }, hold);
    if (img.isNull())
        delete hold;
    return img;
}

// The pixels stay in the file: the picture is the file's mapping (read as
// it is drawn), released with its last copy.
QImage readKept(const QString& path)
{
    const MappingPtr m = mapFile(path, KEPT_HEADER + 1);
    if (!m)
        return {};
    const qint32 w = qFromLittleEndian<qint32>(m->bytes + 4), h = qFromLittleEndian<qint32>(m->bytes + 8);
    if (memcmp(m->bytes, KEPT_MAGIC, 4) != 0 || w <= 0 || h <= 0 || w > 8192 || h > 8192 ||
        qint64(m->size) != KEPT_HEADER + qint64(w) * h * 4)
        return {};
    return viewOf(m, KEPT_HEADER, w, h);
}

// The size drawTexture gives an entry's picture.
QSize pictureSize(const QJsonObject& e)
{
    return QSize(std::max(1, e.value("width").toInt(64)), std::max(1, e.value("height").toInt(64)));
}

// Feeds what a JSON value holds (types, keys, values, in order) to `h`,
// without writing it out as text.
void hashJson(QCryptographicHash& h, const QJsonValue& v)
{
    auto addText = [&h](const QString& text) {
        const qint64 n = text.size();
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        h.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    };
    const char type = char(v.type());
    h.addData(QByteArrayView(&type, 1));
    switch (v.type()) {
    case QJsonValue::Bool: {
        const char b = v.toBool() ? 1 : 0;
        h.addData(QByteArrayView(&b, 1));
        break;
    }
    case QJsonValue::Double: {
        const double d = v.toDouble();
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&d), sizeof d));
        break;
    }
    case QJsonValue::String:
        addText(v.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        const qint64 n = a.size();
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        for (const QJsonValue& item : a)
            hashJson(h, item);
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        const qint64 n = o.size();
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        for (auto it = o.begin(); it != o.end(); ++it) {
            addText(it.key());
            hashJson(h, it.value());
        }
        break;
    }
    default:
        break;
    }
}

// A store's pictures in one file, in the order the store lists them:
// "MVP1", their count, then for each its offset, width and height
// (little-endian, 64/32/32 bits), then each picture's premultiplied ARGB
// rows at its offset (64-byte aligned). One mapping serves the whole store.
constexpr char PACK_MAGIC[4] = {'M', 'V', 'P', '1'};
constexpr qint64 PACK_HEADER = 8, PACK_ENTRY = 16, PACK_ALIGN = 64;

qint64 packAligned(qint64 at) { return (at + PACK_ALIGN - 1) / PACK_ALIGN * PACK_ALIGN; }

// The pictures of the pack at `path` when it holds exactly `sizes`, in
// order; else none.
std::vector<QImage> readPack(const QString& path, const std::vector<QSize>& sizes)
{
    const qint64 index = PACK_HEADER + PACK_ENTRY * qint64(sizes.size());
    const MappingPtr m = mapFile(path, index);
    if (!m || memcmp(m->bytes, PACK_MAGIC, 4) != 0 || qFromLittleEndian<quint32>(m->bytes + 4) != sizes.size())
        return {};
    std::vector<QImage> pictures;
    pictures.reserve(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const uchar* entry = m->bytes + PACK_HEADER + PACK_ENTRY * qint64(i);
        const quint64 offset = qFromLittleEndian<quint64>(entry);
        const qint32 w = qFromLittleEndian<qint32>(entry + 8), h = qFromLittleEndian<qint32>(entry + 12);
        if (w != sizes[i].width() || h != sizes[i].height() || offset % PACK_ALIGN != 0 || offset < quint64(index) ||
            offset > m->size || quint64(w) * quint64(h) * 4 > m->size - offset)
            return {};
        pictures.push_back(viewOf(m, qint64(offset), w, h));
        if (pictures.back().isNull())
            return {};
    }
    return pictures;
}

// Written whole under another name, then renamed: a pack is complete or absent.
void writePack(const QString& path, const std::vector<QImage>& pictures)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QTemporaryFile f(path + ".XXXXXX.part");
    if (!f.open())
        return;
    QByteArray index(PACK_HEADER + PACK_ENTRY * qint64(pictures.size()), '\0');
    memcpy(index.data(), PACK_MAGIC, 4);
    qToLittleEndian<quint32>(quint32(pictures.size()), index.data() + 4);
    qint64 at = packAligned(index.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const QImage& img = pictures[i];
        if (img.isNull() || img.format() != QImage::Format_ARGB32_Premultiplied)
            return;
        char* entry = index.data() + PACK_HEADER + PACK_ENTRY * qint64(i);
        qToLittleEndian<quint64>(quint64(at), entry);
        qToLittleEndian<qint32>(img.width(), entry + 8);
        qToLittleEndian<qint32>(img.height(), entry + 12);
        at = packAligned(at + qint64(img.width()) * img.height() * 4);
    }
    bool ok = f.write(index) == index.size();
    for (const QImage& img : pictures) {
        const qint64 row = qint64(img.width()) * 4;
        ok = ok && f.seek(packAligned(f.pos()));
        if (ok && img.bytesPerLine() == row)
            ok = f.write(reinterpret_cast<const char*>(img.constBits()), row * img.height()) == row * img.height();
        else
            for (int y = 0; ok && y < img.height(); ++y)
                ok = f.write(reinterpret_cast<const char*>(img.constScanLine(y)), row) == row;
        if (!ok || platform::Worker::stopping())
            return;
    }
    if (!ok || !f.flush())
        return;
    // Replaces one another install of the same pictures may have written
    // meanwhile (a reader keeps the mapping it has).
    if (::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        f.setAutoRemove(false);
}

// A file appears complete or not at all.
bool writeKept(const QString& path, const QImage& img)
{
    if (path.isEmpty() || img.isNull() || img.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString part = path + ".part";
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char header[KEPT_HEADER];
    memcpy(header, KEPT_MAGIC, 4);
    qToLittleEndian<qint32>(img.width(), header + 4);
    qToLittleEndian<qint32>(img.height(), header + 8);
    bool ok = f.write(header, KEPT_HEADER) == KEPT_HEADER;
    for (int y = 0; ok && y < img.height(); ++y)
        ok = f.write(reinterpret_cast<const char*>(img.constScanLine(y)), qint64(img.width()) * 4) ==
             qint64(img.width()) * 4;
    f.close();
    if (!ok || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// Written by a worker: the drawing thread only hands over the (shared) image.
void keep(const QString& path, const QImage& img)
{
    if (path.isEmpty() || img.isNull() || img.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    platform::Worker::start([path, img] { (void)writeKept(path, img); });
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

    // Whether someone has begun making it (taking it then only waits).
    bool begun()
    {
        std::lock_guard lock(m_mutex);
        return m_state != State::Waiting;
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

// A glyph page and its description.
using Page = std::pair<QImage, QByteArray>;
using PageAhead = MadeAhead<Page>;
using PageAheadPtr = std::shared_ptr<PageAhead>;

// What `PlaceholderArt::prepare` began for a module that has not installed
// its art yet: pictures by their entry's name (with the entry and frame),
// glyph pages by their kept path. An install takes each out as it plans it,
// once the manifests read meanwhile are all listed here.
struct Prepared {
    struct Picture {
        QJsonObject entry;
        int frame;
        AheadPtr made;
    };
    std::mutex mutex;
    std::condition_variable listed;
    int reading = 0; // manifests being read
    std::atomic<int> forgotten{0}; // times what was left was forgotten
    std::multimap<QString, Picture> pictures;
    std::map<QString, PageAheadPtr> pages;
};
Prepared& prepared()
{
    static Prepared p;
    return p;
}

// Waits for the manifests being read (a prepare's worker takes a few
// milliseconds; an install comes tens of them later).
std::unique_lock<std::mutex> preparedListed()
{
    Prepared& p = prepared();
    std::unique_lock lock(p.mutex);
    p.listed.wait(lock, [&p] { return p.reading == 0; });
    return lock;
}

AheadPtr takePrepared(const QJsonObject& e, int frame)
{
    auto lock = preparedListed();
    auto& all = prepared().pictures;
    for (auto [it, end] = all.equal_range(e.value("name").toString()); it != end; ++it)
        if (it->second.frame == frame && it->second.entry == e) {
            AheadPtr made = std::move(it->second.made);
            all.erase(it);
            return made;
        }
    return {};
}

PageAheadPtr takePreparedPage(const QString& path)
{
    auto lock = preparedListed();
    auto& all = prepared().pages;
    auto it = all.find(path);
    if (it == all.end())
        return {};
    PageAheadPtr page = std::move(it->second);
    all.erase(it);
    return page;
}

// The bitmap fonts of the entries: kept glyph pages and descriptions, else
// drawn. Where pictures are kept (a start that will keep them), the missing
// pages are drawn side by side, each on a thread of its own: a thread's font
// engines depend on what it drew before (a page drawn after other faces
// differs in its edge pixels, up to 6/255), a fresh thread's do not, so the
// kept pages are the same whatever the start drew first. Otherwise they are
// drawn here in order, as a test's pictures always were.
std::vector<platform::BitmapFontPtr> fontsOf(const std::vector<std::pair<QJsonObject, QString>>& entries, bool ahead)
{
    const std::size_t n = entries.size();
    std::vector<QString> paths(n);
    std::vector<Page> pages(n);
    // Pages `prepare` started.
    std::vector<PageAheadPtr> begun(n);
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < n; ++i) {
        paths[i] = keptPath(entries[i].first, -1); // frame -1: the glyph page
        pages[i].first = readKept(paths[i]);
        if (!pages[i].first.isNull()) {
            QFile f(paths[i] + ".fnt");
            if (f.open(QIODevice::ReadOnly))
                pages[i].second = f.readAll();
        }
        if (pages[i].first.isNull() || pages[i].second.isEmpty()) {
            missing.push_back(i);
            if (!paths[i].isEmpty())
                begun[i] = takePreparedPage(paths[i]);
        }
    }
    // Kept once drawn, wherever they were drawn.
    const std::vector<std::size_t> unkept = missing;
    // Those already being drawn need no thread: they are waited for below.
    std::vector<std::size_t> waited;
    std::erase_if(missing, [&](std::size_t i) {
        if (!begun[i] || !begun[i]->begun())
            return false;
        waited.push_back(i);
        return true;
    });
    auto draw = [&entries, &pages, &begun](std::size_t i) {
        pages[i] = begun[i] ? begun[i]->take() : drawFontPage(entries[i].first, entries[i].second);
    };
    std::size_t started = 0;
    std::vector<std::thread> drawing;
    if (ahead) {
        drawing.reserve(missing.size());
        try {
            for (; started < missing.size(); ++started)
                drawing.emplace_back(draw, missing[started]);
        } catch (const std::system_error&) {
            // No thread to be had: the rest are drawn here.
        }
    }
    for (std::size_t k = started; k < missing.size(); ++k)
        draw(missing[k]);
    for (const std::size_t i : waited)
        pages[i] = begun[i]->take();
    for (std::thread& t : drawing)
        t.join();
    for (const std::size_t i : unkept) {
        keep(paths[i], pages[i].first);
        keepText(paths[i].isEmpty() ? QString() : paths[i] + ".fnt", pages[i].second);
    }
    std::vector<platform::BitmapFontPtr> fonts(n);
    for (std::size_t i = 0; i < n; ++i)
        fonts[i] = platform::BitmapFont::fromText(platform::Texture::fromImage(pages[i].first), pages[i].second);
    return fonts;
}

// Pictures are made ahead only where they are kept (the shell): tests draw
// each when it is first asked for, on the thread that asks.
bool makesAhead()
{
    std::lock_guard lock(keptMutex());
    return !keptFolder().isEmpty();
}

// Workers walk the pictures in order. A store's (two, `apart`) run on
// threads apart from the pool: they walk every picture of the store, and the
// pool stays free for the work the start waits on (unpacks, checks). A
// single picture's is a pool job: a thread of its own costs its start more
// than the picture. `allMade` (optional) runs on the last of them once every
// picture is made.
void makeAllAhead(std::vector<AheadPtr> pictures, int workers, bool apart,
                  std::function<void(const std::vector<AheadPtr>&)> allMade = {})
{
    if (pictures.empty())
        return;
    auto list = std::make_shared<const std::vector<AheadPtr>>(std::move(pictures));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    const int n = std::min(workers, platform::Worker::threads());
    auto running = std::make_shared<std::atomic<int>>(n);
    auto last = std::make_shared<std::function<void(const std::vector<AheadPtr>&)>>(std::move(allMade));
    for (int i = 0; i < n; ++i) {
        auto walk = [list, next, running, last] {
            for (std::size_t k; !platform::Worker::stopping() && (k = next->fetch_add(1)) < list->size();)
                (*list)[k]->makeAhead();
            if (running->fetch_sub(1) == 1 && *last && !platform::Worker::stopping())
                (*last)(*list);
        };
        if (apart)
            platform::Worker::startApart(std::move(walk));
        else
            platform::Worker::start(std::move(walk));
    }
}

// A picture of a store and the textures it serves.
struct Planned {
    QJsonObject entry;
    int frame;
    QStringList names;
};

// The pictures of a manifest's textures in manifest order, leaving out
// those `has` (a name, and whether it names frames) says are there already;
// `what` (optional) gets what they are: each entry and how it is drawn.
std::vector<Planned> planPictures(const QJsonObject& manifest, const std::function<bool(const QString&, bool)>& has,
                                  QCryptographicHash* what)
{
    std::vector<Planned> planned;
    auto note = [what](const QJsonObject& e, qint64 how) {
        if (!what)
            return;
        hashJson(*what, e);
        what->addData(QByteArrayView(reinterpret_cast<const char*>(&how), sizeof how));
    };
    for (const QJsonValue& v : manifest.value("textures").toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value("name").toString();
        if (name.isEmpty())
            continue;
        const int frames = e.value("frames").toInt(0);
        if (frames > 0) {
            if (has(name, true))
                continue;
            if (e.value("shape").toString() == QLatin1String("ring")) {
                note(e, frames);
                for (int i = 0; i < frames; ++i)
                    planned.push_back({e, i, {frameName(name, i)}});
                continue;
            }
            note(e, -frames);
            // Only a ring turns with the frame number: the frames of any other
            // shape are one texture, drawn once and shared, so a clip playing
            // them shows no change and nothing is painted again.
            QStringList names;
            for (int i = 0; i < frames; ++i)
                names << frameName(name, i);
            planned.push_back({e, 0, names});
        } else if (!has(name, false)) {
            // Made when first shown (or ahead, off the event loop's thread):
            // most of a module's art is not on its first frame.
            note(e, 0);
            planned.push_back({e, 0, {name}});
        }
    }
    return planned;
}

// The pack of a store's pictures, named after what they are.
QString packPathOf(const QCryptographicHash& what)
{
    return keptPath(what.result(), reinterpret_cast<const void*>(&PlaceholderArt::drawTexture), QStringLiteral(".pack"));
}

// Lists in `prepared()` what an install of `manifest` will draw (all of its
// pictures, unless they are packed already; an install that leaves some out,
// a name the shared store has, takes the rest) and was not listed before;
// `pages` and `pictures` get what was listed now. Nothing is listed once what
// was begun has been forgotten since `forgotten` was read.
void listPrepared(const QJsonObject& manifest, int forgotten, std::vector<PageAheadPtr>& pages,
                  std::vector<AheadPtr>& pictures)
{
    QCryptographicHash what(QCryptographicHash::Sha1);
    const std::vector<Planned> planned = planPictures(manifest, [](const QString&, bool) { return false; }, &what);
    const bool packed = planned.empty() || QFileInfo::exists(packPathOf(what));
    std::vector<std::pair<QJsonObject, QString>> fonts;
    for (const QJsonValue& v : manifest.value("fonts").toArray()) {
        const QJsonObject e = v.toObject();
        const QString path = keptPath(e, -1);
        if (!e.value("name").toString().isEmpty() && !path.isEmpty()
            && !(QFileInfo::exists(path) && QFileInfo::exists(path + ".fnt")))
            fonts.emplace_back(e, path);
    }
    Prepared& p = prepared();
    std::lock_guard lock(p.mutex);
    if (p.forgotten != forgotten)
        return;
    for (std::size_t i = 0; !packed && i < planned.size(); ++i) {
        const QJsonObject& e = planned[i].entry;
        const int frame = planned[i].frame;
        const QString name = e.value("name").toString();
        auto [it, end] = p.pictures.equal_range(name);
        if (std::any_of(it, end, [&](const auto& x) { return x.second.frame == frame && x.second.entry == e; }))
            continue;
        auto made = std::make_shared<Ahead>([e, frame] { return PlaceholderArt::drawTexture(e, frame); });
        p.pictures.emplace(name, Prepared::Picture{e, frame, made});
        pictures.push_back(made);
    }
    for (const auto& [e, path] : fonts) {
        if (p.pages.count(path))
            continue;
        auto page = std::make_shared<PageAhead>([e = e] { return drawFontPage(e, e.value("name").toString()); });
        p.pages[path] = page;
        pages.push_back(page);
    }
}

// Forgets what was listed for `manifest` and not taken by its install (the
// names the shared store had): nothing else asks for them.
void dropPrepared(const QJsonObject& manifest)
{
    Prepared& p = prepared();
    std::lock_guard lock(p.mutex);
    if (p.pictures.empty())
        return;
    for (const QJsonValue& v : manifest.value("textures").toArray()) {
        const QJsonObject e = v.toObject();
        auto [it, end] = p.pictures.equal_range(e.value("name").toString());
        while (it != end)
            it = it->second.entry == e ? p.pictures.erase(it) : std::next(it);
    }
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

QImage PlaceholderArt::readPicture(const QString& file) { return readKept(file); }

bool PlaceholderArt::writePicture(const QString& file, const QImage& picture) { return writeKept(file, picture); }

std::function<QImage()> PlaceholderArt::keptPictureAhead(const QString& key, const void* code,
                                                          std::function<QImage()> draw)
{
    auto made = std::make_shared<Ahead>([key, code, draw = std::move(draw)] { return keptPicture(key, code, draw); },
                                        [key, code] { return QFileInfo::exists(keptPath(key.toUtf8(), code)); });
    if (makesAhead())
        makeAllAhead({made}, 1, false);
    return [made] { return made->take(); };
}

QImage PlaceholderArt::drawTexture(const QJsonObject& e, int frame)
{
    const QSize size = pictureSize(e);
    const int w = size.width(), h = size.height();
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
    // What the pictures are (each entry and how it is drawn): a pack of other
    // pictures is never read.
    const bool kept = makesAhead();
    QCryptographicHash what(QCryptographicHash::Sha1);
    const std::vector<Planned> planned = planPictures(
        manifest,
        [&shared](const QString& name, bool frames) {
            // Listing the names draws nothing.
            return frames ? !shared.getTextureNames(name).isEmpty() : bool(shared.getTexture(name));
        },
        kept ? &what : nullptr);
    // Where pictures are kept, a store's pictures are one pack, named after
    // what they are: a later start maps it once and reads no picture's path.
    const bool ahead = kept && !planned.empty();
    QString packPath;
    std::vector<QImage> packed;
    if (ahead) {
        std::vector<QSize> sizes;
        sizes.reserve(planned.size());
        for (const Planned& p : planned)
            sizes.push_back(pictureSize(p.entry));
        packPath = packPathOf(what);
        packed = readPack(packPath, sizes);
    }
    std::vector<AheadPtr> pictures;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const QJsonObject e = planned[i].entry;
        const int frame = planned[i].frame;
        // A texture's maker: the packed picture, the one made ahead, or one
        // made when first asked for.
        std::function<QImage()> make;
        if (!packed.empty()) {
            make = [img = packed[i]] { return img; };
        } else if (ahead) {
            // Begun by `prepare` when the module was unpacked, or begun now.
            AheadPtr made = takePrepared(e, frame);
            if (!made)
                made = std::make_shared<Ahead>([e, frame] { return drawTexture(e, frame); });
            pictures.push_back(made);
            make = [made] { return made->take(); };
        } else {
            make = [e, frame] { return drawTexture(e, frame); };
        }
        const QStringList& names = planned[i].names;
        if (names.size() == 1) {
            store->addTextureDeferred(names.first(), [make] { return platform::Texture::fromImage(make()); });
            continue;
        }
        auto texture = std::make_shared<platform::TexturePtr>();
        for (const QString& name : names)
            store->addTextureDeferred(name, [make, texture] {
                if (!*texture)
                    *texture = platform::Texture::fromImage(make());
                return *texture;
            });
    }
    std::vector<std::pair<QJsonObject, QString>> fonts;
    for (const QJsonValue& v : manifest.value("fonts").toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value("name").toString();
        if (name.isEmpty() || shared.getBitmapFont(name) || platform::BitmapFont::getFont(name)
            || std::any_of(fonts.begin(), fonts.end(), [&](const auto& f) { return f.second == name; }))
            continue;
        fonts.emplace_back(e, name);
    }
    // Before the pictures' workers start: their labels and the glyph pages
    // would wait on one another's fonts.
    const std::vector<platform::BitmapFontPtr> made = fontsOf(fonts, kept);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (!made[i])
            continue;
        store->addBitmapFont(fonts[i].second, made[i]);
        platform::BitmapFont::registerFont(made[i], fonts[i].second);
    }
    shared.addChildManager(childName, store);
    if (ahead)
        dropPrepared(manifest);
    // Drawn this time: packed once all are made, for the next start.
    makeAllAhead(std::move(pictures), 2, true, [packPath](const std::vector<AheadPtr>& made) {
        std::vector<QImage> all;
        all.reserve(made.size());
        for (const AheadPtr& picture : made)
            all.push_back(picture->take());
        writePack(packPath, all);
    });
    return store;
}

namespace {

// Begins, on a thread of its own, what an install of the art manifests
// `manifests` gives (read there, in name order) will draw.
void prepareManifests(std::function<std::vector<QByteArray>()> manifests)
{
    if (!makesAhead())
        return;
    // Counted from now until its manifests are listed (or the job dropped).
    struct Reading {
        Reading()
        {
            std::lock_guard lock(prepared().mutex);
            ++prepared().reading;
        }
        ~Reading()
        {
            std::lock_guard lock(prepared().mutex);
            --prepared().reading;
            prepared().listed.notify_all();
        }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    };
    // Read here: a forget between this call and the job's start counts.
    const int forgotten = prepared().forgotten;
    platform::Worker::startApart(
        [manifests = std::move(manifests), forgotten, reading = std::make_shared<Reading>()]() mutable {
            std::vector<PageAheadPtr> pages;
            std::vector<AheadPtr> pictures;
            for (const QByteArray& bytes : manifests()) {
                if (platform::Worker::stopping())
                    break;
                listPrepared(QJsonDocument::fromJson(bytes).object(), forgotten, pages, pictures);
            }
            reading.reset();
            // As an install draws them: each glyph page on a fresh thread of its
            // own (a page no thread could be had for is left to the install),
            // then the pictures in manifest order, here. One thread for them:
            // more took cores and locks from the start they are ahead of.
            std::vector<std::thread> drawing;
            try {
                for (const PageAheadPtr& page : pages)
                    drawing.emplace_back([page] { page->makeAhead(); });
            } catch (const std::system_error&) {
            }
            for (std::thread& t : drawing)
                t.join();
            // Those an install took are made by it if this thread stops first.
            for (const AheadPtr& picture : pictures) {
                if (platform::Worker::stopping() || prepared().forgotten != forgotten)
                    break;
                picture->makeAhead();
            }
        });
}

bool isArtManifest(const QString& name)
{
    return name.startsWith(QLatin1String("res/")) && name.endsWith(QLatin1String("Art.json"))
        && name.indexOf('/', 4) < 0;
}

} // namespace

void PlaceholderArt::prepare(const QString& moduleFolder)
{
    prepareManifests([moduleFolder] {
        std::vector<QByteArray> manifests;
        for (const QFileInfo& file :
             QDir(moduleFolder + "/res").entryInfoList({QStringLiteral("*Art.json")}, QDir::Files, QDir::Name)) {
            if (platform::Worker::stopping())
                break;
            const auto bytes = FileManager::readFile(file.filePath(), MANIFEST_LIMIT);
            manifests.push_back(bytes ? *bytes : QByteArray());
        }
        return manifests;
    });
}

void PlaceholderArt::preparePackaged(const QString& packageFile, const PackageIdentity& identity)
{
    prepareManifests([packageFile, identity] {
        // Only a package that verifies is read.
        const QByteArray digest = PackageSignature::sha256OfFileRemembered(packageFile);
        const auto signature = FileManager::readFile(packageFile + ".sig", HttpFetch::signatureLimits().maxBytes);
        if (digest.isEmpty() || !signature
            || !PackageSignature::verifyDigest(PackageSignature::builtInPublicKey(), identity, digest, *signature))
            return std::vector<QByteArray>();
        const auto entries = PackageInstaller::readEntries(packageFile, isArtManifest, MANIFEST_LIMIT);
        std::vector<QByteArray> manifests;
        if (!entries)
            return manifests;
        // In name order, as the unpacked folder's are read.
        std::map<QString, QByteArray> byName(entries->begin(), entries->end());
        for (auto& [name, bytes] : byName)
            manifests.push_back(std::move(bytes));
        return manifests;
    });
}

int PlaceholderArt::preparedCount()
{
    auto lock = preparedListed();
    return int(prepared().pictures.size() + prepared().pages.size());
}

void PlaceholderArt::forgetPrepared()
{
    Prepared& p = prepared();
    auto pictures = std::make_shared<decltype(p.pictures)>();
    auto pages = std::make_shared<decltype(p.pages)>();
    {
        std::lock_guard lock(p.mutex);
        pictures->swap(p.pictures);
        pages->swap(p.pages);
        ++p.forgotten;
    }
    // Let go on a worker: freeing the pictures costs milliseconds, and the
    // Lobby forgets them just before its first frame.
    if (!pictures->empty() || !pages->empty())
        platform::Worker::start([pictures = std::move(pictures), pages = std::move(pages)]() mutable {
            pictures.reset();
            pages.reset();
        });
}

} // namespace mirvo
