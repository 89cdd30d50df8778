#include "game/data/LogKeys.h"

#include "game/api/WebserviceLog.h"

#include <QJsonArray>

namespace mirvo {

void LogKeys::sendLogDownModule(int numberUpdate) { WebserviceLog::getInstance().send(QJsonArray{numberUpdate, DOWN_LOBBY}); }

void LogKeys::sendLogLoadModule(int numberUpdate) { WebserviceLog::getInstance().send(QJsonArray{numberUpdate, RUN_LOBBY}); }

} // namespace mirvo
