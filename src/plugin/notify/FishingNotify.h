#pragma once

#include "plugin/notify/PluginOverlay.h"
#include "platform/display/Juggler.h"

#include <QJsonObject>
#include <QPointF>

#include <functional>
#include <optional>

namespace platform {
class Image;
class Label;
class TextField;
} // namespace platform

namespace mirvo {

// The beginner-quest notice: slides in at the top-right corner with the
// quest's progress; on completion it shows its completion page, rests, slides
// out by itself and has the plugin open the reward overlay. It takes no
// touches.
class FishingNotify : public PluginOverlay {
public:
    static constexpr double DELAY_HIDE = 3;

    // The quest values of a record: whole numbers read from the start of a
    // number or text; anything else counts as 0.
    struct Quest {
        int current = 0, target = 0, award = 0;
        bool complete() const { return award != 0; }
    };
    static Quest questOf(const QJsonObject& data);
    static int leadingInt(const QJsonValue& v);
    // The fill's share of the bar: Current / Target kept within 0..1, and 0
    // when there is no positive target.
    static double fillRatio(int current, int target);

    FishingNotify(IPreloader* hub, Plugin* owner);
    ~FishingNotify() override;

    void play(const QJsonObject& data);
    void updateContent(const QJsonObject& data = {}, std::function<void(const QJsonObject&)> callback = {});
    void release() override;

    bool _isShow = false;
    bool _isBusy = false;
    QPointF _pointStart{1280, 0};

    std::shared_ptr<platform::Image> _bg;
    platform::SpritePtr _panelProgress, _panelComplete;
    std::shared_ptr<platform::Label> _txtProgressTitle, _txtProgressContent, _txtCompleteTitle, _txtCompleteContent;
    platform::SpritePtr _bar;
    std::shared_ptr<platform::Image> _barBg, _fill, _light, _icon, _tickBg, _tick;
    std::shared_ptr<platform::TextField> _txtBar;
    QPointF restingPlace() const;
    QPointF hiddenPlace() const;

private:
    void fillNow(int current, int target);
    // How far down from a page's top its column may reach.
    double pageRoom() const;
    void setFillWidth(double width);
    void setBarText(int current, int target);
    void startFlicker();
    void stopFlicker();
    void completionSequence(const QJsonObject& data);
    void slideOut(const QJsonObject& data);
    void cancelSlideOut();
    void end(const QJsonObject& data);
    void stopAnimations();
    std::weak_ptr<FishingNotify> weakSelf();

    platform::TweenPtr _tweenHide; // the pending slide-out
    platform::DelayedCallPtr _flicker;
    double _barWidth = 0, _fillMaxWidth = 0;
};

} // namespace mirvo
