#pragma once

// The first-run tutorial over the test portal: a new account's Lobby, taps
// through the stage as a mouse gives them, and a player who, from wherever the
// tutorial stands, closes the notices and taps what each step lifts.
#include "lobby/LobbyRoadFixture.h"

#include "game/popups/PopupNotify.h"
#include "general/state/InfoStorageData.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelContentIAP.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "lobby/popup/popupsetting/PopupSetting.h"
#include "lobby/scene/TutorialScence.h"
#include "platform/display/TextField.h"
#include "support/TapCheck.h"

#include <gtest/gtest.h>

namespace tutorialtest {

using namespace mirvo::lobby;
using Answer = testportal::WebServicePortal::Answer;

class Tutorial : public lobbytest::LobbyRoad {
protected:
    void SetUp() override
    {
        LobbyRoad::SetUp();
        hub.config.insert("showTutorialNewBie", true);
        // The last step's game is a module game the configuration knows.
        QJsonObject modules = hub.config.value("modules").toObject();
        modules.insert("Fishing", QJsonObject{{"gt", 9}, {"gi", 500}, {"configPath", "Fishing/module.json"}});
        hub.config.insert("modules", modules);
        mirvo::AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(hub.config));
        (void)mirvo::InfoStorageData::saveData("IsFirtsReg", "");
        novaIsNew();
    }
    // nova stands in for a new account: the server has not counted its first-run flow.
    void novaIsNew()
    {
        for (QJsonObject& a : lobbyPortal.accounts())
            if (a.value("nn") == "nova")
                a.insert("ict", false);
    }
    TutorialScence* scene() const { return lobby ? lobby->tutorialScence.get() : nullptr; }
    PopupManager& popups() { return *lobby->popupManager; }
    template <typename T>
    T* shown(mirvo::lobby::ContentKey<T> field)
    {
        return popups().content(field).get();
    }
    bool isLifted(const platform::DisplayObject* c) const
    {
        if (!scene() || !c)
            return false;
        const auto v = scene()->liftedControls();
        return std::find(v.begin(), v.end(), c) != v.end();
    }
    // A click at the middle of the object, moving a pixel or two as a mouse does.
    void tap(const platform::DisplayObject* obj, QPointF offset = {})
    {
        ASSERT_TRUE(obj);
        testsupport::click(*stage, obj->getBounds(stage.get()).center() + offset);
    }
    // The sign-in award and the popup banner come after the tutorial started, over it; the player
    // closes them once the banner's pictures are in.
    void closeCovering()
    {
        closeChainPopups();
        wait(0.3);
    }
    // Virtual seconds with the network in between.
    void wait(double seconds) { runUntil([] { return false; }, int(seconds * 60)); }
    bool reachStep(unsigned step, int n = 1200)
    {
        return runUntil([&] { return lobby->stepTutorialPlay == step; }, n);
    }
    // Every control the steps lift sits in its owner again.
    void expectAllGivenBack()
    {
        Header& h = *lobby->header;
        for (const platform::DisplayObject* c :
             {static_cast<const platform::DisplayObject*>(h.getAvatar().get()), static_cast<const platform::DisplayObject*>(h.getIconVip().get()),
              static_cast<const platform::DisplayObject*>(h.btnBuy.get()), static_cast<const platform::DisplayObject*>(h.btnMail.get()),
              static_cast<const platform::DisplayObject*>(h.btnSetting.get()),
              static_cast<const platform::DisplayObject*>(h._bonusTimer.get())}) {
            ASSERT_TRUE(c && c->parent());
            EXPECT_TRUE(h.contains(c)) << "a header control is not back in the header";
        }
        Footer& f = *lobby->footer;
        for (const platform::DisplayObject* c :
             {static_cast<const platform::DisplayObject*>(f._btnWheel.get()), static_cast<const platform::DisplayObject*>(f._btnJackpot.get()),
              static_cast<const platform::DisplayObject*>(f._btnRank.get()), static_cast<const platform::DisplayObject*>(f._btnEvent.get()),
              static_cast<const platform::DisplayObject*>(f._btnMission.get())}) {
            ASSERT_TRUE(c);
            EXPECT_EQ(c->parent(), &f);
            EXPECT_TRUE(c->touchable());
        }
        PopupMain* frame = popups().getPopupMain();
        EXPECT_EQ(frame->btnClose->parent(), frame);
        if (auto tile = lobby->middle->getGameIconByGameId(TutorialScence::GAME_FISHING)) {
            EXPECT_TRUE(tile->visible());
            EXPECT_TRUE(lobby->middle->contains(tile.get()));
        }
    }
    // Drives a new account from the start to the end of step 5 (the mail button tapped).
    void throughStep5()
    {
        signedInLobby("nova");
        closeCovering();
        ASSERT_TRUE(scene());
        ASSERT_EQ(lobby->stepTutorialPlay, 1u);
        Header& h = *lobby->header;
        wait(0.3);
        tap(h.getAvatar().get());
        ASSERT_TRUE(reachStep(2));
        wait(1.3);
        tap(popups().getPopupMain()->btnClose.get());
        ASSERT_TRUE(reachStep(3));
        wait(0.8);
        tap(h.btnBuy.get());
        ASSERT_TRUE(reachStep(4));
        wait(1.8);
        tap(shown<PopupBuyIAP>(PopupManager::contentBuyIAP)->btnHome.get());
        ASSERT_TRUE(reachStep(5));
        wait(1.3);
        tap(h.btnMail.get());
    }
    // No callout's line runs into its own label (each line is followed by its label in its group):
    // a label kept on the screen shortens its line.
    void expectLinesClearOfLabels()
    {
        if (!scene())
            return;
        std::function<void(const platform::DisplayObjectContainer&)> walk = [&](const platform::DisplayObjectContainer& c) {
            const auto& children = c.children();
            for (std::size_t i = 0; i < children.size(); ++i) {
                const auto& child = children[i];
                if (dynamic_cast<platform::Quad*>(child.get()) && i + 1 < children.size() &&
                    dynamic_cast<platform::TextField*>(children[i + 1].get())) {
                    const QRectF line = child->getBounds(scene()), label = children[i + 1]->getBounds(scene());
                    EXPECT_FALSE(line.intersects(label))
                        << "the line of \"" << static_cast<platform::TextField*>(children[i + 1].get())->text().toStdString()
                        << "\" runs into its label";
                } else if (auto* sub = dynamic_cast<platform::DisplayObjectContainer*>(child.get())) {
                    walk(*sub);
                }
            }
        };
        for (const auto& g : {scene()->_spriteStep1, scene()->_spriteStep2, scene()->_spriteStep3, scene()->_spriteStep4})
            if (g)
                walk(*g);
    }
    void shootStep(const QString& name)
    {
        expectLinesClearOfLabels();
        if (!shots)
            return;
        // A callout is drawn over the dimmed Lobby: what lies under the dim layer is not beside it,
        // and its 2-px line is no panel that holds its label.
        testsupport::LayoutAudit audit;
        if (scene())
            for (platform::TextField* label : scene()->calloutLabels())
                audit.exempt(label, QStringLiteral("a tutorial callout over the dimmed lobby"));
        // The settings' icon captions scroll inside their windows by design (the window clips them).
        if (auto* setting = shown<PopupSetting>(PopupManager::contentPopupSetting))
            for (const auto& b : {setting->btnSupport, setting->btnTutorial, setting->btnHistory})
                if (auto window = b ? std::dynamic_pointer_cast<platform::Sprite>(b->getChildByName("window")) : nullptr)
                    if (auto label = window->getChildByName("txt"))
                        audit.exempt(label.get(), QStringLiteral("a caption scrolling in its window, cut by the window"));
        lobbytest::shootLobbyScreen(name, mirvo::AppInfo::getInstance().getKeyLanguage(), *stage, {}, &audit,
                                    QStringLiteral("tutorial"));
    }
    bool shots = false;

    // --- the player, from wherever the tutorial stands -----------------------------------

    // The control the current step asks the player to tap (on the overlay or, while the mail
    // detail card is open, in the mail popup), whether or not it takes the tap yet.
    platform::DisplayObject* wanted()
    {
        if (!scene() || !lobby->header)
            return nullptr;
        Header& h = *lobby->header;
        switch (lobby->stepTutorialPlay) {
        case 1:
            return h.getAvatar().get();
        case 2:
        case 8:
            return popups().getPopupMain()->btnClose.get();
        case 3:
            return h.btnBuy.get();
        case 4:
            if (auto* centre = shown<PopupBuyIAP>(PopupManager::contentBuyIAP))
                return centre->btnHome.get();
            return nullptr;
        case 5:
            return h.btnMail.get();
        case 6: {
            auto* mail = shown<PopupMail>(PopupManager::contentMail);
            if (!mail)
                return nullptr;
            if (mail->_btnHome && isLifted(mail->_btnHome.get()))
                return mail->_btnHome.get();
            if (MailItem* row = mail->getMailItem(); row && isLifted(row))
                return row;
            PanelMailDetail* detail = mail->panelContent ? mail->panelContent->panelMailDetail() : nullptr;
            if (!scene()->isShieldShown() && detail && detail->btnBack)
                return detail->btnBack.get();
            return nullptr;
        }
        case 7:
            return h.btnSetting.get();
        case 10:
            return scene()->gameCopy().get();
        default:
            return nullptr;
        }
    }
    // The wanted control when it stands on the overlay (or in the open mail card) on the screen
    // and a tap at its middle reaches it.
    platform::DisplayObject* tappable()
    {
        platform::DisplayObject* w = wanted();
        if (!w || !w->stage())
            return nullptr;
        const bool inCard = lobby->stepTutorialPlay == 6 && !scene()->isShieldShown();
        if (!isLifted(w) && !inCard)
            return nullptr;
        const QPointF at = w->getBounds(stage.get()).center();
        if (!QRectF(0, 0, 1280, 720).contains(at))
            return nullptr;
        platform::DisplayObject* hit = stage->hitTest(at);
        if (!hit)
            return nullptr;
        auto* box = dynamic_cast<platform::DisplayObjectContainer*>(w);
        return hit == w || (box && box->contains(hit)) ? w : nullptr;
    }
    // The hub's message box, on top of the Lobby, when a test uses the real one.
    std::shared_ptr<mirvo::PopupNotify> notice;
    void useRealNotice()
    {
        notice = std::make_shared<mirvo::PopupNotify>(&hub, &hub.lobbyLanguage, &hub.assets);
        hub.realNotify = notice.get();
    }
    // The box on top of the Lobby (the hub's popups lie above the module).
    void noticeOnTop()
    {
        if (notice)
            stage->addChild(notice);
    }
    void TearDown() override
    {
        hub.realNotify = nullptr;
        if (notice)
            notice->removeFromParent(true);
        notice.reset();
        LobbyRoad::TearDown();
    }
    // A shown notice is closed as a player does: its cancel (which keeps the application at the
    // exit question), else its accept, else its close button. Answers whether it tapped.
    bool closeNotice()
    {
        if (!notice || !notice->isShow() || notice->isTweening())
            return false;
        for (const auto& b : {notice->btnCancel, notice->btnAccept, notice->btnClose}) {
            if (!b || !b->visible() || !b->stage())
                continue;
            const QPointF at = b->getBounds(stage.get()).center();
            platform::DisplayObject* hit = stage->hitTest(at);
            if (hit && (hit == b.get() || b->contains(hit))) {
                testsupport::click(*stage, at);
                return true;
            }
        }
        return false;
    }
    // The step the Lobby counts is the step the overlay shows, and the device store holds "10"
    // exactly from step 10 on (the cases start with nothing stored).
    void expectStoredIsShown()
    {
        ASSERT_TRUE(scene());
        EXPECT_EQ(scene()->shownStep(), lobby->stepTutorialPlay);
        EXPECT_EQ(mirvo::InfoStorageData::getData("IsFirtsReg") == "10", lobby->stepTutorialPlay == 10);
    }
    // The player's taps, until `stop` holds or the tutorial is over: notices closed, the step's
    // control tapped once it takes taps. Each step must offer its control within `patience`
    // seconds: the overlay never stays up with nothing to tap. `atRest` runs at each step's
    // first moment at rest (a test's shot).
    void playOn(const std::function<bool()>& stop, double patience = 4, const std::function<void()>& atRest = {})
    {
        for (int taps = 0; taps < 40; ++taps) {
            if (!scene() || lobby->stepTutorialPlay == 0 || (stop && stop()))
                return;
            platform::DisplayObject* target = nullptr;
            const bool found = runUntil(
                [&] {
                    if (!scene() || lobby->stepTutorialPlay == 0)
                        return true;
                    if (closeNotice())
                        return false;
                    // Step 9 asks for no tap: it moves on by itself.
                    target = lobby->stepTutorialPlay == 9 ? nullptr : tappable();
                    return target != nullptr;
                },
                int(patience * 60));
            if (!scene() || lobby->stepTutorialPlay == 0)
                return;
            ASSERT_TRUE(found) << "step " << lobby->stepTutorialPlay << " (shown " << scene()->shownStep()
                               << ") offers nothing to tap";
            if (stop && stop())
                return;
            expectStoredIsShown();
            if (atRest)
                atRest();
            testsupport::click(*stage, target->getBounds(stage.get()).center());
            wait(0.1);
        }
        FAIL() << "the tutorial went on for too many taps";
    }
    // From here to the end: the tutorial ends by the last step's tap with everything given back.
    void finishByTaps(double patience = 4, const std::function<void()>& atRest = {})
    {
        playOn({}, patience, atRest);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(lobby->stepTutorialPlay, 0u);
        EXPECT_FALSE(scene());
        wait(0.2);
        expectAllGivenBack();
    }
    // A new account again, in another language, for the next road: no Lobby, nothing stored.
    void anewIn(const char* lang)
    {
        if (lobby) {
            lobby->clear();
            lobby->removeFromParent(true);
            lobby.reset();
        }
        (void)mirvo::InfoStorageData::saveData("IsFirtsReg", "");
        novaIsNew();
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
    }
    // A new account's Lobby led by taps to the moment step `step` offers its control.
    void reach(unsigned step)
    {
        signedInLobby("nova");
        noticeOnTop();
        closeCovering();
        ASSERT_TRUE(scene());
        // Step 9 offers nothing to tap: it is reached when it starts.
        playOn([&] { return lobby->stepTutorialPlay == step && (step == 9 || tappable()); });
        ASSERT_EQ(lobby->stepTutorialPlay, step);
        ASSERT_TRUE(step == 9 || tappable());
    }
};


} // namespace tutorialtest
