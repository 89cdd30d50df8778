/*
 * Builds the mail card once and refills it on each show(). Opening and closing are tweens on the
 * whole panel, reported to the owner through the four callbacks. _isBusy is set while a tween runs
 * but is not tested here, so the caller has to check it before calling show() or hide(). Tap
 * handlers and tween completions capture a bare this, which is why destroy() removes the tweens
 * and clears the callbacks.
 */
#include "lobby/popup/popupmail/PanelMailDetail.h"

#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "lobby/popup/popupmail/MailText.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

PanelMailDetail::PanelMailDetail(IPreloader* hub, PopupMail* popup) : m_hub(hub)
{
    const QSizeF size = popup ? popup->_sizePopup : QSizeF(1280, 720);
    setSize(size.width(), size.height());
    // With pivot and position both at the centre, the panel still covers the popup exactly, yet
    // scales out of its middle.
    setPivot(size.width() / 2, size.height() / 2);
    setPosition(size.width() / 2, size.height() / 2);
    const double cx = size.width() / 2, cy = size.height() / 2;

    // Added first, so it lies beneath the card; a tap on it does the same as the back button.
    overlayDetail = std::make_shared<platform::Quad>(size.width(), size.height(), Qt::black);
    overlayDetail->setAlpha(0);
    ButtonUtils::addTap(overlayDetail, [this] {
        if (onTouchBtnBack)
            onTouchBtnBack();
    });
    addChild(overlayDetail);

    m_card = std::make_shared<platform::Sprite>();
    addChild(m_card);
    auto bg = kit::sliced(hub, "bgPopup", QRectF(44, 143, 58, 191), 838, 552);
    bg->setPosition(cx - 419, cy - 276);
    m_card->addChild(bg);
    auto box = kit::sliced(hub, "bgContent", QRectF(20, 20, 20, 20), 793, 368);
    box->setPosition(cx - 396.5, cy - 14 - 184);
    m_card->addChild(box);
    // The two lights sit on the top and bottom edges of the content box, 184 being half its height
    // of 368.
    for (double y : {cy - 14 - 184, cy - 14 + 184}) {
        auto light = kit::image(hub, "popup-light");
        light->alignPivot();
        light->setPosition(cx, y);
        light->setTouchable(false);
        m_card->addChild(light);
    }

    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(783, 358);
    scroll->setPosition(cx - 391.5, cy - 14 - 179);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setClipContent(true);
    content = std::make_shared<platform::Label>();
    content->setIsHTML(true);
    content->setWordWrap(true);
    content->setWidth(713);
    content->setPosition(40, 20);
    content->setTouchable(false);
    content->addEventListener(platform::Label::LINK, [](platform::Event& e) { kit::openLink(e.data().toString()); });
    // The whole label acts as the messenger link, but only for a mail in which show() found the
    // placeholder.
    ButtonUtils::addTap(content, [this] {
        if (!contentOpensMessenger)
            return;
        if (Lobby* lobby = Lobby::getInstance())
            lobby->openLinkTelegram();
    });
    scroll->addContent(content);
    m_card->addChild(scroll);

    titleLabel = kit::field(758, 70, QString(), kit::format("Angkor", 20, QColor(0xFF, 0xE0, 0x8A)));
    titleLabel->setPosition(cx - 379, cy - 232 - 35);
    m_card->addChild(titleLabel);

    btnBack = std::make_shared<platform::LayoutGroup>();
    auto skin = kit::image(hub, "btnClose");
    // At least 1, so size and pivot stay usable when the skin has no extent.
    const double bw = std::max(skin->width(), 1.0), bh = std::max(skin->height(), 1.0);
    // An invisible area reaching 10 units past the skin on each side makes the button easier to
    // hit. The size set below is the skin's alone, so the pivot stays at its centre.
    auto hit = std::make_shared<platform::Quad>(bw + 20, bh + 20, QColor(0, 0, 0, 0));
    hit->setPosition(-10, -10);
    btnBack->addChild(hit);
    btnBack->addChild(skin);
    btnBack->setSize(bw, bh);
    btnBack->setPivot(bw / 2, bh / 2);
    // Puts the button flush in the card's top right corner: the card is 838 by 552, so its edges
    // lie at cx + 419 and cy - 276.
    btnBack->setPosition(cx + 419 - bw / 2, cy - 276 + bh / 2);
    ButtonUtils::addTouchEffect(btnBack, [this](platform::TouchEvent&) {
        if (onTouchBtnBack)
            onTouchBtnBack();
    });
    m_card->addChild(btnBack);

    setVisible(false);
    setScale(0);
    setAlpha(0);
}

// The labels and the scroll container are reused from mail to mail, so everything the last one
// changed is set again here.
void PanelMailDetail::show(const QJsonObject& d)
{
    setVisible(true);
    _isBusy = true;
    const QString lang = kit::language();
    AppInfo& app = AppInfo::getInstance();

    titleLabel->setText(MailText::title(d));
    auto en = kit::format("Angkor", 20, QColor(0xFF, 0xE0, 0x8A));
    if (lang == app.LANG_CODE_VIETNAM())
        titleLabel->setFormat(en);
    else
        Localize::fixFontLocalizeLabel(*titleLabel, en, kit::format("KhmerOS", 20, QColor(0xFF, 0xE0, 0x8A)),
                                       kit::format("Padauk", 20, QColor(0xFF, 0xE0, 0x8A)));

    QString html = d.value("mec").toVariant().toString();
    // Only the first placeholder is replaced; a further one would stay in the text as it is.
    const qsizetype at = html.indexOf(LINK_PLACEHOLDER);
    contentOpensMessenger = at >= 0;
    if (contentOpensMessenger) {
        const QJsonObject outLink = m_hub ? m_hub->getConfigData().value("OUT_LINK").toObject() : QJsonObject();
        const QString link = lang == app.LANG_CODE_VIETNAM() ? outLink.value("LinkTelegramVi").toString()
                                                             : outLink.value("LinkTelegram").toString();
        // The address is escaped because it lands in HTML, where an & or < in it would be read as
        // markup. It is coloured text without an anchor, so the label's tap handler does the
        // opening.
        html.replace(at, LINK_PLACEHOLDER.size(),
                     "<font color='#ffff00'>" + link.toHtmlEscaped() + "</font><br>");
    }
    content->setTouchable(contentOpensMessenger);
    auto f = [](const QString& font) { return kit::format(font, 20, Qt::white, "left"); };
    Localize::fixFontLocalizeLabel(*content, f("Angkor"), f("KhmerOS"), f("Padauk"), f("Angkor"), f("UTM Helve"));
    content->setText(html);
    // Otherwise a new mail would open at the position the previous one was scrolled to.
    scroll->setVerticalScrollPosition(0);

    // The overlay stays clear while the panel grows and darkens only at full size, so no dark
    // rectangle is seen scaling up with the card.
    overlayDetail->setAlpha(0);
    setScale(0);
    auto& juggler = platform::Juggler::main();
    // Drops a hide() still under way, whose completion would make the panel invisible again.
    juggler.removeTweens(this);
    auto tween = juggler.tween(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()), 0.1,
                               {{"alpha", 1}, {"scale", 1}});
    tween->onComplete = [this] {
        overlayDetail->setAlpha(0.8);
        if (onShowComplete)
            onShowComplete();
        // Cleared after onShowComplete, so that callback still sees a busy panel; hide() clears it
        // before onHideComplete.
        _isBusy = false;
    };
}

// Only alpha is faded. The scale stays as it is until the next show() sets it back to 0.
void PanelMailDetail::hide()
{
    _isBusy = true;
    auto& juggler = platform::Juggler::main();
    juggler.removeTweens(this);
    auto tween =
        juggler.tween(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()), 0.1, {{"alpha", 0}});
    // Called at once, while the panel is still visible, not when the fade ends.
    if (onHideStart)
        onHideStart();
    tween->onComplete = [this] {
        _isBusy = false;
        setVisible(false);
        if (onHideComplete)
            onHideComplete();
    };
}

void PanelMailDetail::destroy()
{
    // Goes first, so that no completion runs on a panel being taken apart.
    platform::Juggler::main().removeTweens(this);
    // Emptying the callbacks also releases whatever the owner captured in them.
    onTouchBtnBack = onShowComplete = onHideStart = onHideComplete = nullptr;
    if (content)
        content->removeEventListeners();
    if (overlayDetail)
        overlayDetail->removeEventListeners();
    removeChildren(0, -1, true);
}

} // namespace mirvo::lobby
