#include "lobby/popup/ContentGeneral.h"

#include "general/state/AppInfo.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"

namespace mirvo::lobby {

ContentGeneral::ContentGeneral(IPreloader* preloader, PopupManager* popupManager, const QString& pathJson,
                               const QJsonObject* dataJson)
    : ComponentGeneral(preloader), popupManager(popupManager)
{
    if (dataJson) {
        createUIJson(*dataJson);
        init(nullptr);
    } else if (!pathJson.isEmpty()) {
        loadJsonUI(pathJson, m_guard.wrap([this](const QJsonObject& layout) { init(&layout); }));
    }
}

ContentGeneral::~ContentGeneral()
{
    m_guard.invalidate();
    if (_tweenPopup)
        platform::Juggler::main().remove(_tweenPopup.get());
}

void ContentGeneral::setBackgroundSize(double width, double height)
{
    _backgroundWidth = width;
    _backgroundHeight = height;
}

void ContentGeneral::init(const QJsonObject*) { doneInit = true; }

void ContentGeneral::cbShowStart()
{
    if (doneInit)
        onUpdateLanguage(nullptr);
}

// --- the frame's hooks ----------------------------------------------------------------

void ContentGeneral::frameShowAsked() { m_phase = Phase::ShowAsked; }

void ContentGeneral::frameShowStarted()
{
    if (m_phase != Phase::ShowAsked)
        return;
    m_phase = Phase::ShowStarted;
    cbShowStart();
}

void ContentGeneral::frameShowCompleted()
{
    if (m_phase != Phase::ShowStarted)
        return;
    m_phase = Phase::Shown;
    cbShowComplete();
}

void ContentGeneral::frameHideStarted()
{
    // A hide that cuts the show short finishes it first. A hook may have
    // asked for something else meanwhile (a new show, a teardown): the steps
    // after it run only while the content is still on its way out.
    if (m_phase == Phase::ShowAsked)
        frameShowStarted();
    if (m_phase == Phase::ShowStarted && !m_destroyed)
        frameShowCompleted();
    if (m_phase != Phase::Shown || m_destroyed)
        return;
    m_phase = Phase::Hiding;
    cbHideStart();
}

void ContentGeneral::frameHideCompleted()
{
    if (m_phase != Phase::Hiding)
        frameHideStarted();
    if (m_phase != Phase::Hiding || m_destroyed)
        return;
    m_phase = Phase::Out;
    cbHideComplete();
    if (!isDispose || m_destroyed)
        return;
    if (keepAfterHide)
        isDispose = false;
    else
        destroy();
}

// --- soft keyboard ----------------------------------------------------------------------

bool ContentGeneral::standsInFrame() const
{
    return popupMain && !m_destroyed && m_phase != Phase::Out && m_phase != Phase::Hiding &&
           popupMain->currentContent().get() == this;
}

std::shared_ptr<ContentGeneral> ContentGeneral::shownOnOwnLayer() const
{
    if (!_subPopupManager || !_subPopupManager->isShow() || !_subPopupManager->getPopupMain())
        return nullptr;
    return _subPopupManager->getPopupMain()->currentContent();
}

double ContentGeneral::preY() const { return popupMain ? popupMain->restY() : 0; }

void ContentGeneral::setKeyboardPoint(double y)
{
    pointInputActive = y;
    m_pointFrameY = popupMain ? popupMain->y() : preY();
    m_hasPoint = true;
}

void ContentGeneral::tweenPositionPopupInput()
{
    if (ContentPtr shown = shownOnOwnLayer()) {
        shown->tweenPositionPopupInput();
        return;
    }
    if (!standsInFrame() || !watchesKeyboardPoint())
        return;
    // Where the point would stand with the frame at rest: a notice while the
    // frame is lifted brings the point to the line, not beyond it.
    const double rest = preY();
    const double atRest = pointInputActive - (m_pointFrameY - rest);
    const double line = KEYBOARD_LINE * AppInfo::getInstance().appRealHeight;
    moveFrame(atRest >= line ? rest + (line - atRest) : rest);
}

void ContentGeneral::resetPositionPopupInput()
{
    if (ContentPtr shown = shownOnOwnLayer()) {
        shown->resetPositionPopupInput();
        return;
    }
    if (standsInFrame() && m_hasPoint)
        moveFrame(preY());
}

void ContentGeneral::moveFrame(double targetY)
{
    auto& juggler = platform::Juggler::main();
    if (_tweenPopup)
        juggler.remove(_tweenPopup.get());
    if (liftSeconds <= 0) {
        popupMain->setY(targetY);
        return;
    }
    popupMain->setY(preY());
    if (!_tweenPopup)
        _tweenPopup = std::make_shared<platform::Tween>(nullptr, liftSeconds, platform::Transitions::EASE_IN);
    _tweenPopup->reset(popupMain->shared_from_this(), liftSeconds, platform::Transitions::EASE_IN);
    _tweenPopup->animate(QStringLiteral("y"), targetY);
    platform::Tween* raw = _tweenPopup.get();
    _tweenPopup->onComplete = [raw] { platform::Juggler::main().remove(raw); };
    juggler.add(_tweenPopup);
}

// --- teardown ----------------------------------------------------------------------------

void ContentGeneral::destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    isDispose = false;
    m_phase = Phase::Out;
    // Keep this object alive to the end of the call: the layer's field may
    // hold the last reference.
    auto self = weak_from_this().lock(); // NOLINT: the display object's own handle
    m_guard.invalidate();
    teardown();
    auto& juggler = platform::Juggler::main();
    if (_tweenPopup)
        juggler.remove(_tweenPopup.get());
    _tweenPopup.reset();
    if (_subPopupManager) {
        _subPopupManager->destroy();
        _subPopupManager->removeFromParent(true);
        _subPopupManager.reset();
    }
    juggler.removeTweens(this);
    removeChildren();
    removeFromParent();
    popupMain = nullptr;
    if (popupManager)
        popupManager->forgetContent(this);
}

} // namespace mirvo::lobby
