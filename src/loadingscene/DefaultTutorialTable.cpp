// The tutorial table carried in the module: used until a refresh from the
// server has been stored. Textures come from the module's own art. The table
// is DefaultTutorialTable.json, compiled into the module's code as a resource.
#include "loadingscene/LoadingScene.h"

#include "platform/runtime/Json.h"

#include <QFile>

namespace mirvo {

namespace {

QJsonObject readTable()
{
    QFile file(QStringLiteral(":/loadingscene/DefaultTutorialTable.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("LoadingScene: the default tutorial table is missing from the module");
        return {};
    }
    const auto table = platform::json::parseObject(file.readAll());
    if (!table) {
        qWarning("LoadingScene: the default tutorial table is not a JSON object");
        return {};
    }
    return *table;
}

} // namespace

QJsonObject LoadingScene::defaultTutorialTable()
{
    static const QJsonObject table = readTable();
    return table;
}

} // namespace mirvo
