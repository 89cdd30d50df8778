/*
 * Copies a text and inserts zero-width spaces at the boundaries ICU reports between two Khmer
 * characters. Text without Khmer, or a thread whose iterator could not be made, gets its text back
 * as it was.
 */
#include "platform/display/LineBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace platform {
namespace {

bool isKhmer(QChar c)
{
    // The Khmer block and the Khmer Symbols block.
    const char16_t u = c.unicode();
    return (u >= 0x1780 && u <= 0x17FF) || (u >= 0x19E0 && u <= 0x19FF);
}

// One line-break iterator per thread (making one loads its dictionaries).
icu::BreakIterator* khmerLineBreaks()
{
    // A failed creation is kept as null too, so it is not tried again on this thread.
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale("km"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return it.get();
}

} // namespace

QString markKhmerWordBreaks(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), isKhmer))
        return text;
    icu::BreakIterator* it = khmerLineBreaks();
    if (!it)
        return text;
    // Both strings are UTF-16, so ICU's offsets index the QString directly.
    const icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    it->setText(u);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    int32_t from = 0;
    for (int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next()) {
        // With 6 letters and boundaries at 3 and 6, the mark goes in after the third; the one at
        // the end gets none.
        out += QStringView(text).mid(from, at - from);
        // Only between two Khmer letters: elsewhere Qt finds the break itself.
        if (at < text.size() && isKhmer(text[at - 1]) && isKhmer(text[at]))
            out += QChar(0x200B);
        from = at;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace platform
