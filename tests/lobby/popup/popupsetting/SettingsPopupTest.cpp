// The settings popup, the language dropdown and the first-run chooser, the
// customer-service and users-online popups, against the test portal.
#include "lobby/popup/ProfileFixture.h"

#include "lobby/Lobby.h"
#include "lobby/data/AppData.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/popupchanglelanguage/PopupChangeLanguage.h"
#include "lobby/popup/popupservice/PopupService.h"
#include "lobby/popup/popuplogin/PopupLogin.h"
#include "lobby/popup/popupsetting/PopupSetting.h"
#include "lobby/popup/popupuseronline/PopupUserOnline.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/ui/ScrollContainer.h"

#include <set>

using namespace mirvo::lobby;
using namespace profiletest;

namespace {

// Builds a Lobby against the test portal and works its settings, language, service and
// users-online popups by calling their touch handlers. A test starts signed out with
// signedOutLobby() or signed in with signIn(), and takes one lobby down (popups, clear, parent,
// pointer) before it builds the next. The sign-in, the language and the mute live in AppInfo,
// outside the lobby, so they outlast it and are set before the lobby or popup that reads them is
// made. frames() lets animations run, while runUntil() waits for a reply or a state. Request
// counts are taken before an action and compared after it.
class SettingsPopup : public ProfileRoad {
protected:
    void TearDown() override
    {
        // One test installs an opener that refers to a list on its own stack. It is taken out here
        // so nothing can call it once that list is gone.
        platform::UrlOpener::setOpener(nullptr);
        ProfileRoad::TearDown();
    }
    std::shared_ptr<PopupSetting> openSettings()
    {
        lobby->popupManager->showPopupSetting();
        frames(30);
        // May be null when the popup did not come up, so each test asserts the result before its
        // first use.
        return shown<PopupSetting>(*lobby->popupManager, PopupManager::contentPopupSetting);
    }
    void signedOutLobby()
    {
        makeLobby();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // asserts still have to catch a lobby that is not ready.
        ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
        settle();
    }
};

TEST_F(SettingsPopup, TheSignButtonAndTheDeleteRowFollowTheSignIn)
{
    signedOutLobby();
    auto s = openSettings();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->btnSignIO.label->text(), game("SIGN_IN"));
    EXPECT_FALSE(s->deleteRowShown());
    // Signed out, the sign, guide and history buttons each open the sign-in popup over the settings.
    for (auto tap : {&PopupSetting::onTouchSignIO, &PopupSetting::onTouchTutorial, &PopupSetting::onTouchHistory}) {
        ((*s).*tap)();
        // The manager can hold a popup that is covered by another, so the next check also looks at
        // which one is in front.
        EXPECT_TRUE(lobby->popupManager->content(PopupManager::contentLogin));
        EXPECT_EQ(lobby->popupManager->getPopupMain()->currentContent()->id, JsonKeys::ID_POPUP_LOGIN);
        lobby->popupManager->hidePopup(); // the settings come back
        frames(30);
        // The same object comes back, not a new settings popup.
        EXPECT_EQ(lobby->popupManager->getPopupMain()->currentContent(), s);
    }
    // The signed-out lobby is taken down completely here, because signIn() below sets up the lobby
    // for the next part. The popups go first, while their manager still exists.
    lobby->popupManager->hideAllPopup();
    frames(5);
    lobby->clear();
    lobby->removeFromParent(true);
    lobby.reset();

    // One kind of sign-in and whether the settings offer the account deletion for it.
    struct Case {
        int kind;
        bool deleteRow;
    };
    // The one kind with the row comes last, after three without it, so the row also has to appear
    // after settings that did not show it.
    for (const Case& c : std::vector<Case>{{1, false}, {2, false}, {4, false}, {3, true}}) {
        SCOPED_TRACE(c.kind);
        signIn("nova", c.kind);
        auto signedIn = openSettings();
        ASSERT_TRUE(signedIn);
        EXPECT_EQ(signedIn->btnSignIO.label->text(), game("SIGN_OUT"));
        EXPECT_EQ(signedIn->deleteRowShown(), c.deleteRow);
        lobby->popupManager->hideAllPopup();
        frames(5);
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
}

TEST_F(SettingsPopup, TheSignOutIsLocalAndClearsTheStoredSignIn)
{
    signIn("nova");
    auto s = openSettings();
    ASSERT_TRUE(s);
    // Taken after the settings are open, so only requests caused by the sign-out would raise it.
    const auto calls = ws.calls().size();
    // The same handler opens the sign-in popup when nobody is signed in; here it signs out.
    s->onTouchSignIO();
    frames(5);
    auto& app = mirvo::AppInfo::getInstance();
    // The sign-in is stored in several places: the flag, the kind (0 for none) and the token under
    // "tk". Each has to be cleared, or a part of the old sign-in would remain.
    EXPECT_FALSE(app.hasLogin());
    EXPECT_EQ(app.getKeyLogin(), 0);
    EXPECT_TRUE(app.getUserInfoWhenLogin().value("tk").toString().isEmpty());
    EXPECT_FALSE(lobby->header->userInfoVisible());
    EXPECT_EQ(ws.calls().size(), calls);
}

TEST_F(SettingsPopup, TheAccountDeletionAsksWaitsAndOnlyASuccessSignsOut)
{
    auto& app = mirvo::AppInfo::getInstance();
    app.setKeyFacebook("fb-token");
    signIn("nova", mirvo::AppInfo::FACEBOOK);
    // Set again so the token compared after the refusals is known, whatever the sign-in stored in
    // between.
    app.setKeyFacebook("fb-token");
    auto s = openSettings();
    ASSERT_TRUE(s && s->deleteRowShown());

    // Cancel (also the box's close button and a tap outside): nothing happens.
    s->onTouchDelete();
    EXPECT_EQ(box.last(), game("NotifyDeleteAccount"));
    ASSERT_TRUE(box.cancel);
    // Answers the question with no, after which no "da" request may go out even when everything
    // pending has settled.
    box.cancel();
    settle();
    EXPECT_TRUE(ws.calls("da").isEmpty());

    // A way for the deletion to fail: the name for the trace, the portal's answer and the exact
    // notice expected.
    struct Case {
        const char* name;
        std::optional<Answer> answer;
        QString notice;
    };
    // The first answer arrives and carries an error code; the second is a 502 without a body,
    // which is reported with the general code 6666.
    const std::vector<Case> refusals{
        {"a refusal", Answer::ok(QJsonValue(), 1009), game("error_invalid_data") + " [1009]"},
        {"a lost reply", Answer::raw("", 502), game("error_code_api_not_return_callback") + " [6666]"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        // Put in place before the box is accepted, as accepting sends the request.
        ws.script("da", *c.answer);
        s->onTouchDelete();
        box.accept();
        s->onTouchDelete(); // a second tap while waiting asks nothing more
        ASSERT_TRUE(runUntil([&] { return box.last() == c.notice; }));
        // After a failure the account still exists, so the sign-in, its token and kind and the
        // open popup all have to stay as they were.
        EXPECT_TRUE(app.hasLogin());
        EXPECT_EQ(app.getKeyFacebook(), "fb-token");
        EXPECT_EQ(app.getKeyLogin(), mirvo::AppInfo::FACEBOOK);
        EXPECT_TRUE(lobby->popupManager->isShow());
    }
    const auto sent = ws.calls("da").size();
    // Two failures with two taps each made two requests, so the second taps sent nothing.
    EXPECT_EQ(sent, 2u);

    // No answer is scripted for this round, and the portal's own account ends up marked as
    // deleted. This also shows that a failure leaves the button usable.
    s->onTouchDelete();
    box.accept();
    // The sign-out waits for the reply; doing it on the tap would lose the sign-in when the
    // deletion fails.
    ASSERT_TRUE(runUntil([&] { return !app.hasLogin(); }));
    EXPECT_EQ(ws.calls("da").last().fields.value("ui"), "1001");
    EXPECT_EQ(app.getKeyFacebook(), "");
    EXPECT_EQ(app.getKeyLogin(), 0);
    EXPECT_TRUE(app.getUserInfoWhenLogin().value("tk").toString().isEmpty());
    EXPECT_TRUE(lobbyPortal.accountByField("ui", "1001")->value("deleted").toBool());
    expectCleanCalls();
}

TEST_F(SettingsPopup, TheSoundSwitchStoresTheMuteAndIgnoresTapsWhileMoving)
{
    auto& app = mirvo::AppInfo::getInstance();
    // Set before the popup exists, so that the switch starts in the off position.
    app.setKeyIsMute(true);
    signedOutLobby();
    auto s = openSettings();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->soundOn());
    s->tweenStateBtnSwitch();
    // Checked before any frame runs, while the switch is still moving. It takes touches again once
    // the movement is over.
    EXPECT_FALSE(s->btnSwitchSound->touchable()); // a second tap has nothing to land on
    frames(10);
    EXPECT_TRUE(s->soundOn());
    // The store holds the mute, the opposite of what the switch shows: sound on is mute false.
    EXPECT_FALSE(app.getKeyIsMute());
    EXPECT_TRUE(s->btnSwitchSound->touchable());
    EXPECT_EQ(std::dynamic_pointer_cast<platform::TextField>(s->btnSwitchSound->getChildByName("txt"))->text(),
              game("txtOn"));
}

TEST_F(SettingsPopup, TheDropdownSwitchesTheLanguageAndEveryOpenScreenRetextsItself)
{
    signedOutLobby();
    auto s = openSettings();
    ASSERT_TRUE(s);
    CompoChooseLang& drop = *s->compoLanguage;
    EXPECT_EQ(drop.currentLang->shownName(), "English");
    QStringList names;
    // The rows offer the four languages other than the current one, which has its own place at the
    // top.
    for (auto& r : drop.rows)
        names << r->shownName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Tiếng Việt"), "Pilipinas", QStringLiteral("ភាសារខ្មែរ"),
                                  QStringLiteral("မြန်မာဘာသာ")}));
    // The service popup on the settings' own layer re-texts too.
    s->onTouchSupport();
    frames(30);
    auto service = shown<PopupService>(*s->_subPopupManager, PopupManager::contentService);
    ASSERT_TRUE(service);

    s->onTouchLanguageRow();
    // Busy from the tap until the list has opened; a second tap let through now would act on a
    // half-open list.
    EXPECT_TRUE(drop.isBusy);
    s->onTouchLanguageRow(); // ignored while it opens
    frames(8);
    EXPECT_TRUE(drop.isOpen());
    // Keeps the reload back as a callback, so the test can look at the moment between storing the
    // language and changing the texts.
    hub.lobbyLanguage.holdReload = true;
    // The index counts the rows above: 0 is vi, 1 ph, 2 km and 3 my.
    drop.onTouchOtherLang(2); // "km"
    // Stored and flushed before the reload; the reload is the Lobby's tables' (with the hub's before it).
    EXPECT_EQ(mirvo::AppInfo::getInstance().getKeyLanguage(), "km");
    EXPECT_EQ(hub.lobbyLanguage.reloads, QStringList{"Lobby"});
    // Until the reload has run, the open popup still shows the English text.
    EXPECT_EQ(service->_labelTelegram->text(), readLang("en", "key_text_support"));
    ASSERT_TRUE(hub.lobbyLanguage.heldReload);
    // Finishes the reload by hand; the open screens take their new texts from here.
    hub.lobbyLanguage.heldReload();
    EXPECT_EQ(drop.currentLang->shownName(), QStringLiteral("ភាសារខ្មែរ"));
    auto title = std::dynamic_pointer_cast<platform::Image>(s->getChildByName("title"));
    ASSERT_TRUE(title);
    // The title is a picture with words in it, so it changes by its texture, taken from the folder
    // of the language.
    EXPECT_EQ(title->texture().get(), hub.assets.getTexture("km/localize-text-setting-lobby").get());
    EXPECT_EQ(service->_labelInstruction->text(), readLang("km", "key_text_choose_service"));
    // The current language moves to the front and the others keep their order: vi, en, ph, my with
    // km taken out.
    EXPECT_EQ(drop.dataLangCode, (QStringList{"km", "vi", "en", "ph", "my"}));

    // Closing the settings asks for the game list once, in the new language.
    s->_subPopupManager->hideAllPopup();
    frames(5);
    const auto lists = ws.calls("gg").size();
    lobby->popupManager->hidePopup();
    ASSERT_TRUE(runUntil([&] { return ws.calls("gg").size() > lists; }));
    settle();
    // The wait above ends at the first request; only after settling does the exact count show that
    // no second one followed.
    EXPECT_EQ(ws.calls("gg").size(), lists + 1);

    // No change: no reload.
    openSettings();
    lobby->popupManager->hidePopup();
    settle();
    EXPECT_EQ(ws.calls("gg").size(), lists + 1);
}

TEST_F(SettingsPopup, WithoutNetworkTheDropdownRefusesTaps)
{
    signedOutLobby();
    auto s = openSettings();
    ASSERT_TRUE(s);
    // Cut only after the lobby has its configuration, which it could not load otherwise.
    mirvo::AppInfo::getInstance().isNetwork = false;
    s->onTouchLanguageRow();
    frames(8);
    EXPECT_FALSE(s->compoLanguage->isOpen());
    // Calls the row's handler although the list is closed, so the handler has to refuse by itself
    // and not rely on the list staying shut.
    s->compoLanguage->onTouchOtherLang(0);
    EXPECT_EQ(mirvo::AppInfo::getInstance().getKeyLanguage(), "en");
    EXPECT_TRUE(hub.lobbyLanguage.reloads.isEmpty());
}

TEST_F(SettingsPopup, ReviewModeHidesTheHistoryAndKeepsTheService)
{
    signIn("nova");
    // Set before the settings open, since the history button is already hidden when they appear.
    LobbyManifest::get().insert("isReview", true);
    auto s = openSettings();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->btnHistory->visible());
    s->onTouchTutorial();
    EXPECT_EQ(box.last(), game("key_coming_soon"));
    s->onTouchSupport();
    frames(30);
    // The service opens on the settings' own layer, not on that of the lobby.
    EXPECT_TRUE(s->_subPopupManager->content(PopupManager::contentService));
}

TEST_F(SettingsPopup, TheFirstRunChooserShowsOnceAndSwitchesOnAccept)
{
    auto& app = mirvo::AppInfo::getInstance();
    // The chooser comes up with the lobby only while this is false, so it has to be set before the
    // lobby is made.
    app.setIsChooseLanguage(false);
    app.setKeyLanguage("km");
    signedOutLobby();
    auto chooser = shown<PopupChangeLanguage>(*lobby->popupManager, PopupManager::contentChooseLang);
    ASSERT_TRUE(chooser);
    // Marked as chosen by the mere showing, before any Accept, so closing the chooser does not
    // bring it back at the next start.
    EXPECT_TRUE(app.getIsChooseLanguage());
    // The stored language leads the list, followed by the others in their fixed order.
    EXPECT_EQ(chooser->shownOrder(), (QStringList{"km", "vi", "en", "ph", "my"}));
    chooser->onTouchRow("km"); // the ticked row: nothing
    EXPECT_EQ(chooser->btnAccept.label->text(), hub.lobbyLanguage.textGeneral("txtAccept").toUpper());
    // Two picks in a row: the last one counts, and the button already speaks the picked language.
    chooser->onTouchRow("en");
    chooser->onTouchRow("my");
    EXPECT_EQ(chooser->btnAccept.label->text(), QStringLiteral("လက်ခံသည်"));
    EXPECT_EQ(app.getKeyLanguage(), "km"); // nothing stored before Accept
    EXPECT_EQ(chooser->shownOrder(), (QStringList{"km", "vi", "en", "ph", "my"})); // rows keep their places
    const auto lists = ws.calls("gg").size();
    // Accept is the step that stores the language, reloads the texts once, asks for the game list
    // and closes the chooser.
    chooser->onAccept();
    EXPECT_EQ(app.getKeyLanguage(), "my");
    EXPECT_EQ(hub.lobbyLanguage.reloads, QStringList{"Lobby"});
    ASSERT_TRUE(runUntil([&] { return ws.calls("gg").size() > lists; }));
    EXPECT_FALSE(lobby->popupManager->content(PopupManager::contentChooseLang));
    // The next tap on the dimming overlay closes nothing until overlay taps are on again.
    EXPECT_FALSE(lobby->popupManager->touchOverlay);
    lobby->clear();
    lobby->removeFromParent(true);
    lobby.reset();
    signedOutLobby(); // once per settings store
    EXPECT_FALSE(lobby->popupManager->content(PopupManager::contentChooseLang));
}

TEST_F(SettingsPopup, ClosingTheChooserWithoutAcceptStoresNothingButReloadsTheList)
{
    auto& app = mirvo::AppInfo::getInstance();
    app.setIsChooseLanguage(false);
    signedOutLobby();
    auto chooser = shown<PopupChangeLanguage>(*lobby->popupManager, PopupManager::contentChooseLang);
    ASSERT_TRUE(chooser);
    // Picked but not accepted, so below the language must still be "en".
    chooser->onTouchRow("vi");
    const auto lists = ws.calls("gg").size();
    lobby->popupManager->hidePopup();
    // The list is asked for on closing too, even though the language did not change.
    ASSERT_TRUE(runUntil([&] { return ws.calls("gg").size() > lists; }));
    EXPECT_EQ(app.getKeyLanguage(), "en");
    EXPECT_TRUE(hub.lobbyLanguage.reloads.isEmpty());
    // Without network a row tap says so and changes nothing.
    app.setIsChooseLanguage(false);
    // The lobby is already running, so the chooser is asked for directly instead of by a new
    // start.
    lobby->popupManager->showChooseLanguage();
    auto again = shown<PopupChangeLanguage>(*lobby->popupManager, PopupManager::contentChooseLang);
    ASSERT_TRUE(again);
    app.isNetwork = false;
    again->onTouchRow("my");
    EXPECT_EQ(box.last(), hub.lobbyLanguage.textGeneral("CheckInternet"));
    // The pick itself stays where it was, not just the stored language.
    EXPECT_EQ(again->_languageCodeCurrent, "en");
}

TEST_F(SettingsPopup, TheServiceButtonOpensTheLinkOfTheLanguage)
{
    QStringList opened;
    // Records the links instead of handing them to the system. It refers to the local list, which
    // is why TearDown removes it.
    platform::UrlOpener::setOpener([&](const QString& url) { opened << url; });
    signedOutLobby();
    struct Case {
        const char* lang;
        bool review;
        QStringList links;
    };
    // The last case repeats the language whose link did open in the first, so the review flag
    // alone accounts for the empty result.
    for (const Case& c : std::vector<Case>{{"en", false, {"https://t.example.test/mirvo"}},
                                           {"vi", false, {}}, // its own link is empty: none other instead
                                           {"en", true, {}}}) {
        SCOPED_TRACE(c.lang);
        opened.clear();
        mirvo::AppInfo::getInstance().setKeyLanguage(c.lang);
        // Written in every round, so a case with false also undoes what an earlier one set.
        LobbyManifest::get().insert("isReview", c.review);
        lobby->popupManager->showPopupService();
        auto service = shown<PopupService>(*lobby->popupManager, PopupManager::contentService);
        ASSERT_TRUE(service);
        service->onTouchTelegram();
        EXPECT_EQ(opened, c.links);
        if (c.review) {
            EXPECT_EQ(box.last(), game("key_coming_soon"));
        }
        EXPECT_TRUE(lobby->popupManager->isShow()); // it stays open
        lobby->popupManager->hideAllPopup();
        frames(5);
    }
}

TEST_F(SettingsPopup, TheUsersOnlineListIsReadOnceAndShowsTheSignedInUserWhenEmpty)
{
    signedOutLobby();
    lobby->popupManager->showPopupUserOnline();
    frames(2);
    auto list = shown<PopupUserOnline>(*lobby->popupManager, PopupManager::contentPopupUserOnline);
    ASSERT_TRUE(list);
    // Nobody is signed in and the list is empty, so there is no user to show in its place.
    EXPECT_TRUE(list->rows.empty());
    EXPECT_EQ(list->titles[3]->text(), "Existing wealth");
    lobby->popupManager->hidePopup();
    frames(5);
    lobby->clear();
    lobby->removeFromParent(true);
    lobby.reset();

    signIn("nova");
    lobby->popupManager->showPopupUserOnline();
    frames(2);
    list = shown<PopupUserOnline>(*lobby->popupManager, PopupManager::contentPopupUserOnline);
    ASSERT_EQ(list->rows.size(), 1u);
    // The single row is made for the display only; the shared list stays empty.
    EXPECT_TRUE(AppData::listUserOnline.isEmpty());
    lobby->popupManager->hidePopup();
    frames(5);

    // Twelve users are more than the view holds. The first has level 15, to go over the highest
    // badge.
    QJsonArray many;
    for (int i = 1; i <= 12; ++i)
        many.append(QJsonObject{{"Index", i}, {"DisplayName", QString("P%1").arg(i)}, {"TotalXu", 1000 * i},
                                {"VipLevel", i == 1 ? 15 : 2}, {"Avatar", ""}, {"userId", i}});
    // Replaced while the popup is closed, because the list is read when it shows.
    AppData::listUserOnline = many;
    lobby->popupManager->showPopupUserOnline();
    frames(2);
    list = shown<PopupUserOnline>(*lobby->popupManager, PopupManager::contentPopupUserOnline);
    ASSERT_EQ(list->rows.size(), 12u);
    EXPECT_TRUE(list->rows[0]->getChildByName("vip11")); // levels above 11 show as 11
    list->scroll->setVerticalScrollPosition(400);
    // Called by hand, as no frame runs between the scroll and the checks.
    list->cullRows();
    EXPECT_FALSE(list->rows[0]->visible()); // wholly above the view
    EXPECT_TRUE(list->rows[6]->visible());
    list->scroll->setVerticalScrollPosition(0);
    list->cullRows();
    EXPECT_TRUE(list->rows[0]->visible());
    EXPECT_FALSE(list->rows[11]->visible()); // wholly below
}

} // namespace

// The caption pictures with words have their own copy in every language,
// with the words drawn large enough to read (they were 8-9 px and English).
TEST_F(SettingsPopup, CaptionPicturesCarryTheCurrentLanguagesWordsAtReadableSize)
{
    signedOutLobby();
    // The height of the drawn words (rows with opaque pixels).
    auto inkHeight = [](const QImage& img) {
        // -1 stands for no drawn row found yet.
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 128) {
                    // The first hit fixes the top while the bottom follows each later one. Ink
                    // from row 4 to row 9 gives 9 - 4 + 1 = 6, with empty rows in between counted.
                    top = top < 0 ? y : top;
                    bottom = y;
                    // One opaque pixel is enough for a row, so the scan goes on with the next row.
                    break;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const char* captions[] = {"localize-text-setting-lobby", "localize-title-profile", "localize-txt-collect-obtain",
                              "localize-txt-collect-result", "localize-text-vip-title",  "localize-text-vip3",
                              "key_text_free_coin_login"};
    for (const char* name : captions) {
        // Holds texture addresses, so two languages sharing one picture would leave fewer than
        // five.
        std::set<const platform::Texture*> seen;
        for (const char* lang : {"vi", "en", "ph", "km", "my"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(lang, name).toStdString());
            mirvo::AppInfo::getInstance().setKeyLanguage(lang);
            const auto t = kit::texture(&hub.assets, name);
            ASSERT_TRUE(t);
            // The plain name has to lead to the very texture found under the language's own
            // folder.
            EXPECT_EQ(t.get(), hub.assets.getTexture(QStringLiteral("%1/%2").arg(lang, name)).get());
            const QImage img = t->toImage();
            // Whole-number division: a picture 50 high needs at least 16 rows of words.
            EXPECT_GE(inkHeight(img), img.height() / 3);
            seen.insert(t.get());
        }
        EXPECT_EQ(seen.size(), 5u);
    }
    // A name without copies per language keeps its one picture.
    EXPECT_EQ(kit::texture(&hub.assets, "localize-txt-mail").get(), hub.assets.getTexture("localize-txt-mail").get());
}
