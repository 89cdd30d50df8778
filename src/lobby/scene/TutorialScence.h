#pragma once

#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace mirvo {
class IPreloader;
}

namespace platform {
class Animatable;
class TextField;
}

namespace mirvo::lobby {

class GameIcon;
class MailItem;

// The first-run tutorial's overlay: a touch shield and a dim layer over the
// whole Lobby, a focus ring with a hole cut into the dim layer, a pointing
// hand and text callouts. Real controls are lifted onto it for a step; the
// owners take them back through their reset hooks. Every delayed lift and
// fade of a step is dropped when the step is cleared, so a step that ends
// early (a popup closed by the back key) leaves nothing late behind.
class TutorialScence : public platform::Sprite {
public:
    explicit TutorialScence(IPreloader* preloader);
    ~TutorialScence() override;

    void showStep1();
    void showStep2();
    void showStep3();
    void showStep4();
    void showStep5();
    void showStep6();
    void showStep7();
    void showStep8();
    void showStep9();
    void showStep10();
    void hideStep1() { clearStep(1); }
    void hideStep2() { clearStep(2); }
    void hideStep3() { clearStep(1); }
    void hideStep4() { clearStep(2); }
    void hideStep5() { clearStep(3); }
    void hideStep6();
    void hideStep7() { clearStep(4); }
    void hideStep8() { clearStep(4); }
    void hideStep9() { clearStep(4); }
    void hideStep10();
    void updateStep6();
    void destroy();

    const platform::MovieClipPtr& animHand() const { return _animHand; }

    // What the steps show, for the Lobby's checks and the tests.
    // The lifted controls that are still on the overlay.
    std::vector<platform::DisplayObject*> liftedControls() const;
    bool isFocusOn() const { return _hitFocus && _hitFocus->visible(); }
    bool isShieldShown() const { return overlayNoClick && overlayNoClick->visible(); }
    const std::shared_ptr<GameIcon>& gameCopy() const { return _gameCopy; }
    const std::shared_ptr<GameIcon>& gameFishing() const { return _gameFishing; }
    // Step 10 found no tile of its game (the Lobby then ends the tutorial).
    bool isStep10WithoutTile() const { return m_step10WithoutTile; }
    // Step 6 waits on the mail detail card (its row was tapped).
    bool isWaitingMailDetail() const { return m_waitingDetail; }
    // The step whose show ran last and whose clear has not run yet (0: none).
    unsigned shownStep() const { return m_shown; }
    // Every lifted control that is back with its owner takes taps again (one given back before
    // its step turned its touch on would keep ignoring them).
    void giveBackTouch();
    // The label texts shown now, in the order they were added.
    QStringList calloutTexts() const;
    std::vector<platform::TextField*> calloutLabels() const;

    static constexpr int GAME_FISHING = 500;
    // A tapped mail row whose detail card does not open within this time
    // hands the step on to the mail popup's back button; a request that
    // fails hands it on as soon as its answer is in.
    static constexpr double MAIL_DETAIL_TIMEOUT = 6.0;
    static constexpr double MAIL_DETAIL_CHECK = 0.25;
    // The room a callout's line leaves between its end and its label.
    static constexpr double LABEL_GAP = 4;

    std::shared_ptr<platform::Quad> overlayNoClick, overlay;
    std::shared_ptr<platform::Sprite> _hitFocus;
    std::shared_ptr<platform::Quad> _mask;
    std::shared_ptr<platform::Image> _overlay_tutorial;
    std::shared_ptr<platform::Sprite> _spriteStep1, _spriteStep2, _spriteStep3, _spriteStep4;

private:
    enum class Line { Below, Above, Right, UpLabelRight, UpLabelLeft };

    void _switchParent(const platform::DisplayObjectPtr& control, const platform::DisplayObject* below = nullptr);
    void _showGuideButton(const platform::DisplayObjectPtr& control, const std::shared_ptr<platform::Sprite>& group,
                          double length, bool labelRight, const QString& key);
    void _showMask(bool visible);
    void _onTouchedBtnBuy();
    void _showStep6_1();
    void _showStep6_2();
    void _showStep6_3();
    void _onTouchMailRow(MailItem& row);
    // Looks every MAIL_DETAIL_CHECK s whether the tapped row's card is on its way.
    void watchMailDetail(double waited);
    void handOnWithoutDetail();

    // A callout drawn from a point of the overlay: a 2-px line and a label at its far end.
    void callout(const std::shared_ptr<platform::Sprite>& group, QPointF from, Line line, double length,
                 const QString& key);
    void calloutBelow(const std::shared_ptr<platform::Sprite>& group, const platform::DisplayObject& control,
                      double length, const QString& key);
    void calloutAbove(const std::shared_ptr<platform::Sprite>& group, const platform::DisplayObject& control,
                      double length, const QString& key);
    QRectF boundsHere(const platform::DisplayObject& control) const;
    // Fades in from 0 over 0.2 s after `delay`; `done` runs at the fade's end.
    void fadeIn(const platform::DisplayObjectPtr& target, double delay, std::function<void()> done = {});
    // Runs `action` 0.2 s after `delay`, as a step's timed lift does.
    void after(double delay, std::function<void()> action);
    void cancelPending();
    void placeHand(QPointF at);
    void clearStep(int groups);
    void emptyGroup(const std::shared_ptr<platform::Sprite>& group);
    QString text(const QString& key) const;

    IPreloader* m_hub = nullptr;
    platform::MovieClipPtr _animHand;
    std::vector<std::weak_ptr<platform::DisplayObject>> m_lifted;
    std::vector<std::shared_ptr<platform::Animatable>> m_pending;
    std::weak_ptr<MailItem> _mailItem;
    platform::DisplayObjectContainer* m_mailParent = nullptr;
    std::weak_ptr<platform::DisplayObjectContainer> m_mailParentRef;
    int m_mailIndex = -1;
    QPointF _mailPoint;
    std::shared_ptr<GameIcon> _gameFishing, _gameCopy;
    bool m_step10WithoutTile = false;
    bool m_waitingDetail = false;
    bool m_destroyed = false;
    unsigned m_shown = 0;
};

} // namespace mirvo::lobby
