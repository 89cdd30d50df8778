#include "core/MirvoScreenScale.h"

#include "platform/display/DisplayObject.h"

#include <algorithm>

namespace mirvo::core {

void MirvoScreenScale::setInfoScreen(const QJsonObject& info)
{
    appRealWidth = info.value("appRealWidth").toDouble(1280);
    appRealHeight = info.value("appRealHeight").toDouble(720);
    appScreenWidth = info.value("appScreenWidth").toDouble(appRealWidth);
    appScreenHeight = info.value("appScreenHeight").toDouble(appRealHeight);
    scaleX = appRealWidth > 0 ? appScreenWidth / appRealWidth : 1;
    scaleY = appRealHeight > 0 ? appScreenHeight / appRealHeight : 1;
    appScale = std::max(scaleX, scaleY);
}

double MirvoScreenScale::fitScale() { return std::min(scaleX, scaleY); }

void MirvoScreenScale::setFitScale(platform::DisplayObject& target) { target.setScale(fitScale()); }

void MirvoScreenScale::setFillScale(platform::DisplayObject& target) { target.setScale(fillScale()); }

} // namespace mirvo::core
