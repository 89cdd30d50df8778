/*
 * Runs one reusable modal box from message to button tap. The showNotify functions all go through
 * showForm, which stores the callbacks and the form, calls show() to refresh the language and
 * start the opening tween, and then puts its own button texts over the standard ones. Taps are
 * dropped while that tween runs; later ones reach runThenHide, which runs the stored callback and
 * hides the box unless a new message came up. The tween sits in the application-wide juggler, so
 * it has to be taken out before it is reused and when the box goes away.
 */
#include "game/popups/PopupNotify.h"

#include "general/state/AppInfo.h"
#include "game/popups/NotifyArt.h"
#include "general/widgets/PlaceholderArt.h"
#include "general/contract/ILanguageManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Texture.h"
#include "platform/display/Touch.h"
#include "platform/display/Transitions.h"

#include <QLocale>

#include <numbers>

namespace mirvo {

using platform::TouchPhase;

namespace {
constexpr double CONTENT_WIDTH = 563;
constexpr double CONTENT_HEIGHT = 300;
// Measured from the top of the content area, which starts 85 down the panel. The buttons thus sit
// 50 below the content's lower edge, at 435 of the panel's 470.
constexpr double BUTTON_Y = 350;
constexpr double SHOW_TIME = 0.4;
constexpr double RETRY_DELAY_MS = 1000;

platform::TextFormatPtr textFormat(const QString& font)
{
    platform::TextFormat f;
    f.font = font;
    f.size = 28;
    f.color = Qt::white;
    return platform::makeTextFormat(f);
}

// Runs a one-shot callback: it is forgotten before it runs, so it may set
// the next one.
void runOnce(IPopupNotify::Callback& slot)
{
    if (!slot)
        return;
    auto cb = std::move(slot);
    // Moving from a callback does not promise to leave it empty, so the slot is cleared
    // explicitly.
    slot = nullptr;
    cb();
}
} // namespace

const QStringList& PopupNotify::publishedTextureNames()
{
    // Every name here needs a branch in NotifyArt::draw; without one, the texture becomes an
    // invisible single pixel.
    static const QStringList names{"bgPopup",   "patternPopup", "btnGreen",  "btnRed",      "bgContent",
                                   "btnClose",  "bgTitle",      "notify_en", "notify_ph",   "notify_km",
                                   "notify_my", "notify_vi",    "loadingIcon", "icon_buy_now", "popup-light"};
    return names;
}

PopupNotify::PopupNotify(IPreloader* hub, ILanguageManager* languages, platform::AssetManager* assets)
    : preloader(hub), languageManager(languages), assetManager(assets),
      m_formatEn(textFormat(QStringLiteral("Angkor"))), m_formatKm(textFormat(QStringLiteral("KhmerOS"))),
      m_formatMy(textFormat(QStringLiteral("Angkor"))), m_formatVi(textFormat(QStringLiteral("UTM Helve")))
{
    // The order matters: build() fetches textures by name, so they must be published first, and
    // hide() uses the panel and the tween that build() creates.
    publishArt(*assetManager);
    build();
    hide();
}

PopupNotify::~PopupNotify()
{
    // The juggler outlives the box, and the tween's completion handler holds a bare pointer to the
    // box. Removing the tween keeps that handler from running on a destroyed object.
    if (m_tweenPopup)
        platform::Juggler::main().remove(m_tweenPopup.get());
}

void PopupNotify::publishArt(platform::AssetManager& assets)
{
    // One texture per name, made once; every show switches between them.
    // Drawn once, by workers where the shell keeps the pictures (later starts
    // read them back), and taken when the box first uses it.
    for (const QString& name : publishedTextureNames()) {
        // The returned list is searched for the exact name, so a texture whose name is merely
        // similar does not count as published.
        if (assets.getTextureNames(name).contains(name))
            continue;
        // The name is captured by value because the drawing may run after this loop has moved on.
        auto picture = PlaceholderArt::keptPictureAhead("NotifyArt/" + name,
                                                        reinterpret_cast<const void*>(&NotifyArt::draw),
                                                        [name] { return NotifyArt::draw(name); });
        assets.addTextureDeferred(name, [picture] { return platform::Texture::fromImage(picture()); });
    }
}

ButtonUtilsPtr PopupNotify::makeButton(const QString& texture, void (PopupNotify::*onTap)())
{
    // The shared touch feedback gives the press and the click sound on every
    // tap; whether the tap counts is decided by the box.
    auto b = std::make_shared<ButtonUtils>(assetManager->getTexture(texture), ButtonUtils::TYPE_HAS_TEXT_FIELD,
                                           QString());
    // A starting format only: refreshLanguage() applies the current language's format to the
    // accept and cancel texts at every show.
    b->textField()->setFormat(*m_formatEn);
    b->textField()->setTouchable(false);
    // The handler keeps a bare pointer to the box, which is fine as long as the button does not
    // outlive it.
    b->setOnTouchCallback([this, onTap](platform::TouchEvent&) { (this->*onTap)(); });
    return b;
}

void PopupNotify::build()
{
    const QPointF corner = AppInfo::getInstance().getPointPositionToScreen(1280, 720);
    overlay = std::make_shared<platform::Quad>(corner.x(), corner.y(), Qt::black);
    overlay->setAlpha(0.8);
    addChild(overlay);

    layoutgroup = std::make_shared<platform::LayoutGroup>();
    layoutgroup->setSize(widthPopup, heightPopup + 30);
    bgPopup = std::make_shared<platform::Image>(assetManager->getTexture("bgPopup"));
    // The grid is in pixels of the 146 x 477 picture, so a picture of another size needs a new
    // grid.
    bgPopup->setScale9Grid(QRectF(44, 143, 58, 191));
    layoutgroup->setBackgroundSkin(bgPopup);
    // The pivot is the middle of the 470 high panel, not of the group, which is 30 taller. Scaling
    // and rotation turn around this point, and show() places it at the screen's centre.
    layoutgroup->setPivot(widthPopup / 2, heightPopup / 2);
    addChild(layoutgroup);

    titleArea = std::make_shared<platform::LayoutGroup>();
    titleArea->setSize(395, 73);
    titleArea->setPosition(widthPopup / 2 - 395.0 / 2, 50 - 73.0 / 2);
    txtTitle = std::make_shared<platform::Image>(assetManager->getTexture("notify_en"));
    txtTitle->setTouchable(false);
    titleArea->addChild(txtTitle);
    layoutgroup->addChild(titleArea);

    btnClose = makeButton("btnClose", &PopupNotify::tapClose);
    // Half the button plus 8 from the top and right edges: with the 64 pixel picture this gives
    // 601, 40.
    btnClose->setPosition(widthPopup - btnClose->imageButton()->width() / 2 - 8,
                          btnClose->imageButton()->height() / 2 + 8);
    layoutgroup->addChild(btnClose);

    layoutContent = std::make_shared<platform::LayoutGroup>();
    layoutContent->setSize(CONTENT_WIDTH, CONTENT_HEIGHT);
    layoutContent->setPosition(widthPopup / 2 - CONTENT_WIDTH / 2, heightPopup / 2 - CONTENT_HEIGHT / 2);
    auto bgContent = std::make_shared<platform::Image>(assetManager->getTexture("bgContent"));
    bgContent->setScale9Grid(QRectF(14, 18, 18, 24));
    layoutContent->setBackgroundSkin(bgContent);
    // One light streak on the upper edge of the content and one on the lower, each centred on its
    // line by its pivot.
    for (double y : {0.0, CONTENT_HEIGHT}) {
        auto glow = std::make_shared<platform::Image>(assetManager->getTexture("popup-light"));
        glow->alignPivot();
        glow->setPosition(CONTENT_WIDTH / 2, y);
        glow->setTouchable(false);
        layoutContent->addChild(glow);
    }
    // The height of 0 is only a start: with vertical auto-size the field grows with its wrapped
    // lines, and centreLabel() relies on the resulting height.
    txtLabel = std::make_shared<platform::TextField>(CONTENT_WIDTH, 0, QString(), m_formatEn);
    txtLabel->setAutoSize(platform::TextField::AutoSize::Vertical);
    txtLabel->setWordWrap(true);
    txtLabel->setTouchable(false);
    layoutContent->addChild(txtLabel);

    btnAccept = makeButton("btnGreen", &PopupNotify::tapAccept);
    btnCancel = makeButton("btnRed", &PopupNotify::tapCancel);
    iconBuyNow = std::make_shared<platform::Image>(assetManager->getTexture("icon_buy_now"));
    iconBuyNow->alignPivot();
    // Relative to the accept button, whose child it is, so the icon follows when showForm() moves
    // that button to the middle.
    iconBuyNow->setPosition(-70, -25);
    iconBuyNow->setTouchable(false);
    iconBuyNow->setVisible(false);
    btnAccept->addChild(iconBuyNow);
    // The buttons stand at the quarter points, 140.75 and 422.25. With plates 220 wide, that
    // leaves a gap of 61.5 between them.
    btnCancel->setPosition(CONTENT_WIDTH / 4, BUTTON_Y);
    btnAccept->setPosition(CONTENT_WIDTH * 3 / 4, BUTTON_Y);
    layoutContent->addChild(btnCancel);
    layoutContent->addChild(btnAccept);
    layoutgroup->addChild(layoutContent);
    overlay->addEventListener(platform::TouchEvent::TOUCH, [this](platform::Event& e) {
        if (auto* te = dynamic_cast<platform::TouchEvent*>(&e))
            tapOverlay(*te);
    });

    // Made once and reset by each show. It must exist before the constructor calls hide(), which
    // takes it out of the juggler.
    m_tweenPopup = std::make_shared<platform::Tween>(layoutgroup, SHOW_TIME, platform::Transitions::EASE_IN_OUT_BACK);
}

// --- the five forms -----------------------------------------------------------

void PopupNotify::showForm(Form form, const QString& message, Callback onAccept, Callback onCancel,
                           bool overlayCloses, const QString& acceptText, const QString& cancelText, bool twoButtons)
{
    txtLabel->setText(message);
    btnCancel->setVisible(twoButtons);
    // A lone button moves to the middle, 281.5; the cancel button keeps its place and is merely
    // hidden.
    btnAccept->setX(twoButtons ? CONTENT_WIDTH * 3 / 4 : CONTENT_WIDTH / 2);
    m_cbAccept = std::move(onAccept);
    m_cbCancel = std::move(onCancel);
    m_form = form;
    // Must come before the button texts are set, because show() puts the standard accept and
    // cancel texts back on both buttons. It may also change the message's font and so its height,
    // which is why the label is centred afterwards.
    show(overlayCloses);
    centreLabel();
    iconBuyNow->setVisible(form == Form::Buy);

    // Moves the buy text to the right to make room for the coin on its left, by 20 for Myanmar, 15
    // for Khmer, 18 for the Philippines and 10 for other languages.
    double shift = 0;
    if (form == Form::Buy) {
        const QString lang = AppInfo::getInstance().getKeyLanguage();
        const AppInfo& app = AppInfo::getInstance();
        shift = lang == app.LANG_CODE_MYANMAR() ? 20
                : lang == app.LANG_CODE_KHMER()   ? 15
                : lang == app.LANG_CODE_PHILIPPINES() ? 18
                                                      : 10;
    }
    const bool fit = form != Form::Custom;
    setButtonText(*btnAccept, acceptText, shift, fit);
    if (twoButtons)
        setButtonText(*btnCancel, cancelText, 0, fit);
}

// With no cancel callback stored, the close button and a tap on the overlay run onAccept as well;
// see onClickClose().
void PopupNotify::showNotifyAccept(const QString& message, Callback onAccept, bool overlayCloses)
{
    showForm(Form::Accept, message, std::move(onAccept), {}, overlayCloses, upperGeneral("txtAccept"), {}, false);
}

void PopupNotify::showNotifyConfirm(const QString& message, Callback onAccept, Callback onCancel, bool overlayCloses)
{
    showForm(Form::Confirm, message, std::move(onAccept), std::move(onCancel), overlayCloses,
             upperGeneral("txtAccept"), upperGeneral("txtCancel"), true);
}

// There is no cancel button here, so onCancel is reached through the close button or the overlay.
void PopupNotify::showNotifyWithBuy(const QString& message, Callback onAccept, Callback onCancel, bool overlayCloses)
{
    showForm(Form::Buy, message, std::move(onAccept), std::move(onCancel), overlayCloses, upperGeneral("txtBuy"), {},
             false);
}

// The cancel callback is an empty function rather than no function: onClickClose() then picks it
// instead of falling back to accept, so closing the box does not start a retry. The retry tap
// hides the box at once, and the network check follows when the timer fires.
void PopupNotify::showNotifyLoseNetwork(const QString& message, bool overlayCloses)
{
    // Close only hides, which every button does.
    showForm(Form::LoseNetwork, message, [this] { m_retryTimer.start(RETRY_DELAY_MS, [this] { retryNetwork(); }); },
             [] {}, overlayCloses, upperGeneral("txtRetry"), upperGeneral("txtClose"), true);
}

// Both buttons are shown even when their texts are left empty.
void PopupNotify::showNotifyCustom(const QString& message, const QString& acceptText, Callback onAccept,
                                   const QString& cancelText, Callback onCancel, bool overlayCloses)
{
    showForm(Form::Custom, message, std::move(onAccept), std::move(onCancel), overlayCloses, acceptText, cancelText,
             true);
}

void PopupNotify::retryNetwork()
{
    // If the network came back during the delay, or no retry was installed, nothing happens.
    if (!AppInfo::getInstance().isNetwork && m_networkRetry)
        m_networkRetry();
}

// --- show and hide --------------------------------------------------------------

void PopupNotify::show(bool overlayCloses)
{
    // Called directly, show() brings back the last message with its callbacks, under the standard
    // button texts.
    refreshLanguage();
    // Lets runThenHide() notice that a callback has put up another message.
    ++m_showCount;
    m_isCanClickOverlay = overlayCloses;
    setVisible(true);
    layoutgroup->setRotation(m_isVerticleMode ? -std::numbers::pi / 2 : 0);
    const QPointF corner = AppInfo::getInstance().getPointPositionToScreen(1280, 720);
    // Worked out again at every show, so the panel is centred for the screen size of that moment.
    layoutgroup->setPosition(corner.x() / 2, corner.y() / 2);
    layoutgroup->setScale(0);
    layoutgroup->setAlpha(0);

    auto& juggler = platform::Juggler::main();
    // A message may replace one that is still opening. The running tween leaves the juggler before
    // it is reset and added again.
    juggler.remove(m_tweenPopup.get());
    m_tweenPopup->reset(layoutgroup, SHOW_TIME, platform::Transitions::EASE_IN_OUT_BACK);
    m_tweenPopup->scaleTo(1).fadeTo(1);
    // Until this runs, 0.4 seconds after the start, taps on the buttons and the overlay are
    // ignored.
    m_tweenPopup->onComplete = [this] { m_isTweening = false; };
    m_isTweening = true;
    juggler.add(m_tweenPopup);

    // Runs as the opening starts, not when it ends.
    runOnce(m_callbackShow);
}

void PopupNotify::hide()
{
    platform::Juggler::main().remove(m_tweenPopup.get());
    layoutgroup->setAlpha(0);
    setVisible(false);
    // A tween removed halfway does not complete, so the flag has to be cleared here or later taps
    // would stay blocked.
    m_isTweening = false;
    // Last, so that a callback which shows the next message is not undone by the rest of hide().
    runOnce(m_callbackHide);
}

void PopupNotify::updateContent(const QString& message)
{
    txtLabel->setText(message);
    // The new text may wrap to a different number of lines, so its vertical place is worked out
    // again.
    centreLabel();
}

// Takes effect at the next show, where the rotation is set; an open box does not turn.
void PopupNotify::setVericleMode(bool vertical) { m_isVerticleMode = vertical; }

void PopupNotify::clearCallbacks()
{
    // The lost-network callbacks belong to the box itself and do not reach into a caller's module,
    // so they may stay.
    if (m_form != Form::LoseNetwork) {
        m_cbAccept = nullptr;
        m_cbCancel = nullptr;
    }
    m_callbackShow = nullptr;
    m_callbackHide = nullptr;
}

// --- taps -------------------------------------------------------------------------

void PopupNotify::runThenHide(const Callback& callback)
{
    // Copied: the callback may show another message, which replaces the
    // stored callbacks while this one still runs.
    const Callback cb = callback;
    const auto shownBefore = m_showCount;
    if (cb)
        cb();
    // If the count was 5 before the callback and is 6 now, a new message is up and hiding would
    // close that one. A count still at 5 means the old message is done.
    if (m_showCount == shownBefore)
        hide();
}

// Closing counts as cancelling. Where no cancel callback was given, the accept callback runs, so a
// form with a single button still reports back. Called from outside, this is not held back by the
// opening tween.
void PopupNotify::onClickClose() { runThenHide(m_cbCancel ? m_cbCancel : m_cbAccept); }

void PopupNotify::tapClose()
{
    if (!m_isTweening)
        onClickClose();
}

void PopupNotify::tapAccept()
{
    if (!m_isTweening)
        runThenHide(m_cbAccept);
}

void PopupNotify::tapCancel()
{
    // Unlike the close button, this does not fall back to accept: an empty cancel callback just
    // hides the box.
    if (!m_isTweening)
        runThenHide(m_cbCancel);
}

void PopupNotify::tapOverlay(platform::TouchEvent& event)
{
    // Acts when the finger lifts from the overlay, and only for messages that allow closing this
    // way.
    if (!event.getTouch(overlay.get(), TouchPhase::Ended) || m_isTweening || !m_isCanClickOverlay)
        return;
    onClickClose();
}

// --- language ---------------------------------------------------------------------

QString PopupNotify::upperGeneral(const QString& key) const
{
    // Upper-casing follows the default locale's rules, which matters for letters such as the
    // Turkish i. Scripts without case, such as Khmer and Burmese, come back unchanged.
    return QLocale().toUpper(languageManager->textGeneral(key));
}

// Returns a reference to one of the arguments, so the result is valid only as long as the caller's
// pointers are. Filipino has no format of its own here and takes the English one.
const platform::TextFormatPtr& PopupNotify::formatForLanguage(const platform::TextFormatPtr& en,
                                                             const platform::TextFormatPtr& km,
                                                             const platform::TextFormatPtr& my,
                                                             const platform::TextFormatPtr& vi)
{
    const AppInfo& app = AppInfo::getInstance();
    const QString lang = app.getKeyLanguage();
    return lang == app.LANG_CODE_MYANMAR() ? my
           : lang == app.LANG_CODE_KHMER() ? km
           : lang == app.LANG_CODE_VIETNAM() ? vi
                                             : en;
}

void PopupNotify::fixFontLocalizeLabel(platform::FontStylesTarget& label, const platform::TextFormatPtr& en,
                                       const platform::TextFormatPtr& km, const platform::TextFormatPtr& my,
                                       const platform::TextFormatPtr& vi)
{
    // Khmer and Burmese need their glyphs shaped and reordered, so the renderer is switched before
    // the format is applied.
    label.useComplexScriptRenderer();
    _fixFontLocalize(label, en, km, my, vi);
}

void PopupNotify::fixFontLocalizeLabel(platform::Label& label, const platform::TextFormatPtr& en,
                                       const platform::TextFormatPtr& km, const platform::TextFormatPtr& my,
                                       const platform::TextFormatPtr& vi)
{
    // The label lays out with Qt's line layout, which shapes every script.
    _fixFontLocalize(label, en, km, my, vi);
}

void PopupNotify::_fixFontLocalize(platform::FontStylesTarget& label, const platform::TextFormatPtr& en,
                                   const platform::TextFormatPtr& km, const platform::TextFormatPtr& my,
                                   const platform::TextFormatPtr& vi)
{
    if (const auto& f = formatForLanguage(en, km, my, vi))
        label.setFontStyles(f);
}

void PopupNotify::_fixFontLocalize(platform::Label& label, const platform::TextFormatPtr& en,
                                   const platform::TextFormatPtr& km, const platform::TextFormatPtr& my,
                                   const platform::TextFormatPtr& vi)
{
    if (const auto& f = formatForLanguage(en, km, my, vi))
        label.setFormat(*f);
}

void PopupNotify::refreshLanguage()
{
    // Runs at every show, so a language change reaches the box with its next message. Fonts go
    // first because the button texts are measured further down.
    applyFont(*txtLabel);
    applyFont(*btnAccept->textField());
    applyFont(*btnCancel->textField());

    const AppInfo& app = AppInfo::getInstance();
    const QString lang = app.getKeyLanguage();
    const QString title = lang == app.LANG_CODE_MYANMAR()       ? QStringLiteral("notify_my")
                          : lang == app.LANG_CODE_KHMER()       ? QStringLiteral("notify_km")
                          : lang == app.LANG_CODE_PHILIPPINES() ? QStringLiteral("notify_ph")
                          : lang == app.LANG_CODE_VIETNAM()     ? QStringLiteral("notify_vi")
                                                                : QStringLiteral("notify_en");
    txtTitle->setTexture(assetManager->getTexture(title));
    // The size is taken from the new texture before the centring that depends on it. A 300 x 56
    // title in the 395 x 73 area lands at 47.5, 8.5.
    txtTitle->readjustSize();
    txtTitle->setPosition((395 - txtTitle->width()) / 2, (73 - txtTitle->height()) / 2);

    for (auto [button, key] : {std::pair{btnAccept.get(), "txtAccept"}, std::pair{btnCancel.get(), "txtCancel"}}) {
        auto& label = *button->textField();
        label.setText(upperGeneral(QString::fromLatin1(key)));
        fitButtonLabel(*button);
    }
}

void PopupNotify::fitButtonLabel(ButtonUtils& button)
{
    const AppInfo& app = AppInfo::getInstance();
    const QString lang = app.getKeyLanguage();
    auto& label = *button.textField();
    // Back to full size first, or a scale left from an earlier, longer text would distort the
    // measurement.
    label.setScale(1);
    label.alignPivot();
    label.setPosition(0, -10);
    // A 220 wide plate leaves 205. A text 410 wide is scaled by 0.5 and its offset of -10 becomes
    // -5; a text of 205 or less keeps its size.
    const double room = button.imageButton()->width() - 15;
    if (label.width() > room) {
        const double s = room / label.width();
        label.setScale(s);
        label.setY(-10 * s);
    }
    // Replaces the offset for most languages: 0 for Vietnamese, -3 for English and Filipino.
    // Myanmar and Khmer keep the -10, scaled with the text.
    if (lang == app.LANG_CODE_VIETNAM())
        label.setY(0);
    else if (lang != app.LANG_CODE_MYANMAR() && lang != app.LANG_CODE_KHMER())
        label.setY(-3);
}

void PopupNotify::setButtonText(ButtonUtils& button, const QString& text, double x, bool fit)
{
    auto& label = *button.textField();
    label.setText(text);
    applyFont(label);
    // The texts of the standard forms are fitted to their plate like the
    // accept and cancel texts ("Retry" is longer than the plate in some
    // languages); a caller's own texts keep the fit of the standard text.
    if (fit)
        fitButtonLabel(button);
    // The new text has another width, so the pivot is centred again even when no fitting was done.
    // The x comes last because fitButtonLabel() puts the label back at 0.
    label.alignPivot();
    label.setX(x);
}

// A text 100 high starts at 100. One taller than 300 gets a negative position and sticks out
// equally above and below.
void PopupNotify::centreLabel() { txtLabel->setY((CONTENT_HEIGHT - txtLabel->height()) / 2); }

} // namespace mirvo
