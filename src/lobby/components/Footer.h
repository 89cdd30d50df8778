#pragma once

#include "general/contract/ComponentGeneral.h"
#include "lobby/button/ButtonJackpot.h"
#include "lobby/components/Banner.h"
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/ui/LayoutGroup.h"

#include <QJsonArray>

namespace mirvo {
class SpineManager;
}

namespace mirvo::lobby {

class PopupManager;

// The bar along the bottom of the Lobby: the daily wheel, the banner pager,
// the jackpot button and the ranking, event and mission buttons. Every
// button but the event button needs a signed-in player and opens the login
// popup otherwise.
class Footer : public ComponentGeneral {
public:
    explicit Footer(IPreloader* preloader);
    ~Footer() override;

    PopupManager* popupManager = nullptr;
    void setPopupManager(PopupManager* manager) { popupManager = manager; }

    void loadBannerFromCache();
    void updateBannerData(const QJsonArray& data, const QJsonValue& diffArray = QJsonValue());
    void hideBanner();
    void updateJackpotNum(int num);
    // The wheel button stays shown and touchable whatever the value.
    void setDisableBtnWheel(bool) {}
    // The bar shows no users-online count.
    void updateNumUserOnline(int = 1) {}
    void resetTutorialStep9();
    void destroy();

    // The design place of a lifted button: (left x, top edge above the bottom).
    struct Place {
        double left, top, width, height;
    };

    std::shared_ptr<platform::LayoutGroup> _btnWheel;
    std::shared_ptr<platform::Button> _btnRank;
    std::shared_ptr<platform::Button> _btnEvent;
    std::shared_ptr<platform::Button> _btnMission;
    std::shared_ptr<ButtonJackpot> _btnJackpot;

    Banner* banner() const { return _pannelBanner.get(); }
    platform::Image* background() const { return _bg.get(); }
    platform::Image* captionWheel() const { return _imageTxtWheel.get(); }
    platform::Image* captionRank() const { return _imageTxtRank.get(); }
    platform::Image* captionEvent() const { return _imageTxtEvent.get(); }
    platform::Image* captionMission() const { return _imageTxtMission.get(); }
    // Where a button of the bar stands (its centre), in the bar's space.
    QPointF layoutCentre(const platform::DisplayObject* button) const;

protected:
    void onUpdateLanguage(platform::Event*) override { refreshLanguage(); }

private:
    void refreshLanguage();
    void buildWheel();
    std::shared_ptr<platform::Button> buildPlateButton(const QString& animName, const QString& caption,
                                                       std::shared_ptr<platform::Image>& captionImage);
    void startAnimation(const std::shared_ptr<platform::SkeletonAnimation>& anim);
    void place(platform::DisplayObject& obj, const Place& p) const;
    Place placeOf(const platform::DisplayObject* button) const;
    void onTapWheel();
    void onTapRank();
    void onTapEvent();
    void onTapMission();

    SpineManager* _spineManager = nullptr;
    std::shared_ptr<platform::Image> _bg;
    std::shared_ptr<Banner> _pannelBanner;
    std::shared_ptr<platform::MovieClip> _animBtnWheel;
    std::shared_ptr<platform::SkeletonAnimation> _animBtRank, _animBtnEvent, _animBtnMission, _animBtnJackpot;
    std::shared_ptr<platform::Image> _imageTxtWheel, _imageTxtRank, _imageTxtEvent, _imageTxtMission;
    bool _isFirstInit = true;
    QPointF _sizeFooter, _centerPoint, _rightBottomPoint;
};

} // namespace mirvo::lobby
