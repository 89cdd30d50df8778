#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/spine/SkeletonAnimation.h"

#include <QJsonObject>
#include <QJsonValue>

#include <vector>

namespace mirvo::lobby {

// The VIP obtain popup (id 16): the items a sign-in reward brought and the
// VIP points gained, with the progress from the current level to the next.
// Its collect button only closes it.
class PopupObtain2 : public ContentGeneral {
public:
    PopupObtain2(IPreloader* preloader, PopupManager* manager, const QJsonValue& data);

    static double WIDTH();
    static double HEIGHT();
    static QString itemIcon(double amount);
    static int limitLevel(double level);

    void cbShowComplete() override;

    double percentage = 0;
    int currentLevel = 0, nextLevel = 0;
    std::shared_ptr<platform::Image> coinBand, panel, barFill, iconCurrent, iconNext, nameCurrent, nameNext;
    std::shared_ptr<platform::TextField> txtTop, txtBottom;
    std::shared_ptr<platform::Sprite> itemRow, btnCollect;
    std::vector<std::shared_ptr<platform::Sprite>> items;
    platform::SkeletonAnimationPtr anim;
    std::vector<platform::SkeletonAnimationPtr> itemFrames;

protected:
    void teardown() override;

private:
    void fill(const QJsonObject& record);
    double m_barWidth = 0;
    double m_bandY = 0;
};

} // namespace mirvo::lobby
