#include "platform/display/FontRegistry.h"

#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

namespace {

const QString ROBOTO = QStringLiteral("Roboto");
const QString ROBOTO_CONDENSED = QStringLiteral("Roboto Condensed");
const QString NOTO_SANS = QStringLiteral("Noto Sans");
const QString KHMER_OS = QStringLiteral("Khmer OS");
const QString PADAUK = QStringLiteral("Padauk");

// The three faces a family name draws with.
struct Faces {
    QString latin;
    QString khmer = KHMER_OS;
    QString myanmar = PADAUK;
};

QHash<QString, Faces>& table()
{
    static QHash<QString, Faces> map = [] {
        QHash<QString, Faces> m;
        // Khmer and Myanmar faces the system names, and their Debian files.
        m.insert(QStringLiteral("KhmerOS"), {ROBOTO});
        m.insert(QStringLiteral("Khmer OS"), {ROBOTO});
        m.insert(QStringLiteral("KhmerOSSystem"), {ROBOTO, QStringLiteral("Khmer OS System")});
        m.insert(QStringLiteral("KhmerOSBattambang"), {ROBOTO, QStringLiteral("Khmer OS Battambang")});
        m.insert(QStringLiteral("Angkor"), {ROBOTO, QStringLiteral("Khmer OS Muol Light")});
        for (const char* name : {"Padauk", "Pyidaungsu", "Myanmar3"})
            m.insert(QString::fromLatin1(name), {ROBOTO});
        // Latin faces that are not free: stand-ins of the same width class.
        // The condensed face keeps the narrow setting its layouts count on.
        m.insert(QStringLiteral("UTM Swiss Condensed"), {ROBOTO_CONDENSED});
        m.insert(QStringLiteral("UTM Swiss CondensedBold"), {ROBOTO_CONDENSED});
        for (const char* name : {"UTM Neo Sans Intel", "UTM Neo Sans IntelBold", "UTM Helve", "UTM HelveBold",
                                 "UTM Avo", "UTM Facebook", "Aileron", "Arial", "_sans"})
            m.insert(QString::fromLatin1(name), {ROBOTO});
        // Wide humanist system faces.
        for (const char* name : {"Verdana", "Tahoma"})
            m.insert(QString::fromLatin1(name), {NOTO_SANS});
        return m;
    }();
    return map;
}

// The caches below are shared by every thread that draws text (placeholder
// art is drawn on workers too).
std::recursive_mutex& cacheMutex()
{
    static std::recursive_mutex m;
    return m;
}

QHash<QString, bool>& availability()
{
    static QHash<QString, bool> cache;
    return cache;
}

QFontDatabase::WritingSystem writingSystemOf(FontRegistry::Script s)
{
    switch (s) {
    case FontRegistry::Script::Khmer:
        return QFontDatabase::Khmer;
    case FontRegistry::Script::Myanmar:
        return QFontDatabase::Myanmar;
    case FontRegistry::Script::Latin:
        break;
    }
    return QFontDatabase::Latin;
}

QHash<QString, QList<QFontDatabase::WritingSystem>>& writingSystems()
{
    static QHash<QString, QList<QFontDatabase::WritingSystem>> cache;
    return cache;
}

bool covers(const QString& family, FontRegistry::Script s)
{
    std::lock_guard lock(cacheMutex());
    auto& cache = writingSystems();
    auto it = cache.find(family);
    if (it == cache.end())
        it = cache.insert(family, QFontDatabase::writingSystems(family));
    return it->contains(writingSystemOf(s));
}

// Whether the name is one of the faces its own entry draws with (the Debian
// "Padauk" for "Padauk"), as opposed to a module's file under that name.
bool isOwnFace(const Faces& faces, const QString& family)
{
    return family == faces.latin || family == faces.khmer || family == faces.myanmar;
}

QString installedOr(const QString& family, const QString& fallback)
{
    return FontRegistry::isAvailable(family) ? family : fallback;
}

} // namespace

bool FontRegistry::isAvailable(const QString& family)
{
    std::lock_guard lock(cacheMutex());
    auto& cache = availability();
    auto it = cache.find(family);
    if (it != cache.end())
        return *it;
    const bool ok = QFontDatabase::hasFamily(family);
    cache.insert(family, ok);
    return ok;
}

FontRegistry::Script FontRegistry::scriptOf(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x1780 && u <= 0x17FF) || (u >= 0x19E0 && u <= 0x19FF))
            return Script::Khmer;
        if ((u >= 0x1000 && u <= 0x109F) || (u >= 0xA9E0 && u <= 0xA9FF) || (u >= 0xAA60 && u <= 0xAA7F))
            return Script::Myanmar;
    }
    return Script::Latin;
}

QString FontRegistry::resolve(const QString& family)
{
    std::lock_guard lock(cacheMutex());
    if (family.isEmpty())
        return NOTO_SANS;
    auto it = table().constFind(family);
    // A font registered under the exact name wins over a stand-in.
    if (it != table().constEnd() && !(isAvailable(family) && !isOwnFace(*it, family)))
        return installedOr(it->latin, NOTO_SANS);
    return installedOr(family, NOTO_SANS);
}

QStringList FontRegistry::families(const QString& family, const QString& text)
{
    std::lock_guard lock(cacheMutex());
    const auto it = table().constFind(family);
    const bool known = it != table().constEnd();
    Faces faces = known ? *it : Faces{NOTO_SANS};
    faces.latin = installedOr(faces.latin, NOTO_SANS);
    faces.khmer = installedOr(faces.khmer, KHMER_OS);
    faces.myanmar = installedOr(faces.myanmar, PADAUK);

    QStringList candidates;
    if (!family.isEmpty() && isAvailable(family) && (!known || !isOwnFace(*it, family)))
        candidates << family; // the module's own file under the system's name
    candidates << faces.latin << faces.khmer << faces.myanmar << NOTO_SANS;
    candidates.removeDuplicates();

    // The first face that covers the text's script leads, so Qt never asks
    // a face for a script it cannot shape; the rest stay as fallbacks.
    const Script script = scriptOf(text);
    const auto lead = std::find_if(candidates.begin(), candidates.end(),
                                   [script](const QString& f) { return covers(f, script); });
    if (lead != candidates.end() && lead != candidates.begin())
        candidates.move(int(lead - candidates.begin()), 0);
    return candidates;
}

QFont FontRegistry::font(const QString& family, double pixelSize, const QString& text, bool bold)
{
    QFont f;
    f.setFamilies(families(family, text));
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold || impliesBold(family));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QStringList FontRegistry::registerFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    std::lock_guard lock(cacheMutex());
    availability().clear();
    writingSystems().clear();
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

QStringList FontRegistry::registerFontData(const QByteArray& bytes)
{
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    std::lock_guard lock(cacheMutex());
    availability().clear();
    writingSystems().clear();
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

void FontRegistry::warmUp()
{
    QStringList names;
    {
        std::lock_guard lock(cacheMutex());
        names = table().keys();
    }
    // One text of each script: Latin, Khmer, Myanmar.
    for (const QString& name : names)
        for (const QString& text : {QStringLiteral("A"), QStringLiteral("\u1780"), QStringLiteral("\u1000")})
            families(name, text);
}

bool FontRegistry::impliesBold(const QString& family)
{
    // Faces known by a bold name ("UTM Neo Sans IntelBold") draw bold when
    // their stand-in draws them.
    return family.endsWith(QLatin1String("Bold")) && !isAvailable(family);
}

void FontRegistry::addAlias(const QString& name, const QString& family)
{
    std::lock_guard lock(cacheMutex());
    auto it = table().find(name);
    if (it == table().end())
        table().insert(name, Faces{family});
    else
        it->latin = family;
}

} // namespace platform
