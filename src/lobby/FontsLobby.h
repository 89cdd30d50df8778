#pragma once

#include <QStringList>

namespace mirvo::lobby {

// The font faces the Lobby's texts name, in the package's order. Debian
// lacks the Latin faces; the display layer's font aliases resolve them.
class FontsLobby {
public:
    static inline const QString fontFaceBook = QStringLiteral("UTM Facebook");
    static inline const QString fontHelve = QStringLiteral("UTM Helve");
    static inline const QString fontNeoSans = QStringLiteral("UTM Neo Sans Intel");
    static inline const QString fontNeoSansBold = QStringLiteral("UTM Neo Sans IntelBold");
    static inline const QString fontPadauk = QStringLiteral("Padauk");
    static inline const QString fontUTMSwissCondensed = QStringLiteral("UTM Swiss Condensed");
    static inline const QString fontUTMSwissCondensedBold = QStringLiteral("UTM Swiss CondensedBold");

    static QStringList getAllFonts()
    {
        return {fontFaceBook, fontHelve, fontNeoSans, fontNeoSansBold, fontPadauk, fontUTMSwissCondensed,
                fontUTMSwissCondensedBold};
    }
};

} // namespace mirvo::lobby
