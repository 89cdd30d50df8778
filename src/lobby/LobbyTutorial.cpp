// The first-run tutorial's step machine: when a tutorial starts and where,
// and the operations that the popups' show and hide hooks and the overlay
// call to end one step and start the next.
#include "lobby/Lobby.h"

#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/state/UserInfo.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbanner/PopupBanner.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace json = platform::json;

namespace {
const QString KEY_FIRST_REG = QStringLiteral("IsFirtsReg");
}

void Lobby::_callActionTutorial()
{
    // A tutorial under way keeps its step: a second "gu" (a returning network, a refresh) starts
    // nothing over it.
    if (m_cleared || stepTutorialPlay != 0)
        return;
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    if (!user || user->IsFirtsReg())
        return;
    bool ok = false;
    const int stored = InfoStorageData::getData(KEY_FIRST_REG).trimmed().toInt(&ok);
    initTutorialScene(ok && stored == 10 ? 10 : 0);
}

void Lobby::initTutorialScene(unsigned step)
{
    if (m_cleared || !preloader || !json::isTruthy(preloader->getConfigData().value("showTutorialNewBie")))
        return;
    if (!tutorialScence) {
        tutorialScence = std::make_shared<TutorialScence>(preloader);
        AppInfo::getInstance().scaleToScreen(*tutorialScence);
        const int below = bannerManager ? getChildIndex(bannerManager.get()) : -1;
        addChildAt(tutorialScence, below < 0 ? numChildren() : below);
    }
    for (PopupManager* layer : {bannerManager.get(), popupManager.get()}) {
        if (!layer)
            continue;
        if (ContentPtr banner = layer->content(PopupManager::contentBanner))
            banner->destroy();
        layer->hideAllPopup();
    }
    if (wheelManager) {
        if (wheelManager->isShow())
            wheelManager->hideAllPopup();
        wheelManager->destroy();
        wheelManager->removeFromParent(true);
        wheelManager.reset();
    }
    if (step == 0) {
        playTutorialStep1();
    } else if (step == 10) {
        stepTutorialPlay = 9;
        playTutorialStep10();
    }
}

bool Lobby::_tutorialBackTo(unsigned opener)
{
    if (stepTutorialPlay != opener || !tutorialScence || tutorialScence->shownStep() == opener)
        return false;
    _cancelTutorialTimers();
    switch (opener) {
    case 1:
        tutorialScence->showStep1();
        break;
    case 3:
        tutorialScence->showStep3();
        break;
    case 5:
        tutorialScence->showStep5();
        break;
    case 7:
        tutorialScence->showStep7();
        break;
    default:
        return false;
    }
    return true;
}

bool Lobby::_isShownOnMainLayer(const ContentGeneral* content) const
{
    PopupMain* frame = popupManager ? popupManager->getPopupMain() : nullptr;
    return content && frame && popupManager->isShow() && frame->currentContent().get() == content &&
           !content->isDestroyed();
}

void Lobby::_cancelTutorialTimers()
{
    platform::Juggler& juggler = platform::Juggler::main();
    for (const auto& t : m_tutorialTimers)
        juggler.remove(t.get());
    m_tutorialTimers.clear();
}

void Lobby::playTutorialStep1()
{
    if (!tutorialScence)
        return;
    stepTutorialPlay = 1;
    if (tutorialScence)
        tutorialScence->showStep1();
}

void Lobby::resetTutorialStep1()
{
    if (stepTutorialPlay != 1)
        return;
    if (header)
        header->resetPlayTutorialStep1();
    if (tutorialScence)
        tutorialScence->hideStep1();
}

void Lobby::playTutorialStep2()
{
    if (stepTutorialPlay != 1)
        return;
    stepTutorialPlay = 2;
    if (tutorialScence)
        tutorialScence->showStep2();
}

void Lobby::resetTutorialStep2()
{
    if (stepTutorialPlay != 2)
        return;
    if (tutorialScence)
        tutorialScence->hideStep2();
    if (auto profile = popupManager ? popupManager->content(PopupManager::contentPopupProfile) : nullptr)
        profile->resetPlayTutorialStep2();
    if (popupManager && popupManager->getPopupMain())
        popupManager->getPopupMain()->resetPlayTutorialStep2();
}

void Lobby::playTutorialStep3()
{
    // The profile went before its step began: the avatar again.
    if (_tutorialBackTo(1))
        return;
    if (stepTutorialPlay != 2)
        return;
    stepTutorialPlay = 3;
    if (tutorialScence)
        tutorialScence->showStep3();
}

void Lobby::resetTutorialStep3()
{
    if (stepTutorialPlay != 3)
        return;
    if (tutorialScence)
        tutorialScence->hideStep3();
    if (header)
        header->resetPlayTutorialStep3();
}

void Lobby::playTutorialStep4()
{
    if (stepTutorialPlay != 3)
        return;
    stepTutorialPlay = 4;
    if (auto buy = popupManager ? popupManager->content(PopupManager::contentBuyIAP) : nullptr)
        buy->playTutorialStep4();
    if (tutorialScence)
        tutorialScence->showStep4();
}

void Lobby::resetTutorialStep4()
{
    if (stepTutorialPlay != 4)
        return;
    if (tutorialScence)
        tutorialScence->hideStep4();
    if (auto buy = popupManager ? popupManager->content(PopupManager::contentBuyIAP) : nullptr)
        buy->resetPlayTutorialStep4();
}

void Lobby::playTutorialStep5()
{
    // The payment centre went before its step began (opened outside the tutorial's mode): the buy
    // button again.
    if (_tutorialBackTo(3))
        return;
    if (stepTutorialPlay != 4)
        return;
    stepTutorialPlay = 5;
    if (tutorialScence)
        tutorialScence->showStep5();
}

void Lobby::resetTutorialStep5()
{
    if (stepTutorialPlay != 5)
        return;
    if (tutorialScence)
        tutorialScence->hideStep5();
    if (header)
        header->resetPlayTutorialStep5();
    // The mail list's reply starts step 6; a request that is never answered starts it all the same.
    // The timer is this wait's own: the mail popup closing first (step 5 again) or step 6 ends it.
    _cancelTutorialTimers();
    m_tutorialTimers.push_back(platform::Juggler::main().delayCall(
        m_guard.wrap([this] { playTutorialStep6(); }), TUTORIAL_MAIL_TIMEOUT, tutorialScence.get()));
}

void Lobby::playTutorialStep6()
{
    if (stepTutorialPlay != 5)
        return;
    _cancelTutorialTimers();
    // Step 6 lives in the mail popup: without it on screen the mail button is lifted again.
    if (!_isShownOnMainLayer(popupManager ? popupManager->content(PopupManager::contentMail).get() : nullptr)) {
        _tutorialBackTo(5);
        return;
    }
    stepTutorialPlay = 6;
    if (tutorialScence)
        tutorialScence->showStep6();
}

void Lobby::updateTutorialStep6()
{
    if (stepTutorialPlay != 6)
        return;
    if (tutorialScence)
        tutorialScence->updateStep6();
}

void Lobby::resetTutorialStep6()
{
    if (stepTutorialPlay != 6)
        return;
    if (tutorialScence)
        tutorialScence->hideStep6();
    if (popupManager && popupManager->getPopupMain())
        popupManager->getPopupMain()->resetPlayTutorialStep2();
}

void Lobby::playTutorialStep7()
{
    // The mail popup went before its list had answered: the mail button again.
    if (_tutorialBackTo(5))
        return;
    if (stepTutorialPlay != 6)
        return;
    stepTutorialPlay = 7;
    if (tutorialScence)
        tutorialScence->showStep7();
}

void Lobby::resetTutorialStep7()
{
    if (stepTutorialPlay != 7)
        return;
    if (tutorialScence)
        tutorialScence->hideStep7();
    if (header)
        header->resetTutorialStep7();
}

void Lobby::playTutorialStep8()
{
    if (stepTutorialPlay != 7)
        return;
    stepTutorialPlay = 8;
    if (tutorialScence)
        tutorialScence->showStep8();
}

void Lobby::resetTutorialStep8()
{
    if (stepTutorialPlay != 8)
        return;
    if (tutorialScence)
        tutorialScence->hideStep8();
    if (popupManager && popupManager->getPopupMain())
        popupManager->getPopupMain()->resetPlayTutorialStep2();
}

void Lobby::playTutorialStep9()
{
    // The settings went before their step began: the settings button again.
    if (_tutorialBackTo(7))
        return;
    if (stepTutorialPlay != 8)
        return;
    stepTutorialPlay = 9;
    if (tutorialScence)
        tutorialScence->showStep9();
}

void Lobby::playTutorialStep10()
{
    if (stepTutorialPlay != 9)
        return;
    stepTutorialPlay = 10;
    if (middle)
        middle->resetTutorialStep10();
    (void)InfoStorageData::saveData(KEY_FIRST_REG, QStringLiteral("10")); // a failed write is noted by the store
    // A resumed tutorial shows the overlay at once.
    if (tutorialScence) {
        tutorialScence->setAlpha(1);
        tutorialScence->setVisible(true);
    }
    _cancelTutorialTimers();
    m_tutorialTimers.push_back(platform::Juggler::main().delayCall(m_guard.wrap([this] { _showTutorialStep10(0); }), 0.4,
                                                                   tutorialScence.get()));
}

void Lobby::_showTutorialStep10(double waited)
{
    if (stepTutorialPlay != 10)
        return;
    if (tutorialScence)
        tutorialScence->showStep10();
    if (!tutorialScence->isStep10WithoutTile())
        return;
    // The game list may still be on its way (a resumed tutorial); without the tile at last the
    // tutorial ends rather than leave the player under an overlay with nothing to tap.
    if (waited >= TUTORIAL_TILE_TIMEOUT) {
        _endTutorial();
        return;
    }
    constexpr double RETRY = 0.5;
    m_tutorialTimers.push_back(platform::Juggler::main().delayCall(
        m_guard.wrap([this, waited] { _showTutorialStep10(waited + RETRY); }), RETRY, tutorialScence.get()));
}

void Lobby::resetTutorialStep10()
{
    if (stepTutorialPlay != 10)
        return;
    _endTutorial();
}

void Lobby::_endTutorial()
{
    _cancelTutorialTimers();
    if (!tutorialScence) {
        stepTutorialPlay = 0;
        return;
    }
    // Ended in the middle (a sign-out): the step's owners take their controls back first.
    switch (stepTutorialPlay) {
    case 1:
        resetTutorialStep1();
        break;
    case 2:
        resetTutorialStep2();
        break;
    case 3:
        resetTutorialStep3();
        break;
    case 4:
        resetTutorialStep4();
        break;
    case 5:
        resetTutorialStep5();
        break;
    case 6:
        resetTutorialStep6();
        break;
    case 7:
        resetTutorialStep7();
        break;
    case 8:
        resetTutorialStep8();
        break;
    default:
        break;
    }
    _cancelTutorialTimers();
    tutorialScence->hideStep9();
    if (footer)
        footer->resetTutorialStep9();
    tutorialScence->hideStep10();
    // A control given back before its touch was turned on takes taps again in its own place.
    tutorialScence->giveBackTouch();
    stepTutorialPlay = 0;
    // Freed after the current touch: the tap that ends the tutorial may be on the overlay's copy of a tile.
    std::shared_ptr<TutorialScence> scene = std::move(tutorialScence);
    tutorialScence.reset();
    scene->destroy();
    scene->removeFromParent();
    platform::post([scene] { scene->dispose(); });
}

} // namespace mirvo::lobby
