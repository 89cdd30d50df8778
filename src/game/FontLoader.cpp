#include "game/FontLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/FileManager.h"
#include "platform/display/FontRegistry.h"
#include "platform/runtime/Async.h"

#include <QFileInfo>
#include <QMap>

namespace mirvo {

namespace {
QMap<QString, QStringList>& families()
{
    static QMap<QString, QStringList> map;
    return map;
}

// Reads and registers one font file.
platform::Status registerFile(const QString& moduleName, const QString& file)
{
    const auto bytes = FileManager::readFile(file);
    if (!bytes)
        return platform::Status::fail(FontLoader::ERROR_UNREADABLE, "font file cannot be read");
    // Registered through the display layer, which then sees the new families.
    const QStringList added = platform::FontRegistry::registerFontData(*bytes);
    families()[moduleName] << added;
    if (added.isEmpty())
        return platform::Status::fail(FontLoader::ERROR_NO_FACE, "font file holds no face");
    return platform::Status::success();
}
} // namespace

QSet<QString>& FontLoader::listModuleLoaded()
{
    static QSet<QString> set;
    return set;
}

QStringList FontLoader::registeredFamilies(const QString& moduleName) { return families().value(moduleName); }

void FontLoader::getFont(const QString& moduleName, std::function<void(const platform::Status&)> cbLoaded)
{
    const QString path = ConfigData::configData()
                             .value("configGame")
                             .toObject()
                             .value(moduleName)
                             .toObject()
                             .value("fontAssets")
                             .toString();
    if (path.isEmpty() || listModuleLoaded().contains(moduleName)) {
        platform::post([cbLoaded = std::move(cbLoaded)] {
            if (cbLoaded)
                cbLoaded(platform::Status::success());
        });
        return;
    }
    listModuleLoaded().insert(moduleName);
    const QString stored = storageFile(path);
    const QString file = !stored.isEmpty() && QFileInfo(stored).isFile() ? stored : applicationFile(path);
    platform::post([moduleName, file, cbLoaded = std::move(cbLoaded)] {
        const platform::Status registered = registerFile(moduleName, file);
        if (cbLoaded)
            cbLoaded(registered);
    });
}

} // namespace mirvo
