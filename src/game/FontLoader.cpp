#include "game/FontLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/FileManager.h"
#include "platform/display/FontRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QTimer>

namespace mirvo {

namespace {
QMap<QString, QStringList>& families()
{
    static QMap<QString, QStringList> map;
    return map;
}
void later(std::function<void()> fn)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [fn = std::move(fn)] {
        if (fn)
            fn();
    });
}
} // namespace

QSet<QString>& FontLoader::listModuleLoaded()
{
    static QSet<QString> set;
    return set;
}

QStringList FontLoader::registeredFamilies(const QString& moduleName) { return families().value(moduleName); }

void FontLoader::getFont(const QString& moduleName, std::function<void()> cbLoaded)
{
    const QString path = ConfigData::configData()
                             .value("configGame")
                             .toObject()
                             .value(moduleName)
                             .toObject()
                             .value("fontAssets")
                             .toString();
    if (path.isEmpty() || listModuleLoaded().contains(moduleName)) {
        later(std::move(cbLoaded));
        return;
    }
    listModuleLoaded().insert(moduleName);
    const QString stored = storageFile(path);
    const QString file = !stored.isEmpty() && QFileInfo(stored).isFile() ? stored : applicationFile(path);
    later([moduleName, file, cbLoaded = std::move(cbLoaded)] {
        if (auto bytes = FileManager::readFile(file)) {
            // Registered through the display layer, which then sees the new families.
            families()[moduleName] << platform::FontRegistry::registerFontData(*bytes);
        }
        if (cbLoaded)
            cbLoaded();
    });
}

} // namespace mirvo
