// What the player sees of the profile and settings popups, in every
// language, through the layout audit: build/screenshots/profile/.
#include "lobby/popup/ProfileFixture.h"

#include "lobby/Lobby.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/data/AppData.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "lobby/popup/popupprofile/ProfileForms.h"
#include "lobby/popup/popupselectavatar/AvatarPickers.h"
#include "lobby/popup/popupsetting/PopupSetting.h"

#include <QDir>
#include <QImage>

using namespace mirvo::lobby;
using namespace profiletest;

namespace {

// Everything drawn in order, depth first.
void inDrawOrder(platform::DisplayObject* o, std::vector<platform::DisplayObject*>& out)
{
    // The parent goes in before its children, so a container comes ahead of its whole subtree and
    // a later entry is painted over an earlier one. The search for the popup in shoot() depends on
    // this order.
    out.push_back(o);
    if (auto* c = dynamic_cast<platform::DisplayObjectContainer*>(o))
        for (int i = 0; i < c->numChildren(); ++i)
            inDrawOrder(c->getChildAt(i).get(), out);
}

// Climbs the parent chain from o, so an object counts as inside itself. A null o or a null root
// gives false, because the loop ends before two nulls could be compared.
bool isInside(const platform::DisplayObject* o, const platform::DisplayObject* root)
{
    for (; o; o = o->parent())
        if (o == root)
            return true;
    return false;
}

class ProfileScreens : public ProfileRoad {
protected:
    // The screen under test is the popup of `layer`: it must be the top of
    // the screen, and what lies under its layer's dimming overlay (the lobby,
    // a popup it covers) is left out.
    void shoot(const QString& name, const QString& lang, PopupManager& layer)
    {
        // The frames run before the tree is collected, and none run afterwards, so the object
        // list, the exemptions and the image all describe the same state.
        frames(40);
        std::vector<platform::DisplayObject*> all;
        inDrawOrder(stage.get(), all);
        const platform::DisplayObject* top = layer.getPopupMain();
        testsupport::LayoutAudit audit;
        audit.setPopupUnderTest(top, name);
        // lobby is null after dropLobby(), hence the check.
        if (lobby)
            audit.setLayers(lobby.get());
        // Stops at the popup, since what comes earlier in draw order lies beneath it. For a list
        // of stage, lobby, picture, popup, only the picture is exempted: containers are passed
        // over, and these include the ancestors of the popup itself.
        for (auto* o : all) {
            if (o == top)
                break;
            if (!isInside(o, top) && !dynamic_cast<platform::DisplayObjectContainer*>(o))
                audit.exempt(o, QStringLiteral("under the dimming overlay of the popup shown above it"));
        }
        // This pass covers the whole list, the popup included. All conditions must hold: a "txt"
        // directly inside a "window" and wider than 135, so a label of exactly 135 is still
        // audited.
        for (auto* o : all)
            if (o->name() == "txt" && o->parent() && o->parent()->name() == "window" && o->width() > 135)
                audit.exempt(o, QStringLiteral("a running label: its window shows a part at a time"));
        testsupport::checkScreen(QStringLiteral("profile"), name, lang, stage->drawToImage(), *stage, audit);
    }
    void closeAll(PopupManager& layer)
    {
        layer.hideAllPopup();
        frames(5);
    }
    // Needs a live lobby. The pointer is reset last because the two calls before it go through it,
    // and references taken from the lobby, such as its popup manager, must not be used afterwards.
    void dropLobby()
    {
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
};

// Each language gets two lobbies in turn, one signed in and one signed out. A failed ASSERT leaves
// the whole test, so the languages after it are not run.
TEST_F(ProfileScreens, EveryPopupInEveryLanguage)
{
    const QString gifs = storageDir() + "/gifs";
    QDir().mkpath(gifs);
    for (int i = 0; i < 4; ++i) {
        // Qt reads GIF but does not write it, so each picture is saved as PNG and then renamed.
        // The hues 0, 80, 160 and 240 make the four tiles easy to tell apart.
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(QColor::fromHsv(i * 80, 200, 220));
        img.save(gifs + QString("/a%1.png").arg(i), "PNG");
        QFile::rename(gifs + QString("/a%1.png").arg(i), gifs + QString("/a%1.gif").arg(i));
        hub.device.files << QFileInfo(gifs + QString("/a%1.gif").arg(i));
    }
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        auto& app = mirvo::AppInfo::getInstance();
        // The language is set before signing in, so the lobby and its popups are built with it
        // already in force.
        app.setKeyLanguage(lang);
        signIn("nova", mirvo::AppInfo::FACEBOOK);
        PopupManager& main = *lobby->popupManager;

        main.showPopupProfile();
        auto card = shown<PopupProfile>(main, PopupManager::contentPopupProfile);
        ASSERT_TRUE(card);
        // Waits for the player's own id to appear, so that the screenshot shows a filled card.
        ASSERT_TRUE(runUntil([&] { return card->txtId->text() == "1001"; }));
        shoot("profile_own", lang, main);
        card->onTouchEdit();
        // Forms opened from the card live in the card's own popup manager. Passing that layer
        // makes the form the popup under test and puts the card among the things beneath it.
        shoot("form_phone_email", lang, *card->_subPopupManager);
        closeAll(*card->_subPopupManager);
        card->onTouchChangePassword();
        auto cp = shown<PopupChangePassword>(*card->_subPopupManager, PopupManager::contentPopupChangePassword);
        ASSERT_TRUE(cp);
        cp->inputs[0]->setText("nova-pass-1");
        cp->toggleEye(0);
        shoot("form_change_password", lang, *card->_subPopupManager);
        closeAll(*card->_subPopupManager);
        card->subPopupManager()->showPopupEditProfileFull();
        shoot("form_full_profile", lang, *card->_subPopupManager);
        closeAll(*card->_subPopupManager);
        card->subPopupManager()->showPopupUploadAvatar({}, {}, {});
        shoot("avatar_chooser", lang, *card->_subPopupManager);
        closeAll(*card->_subPopupManager);
        card->subPopupManager()->showPopupSelecteAvatar({}, {});
        frames(2);
        // The tile is touched only after loading has been waited for. Without a picker the touch
        // is skipped and the screenshot is still taken.
        if (auto picker = card->_subPopupManager->content(PopupManager::contentSelecteAvatar)) {
            runUntil([&] { return !picker->isLoadingTiles(); });
            picker->onTouchTile(1);
        }
        shoot("avatar_gif_picker", lang, *card->_subPopupManager);
        closeAll(*card->_subPopupManager);
        closeAll(main);

        main.showPlayerProfile(1002);
        auto other = shown<PopupProfile>(main, PopupManager::contentPopupPlayerProfile);
        ASSERT_TRUE(other);
        ASSERT_TRUE(runUntil([&] { return other->txtId->text() == "1002"; }));
        shoot("profile_other", lang, main);
        closeAll(main);

        main.showPopupEditDisplayName();
        shoot("form_display_name", lang, main);
        closeAll(main);

        main.showPopupSetting();
        shoot("settings_signed_in", lang, main);
        auto settings = shown<PopupSetting>(main, PopupManager::contentPopupSetting);
        ASSERT_TRUE(settings);
        settings->onTouchLanguageRow();
        // The list is part of the settings popup and not a popup of its own, so the layer is still
        // main.
        shoot("settings_language_list", lang, main);
        settings->onTouchLanguageRow();
        frames(20);
        settings->onTouchSupport();
        shoot("service", lang, *settings->_subPopupManager);
        closeAll(*settings->_subPopupManager);
        closeAll(main);

        // This list is static and must be filled before the popup opens. The rows mix Latin, Khmer
        // and Burmese names with short and long amounts and VIP levels 0, 3 and 15, to try the
        // layout with different widths and scripts.
        AppData::listUserOnline = QJsonArray{
            QJsonObject{{"Index", 1}, {"DisplayName", "Nova"}, {"TotalXu", 125000}, {"VipLevel", 3}, {"Avatar", ""}},
            QJsonObject{{"Index", 2}, {"DisplayName", QStringLiteral("គិរី")}, {"TotalXu", 4200}, {"VipLevel", 15}, {"Avatar", ""}},
            QJsonObject{{"Index", 3}, {"DisplayName", QStringLiteral("မောင်မောင်")}, {"TotalXu", 88000500}, {"VipLevel", 0},
                        {"Avatar", ""}}};
        main.showPopupUserOnline();
        shoot("users_online", lang, main);
        closeAll(main);
        dropLobby();

        app.logout(); // the next Lobby starts signed out
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
        // The manager is reached through lobby again, because main referred to the one that went
        // with the dropped lobby.
        lobby->popupManager->showPopupSetting();
        shoot("settings_signed_out", lang, *lobby->popupManager);
        closeAll(*lobby->popupManager);
        lobby->popupManager->showChooseLanguage();
        shoot("choose_language", lang, *lobby->popupManager);
        closeAll(*lobby->popupManager);
        dropLobby();
        app.setKeyLanguage(lang);
    }
}

} // namespace

namespace {

// An avatar the portal serves as no picture: the card keeps the default
// picture in its place.
TEST_F(ProfileScreens, AFailedAvatarKeepsTheDefaultPicture)
{
    // The address does answer, but with HTML, so it is the decoding of the picture that fails.
    portal.putFile("/avatar/broken.png", "<html>this is no picture</html>");
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        // The account is changed before signing in, so that the profile is loaded with the broken
        // address.
        lobbyPortal.accountByField("nn", "nova")->insert("au", "avatar/broken.png");
        signIn("nova");
        PopupManager& main = *lobby->popupManager;
        main.showPopupProfile();
        auto card = shown<PopupProfile>(main, PopupManager::contentPopupProfile);
        ASSERT_TRUE(card);
        // The recorded error proves that the load was tried and failed. Without this wait, the
        // checks below could pass merely because nothing had been loaded yet.
        ASSERT_TRUE(runUntil([&] { return !card->avatar->defaultAvatar->lastError().code.isEmpty(); }));
        EXPECT_FALSE(card->avatar->isLoaded);
        EXPECT_TRUE(card->avatar->defaultAvatar->visible());
        EXPECT_TRUE(card->avatar->defaultAvatar->sourceAddress().isEmpty()); // the default picture again
        shoot("profile_avatar_failed", lang, main);
        closeAll(main);
        dropLobby();
    }
}

} // namespace
