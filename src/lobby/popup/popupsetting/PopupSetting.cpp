/*
 * Builds the settings popup and keeps it in step with the stored mute flag, language and login.
 * One build lays out the sound, delete and language rows and the buttons; onUpdateLanguage,
 * setSwitch and updateStateBtnSignIO then change texts, skins and row places on those same nodes.
 * Taps go out to AppInfo, the web service, the popup manager or the lobby. The show and hide hooks
 * refresh the state and step the lobby's tutorial, and teardown stops the running tweens before it
 * detaches the nodes.
 */
#include "lobby/popup/popupsetting/PopupSetting.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/AudioUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Transitions.h"
#include "platform/runtime/Json.h"

#include <QVariantMap>

#include <cmath>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {
// The peg is as wide as the switch is high and slides between x 0 (off) and 150 - 56 = 94 (on).
constexpr double SWITCH_W = 150, SWITCH_H = 56, PEG = 56;
constexpr double WINDOW_W = 135, WINDOW_H = 56;
const QColor ON_COLOR(0xFF, 0xFF, 0xFF), OFF_COLOR(0xC5, 0xC5, 0xC5);
} // namespace

PopupSetting::PopupSetting(IPreloader* preloader, PopupManager* manager) : ContentGeneral(preloader, manager)
{
    id = K::ID_POPUP_SETTING;
    isShowTitle = false;
    // The language at construction, which reloadIconGame later compares with the current one.
    initKeyLang = AppInfo::getInstance().getKeyLanguage();
    build();
    doneInit = true;
}

// Makes one of the lower icon buttons with its origin in the middle of the plate. The caption
// lives in a clipped child named "window", under the name "txt"; onUpdateLanguage, tweenTxt and
// teardown find it by those names.
std::shared_ptr<platform::Sprite> PopupSetting::iconButton(const QString& name, double x)
{
    auto b = std::make_shared<platform::Sprite>();
    b->setName(name);
    auto back = kit::image(assetManager, "popup-setting/bg-btn-setting");
    back->setWidth(150);
    back->setHeight(112);
    back->setPosition(-75, -56);
    b->addChild(back);
    // The name also picks the texture: "support" gives "popup-setting/icon-support-setting".
    auto icon = kit::image(assetManager, "popup-setting/icon-" + name + "-setting");
    icon->alignPivot();
    icon->setY(-20);
    b->addChild(icon);
    auto window = std::make_shared<platform::Sprite>();
    window->setName("window");
    // Cuts off a caption wider than the window while tweenTxt moves it through.
    window->setClipRect(QRectF(0, 0, WINDOW_W, WINDOW_H));
    // The window's top is at -2 and its bottom at 54, 2 px above the plate's lower edge.
    window->setPosition(-WINDOW_W / 2, 56 - WINDOW_H - 2);
    auto label = std::make_shared<platform::TextField>(WINDOW_W, WINDOW_H);
    label->setName("txt");
    label->setTouchable(false);
    window->addChild(label);
    window->setTouchable(false);
    b->addChild(window);
    b->setPosition(x, 400);
    return b;
}

// Creates the whole tree once. The order of adding decides what lies over what, and the language
// pass at the end needs all the labels made before it.
void PopupSetting::build()
{
    auto back = kit::image(assetManager, "popup-setting/bg-setting");
    back->setWidth(WIDTH);
    back->setHeight(HEIGHT);
    addChild(back);
    auto titleImage = kit::image(assetManager, "localize-text-setting-lobby");
    titleImage->setName("title");
    titleImage->alignPivot();
    titleImage->setPosition(WIDTH / 2, 42);
    addChild(titleImage);

    // Makes a row with its origin at the left edge, halfway down the 72 px plate. The row's text
    // field goes back through the reference, so the caller's member is set. The y is left to
    // updateStateBtnSignIO, as it depends on the login.
    auto row = [this](const QString& icon, std::shared_ptr<platform::TextField>& title) {
        auto r = std::make_shared<platform::Sprite>();
        auto plate = kit::image(assetManager, "popup-setting/bg-row-setting");
        plate->setWidth(680);
        plate->setHeight(72);
        plate->setPosition(0, -36);
        r->addChild(plate);
        auto i = kit::image(assetManager, icon);
        i->setPosition(20, -i->height() / 2);
        r->addChild(i);
        title = kit::fitText(240, 56);
        title->setPosition(90, -28);
        r->addChild(title);
        r->setX(89);
        return r;
    };
    m_rowSound = row("popup-setting/icon-sound-setting", m_titleSound);
    btnSwitchSound = std::make_shared<platform::Sprite>();
    m_switchSkin = kit::image(assetManager, "popup-setting/switch-on-setting");
    m_switchSkin->setWidth(SWITCH_W);
    m_switchSkin->setHeight(SWITCH_H);
    btnSwitchSound->addChild(m_switchSkin);
    m_switchText = kit::fitText(SWITCH_W - PEG - 8, SWITCH_H - 8);
    m_switchText->setName("txt");
    btnSwitchSound->addChild(m_switchText);
    m_peg = kit::image(assetManager, "popup-setting/peg-setting");
    m_peg->setName("peg");
    m_peg->setWidth(PEG);
    m_peg->setHeight(PEG);
    btnSwitchSound->addChild(m_peg);
    btnSwitchSound->setPosition(400, -SWITCH_H / 2);
    m_rowSound->addChild(btnSwitchSound);
    kit::onTap(btnSwitchSound, [this] { tweenStateBtnSwitch(); });
    addChild(m_rowSound);

    m_rowDelete = row("popup-setting/icon-user-delete", m_titleDelete);
    btnDelete = kit::labelButton(assetManager, "btnRed", 160, 56);
    btnDelete.root->setPosition(400 + 80, 0);
    m_rowDelete->addChild(btnDelete.root);
    kit::onTap(btnDelete.root, [this] { onTouchDelete(); });
    addChild(m_rowDelete);

    m_rowLang = row("popup-setting/icon-language-setting", m_titleLang);
    m_langButton = std::make_shared<platform::Sprite>();
    auto dropSkin = kit::image(assetManager, "popup-setting/dropdown-lang-setting");
    dropSkin->setWidth(280);
    dropSkin->setHeight(64);
    m_langButton->addChild(dropSkin);
    compoLanguage = std::make_shared<CompoChooseLang>(preloader);
    compoLanguage->setPosition(8, 1);
    m_langButton->addChild(compoLanguage);
    m_arrow = kit::image(assetManager, "popup-setting/icon-angle-setting");
    m_arrow->alignPivot();
    m_arrow->setPosition(280 - 26, 32);
    m_arrow->setTouchable(false);
    m_langButton->addChild(m_arrow);
    // A touch area a little larger than the button over the current language.
    auto area = std::make_shared<platform::Quad>(280 + 50, 64 + 10, Qt::white);
    // Unseen, but added last, so it lies over the skin, the current language and the arrow and
    // takes the tap for all of them.
    area->setAlpha(0);
    // Centres the 330 x 74 area on the 280 x 64 button: 25 px more on each side, 5 px above and
    // below.
    area->setPosition(-25, -5);
    m_langButton->addChild(area);
    ButtonUtils::addTap(area, [this] { onTouchLanguageRow(); }); // no face, no sound
    m_langButton->setPosition(400, -32);
    m_rowLang->addChild(m_langButton);
    addChild(m_rowLang); // above the rows below it: the list opens over them

    btnSupport = iconButton("support", 170);
    btnTutorial = iconButton("tutorial", 340);
    btnHistory = iconButton("history", 510);
    // Inserted at the sound row's index, the buttons end up beneath all three rows, so the open
    // language list can cover them. The sign-in button below is placed the same way.
    for (auto& b : {btnSupport, btnTutorial, btnHistory})
        addChildAt(b, getChildIndex(m_rowSound.get()));
    kit::onTap(btnSupport, [this] { onTouchSupport(); });
    kit::onTap(btnTutorial, [this] { onTouchTutorial(); });
    kit::onTap(btnHistory, [this] { onTouchHistory(); });
    btnHistory->setVisible(!LobbyManifest::isReview());

    btnSignIO = kit::labelButton(assetManager, "popup-setting/btn-yellow", 190, 70);
    btnSignIO.root->setPosition(705, 400);
    addChildAt(btnSignIO.root, getChildIndex(m_rowSound.get()));
    kit::onTap(btnSignIO.root, [this] { onTouchSignIO(); });

    txtVersion = kit::fitText(400, 30, AppInfo::getInstance().infoUpdateVersion());
    txtVersion->setFormat(*kit::format(kit::LATIN, 20, Qt::white, "left"));
    // Hidden until cbShowComplete has worked out its place on the screen.
    txtVersion->setVisible(false);
    addChild(txtVersion);
    // Also reaches the sign-in button and the rows through updateStateBtnSignIO, so it must stay
    // the last step here.
    onUpdateLanguage(nullptr);
}

// Rewrites all texts in the current language. It runs at the end of build and can run again later,
// so it only changes existing nodes.
void PopupSetting::onUpdateLanguage(platform::Event*)
{
    if (isDestroyed())
        return;
    auto texts = [this](const QString& key) { return languageManager ? languageManager->textGame(key) : key; };
    if (auto t = std::dynamic_pointer_cast<platform::Image>(getChildByName("title"))) {
        // The title is a picture with its words drawn in. The new one may differ in size, so the
        // size is taken over first and the pivot centred on it after that.
        t->setTexture(kit::texture(assetManager, "localize-text-setting-lobby"));
        t->readjustSize();
        t->alignPivot();
    }
    const auto titles = kit::styles(28, 24, 24, Qt::white, "left");
    m_titleSound->setText(texts("setting_sound"));
    m_titleLang->setText(texts("setting_language"));
    m_titleDelete->setText(texts("DeleteAccount"));
    for (auto* t : {m_titleSound.get(), m_titleLang.get(), m_titleDelete.get()})
        kit::styleByLanguage(*t, titles);
    btnDelete.label->setText(texts("Delete"));
    kit::styleByLanguage(*btnDelete.label, kit::styles(26, 22, 22));
    // Until the first setSwitch call m_soundOn holds no state read from the settings, so the
    // switch text is left alone.
    if (m_switchSet) {
        m_switchText->setText(texts(m_soundOn ? "txtOn" : "txtOff"));
        kit::styleByLanguage(*m_switchText, kit::styles(26, 22, 22, m_soundOn ? ON_COLOR : OFF_COLOR));
    }
    const std::pair<platform::Sprite*, const char*> labels[] = {
        {btnSupport.get(), "key_text_service"}, {btnTutorial.get(), "txtTutorial"}, {btnHistory.get(), "txtHistory"}};
    for (const auto& [button, key] : labels) {
        auto window = std::dynamic_pointer_cast<platform::Sprite>(button->getChildByName("window"));
        auto label = window ? window->getChildByNameAs<platform::TextField>("txt") : nullptr;
        if (!label)
            continue;
        label->setText(texts(key));
        kit::styleByLanguage(*label, kit::styles(22, 20, 20));
        // Comes after text and style, because it measures the finished caption.
        tweenTxt(*button);
    }
    updateStateBtnSignIO();
}

// Centres a caption that fits the 135 px window and sets a wider one running. With a textWidth of
// 240 the run takes 240 / 120 = 2 s and goes from x 22 to 135 - 240 = -105, where the caption's
// end meets the window's right edge.
void PopupSetting::tweenTxt(platform::Sprite& button)
{
    auto window = std::dynamic_pointer_cast<platform::Sprite>(button.getChildByName("window"));
    auto label = window ? window->getChildByNameAs<platform::TextField>("txt") : nullptr;
    if (!label)
        return;
    // Drops the run of the previous text, which would otherwise go on moving the label to its old
    // end point.
    platform::Juggler::main().removeTweens(label.get());
    label->setAutoSize(platform::TextField::AutoSize::None);
    // Wide enough for the caption to be measured without the window's width limiting it.
    label->setWidth(2000);
    const double textWidth = std::ceil(label->textBounds().width()) + 2;
    if (textWidth <= WINDOW_W) {
        label->setWidth(WINDOW_W);
        label->setHorizontalAlign("center");
        label->setX(0);
        return;
    }
    // Too wide for its window: it runs back and forth, 120 px a second.
    label->setWidth(textWidth);
    label->setHorizontalAlign("left");
    label->setX(22);
    auto tween = platform::Juggler::main().tween(label, textWidth / 120, {{"x", WINDOW_W - textWidth}});
    // A pause before the first run and between runs leaves time to read either end.
    tween->setDelay(2);
    tween->setRepeatCount(0);
    tween->setReverse(true);
    tween->setRepeatDelay(2);
}

// Puts the switch's skin, text and remembered state in line with `on`; it neither stores the
// setting nor touches the audio. With `immediate` the peg jumps too; without it the caller has
// already moved the peg.
void PopupSetting::setSwitch(bool on, bool immediate)
{
    // Nothing to redo when the shown state is already right. The first call gets past this because
    // m_switchSet is still false.
    if (m_switchSet && m_soundOn == on && immediate)
        return;
    m_switchSet = true;
    m_soundOn = on;
    m_switchSkin->setTexture(assetManager ? assetManager->getTexture(on ? "popup-setting/switch-on-setting"
                                                                       : "popup-setting/switch-off-setting")
                                          : nullptr);
    if (immediate)
        m_peg->setX(on ? SWITCH_W - PEG : 0);
    const QString key = on ? "txtOn" : "txtOff";
    m_switchText->setText(languageManager ? languageManager->textGame(key) : key);
    kit::styleByLanguage(*m_switchText, kit::styles(26, 22, 22, on ? ON_COLOR : OFF_COLOR));
    // On: the text left of the peg; off: right of it, 10 px past the centre.
    m_switchText->setPosition(on ? 4 : PEG + 4 + 10, 4);
}

// The store keeps "muted" while the switch shows "sound on", hence the negation: a stored true
// shows as off.
void PopupSetting::updateStatus()
{
    setSwitch(!AppInfo::getInstance().getKeyIsMute(), true);
    updateStateBtnSignIO();
}

bool PopupSetting::deleteRowShown() const { return m_rowDelete && m_rowDelete->visible(); }

// Sets everything that depends on the login: the button's colour and text, the delete row and the
// places of the rows. The delete row shows only for a Facebook login.
void PopupSetting::updateStateBtnSignIO()
{
    AppInfo& app = AppInfo::getInstance();
    const bool signedIn = app.hasLogin();
    const QString key = signedIn ? "SIGN_OUT" : "SIGN_IN";
    btnSignIO.plate->setTexture(assetManager ? assetManager->getTexture(signedIn ? "btnRed" : "popup-setting/btn-yellow")
                                             : nullptr);
    btnSignIO.label->setText(languageManager ? languageManager->textGame(key) : key);
    kit::styleByLanguage(*btnSignIO.label, kit::styles(28, 24, 24));
    const bool facebook = signedIn && app.getKeyLogin() == K::LOGIN_WITH_FACEBOOK;
    m_rowDelete->setVisible(facebook);
    // With the delete row the two rows above it move up to make room.
    m_rowSound->setY(facebook ? 112 : 140);
    // With the delete row the three sit 84 px apart (112, 196, 280); without it the two are 100 px
    // apart (140, 240).
    m_rowLang->setY(facebook ? 196 : 240);
    m_rowDelete->setY(280);
    btnDelete.label->setText(languageManager ? languageManager->textGame("Delete") : QString("Delete"));
}

// Slides the peg first and changes the setting when it arrives. The state to leave is captured as
// wasOn, so the callback works from the value at the tap.
void PopupSetting::tweenStateBtnSwitch()
{
    const bool wasOn = m_soundOn;
    // No second tap during the slide, which would start another tween from the same old state.
    btnSwitchSound->setTouchable(false);
    // The text changes sides with the state, so it is hidden until setSwitch has placed it anew.
    m_switchText->setVisible(false);
    auto tween = platform::Juggler::main().tween(m_peg, 0.1, {{"x", wasOn ? 0 : SWITCH_W - PEG}});
    tween->onComplete = m_guard.wrap([this, wasOn] {
        AppInfo& app = AppInfo::getInstance();
        // Turning the sound off stores true; the store is flushed with its next save.
        app.setKeyIsMute(wasOn);
        // Sound that was on is muted now, in step with the flag just stored.
        if (wasOn)
            AudioUtils::mute();
        else
            AudioUtils::unmute();
        // Not immediate, as the tween has already brought the peg to its end.
        setSwitch(!wasOn, false);
        m_switchText->setVisible(true);
        btnSwitchSound->setTouchable(true);
    });
}

// Opens or closes the language list through the component. A tap while that is busy is dropped, so
// the arrow doesn't turn without the list.
void PopupSetting::onTouchLanguageRow()
{
    if (!compoLanguage || compoLanguage->isBusy)
        return;
    compoLanguage->onTouchCurrentLang();
    // Half a turn on from the present angle, so the arrow points the other way after each tap.
    platform::Juggler::main().tween(m_arrow, 0.1, {{"rotation", m_arrow->rotation() + M_PI}});
}

// Asks for confirmation, sends the request and signs out on success. m_deleting covers the time
// from the request to its reply and blocks a new dialog meanwhile.
void PopupSetting::onTouchDelete()
{
    if (m_deleting)
        return;
    auto texts = [this](const QString& key) { return languageManager ? languageManager->textGame(key) : key; };
    if (!popupManager)
        return;
    popupManager->showNotifyConfirm(
        texts("NotifyDeleteAccount"),
        m_guard.wrap([this] {
            IWebService* ws = preloader ? preloader->webService() : nullptr;
            UserInfo* user = preloader ? preloader->userInfo() : nullptr;
            // Checked again here because the answer comes later than the tap; a second
            // confirmation while a request is running sends nothing.
            if (!ws || !user || m_deleting)
                return;
            // The account goes only when the server says so; until then nothing changes here.
            m_deleting = true;
            btnDelete.root->setTouchable(false);
            popupManager->showWaiting();
            ws->call({QJsonObject{{"an", "da"}}, QJsonObject{{"ui", user->UserID()}}},
                     m_guard.wrap([this](const WebReply& reply) {
                         // Reset for any reply, so that after a refusal the user can try again.
                         m_deleting = false;
                         btnDelete.root->setTouchable(true);
                         if (reply.handled() && reply.codeIs(K::SUCCESS)) {
                             AppInfo::getInstance().setKeyFacebook(QString());
                             // The waiting display is not hidden on this path, since signOut asks
                             // for it as well.
                             signOut();
                             return;
                         }
                         // The account stays and so does the login; only the wait ends and the
                         // reason is shown.
                         popupManager->hideWaiting();
                         popupManager->showNotifyByErrorCode(reply.noticeCode());
                     }));
        }),
        [] {}, false);
}

// Shared by the sign-out button and a successful account deletion. The waiting display goes up
// before the logout starts.
void PopupSetting::signOut()
{
    if (!popupManager)
        return;
    popupManager->showWaiting();
    popupManager->logoutFromSetting();
}

void PopupSetting::onTouchSignIO()
{
    // The login is read at the tap rather than taken from the button's look.
    if (AppInfo::getInstance().hasLogin())
        signOut();
    else if (popupManager)
        popupManager->showLogin();
}

// Opens the service popup in a popup manager of its own, made at the first tap and reused
// afterwards. It is a child of the lobby, not of this popup, and without a lobby the tap does
// nothing.
void PopupSetting::onTouchSupport()
{
    if (!_subPopupManager) {
        Lobby* lobby = Lobby::getInstance();
        if (!lobby)
            return;
        _subPopupManager = std::make_shared<PopupManager>(preloader, lobby);
        AppInfo::getInstance().scaleToScreen(*_subPopupManager);
        lobby->addChild(_subPopupManager);
    }
    _subPopupManager->showPopupService();
}

// The checks run in order: in review mode there is just a notice, even for a signed-in user;
// without a login the login popup comes instead; only then does the tutorial open.
void PopupSetting::onTouchTutorial()
{
    if (!popupManager)
        return;
    if (LobbyManifest::isReview()) {
        popupManager->showNotifyError(languageManager ? languageManager->textGame("key_coming_soon")
                                                      : QString("key_coming_soon"));
        return;
    }
    if (!AppInfo::getInstance().hasLogin()) {
        popupManager->showLogin();
        return;
    }
    reloadIconGame();
    popupManager->showPopupTutorial();
}

void PopupSetting::onTouchHistory()
{
    // The button is hidden in review mode already; this keeps the handler closed to other callers
    // too.
    if (!popupManager || LobbyManifest::isReview())
        return;
    if (!AppInfo::getInstance().hasLogin()) {
        popupManager->showLogin();
        return;
    }
    // After a language change the reload request goes out before the history opens.
    reloadIconGame();
    popupManager->showHistory();
}

// Asks for the game list again if the language differs from the one at construction. Switching to
// another language and back again therefore sends nothing.
void PopupSetting::reloadIconGame()
{
    if (initKeyLang == AppInfo::getInstance().getKeyLanguage())
        return;
    dispatchEventWith("getListGameAll", true, QVariantMap{{"isReload", true}});
}

void PopupSetting::cbShowStart()
{
    // Mute flag and login may have changed since the popup was built, so both are read again
    // before it is seen.
    updateStatus();
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep7();
}

void PopupSetting::cbShowComplete()
{
    // 50 design px from the screen's left edge, its middle 50 above the bottom.
    AppInfo& app = AppInfo::getInstance();
    const QPointF corner = app.getPointPositionToScreen(50, 720 - 50);
    QPointF at = corner;
    // The corner is taken as a point in the popup manager's space and converted through global
    // coordinates into this popup's own; without a manager it is used unconverted.
    if (popupManager)
        at = globalToLocal(popupManager->localToGlobal(corner));
    txtVersion->setPosition(at.x(), at.y() - txtVersion->height() / 2);
    txtVersion->setVisible(true);
    if (Lobby* lobby = Lobby::getInstance())
        lobby->playTutorialStep8();
}

void PopupSetting::cbHideStart()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->resetTutorialStep8();
    // Covers a language change made without opening the tutorial or the history afterwards.
    reloadIconGame();
}

void PopupSetting::cbHideComplete()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->playTutorialStep9();
}

// Stops the tweens while the labels can still be found through their buttons, then disposes the
// language list and detaches the nodes.
void PopupSetting::teardown()
{
    for (auto& b : {btnSupport, btnTutorial, btnHistory})
        if (auto window = std::dynamic_pointer_cast<platform::Sprite>(b->getChildByName("window")))
            if (auto label = window->getChildByName("txt"))
                platform::Juggler::main().removeTweens(label.get());
    // The peg's slide and the arrow's turn last 0.1 s and may still be under way when the popup
    // closes.
    platform::Juggler::main().removeTweens(m_peg.get());
    platform::Juggler::main().removeTweens(m_arrow.get());
    if (compoLanguage)
        compoLanguage->dispose();
    // The tutorial may hold these on its overlay: they go from wherever they are.
    for (const platform::DisplayObjectPtr& c : std::initializer_list<platform::DisplayObjectPtr>{btnSwitchSound,
                                                compoLanguage,
                                                btnSignIO.root, btnTutorial, btnSupport})
        if (c)
            c->removeFromParent(true);
    initKeyLang.clear();
}

} // namespace mirvo::lobby
