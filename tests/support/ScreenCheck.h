#pragma once

#include "support/LayoutAudit.h"

#include <QImage>
#include <QStringList>

#include <ostream>

namespace platform {
class DisplayObject;
}

// Test names and messages show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace testsupport {

// The five languages every screen is checked in, in the contact sheet's
// column order.
const QStringList& screenLanguages();

// Saves the picture as <build>/screenshots/<module>/<screen>_<language>.png
// and runs the layout audit on the screen's tree; every finding fails the
// test with the screen, the language and the text.
void checkScreen(const QString& module, const QString& screen, const QString& language, const QImage& shot,
                 const platform::DisplayObject& root, LayoutAudit audit = {});

} // namespace testsupport
