#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace platform {

// Font families by the names the system uses. Every text and every piece of
// placeholder art takes its font from here.
//
// A name stands for three installed faces: a Latin face (with Vietnamese),
// a Khmer face and a Myanmar face. The Latin faces that are not free have
// stand-ins of their proportions: Roboto Condensed for the condensed family,
// Roboto for the other UTM faces and Aileron, Noto Sans for the wide system
// faces (Verdana, Tahoma). A Khmer or Myanmar name keeps a Latin face for
// Latin text, and a Latin name keeps the Khmer and Myanmar faces for those
// scripts. A font registered under the exact name (a module's font file)
// leads in place of the stand-in for the scripts it covers.
class FontRegistry {
public:
    // The installed family that draws Latin text of `family`.
    static QString resolve(const QString& family);
    // The fallback list for `family`, ordered for `text`: the face of the
    // text's own script first (Khmer, Myanmar, else Latin), the others after
    // it for the characters it lacks.
    static QStringList families(const QString& family, const QString& text = {});
    // A font of `family` at a pixel size for `text` (bold also when the name
    // is a bold face's own, "...Bold").
    static QFont font(const QString& family, double pixelSize, const QString& text = {}, bool bold = false);
    // Registers a font file; answers its families (empty on failure).
    static QStringList registerFont(const QString& path);
    static QStringList registerFontData(const QByteArray& bytes);
    // Makes `name` draw Latin text with `family`.
    static void addAlias(const QString& name, const QString& family);
    static bool isAvailable(const QString& family);
    // A bold face named by its own family ("...Bold") that a stand-in draws.
    static bool impliesBold(const QString& family);

    // Reads the font database and finds the faces of every name the
    // registry knows, for each script (the shell does it on a worker while it
    // starts, so the first text finds them ready).
    static void warmUp();

    enum class Script { Latin, Khmer, Myanmar };
    // The script of the first Khmer or Myanmar character, else Latin.
    static Script scriptOf(const QString& text);
};

} // namespace platform
