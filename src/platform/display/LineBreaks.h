#pragma once

#include <QString>

namespace platform {

// Khmer writes no spaces between words, and Qt's line breaking finds no
// word boundary in it, so a wrapped Khmer text broke anywhere, mid-word.
// This marks the word boundaries that the system's Unicode library finds
// (by its dictionary) with zero-width spaces, where lines may then break.
// Text without Khmer comes back unchanged.
QString markKhmerWordBreaks(const QString& text);

} // namespace platform
