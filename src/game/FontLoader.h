#pragma once

#include "general/delivery/MirvoLoader.h"

#include <QSet>
#include <QString>

#include <functional>

namespace mirvo {

// Registers a module's font file (`fontAssets` of its module file: a TrueType
// or OpenType file, or a collection) once per module name and run. The file
// is read only from application storage or the application folder.
// `cbLoaded` always comes exactly once, after getFont has returned: at once
// when there is nothing to load, else when the file is registered or could
// not be (the module then shows the fallback faces).
class FontLoader : public MirvoLoader {
public:
    void getFont(const QString& moduleName, std::function<void()> cbLoaded);

    static QSet<QString>& listModuleLoaded();
    // The families registered for each module (for the display framework).
    static QStringList registeredFamilies(const QString& moduleName);
};

} // namespace mirvo
