/*
 * Builds a panel of sign-in choices: play now, Facebook, Google, a new account, or a switch to the
 * account form. initUI creates the buttons, reads from the lobby manifest which providers are on
 * and fixes the rows to suit. onUpdateLanguage then fills and fits the texts, using the icon
 * positions and provider flags that initUI left behind. initUI doesn't call it, so the caller has
 * to do so before the panel shows its texts.
 */
#include "lobby/popup/popuplogin/CompoOtherWayToLogin.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "lobby/FontsLobby.h"
#include "lobby/data/LobbyManifest.h"
#include "platform/runtime/Json.h"

#include <tuple>
#include <utility>

namespace mirvo::lobby {

using namespace loginui;

namespace {
constexpr QRectF GRID(30, 25, 1, 1);
constexpr double BUTTON_W = 421, BUTTON_H = 99;
} // namespace

CompoOtherWayToLogin::CompoOtherWayToLogin(IPreloader* hub)
    : preloader(hub), assetManager(hub ? hub->assetManager() : nullptr),
      m_button(kit::styles(28, 30, 30, Qt::white, "center", FontsLobby::fontUTMSwissCondensedBold)),
      m_title(kit::styles(22, 20, 20, Qt::white, "center", FontsLobby::fontUTMSwissCondensed)),
      m_account(kit::styles(25, 25, 25, QColor(0xFF, 0xA3, 0xA3), "center", FontsLobby::fontUTMSwissCondensed))
{
}

CompoOtherWayToLogin::~CompoOtherWayToLogin() = default;

// Gives 0, 1 or 2 from the flags stored by initUI, so it means something only after that call.
int CompoOtherWayToLogin::providersOn() const { return int(m_fbOn) + int(m_ggOn); }

// Apart from the Facebook label, no text is set here. The panel's width must be known by now,
// because the rows are centred once and not again on a language change.
void CompoOtherWayToLogin::initUI()
{
    const double w = groupWidth();
    auto text = [this](const QString& key) {
        ILanguageManager* t = preloader ? preloader->languageManager() : nullptr;
        return t ? t->textGame(key) : key;
    };
    _labelTitle = std::make_shared<platform::Label>();
    _labelTitle->setTouchable(false);
    _labelTitle->setY(15);
    addChild(_labelTitle);
    _labelAccount = std::make_shared<platform::Label>();
    _labelAccount->setTouchable(false);
    _labelAccount->setY(400);
    addChild(_labelAccount);

    auto button = [&](const QString& skin, double bw, double bh, std::optional<QRectF> grid, const QString& icon,
                      const TouchCallback& cb) { return addSkinButton(*this, assetManager, skin, bw, bh, grid, icon, cb); };
    _btnPlayNow = button("popup-login/btn-orange", BUTTON_W, BUTTON_H, GRID, "icon-play-now", onTouchedBtnPlayNow);
    _btnLoginFb = button("popup-login/btn-blue", BUTTON_W, BUTTON_H, GRID, "icon-facebook", onTouchedBtnLoginFb);
    _btnLoginGG = button("popup-login/btn-purple", BUTTON_W, BUTTON_H, GRID, "icon-google", onTouchedBtnLoginGG);
    _btnCreateNewAccount = button("popup-login/btn-red", 0, 0, std::nullopt, {}, onTouchedBtnCreateNewAccount);
    _btnAccountLogin = button("popup-login/btn-green", 255, 89, GRID, {}, onTouchedBtnSwitchToLogin);

    // The Facebook label keeps its first text and the Latin format.
    // Icons at the left end, 3 above the middle.
    auto placeIcon = [](SkinButton& b, double left) {
        // Buttons made with an empty icon name may have no icon to place.
        if (!b.icon)
            return;
        // An icon 59 high on a button 99 high lands at (99 - 59) / 2 - 3 = 17.
        b.icon->setPosition(left, (b.buttonHeight() - b.icon->height()) / 2 - 3);
    };
    placeIcon(*_btnPlayNow, 25);
    placeIcon(*_btnLoginFb, 38);
    placeIcon(*_btnLoginGG, 5);
    // The Facebook label keeps its first text and the Latin format; it starts after the icon.
    _btnLoginFb->label->setFormat(m_button.en);
    _btnLoginFb->label->setText(text("key_text_facebook"));
    {
        // Needs placeIcon to have run, as the label starts where the icon ends. An icon 60 wide at
        // x = 38 gives 104, leaving 421 - 104 - 20 = 297 for the text.
        const double left = _btnLoginFb->icon->x() + _btnLoginFb->icon->width() + 6;
        centreIn(*_btnLoginFb->label, left, 0, BUTTON_W - left - 20, BUTTON_H, 3);
    }

    // Provider layout, fixed for the panel's life.
    const QJsonObject config = LobbyManifest::get();
    // Stored in members because onUpdateLanguage counts the providers later, and must match the
    // rows chosen here even if the manifest has changed since.
    m_fbOn = platform::json::isTruthy(config.value("OpenFacebook"));
    m_ggOn = platform::json::isTruthy(config.value("OpenGoogle"));
    _btnLoginFb->setVisible(m_fbOn);
    _btnLoginGG->setVisible(m_ggOn);
    // Tops of the rows for one provider count. The value second matters only when both providers
    // are on; with none on, first and second merely place hidden buttons.
    struct Row {
        double playNow, first, second, create, login;
    };
    Row row;
    if (m_fbOn && m_ggOn)
        row = {55, 149, 244, 339, 463};
    else if (m_fbOn || m_ggOn)
        row = {86, 192, 192, 298, 441};
    else
        row = {120, 0, 0, 250, 430};
    auto centreX = [w](SkinButton& b, double top) { b.placeTopLeft((w - b.buttonWidth()) / 2, top); };
    centreX(*_btnPlayNow, row.playNow);
    centreX(*_btnLoginFb, row.first);
    // Google moves up to the first row when Facebook is off, so a lone provider sits at 192
    // whichever it is.
    centreX(*_btnLoginGG, m_fbOn ? row.second : row.first);
    centreX(*_btnCreateNewAccount, row.create);
    centreX(*_btnAccountLogin, row.login);
}

void CompoOtherWayToLogin::onUpdateLanguage()
{
    // Does nothing before initUI or after destroy, when the labels don't exist.
    if (!_btnPlayNow)
        return;
    ILanguageManager* t = preloader ? preloader->languageManager() : nullptr;
    auto text = [t](const QString& key) { return t ? t->textGame(key) : key; };
    // The Facebook label is left out on purpose of the fixed text and format it got in initUI;
    // adding it here would give it the current language's style.
    for (platform::Label* l : {_btnCreateNewAccount->label.get(), _btnPlayNow->label.get(),
                               _btnAccountLogin->label.get(), _btnLoginGG->label.get()})
        kit::applyStyles(*l, m_button);
    kit::applyStyles(*_labelTitle, m_title);
    kit::applyStyles(*_labelAccount, m_account);
    _labelTitle->setText(text("key_text_title_other_login"));
    _labelAccount->setText(text("key_text_account_exist"));
    _btnPlayNow->label->setText(text("key_text_play_now_uppercase"));
    _btnCreateNewAccount->label->setText(text("key_text_create_new_account"));
    _btnAccountLogin->label->setText(text("key_text_account_login"));
    _btnLoginGG->label->setText(text("key_text_sign_in_with_google"));

    const double raise = isKhmer() ? 13 : isMyanmar() ? 10 : 3;
    // Labels of the buttons with icons start after the icon.
    auto iconRoom = [](SkinButton& b) { return b.icon ? b.icon->x() + b.icon->width() + 6 : 20.0; };
    for (SkinButton* b : {_btnPlayNow.get(), _btnLoginGG.get()}) {
        // Keeps at least 20 free on the left even beside a narrow icon: one 5 wide at x = 5 would
        // give 16, which is raised to 20.
        const double left = std::max(20.0, iconRoom(*b));
        centreIn(*b->label, left, 0, b->buttonWidth() - left - 20, b->buttonHeight(), raise);
    }
    centreIn(*_btnCreateNewAccount->label, 20, 0, _btnCreateNewAccount->buttonWidth() - 40,
             _btnCreateNewAccount->buttonHeight(), raise);
    // Set before the fitting, which reads the scale back. At 0.8 a button 255 wide allows (255 -
    // 20) / 0.8 = 293.75 unscaled, drawn as 235.
    _btnAccountLogin->label->setScale(isPhilippine() ? 0.8 : 1);
    {
        platform::Label& l = *_btnAccountLogin->label;
        const double s = l.scaleX();
        l.setWordWrap(false);
        l.shrinkToFit((_btnAccountLogin->buttonWidth() - 20) / s, 0);
        l.setPosition((_btnAccountLogin->buttonWidth() - l.labelWidth() * s) / 2,
                      fitRaise(_btnAccountLogin->buttonHeight(), l.labelHeight() * s, raise));
    }

    // The two lines by language and by how many providers are on.
    const int on = providersOn();
    // These tops replace the 15 and 400 set in initUI. They follow the rows: with fewer providers
    // the title moves down and the account line moves up.
    double titleTop, accountTop;
    if (isKhmer())
        std::tie(titleTop, accountTop) = on == 2 ? std::pair{-5.0, 410.0} : on == 1 ? std::pair{5.0, 376.0} : std::pair{23.0, 350.0};
    else if (isMyanmar())
        std::tie(titleTop, accountTop) = on == 2 ? std::pair{-3.0, 412.0} : on == 1 ? std::pair{10.0, 379.0} : std::pair{25.0, 350.0};
    else
        std::tie(titleTop, accountTop) = on == 2 ? std::pair{0.0, 416.0} : on == 1 ? std::pair{15.0, 386.0} : std::pair{30.0, 356.0};
    const double w = groupWidth();
    // Each line is a box of the panel's width less 40, 60 high; the text is centred in it.
    auto placeLine = [w](platform::Label& l, double top) {
        // Wrapping goes off first so that the text is measured and shrunk as a single line. A
        // label 30 high in a box at 416 ends up at 416 + (60 - 30) / 2 = 431.
        l.setWordWrap(false);
        l.shrinkToFit(w - 40, 0);
        l.setPosition((w - l.labelWidth()) / 2, top + (60 - l.labelHeight()) / 2);
    };
    placeLine(*_labelTitle, titleTop);
    placeLine(*_labelAccount, accountTop);
}

// The loops walk over pointers to the members, so reset clears the members themselves and not
// copies. Null entries are skipped, which lets a second call, or one before initUI, pass without
// effect on the widgets.
void CompoOtherWayToLogin::destroy()
{
    for (auto* b : {&_btnPlayNow, &_btnLoginFb, &_btnLoginGG, &_btnCreateNewAccount, &_btnAccountLogin})
        if (*b) {
            (*b)->removeFromParent(true);
            b->reset();
        }
    for (auto* l : {&_labelTitle, &_labelAccount})
        if (*l) {
            (*l)->removeFromParent(true);
            l->reset();
        }
    // Empty styles let go of the formats the panel held; initUI doesn't make them again, as they
    // come from the constructor.
    m_button = kit::Styles{};
    m_title = kit::Styles{};
    m_account = kit::Styles{};
}

} // namespace mirvo::lobby
