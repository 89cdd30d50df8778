#include "platform/display/FontRegistry.h"

#include <QFontDatabase>
#include <QHash>

namespace platform {

namespace {

QHash<QString, QString>& aliases()
{
    static QHash<QString, QString> map = {
        // Khmer and Myanmar faces the system names, and their Debian files.
        {QStringLiteral("KhmerOS"), QStringLiteral("Khmer OS")},
        {QStringLiteral("Khmer OS"), QStringLiteral("Khmer OS")},
        {QStringLiteral("KhmerOSSystem"), QStringLiteral("Khmer OS System")},
        {QStringLiteral("KhmerOSBattambang"), QStringLiteral("Khmer OS Battambang")},
        {QStringLiteral("Angkor"), QStringLiteral("Khmer OS Muol Light")},
        {QStringLiteral("Padauk"), QStringLiteral("Padauk")},
        {QStringLiteral("Pyidaungsu"), QStringLiteral("Padauk")},
        {QStringLiteral("Myanmar3"), QStringLiteral("Padauk")},
        // Latin faces that are not free: Noto Sans stands in for all of them.
        {QStringLiteral("UTM Neo Sans Intel"), QStringLiteral("Noto Sans")},
        {QStringLiteral("UTM Neo Sans IntelBold"), QStringLiteral("Noto Sans")},
        {QStringLiteral("UTM HelveBold"), QStringLiteral("Noto Sans")},
        {QStringLiteral("UTM Helve"), QStringLiteral("Noto Sans")},
        {QStringLiteral("UTM Swiss Condensed"), QStringLiteral("Noto Sans")},
        {QStringLiteral("UTM Swiss CondensedBold"), QStringLiteral("Noto Sans")},
        {QStringLiteral("UTM Facebook"), QStringLiteral("Noto Sans")},
        {QStringLiteral("UTM Avo"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Aileron"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Arial"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Verdana"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Tahoma"), QStringLiteral("Noto Sans")},
        {QStringLiteral("_sans"), QStringLiteral("Noto Sans")},
    };
    return map;
}

QHash<QString, bool>& availability()
{
    static QHash<QString, bool> cache;
    return cache;
}

} // namespace

bool FontRegistry::isAvailable(const QString& family)
{
    auto& cache = availability();
    auto it = cache.find(family);
    if (it != cache.end())
        return *it;
    const bool ok = QFontDatabase::hasFamily(family);
    cache.insert(family, ok);
    return ok;
}

QString FontRegistry::resolve(const QString& family)
{
    if (family.isEmpty())
        return QStringLiteral("Noto Sans");
    // A font registered under the exact name wins over an alias.
    auto it = aliases().constFind(family);
    if (it != aliases().constEnd() && (!isAvailable(family) || *it == family))
        return *it;
    if (isAvailable(family))
        return family;
    return QStringLiteral("Noto Sans");
}

QStringList FontRegistry::registerFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    availability().clear();
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

QStringList FontRegistry::registerFontData(const QByteArray& bytes)
{
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    availability().clear();
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

bool FontRegistry::impliesBold(const QString& family)
{
    // Faces known by a bold name ("UTM Neo Sans IntelBold") draw bold when
    // their alias stands in.
    return family.endsWith(QLatin1String("Bold")) && !isAvailable(family);
}

void FontRegistry::addAlias(const QString& name, const QString& family) { aliases().insert(name, family); }

} // namespace platform
