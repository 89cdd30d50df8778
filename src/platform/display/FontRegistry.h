#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Font families by the names the system uses. Names that are not installed
// resolve through aliases to the Debian faces (Khmer OS, Padauk, Noto);
// fonts shipped with a module are registered from their files.
class FontRegistry {
public:
    // The installed family to draw `family` with.
    static QString resolve(const QString& family);
    // Registers a font file; answers its families (empty on failure).
    static QStringList registerFont(const QString& path);
    static QStringList registerFontData(const QByteArray& bytes);
    // Makes `name` draw with `family`.
    static void addAlias(const QString& name, const QString& family);
    static bool isAvailable(const QString& family);
    // A bold face named by its own family ("...Bold") that an alias draws.
    static bool impliesBold(const QString& family);
};

} // namespace platform
