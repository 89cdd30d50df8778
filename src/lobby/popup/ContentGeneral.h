#pragma once

#include "general/contract/ComponentGeneral.h"
#include "lobby/popup/ContentKey.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace mirvo::lobby {

class PopupMain;
class PopupManager;

// Base of every Lobby popup content: its id, title, the frame size it wants,
// the frame it sits in, show and hide hooks, the soft-keyboard lift and the
// teardown in two steps (dispose marks, destroy frees once the hide ends).
//
// Hooks: the frame runs cbShowStart, cbShowComplete, cbHideStart and
// cbHideComplete in this order, each once per show. A hide that cuts the
// pop-in short (before its first tick or during it) runs the show's hooks
// first, so a popup closed at any moment of its show ends as one closed after
// it. A show cut short by another content taking the frame starts again when
// the layer goes back to it; a content destroyed at once gets no more hooks.
class ContentGeneral : public ComponentGeneral {
public:
    // The keyboard line: a watched point below this share of the stage's
    // height is lifted up to it.
    static constexpr double KEYBOARD_LINE = 0.35;
    static constexpr double LIFT_SECONDS = 0.2;

    ContentGeneral(IPreloader* preloader, PopupManager* popupManager, const QString& pathJson = {},
                   const QJsonObject* dataJson = nullptr);
    ~ContentGeneral() override;

    unsigned id = 0;
    QString title;
    bool isShowTitle = true;

    double backgroundWidth() const { return _backgroundWidth; }
    double backgroundHeight() const { return _backgroundHeight; }
    void setBackgroundSize(double width, double height);
    void addPopupMain(PopupMain* popupMain) { this->popupMain = popupMain; }

    virtual void cbShowComplete() {}
    virtual void cbShowStart();
    virtual void cbHideComplete() {}
    virtual void cbHideStart() {}

    // Soft keyboard, run by the Lobby on its main layer's content. Passed on
    // to the popup shown on the content's own layer, if any; otherwise, when
    // the content watches a point (keyboardPoint), the frame moves so that the
    // point sits at the keyboard line (or back to its rest when it sits
    // above), and back to its rest when the keyboard goes down. Each move
    // starts from the rest and tweens the frame's y over LIFT_SECONDS
    // ("easeIn"), or jumps when liftSeconds is 0; it acts only while the
    // content stands in its frame.
    void tweenPositionPopupInput();
    void resetPositionPopupInput();
    // The point to keep clear of the keyboard: its y as getPointPositionToScreen
    // gives it (the layer's units), measured with the frame where it stands
    // now. Until one is set the keyboard moves nothing.
    void setKeyboardPoint(double y);
    // The last point set (tests may move it: it counts as measured where the
    // last one was).
    double pointInputActive = 0;
    // The frame's resting y: where its show placed it.
    double preY() const;

    // Frees the content, once: its own parts (teardown), then its guard's
    // callbacks, its tweens, its own layer, its children, its place in the
    // frame and its field in the layer. Safe to call twice.
    void destroy();
    // Marks the content; freeing is destroy's work (after the hide completes).
    // A content that must act at once when its layer lets it go (before it is
    // freed) overrides this and calls it.
    virtual void dispose() { isDispose = true; }

    bool isMarked() const { return isDispose; }
    bool isDestroyed() const { return m_destroyed; }
    PopupManager* manager() const { return popupManager; }
    // The layer's field this content lives in (set by the layer that made it).
    ContentField field{};

protected:
    virtual void init(const QJsonObject* data = nullptr);
    // The content's own parts to free before the base frees the rest.
    virtual void teardown() {}
    // Whether a point is to be kept clear now; a content that measures it at
    // the keyboard's notice does so here (setKeyboardPoint). By default: a
    // point has been set.
    virtual bool watchesKeyboardPoint() { return m_hasPoint; }

    PopupManager* popupManager = nullptr;
    PopupMain* popupMain = nullptr;
    bool doneInit = false;
    bool isDispose = false;
    // Kept in its field after a hide (its mark is cleared): the next show
    // shows it again unchanged.
    bool keepAfterHide = false;
    // 0: the keyboard lift jumps instead of tweening.
    double liftSeconds = LIFT_SECONDS;
    // A layer of the content's own (a few popups open theirs above them);
    // the keyboard hooks go to what it shows, and destroy tears it down.
    std::shared_ptr<PopupManager> _subPopupManager;
    // Wraps every callback that may outlive the content; destroy ends them.
    platform::LifetimeGuard m_guard;

private:
    friend class PopupMain;
    enum class Phase : unsigned char { Out, ShowAsked, ShowStarted, Shown, Hiding };
    // What the frame tells the content, in the order of its animation.
    void frameShowAsked();
    void frameShowStarted();
    void frameShowCompleted();
    void frameHideStarted();
    void frameHideCompleted();
    bool standsInFrame() const;
    // The keyboard hooks' target on the content's own layer, if it shows one.
    std::shared_ptr<ContentGeneral> shownOnOwnLayer() const;
    void moveFrame(double targetY);

    double _backgroundWidth = 0;
    double _backgroundHeight = 0;
    bool m_destroyed = false;
    Phase m_phase = Phase::Out;
    bool m_hasPoint = false;
    double m_pointFrameY = 0;
    platform::TweenPtr _tweenPopup;
};

using ContentPtr = std::shared_ptr<ContentGeneral>;

} // namespace mirvo::lobby
