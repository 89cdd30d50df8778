/*
 * Shows the full-screen login popup: a panel area switching between the ways to sign in, the
 * name-and-password form and registration, surrounded by language flags, terms link and service
 * button. build() creates everything once, and retext() then fills in and places the texts, again
 * after each language change. Sign-in requests go to a shared SignInFlow that the panel callbacks
 * hold, so they do not depend on the popup's life. Handlers that capture the popup itself pass
 * through m_guard. Closing announces a changed language, and teardown() stops the flow and the
 * logo before releasing the pieces.
 */
#include "lobby/popup/popuplogin/PopupLogin.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/FontsLobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/ILobbyHost.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/kit/ServerData.h"
#include "lobby/popup/popuplogin/CompoLoginByUsernamePassword.h"
#include "lobby/popup/popuplogin/CompoOtherWayToLogin.h"
#include "lobby/popup/popuplogin/CompoRegister.h"
#include "lobby/popup/popuplogin/SignInFlow.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Json.h"

#include <algorithm>

namespace mirvo::lobby {

using namespace loginui;
using K = JsonKeys;

namespace {
constexpr double LOGO_FPS = 25;

// The picture multiplied by the tint colour, as a tinted image draws.
platform::TexturePtr tinted(const platform::TexturePtr& t, QColor tint)
{
    if (!t)
        return nullptr;
    // The conversion yields an image of its own, so the source texture keeps its colours. Channels
    // are scaled by tint / 255 with integer division: 200 under a tint of 128 becomes 25600 / 255
    // = 100. Alpha stays as it is, and since a tint never raises a channel, the premultiplied rule
    // that no colour exceeds alpha still holds.
    QImage img = t->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(qRed(c) * tint.red() / 255, qGreen(c) * tint.green() / 255, qBlue(c) * tint.blue() / 255,
                            qAlpha(c));
        }
    }
    return platform::Texture::fromImage(img);
}
const QColor FLAG_GREY(0x80, 0x80, 0x80);
// Room between the service button and the terms texts.
constexpr double SERVICE_GAP = 8;

// Per-language offsets of the shell's texts (x from the screen centre,
// bottoms above the screen bottom).
struct LangPlace {
    double serviceY, termsX, termsBottom, linkX, linkBottom, underlineRaise, languageY, backY;
};
// Khmer, Myanmar and Philippine have rows of their own; the other languages, Vietnamese and
// English among them, share the last. A termsX of -265 centres the text 265 left of the screen's
// middle, and a termsBottom of 64 ends it 64 above the bottom edge. The values follow the order of
// the struct's fields.
LangPlace placeFor()
{
    if (isKhmer())
        return {-16, -265, 60, -265, 16, 12, -5, -10};
    if (isMyanmar())
        return {-9, -200, 67, -200, 23, 10, 5, -7};
    if (isPhilippine())
        return {-3, -225, 64, -225, 22, 0, 20, 0};
    return {-3, -265, 64, -265, 22, 0, 20, 0};
}
} // namespace

PopupLogin::PopupLogin(IPreloader* hub, PopupManager* manager)
    : ContentGeneral(hub, manager),
      m_service(kit::styles(26, 26, 26, Qt::white, "center", FontsLobby::fontUTMSwissCondensedBold)),
      m_language(kit::styles(28, 28, 28, Qt::white, "left", FontsLobby::fontUTMSwissCondensedBold)),
      m_terms(kit::styles(26, 26, 26, Qt::white, "center", FontsLobby::fontUTMSwissCondensed)),
      m_link(kit::styles(26, 26, 26, QColor(0xFF, 0xF0, 0x00), "left", FontsLobby::fontUTMSwissCondensed)),
      m_back(kit::styles(20, 20, 20, Qt::white, "left", FontsLobby::fontUTMSwissCondensed)),
      m_version(kit::format(FontsLobby::fontUTMSwissCondensed, 23, QColor(0xC2, 0xC2, 0xC2)))
{
    build();
}

// Without a language manager the key itself is shown, so labels still have something to measure.
QString PopupLogin::text(const QString& key) const { return languageManager ? languageManager->textGame(key) : key; }

void PopupLogin::build()
{
    AppInfo& app = AppInfo::getInstance();
    // Kept for cbHideStart(), which compares the language at closing with this one.
    initKeyLang = app.getKeyLanguage();

    // The own layer, above everything the Lobby shows.
    ILobbyHost* host = popupManager ? popupManager->host() : nullptr;
    _subPopupManager = std::make_shared<PopupManager>(preloader, host);
    app.scaleToScreen(*_subPopupManager);
    // The layer goes onto the host when that is a display container, otherwise beside the main
    // manager under its parent. With neither it exists but is not on display.
    if (auto* lobbyRoot = dynamic_cast<platform::DisplayObjectContainer*>(host))
        lobbyRoot->addChild(_subPopupManager);
    else if (popupManager && popupManager->parent())
        popupManager->parent()->addChild(_subPopupManager);
    // shared_from_this() requires that the manager is already owned by a shared_ptr; it throws
    // otherwise.
    std::shared_ptr<PopupManager> main =
        popupManager ? std::static_pointer_cast<PopupManager>(popupManager->shared_from_this()) : nullptr;
    // The flow must exist before buildPanels(), whose callbacks copy this pointer.
    m_flow = std::make_shared<SignInFlow>(preloader, main, _subPopupManager);

    id = K::ID_POPUP_LOGIN;
    isShowTitle = false;
    const QPointF size = app.getPointPositionToScreen(1280, 720);
    _sizePopup = QSizeF(size.x(), size.y());
    const double W = _sizePopup.width(), H = _sizePopup.height();
    liftSeconds = 0; // the frame jumps above the keyboard
    // Moves the top left corner back by half the size, so the popup is centred on its parent's
    // origin, then lifts it by 10.
    setPosition(-W / 2, -H / 2 - 10);
    _isEnabledOtherWayLogin = true;
    _isOpenRegister = false;

    background = image(assetManager, "LoadingScene_BackGround", std::nullopt, W, H);
    addChild(background);

    std::vector<platform::TexturePtr> frames =
        assetManager ? assetManager->getTextures("LoadingScene_SpineLogo_") : std::vector<platform::TexturePtr>{};
    // With no frames there is no logo and the pointer stays null, which teardown() checks for.
    if (!frames.empty()) {
        logo = std::make_shared<platform::MovieClip>(frames, LOGO_FPS);
        logo->setTouchable(false);
        logo->alignPivot();
        logo->setPosition(app.getPointPositionToScreen(640, 0).x() - 273, H - 264.5);
        // The juggler drives the frames, so teardown() has to take the clip out again.
        platform::Juggler::main().add(logo->asAnimatable());
        addChild(logo);
    }

    // Content panel: its bottom-left corner at (W/2 + 22, H - 26).
    contentPanel = std::make_shared<platform::LayoutGroup>();
    // The panel takes its size from its picture. The three sub-panels and the language row copy
    // that size, so this has to be settled before they are built.
    auto contentSkin = image(assetManager, "popup-login/login-bg-content");
    contentPanel->setSize(contentSkin->width(), contentSkin->height());
    contentPanel->setBackgroundSkin(contentSkin);
    contentPanel->setPosition(W / 2 + 22, H - 26 - contentSkin->height());

    btnClose = image(assetManager, "btnClose");
    btnClose->alignPivot();
    // The scale is set before the position, which is worked out from the button's width and
    // height.
    btnClose->setScale(0.8);
    btnClose->setPosition(contentPanel->x() + contentPanel->groupWidth() - btnClose->width() / 2,
                          app.getPointPositionToScreen(0, 8).y() + btnClose->height() / 2);
    ButtonUtils::addTouchEffect(btnClose, m_guard.wrap([this](platform::TouchEvent&) {
                                    if (popupManager)
                                        popupManager->hidePopup();
                                }),
                                0.8);

    // Added this early so that the texts it receives further down are drawn beneath the service
    // button and the content panel.
    layerText = std::make_shared<platform::Sprite>();
    addChild(layerText);

    btnService = std::make_shared<SkinButton>(assetManager, "popup-login/btn-purple", 200, 80, QRectF(30, 25, 1, 1));
    // On a screen 1280 wide the centre falls at 640 - 522 = 118, so the 200-wide button spans 18
    // to 218. Its bottom edge is 52 above the screen's.
    btnService->setPosition(W / 2 - 100 - 422, H - 52 - 40); // its centre
    btnService->setIcon(assetManager, "icon-services");
    btnService->icon->setPosition(14, (80 - btnService->icon->height()) / 2);
    ButtonUtils::addTouchEffect(btnService, m_guard.wrap([this](platform::TouchEvent&) { onTouchService(); }));
    addChild(btnService);

    addChild(contentPanel);
    buildPanels();
    buildLanguageRow();

    backBar = std::make_shared<platform::LayoutGroup>();
    backBar->setSize(355, 34);
    backBar->setBackgroundSkin(image(assetManager, "popup-login/login-bg-back-to-other-way", std::nullopt, 355, 34));
    backBar->setPosition(contentPanel->x() + 30, 85);
    auto prev = image(assetManager, "popup-login/login-icon-prev");
    prev->setTouchable(false);
    prev->setPosition(10, (34 - prev->height()) / 2);
    backBar->addChild(prev);
    labelBack = std::make_shared<platform::Label>();
    labelBack->setTouchable(false);
    backBar->addChild(labelBack);
    // Stays hidden while the first panel shows; openChange() brings it in and backToOtherWays()
    // fades it out.
    backBar->setVisible(false);
    ButtonUtils::addTouchEffect(backBar, m_guard.wrap([this](platform::TouchEvent&) { backToOtherWays(); }));
    addChild(backBar);
    // Added after the content panel and the language row although it was made earlier: it sits in
    // the row's right corner and must lie on top of it to receive taps.
    addChild(btnClose);

    labelVersion = std::make_shared<platform::Label>(app.infoUpdateVersion());
    labelVersion->setFormat(m_version);
    labelVersion->setTouchable(false);
    layerText->addChild(labelVersion);
    labelAgree = std::make_shared<platform::Label>();
    labelAgree->setTouchable(false);
    layerText->addChild(labelAgree);
    linkGroup = std::make_shared<platform::LayoutGroup>();
    labelLink = std::make_shared<platform::Label>(); // takes the tap for its group
    linkGroup->addChild(labelLink);
    // The length of 10 is provisional; retext() fits the line to the link's text.
    linkUnderline = std::make_shared<platform::Quad>(10, 1, QColor(0xFF, 0xF0, 0x00));
    linkUnderline->setTouchable(false);
    linkGroup->addChild(linkUnderline);
    ButtonUtils::addTouchEffect(linkGroup, m_guard.wrap([this](platform::TouchEvent&) { onTouchTerms(); }));
    layerText->addChild(linkGroup);

    // Has to come last, as it styles and measures the labels created above and passes the language
    // on to all three panels.
    retext();
    doneInit = true;
}

void PopupLogin::buildPanels()
{
    const double w = contentPanel->groupWidth(), h = contentPanel->groupHeight();
    std::shared_ptr<SignInFlow> flow = m_flow;
    // The callbacks that report errors or hide popups hold the main manager weakly: they do not
    // prolong its life and do nothing once it is gone.
    std::weak_ptr<PopupManager> mainWeak =
        popupManager ? std::static_pointer_cast<PopupManager>(popupManager->shared_from_this()) : nullptr;
    // Requests go to the flow, which outlives the popup while they run.
    auto playNow = [flow](platform::TouchEvent&) { flow->playNow(); };
    auto facebook = [flow](platform::TouchEvent&) { flow->signInWithFacebook(); };
    auto google = [flow](platform::TouchEvent&) { flow->signInWithGoogle(); };
    auto showError = [mainWeak](const QString& message) {
        if (auto main = mainWeak.lock())
            main->showNotifyError(message);
    };
    // These two switch panels and so capture the popup itself. That is why they are wrapped,
    // unlike the callbacks above, which hold just the flow or a weak pointer.
    auto create = m_guard.wrap([this](platform::TouchEvent&) { openRegister(); });
    auto switchToLogin = m_guard.wrap([this](platform::TouchEvent&) { openLoginByUserPass(); });

    _compoOtherWay = std::make_shared<CompoOtherWayToLogin>(preloader);
    _compoOtherWay->setSize(w, h);
    _compoOtherWay->onTouchedBtnPlayNow = playNow;
    _compoOtherWay->onTouchedBtnLoginFb = facebook;
    _compoOtherWay->onTouchedBtnLoginGG = google;
    _compoOtherWay->onTouchedBtnCreateNewAccount = create;
    _compoOtherWay->onTouchedBtnSwitchToLogin = switchToLogin;
    // Each panel has its size and callbacks before initUI() runs; keep to that order when adding a
    // callback.
    _compoOtherWay->initUI();
    contentPanel->addChild(_compoOtherWay);

    _compoLogin = std::make_shared<CompoLoginByUsernamePassword>(preloader);
    _compoLogin->setSize(w, h);
    _compoLogin->onTouchedBtnPlayNow = playNow;
    _compoLogin->onTouchedBtnLoginFb = facebook;
    _compoLogin->onTouchedBtnLoginGG = google;
    _compoLogin->onTouchedBtnCreateNewAccount = create;
    _compoLogin->onLoginWithUserPass = [flow](const QString& user, const QString& pass) {
        flow->signInWithUserPass(user, pass);
    };
    _compoLogin->onShowError = showError;
    _compoLogin->initUI();
    // The login and register panels are built at once but start hidden, so switching later is a
    // matter of alpha and visibility, with nothing to create.
    _compoLogin->setVisible(false);
    contentPanel->addChild(_compoLogin);

    _compoRegister = std::make_shared<CompoRegister>(preloader, _subPopupManager);
    _compoRegister->setSize(w, h);
    _compoRegister->onTouchedBtnPlayNow = playNow;
    _compoRegister->onShowError = showError;
    _compoRegister->onHide = [mainWeak] {
        if (auto main = mainWeak.lock())
            main->hideAllPopup();
    };
    _compoRegister->onCallBackApiFailed = [flow](int code) { flow->onCallBackApiFailed(code); };
    // A completed registration hands its credentials to the flow, which carries on with the
    // sign-in, so the player does not type them again.
    _compoRegister->onSignedUp = [flow](const QString& nn, const QString& pw, const QString& typed) {
        flow->completeUserPassSignIn(nn, pw, typed, false);
    };
    _compoRegister->initUI();
    _compoRegister->setVisible(false);
    contentPanel->addChild(_compoRegister);
}

void PopupLogin::buildLanguageRow()
{
    AppInfo& app = AppInfo::getInstance();
    languageRow = std::make_shared<platform::LayoutGroup>();
    languageRow->setSize(contentPanel->groupWidth(), 110);
    languageRow->setPosition(contentPanel->x(), 0);
    labelLanguage = std::make_shared<platform::Label>();
    labelLanguage->setTouchable(false);
    languageRow->addChild(labelLanguage);
    // The order here is the flags' order from left to right, and the position in the list is the
    // index that onTouchFlag() receives.
    _dataLang = {{"icon-vi", app.LANG_CODE_VIETNAM()},
                 {"icon-eng", app.LANG_CODE_ENGLISH()},
                 {"icon-ph", app.LANG_CODE_PHILIPPINES()},
                 {"icon-km", app.LANG_CODE_KHMER()},
                 {"icon-my", app.LANG_CODE_MYANMAR()}};
    double centre = 0;
    for (size_t i = 0; i < _dataLang.size(); ++i) {
        auto flag = image(assetManager, _dataLang[i].icon);
        flag->alignPivot();
        const double fw = flag->width();
        // The first flag's left edge is at 230; each later one starts 30 to the right of the
        // previous centre. Flags 40 wide get centres 250, 300 and 350, with gaps of 10. A flag
        // wider than 60 would reach under its right neighbour.
        centre = i == 0 ? 230 + fw / 2 : centre + fw / 2 + 30;
        flag->setPosition(centre, 10 + flag->height() / 2);
        const int index = int(i);
        ButtonUtils::addTouchEffect(flag, m_guard.wrap([this, index](platform::TouchEvent&) { onTouchFlag(index); }));
        languageRow->addChild(flag);
        _dataLang[i].control = flag;
        // Both versions are prepared once here, so that a language change merely swaps textures
        // and does not repeat the pixel loop.
        _dataLang[i].white = kit::texture(assetManager, _dataLang[i].icon);
        _dataLang[i].grey = tinted(_dataLang[i].white, FLAG_GREY);
    }
    tintFlags();
    addChild(languageRow);
}

// The current language's flag keeps its colours and the others turn grey. Call it after the
// language key has been set, because it reads the key from AppInfo.
void PopupLogin::tintFlags()
{
    const QString current = AppInfo::getInstance().getKeyLanguage();
    for (Flag& f : _dataLang) {
        f.tinted = f.code != current;
        // The state above is recorded even for a flag without a picture; just the texture swap is
        // skipped.
        if (f.control && f.white)
            f.control->setTexture(f.tinted ? f.grey : f.white);
    }
}

// --- re-texting ---------------------------------------------------------------------

void PopupLogin::onUpdateLanguage(platform::Event*) { retext(); }

void PopupLogin::retext()
{
    // This is also the callback that ends a language reload, so the flags accept taps again from
    // here. It is cleared before the early return below.
    _isBusyLoadAsset = false;
    // teardown() resets the panel together with the labels, so this one check stands for all of
    // them.
    if (!contentPanel)
        return;
    // Styles are applied afresh before any text is measured: fitting the previous language may
    // have left a label smaller, as the back label's loop below does, and the new text should
    // start from the full size.
    kit::applyStyles(*btnService->label, m_service);
    kit::applyStyles(*labelAgree, m_terms);
    kit::applyStyles(*labelLink, m_link);
    kit::applyStyles(*labelLanguage, m_language);
    kit::applyStyles(*labelBack, m_back);
    labelVersion->setFormat(m_version);
    btnService->label->setText(text("key_text_service"));
    labelAgree->setText(text("key_text_login_to_agree"));
    labelLink->setText(text("key_text_register_agreement"));
    labelLanguage->setText(text("key_text_language_login"));
    labelBack->setText(text("key_text_back_to_other_login"));

    const double W = _sizePopup.width(), H = _sizePopup.height();
    const LangPlace p = placeFor();
    {
        SkinButton& b = *btnService;
        // The text gets the room between the icon and a right margin of 12. With a 40-wide icon at
        // 14, left is 60 and 200 - 60 - 12 = 128 remain; a text of 100 is centred in that at 74.
        const double left = b.icon->x() + b.icon->width() + 6;
        platform::Label& l = *b.label;
        l.setWordWrap(false);
        l.shrinkToFit(b.buttonWidth() - left - 12, 0);
        l.setPosition(left + (b.buttonWidth() - left - 12 - l.labelWidth()) / 2,
                      fitRaise(b.buttonHeight(), l.labelHeight(), -(p.serviceY + 3)));
    }
    labelVersion->setPosition(btnService->x() - 5 - labelVersion->labelWidth() / 2, H - 20 - labelVersion->labelHeight());
    labelAgree->setWordWrap(false);
    labelAgree->shrinkToFit(W / 2 - 40, 0);
    // On a screen 1280 wide a 340-wide text with termsX -265 is centred at 375 and starts at 205.
    labelAgree->setPosition(W / 2 + p.termsX - labelAgree->labelWidth() / 2, H - p.termsBottom - labelAgree->labelHeight());
    labelLink->setWordWrap(false);
    labelLink->shrinkToFit(W / 2 - 40, 0);
    labelLink->setPosition(0, 0);
    // The line is 2 shorter than the text at each end, and at least 1 wide so that an empty text
    // does not give a zero or negative width.
    linkUnderline->setWidth(std::max(1.0, labelLink->labelWidth() - 4));
    linkUnderline->setPosition(2, labelLink->labelHeight() - 4 - p.underlineRaise);
    linkGroup->setSize(labelLink->labelWidth(), labelLink->labelHeight()); // the whole link takes the tap
    linkGroup->setPosition(W / 2 + p.linkX - labelLink->labelWidth() / 2, H - p.linkBottom - labelLink->labelHeight());
    // A long text centred on its place would reach under the service button
    // (Vietnamese): it starts clear of the button's right edge instead.
    const double clear = btnService->getBounds(this).right() + SERVICE_GAP;
    // The text layer sits at the popup's origin, so both values are in the same coordinates. For
    // the 1280-wide example the button ends at 218, clear is 226, and the text that would start at
    // 205 moves to 226.
    if (labelAgree->x() < clear)
        labelAgree->setX(clear);
    if (linkGroup->x() < clear)
        linkGroup->setX(clear);

    labelLanguage->setWordWrap(false);
    labelLanguage->shrinkToFit(210, 0);
    // The right edge stays at 150 whatever the language, so the text grows to the left, away from
    // the flags. Its middle is at 16 + languageY: with 20 a label 30 high starts at 21, while
    // Khmer's -5 would give -4 and is held at 0.
    labelLanguage->setPosition(150 - labelLanguage->labelWidth(),
                               std::max(0.0, 36 + p.languageY - 20 - labelLanguage->labelHeight() / 2));
    labelBack->setWordWrap(false);
    labelBack->shrinkToFit(355 - 50, 0);
    // A tall script's glyphs must stay inside the 34-unit bar: smaller until they do.
    while (labelBack->inkBounds().height() > 34 - 10 && labelBack->format().size > 12)
        labelBack->setFontSize(labelBack->format().size - 1);
    // Measured after the loop, because the ink changes with the font size.
    const QRectF ink = labelBack->inkBounds();
    // Keeps the ink 5 clear of the bar's top and bottom: ink from 4 to 26 allows a y from 1 to 3.
    // std::clamp needs its lower bound to be no greater than the upper, which holds for ink up to
    // 24 high, so the loop's 34 - 10 and the two margins of 5 must change together.
    labelBack->setPosition(44, std::clamp(fitRaise(34, labelBack->labelHeight(), -p.backY), 5 - ink.top(),
                                          34 - 5 - ink.bottom()));

    // The panels hold texts of their own and are told last, once the shared frame is in place.
    _compoOtherWay->onUpdateLanguage();
    _compoLogin->onUpdateLanguage();
    _compoRegister->onUpdateLanguage();
}

// --- panel switching ------------------------------------------------------------------

void PopupLogin::openRegister()
{
    // Both flags are set before openChange(), which picks the panel to show by _isOpenRegister.
    _isEnabledOtherWayLogin = false;
    _isOpenRegister = true;
    openChange();
}

void PopupLogin::openLoginByUserPass()
{
    _isEnabledOtherWayLogin = false;
    _isOpenRegister = false;
    openChange();
}

void PopupLogin::openChange()
{
    std::weak_ptr<CompoOtherWayToLogin> other = _compoOtherWay;
    // The panel is hidden when its fade ends, not merely transparent. The callback holds it weakly
    // because teardown() may have released it by then.
    fade(_compoOtherWay, 0, [other] {
        if (auto o = other.lock())
            o->setVisible(false);
    });
    platform::DisplayObjectPtr target = _isOpenRegister ? platform::DisplayObjectPtr(_compoRegister)
                                                        : platform::DisplayObjectPtr(_compoLogin);
    // Registration can also be opened from the login form. That form is then hidden at once, and
    // its running fade is removed so that it stops writing to it.
    if (_isOpenRegister) {
        platform::Juggler::main().removeTweens(_compoLogin.get());
        _compoLogin->setVisible(false);
    }
    // Alpha goes to 0 before the panel becomes visible, otherwise it could appear at full strength
    // before the fade starts.
    target->setAlpha(0);
    target->setVisible(true);
    fade(target, 1);
    backBar->setAlpha(0);
    backBar->setVisible(true);
    fade(backBar, 1);
}

void PopupLogin::backToOtherWays()
{
    _isEnabledOtherWayLogin = true;
    // Picked while _isOpenRegister still names the panel on show; the flag is cleared once the
    // fade has ended.
    platform::DisplayObjectPtr current = _isOpenRegister ? platform::DisplayObjectPtr(_compoRegister)
                                                         : platform::DisplayObjectPtr(_compoLogin);
    std::weak_ptr<platform::DisplayObject> weakCurrent = current;
    // This callback also writes a member of the popup, so it needs the guard as well as the weak
    // pointer. The one for the bar below touches just the bar.
    fade(current, 0, m_guard.wrap([this, weakCurrent] {
             if (auto c = weakCurrent.lock())
                 c->setVisible(false);
             _isOpenRegister = false;
         }));
    std::weak_ptr<platform::DisplayObject> bar = backBar;
    fade(backBar, 0, [bar] {
        if (auto b = bar.lock())
            b->setVisible(false);
    });
    _compoOtherWay->setAlpha(0);
    _compoOtherWay->setVisible(true);
    fade(_compoOtherWay, 1);
}

// --- flags, terms, service -------------------------------------------------------------

void PopupLogin::onTouchFlag(int index)
{
    // A second tap is ignored while a reload runs, so two languages cannot load over each other;
    // retext() lifts the block.
    if (_isBusyLoadAsset || index < 0 || index >= int(_dataLang.size()))
        return;
    AppInfo& app = AppInfo::getInstance();
    // Checked before anything changes, so a refused switch leaves the language, the saved setting
    // and the flags as they were.
    if (!app.isNetwork) {
        if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
            notify->showNotifyAccept(languageManager ? languageManager->textGeneral("CheckInternet")
                                                     : QStringLiteral("CheckInternet"),
                                     {});
        return;
    }
    const QString code = _dataLang[size_t(index)].code;
    if (code == app.getKeyLanguage())
        return;
    // The key has to be set first: saving, tintFlags() and the later retext() all work from the
    // current language.
    app.setKeyLanguage(code);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
    tintFlags();
    _isBusyLoadAsset = true;
    // With nothing to load, retext() runs directly. It also clears the busy flag set just above,
    // which would otherwise block the flags for good.
    if (!languageManager) {
        retext();
        return;
    }
    // The texts change when the reload calls back. Until then the flags already show the new
    // choice while the labels keep the old language.
    languageManager->reloadAssetLanguage(m_guard.wrap([this] { retext(); }), QStringLiteral("Lobby"));
}

void PopupLogin::onTouchTerms()
{
    AppInfo& app = AppInfo::getInstance();
    const QJsonObject config = preloader ? preloader->getConfigData() : QJsonObject();
    // The language's own terms, else the common ones; an address that fails
    // the one address check is never handed to the opener.
    const QString perLanguage = config.value("PRIVACY_LINK").toObject().value(app.getKeyLanguage()).toString();
    const QString common = config.value("OUT_LINK").toObject().value("LinkPrivacy").toString();
    // The first address that is not empty decides. If it fails the check, nothing opens and the
    // common address is not tried in its place.
    for (const QString& url : {perLanguage, common})
        if (!url.isEmpty()) {
            if (kit::isOpenableLink(url))
                app.openUrl(url, QStringLiteral("_blank"));
            return;
        }
}

void PopupLogin::onTouchService()
{
    // Opened on the popup's own layer, so it appears over the login popup and does not go through
    // the main manager.
    if (_subPopupManager)
        _subPopupManager->showPopupService();
}

// --- soft keyboard -----------------------------------------------------------------------

bool PopupLogin::watchesKeyboardPoint()
{
    // A visible registration form supplies the point; in every other case the login form does,
    // even while it is hidden. Once teardown() has released both, the answer is false.
    if (_compoRegister && _compoRegister->visible())
        setKeyboardPoint(_compoRegister->setPosYInputActiveKeyBoard());
    else if (_compoLogin)
        setKeyboardPoint(_compoLogin->setPosYInputActiveKeyBoard());
    else
        return false;
    return true;
}

// --- closing ------------------------------------------------------------------------------

void PopupLogin::cbHideStart()
{
    ContentGeneral::cbHideStart();
    // Compared with the language at opening, so a player who switches away and back again triggers
    // neither the broadcast nor the reload.
    if (AppInfo::getInstance().getKeyLanguage() == initKeyLang)
        return;
    // The broadcast needs a stage to start from. Without one it is skipped, and the request for
    // the game list below is still sent.
    if (platform::DisplayObject* root = stage())
        root->broadcastEventWith(UPDATE_LANGUAGE);
    dispatchEventWith(QStringLiteral("getListGameAll"), true, QVariantMap{{"isReload", true}});
}

void PopupLogin::cbHideComplete()
{
    if (_subPopupManager)
        _subPopupManager->hideWaiting(true, false);
    ContentGeneral::cbHideComplete();
}

void PopupLogin::teardown()
{
    // The flow may live on in callbacks and running requests after this, so it is told to stop
    // listening before the pieces go.
    if (m_flow)
        m_flow->stopListening();
    if (logo) {
        // The juggler has its own hold on the clip, so resetting the pointer alone would leave the
        // animation running.
        platform::Juggler::main().remove(logo->asAnimatable().get());
        logo.reset();
    }
    // Each panel is destroyed while it is still held here, and the pointers are dropped
    // afterwards.
    if (_compoOtherWay)
        _compoOtherWay->destroy();
    if (_compoLogin)
        _compoLogin->destroy();
    if (_compoRegister)
        _compoRegister->destroy();
    _compoOtherWay.reset();
    _compoLogin.reset();
    _compoRegister.reset();
    // The busy overlay never outlives the popup (the base frees the layer).
    if (_subPopupManager)
        _subPopupManager->hideWaiting(true, false);
    // Releases the flag pictures along with both textures kept for each.
    _dataLang.clear();
    background.reset();
    btnClose.reset();
    layerText.reset();
    btnService.reset();
    // From here on retext() returns early, so a late language event does not reach the released
    // labels.
    contentPanel.reset();
    languageRow.reset();
    labelLanguage.reset();
    backBar.reset();
    labelBack.reset();
    labelVersion.reset();
    labelAgree.reset();
    labelLink.reset();
    linkGroup.reset();
    linkUnderline.reset();
    m_service = kit::Styles{};
    m_language = kit::Styles{};
    m_terms = kit::Styles{};
    m_link = kit::Styles{};
    m_back = kit::Styles{};
    m_version.reset();
}

} // namespace mirvo::lobby
