#pragma once

#include "general/delivery/MirvoLoader.h"
#include "platform/runtime/Result.h"

#include <QSet>
#include <QString>

#include <functional>

namespace mirvo {

// Registers a module's font file (`fontAssets` of its module file: a TrueType
// or OpenType file, or a collection) once per module name and run. The file
// is read only from application storage or the application folder.
// `cbLoaded` always comes exactly once, after getFont has returned: a success
// when there is nothing to load or the file is registered, a failure when it
// could not be read or holds no face (the module then shows the fallback
// faces).
class FontLoader : public MirvoLoader {
public:
    static inline const QString ERROR_UNREADABLE = QStringLiteral("font-unreadable");
    static inline const QString ERROR_NO_FACE = QStringLiteral("font-no-face");

    void getFont(const QString& moduleName, std::function<void(const platform::Status&)> cbLoaded);

    static QSet<QString>& listModuleLoaded();
    // The families registered for each module (for the display framework).
    static QStringList registeredFamilies(const QString& moduleName);
};

} // namespace mirvo
