/*
 * Frames one popup content at a time and moves it in and out with a single reused tween.
 * updateContent puts the content in place, updateSizeBackground fits the frame's parts around it,
 * and show and hide reset the tween, whose callbacks set isBusy and forward each stage to the
 * content. The content is looked up anew at each stage, because it may be gone by then. After
 * destroy the tween and the parts are released, so show and hide must not be called again.
 */
#include "lobby/popup/PopupMain.h"

#include <algorithm>

#include "general/contract/ComponentGeneral.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"

namespace mirvo::lobby {

using K = JsonKeys;
using kit::texture;

// show() hides both the background and the close button for these ids, so such a content gets no
// way to close from the frame. An id not listed keeps the normal frame.
bool PopupMain::isTransparentId(unsigned id)
{
    switch (id) {
    case K::ID_POPUP_AWARD_COIN:
    case K::ID_POPUP_AWARD_SPIN:
    case K::ID_POPUP_BUY_IAP:
    case K::ID_POPUP_EVENT:
    case K::ID_POPUP_LOGIN:
    case K::ID_POPUP_MAIL:
    case K::ID_POPUP_OBTAIN:
    case K::ID_POPUP_RANK:
    case K::ID_POPUP_WEB:
    case K::ID_POPUP_MISSION:
    case K::ID_POPUP_AWARD_ROULETTE:
    case K::ID_POPUP_DEPOSIT_PH_STEP1:
    case K::ID_POPUP_USERONLINE:
        return true;
    default:
        return false;
    }
}

bool PopupMain::hidesBackgroundOnly(unsigned id)
{
    return id == K::ID_POPUP_BANNER || id == K::ID_POPUP_SETTING || id == K::ID_POPUP_VIP || id == K::ID_POPUP_WHEEL;
}

// Child order matters here: background 0, pattern 1, close button, title. updateContent inserts
// the content at index 2, which relies on the first two staying at the bottom.
PopupMain::PopupMain(PopupManager* popupManager, IPreloader* preloader)
    : popupManager(popupManager), preloader(preloader), assetManager(preloader ? preloader->assetManager() : nullptr)
{
    AppInfo& app = AppInfo::getInstance();
    background = std::make_shared<platform::Image>(texture(assetManager, "bgPopup"));
    background->setScale9Grid(QRectF(44, 143, 58, 191));
    addChild(background);
    patternPopup = std::make_shared<platform::Image>(texture(assetManager, "patternPopup"));
    patternPopup->setTouchable(false);
    addChild(patternPopup);

    const QPointF touch = app.getPointPositionToScreen(80, 80);
    auto area = std::make_shared<platform::Quad>(touch.x(), touch.y());
    btnClose = std::make_shared<ButtonUI>(texture(assetManager, "btnClose"), nullptr, nullptr, area, [this] {
        if (this->popupManager)
            this->popupManager->hidePopup();
    });
    addChild(btnClose);

    layoutTitle = std::make_shared<platform::LayoutGroup>();
    layoutTitle->setSize(395, 73);
    layoutTitle->setPivot(395.0 / 2, 73.0 / 2);
    layoutTitle->setY(45);
    txtTitle = std::make_shared<platform::Image>(texture(assetManager, "notify_en"));
    txtTitle->setVisible(false);
    txtTitle->setTouchable(false);
    layoutTitle->addChild(txtTitle);
    addChild(layoutTitle);

    // Made without a target, since shared_from_this() cannot be used in a constructor; resetTween
    // supplies the frame before each use.
    tweenPopup = std::make_shared<platform::Tween>(nullptr, SHOW_SECONDS, platform::Transitions::EASE_OUT_BACK);
    addEventListener(ComponentGeneral::UPDATE_LANGUAGE, [this](platform::Event&) { refreshTitle(); });
}

// The tween's callbacks capture this, so it must leave the juggler before the frame goes.
PopupMain::~PopupMain()
{
    if (tweenPopup)
        platform::Juggler::main().remove(tweenPopup.get());
}

void PopupMain::updateSizeBackground(int width, int height)
{
    AppInfo& app = AppInfo::getInstance();
    setSize(width, height);
    m_width = width;
    m_height = height;
    // The close button's offset from the frame's top right corner, in design units converted to
    // the screen.
    const QPointF d = app.getPointPositionToScreen(17, 40);
    if (btnClose) {
        // Past the frame's corner, but never past the screen's right edge: a
        // frame nearly as wide as the screen (the coin history) keeps it whole.
        // The button is centred on its place; its picture reaches half its width right of it.
        const platform::TexturePtr face = texture(assetManager, "btnClose");
        const double reach = face ? face->width() / 2.0 : 0;
        // The free space right of a centred frame, less the margin. At a 1:1 scale, a frame 1200
        // wide has 40 - 4 = 36; a button 60 wide reaches 30, so its centre goes min(17, 6) = 6
        // past the frame and its edge stops 4 short of the screen's.
        const double room = (app.getPointPositionToScreen(1280, 0).x() - width) / 2 - CLOSE_MARGIN;
        btnClose->setPosition(width + std::min(d.x(), room - reach), d.y());
    }
    // With the pivot in the middle, the pop-in grows from the centre and the position given in
    // show() is the frame's centre.
    setPivot(width / 2.0, height / 2.0);
    if (layoutTitle)
        layoutTitle->setX(width / 2.0);
    if (background) {
        background->setWidth(width);
        background->setHeight(height);
    }
    if (patternPopup) {
        // The pattern is scaled from its nominal size rather than sliced: a width of 537 gives
        // 0.5.
        patternPopup->setScaleX(width / PATTERN_WIDTH);
        patternPopup->setScaleY(height / PATTERN_HEIGHT);
    }
}

// Swaps the content; null only takes the old one out and leaves title and background as they were.
// Passing the content already shown does not remove it first.
void PopupMain::updateContent(const ContentPtr& next, bool isHideBackground)
{
    if (auto old = content.lock(); old && old != next)
        old->removeFromParent();
    content = next;
    if (!next)
        return;
    // Above background and pattern, below the close button and title; the min keeps the index
    // valid if children have been taken out.
    addChildAt(next, std::min(2, numChildren()));
    next->setVisible(true);
    next->addPopupMain(this);
    layoutTitle->setVisible(next->isShowTitle);
    if (auto t = texture(assetManager, next->title)) {
        txtTitle->setTexture(t);
        txtTitle->readjustSize();
        txtTitle->setVisible(true);
        txtTitle->alignPivot();
        txtTitle->setPosition(197.5, 36.5);
    } else {
        txtTitle->setVisible(false);
    }
    // True shows the background and pattern here. For a content with a non-zero id show() decides
    // both again, so this value lasts only for id 0.
    background->setVisible(isHideBackground);
    patternPopup->setVisible(isHideBackground);
    // For a content with a title this ends in setTitleScale, so the image comes to rest at y 31.5.
    refreshTitle();
}

// Stops whatever runs on the frame and readies the tween without callbacks. An interrupted show or
// hide therefore never reports completion, and isBusy stays as it was until the next tween starts
// and ends.
void PopupMain::resetTween(double seconds)
{
    auto& juggler = platform::Juggler::main();
    // Every move of the frame ends here, a keyboard lift's too: a show puts
    // the frame at its rest, a hide takes it away.
    juggler.removeTweens(this);
    juggler.remove(tweenPopup.get());
    tweenPopup->reset(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()), seconds,
                      platform::Transitions::EASE_OUT_BACK);
    tweenPopup->onStart = nullptr;
    tweenPopup->onComplete = nullptr;
}

void PopupMain::show(int x, int y)
{
    AppInfo& app = AppInfo::getInstance();
    // A coordinate of 0 means the middle of the popup area on that axis, so 0 itself cannot be
    // asked for.
    const QPointF p = app.getPointPositionToScreen(x ? x : PopupManager::SizeScreenPopup.width() / 2,
                                                   y ? y : PopupManager::SizeScreenPopup.height() / 2);
    setVisible(true);
    btnClose->setVisible(true);
    setX(p.x());
    setAlpha(0);
    setScale(0);
    // A show that overtakes an unfinished hide drops that hide's callback.
    cbHideComplete = nullptr;
    resetTween(SHOW_SECONDS);
    tweenPopup->animate("alpha", 1).animate("scale", 1);
    m_restY = p.y() + app.getPointPositionToScreen(0, 10).y();
    setY(m_restY);
    // Runs at once, before the tween starts; the started and completed hooks come later from the
    // tween.
    if (auto c = content.lock())
        c->frameShowAsked();
    tweenPopup->onStart = [this] {
        isBusy = true;
        if (auto c = content.lock())
            c->frameShowStarted();
    };
    tweenPopup->onComplete = [this] {
        isBusy = false;
        platform::Juggler::main().remove(tweenPopup.get());
        if (auto c = content.lock())
            c->frameShowCompleted();
    };
    platform::Juggler::main().add(tweenPopup);

    // Decided after the hook above. A content with id 0 keeps the close button and the background
    // state updateContent set.
    if (auto c = content.lock(); c && c->id != 0) {
        const bool transparent = isTransparentId(c->id);
        background->setVisible(!transparent);
        btnClose->setVisible(!transparent);
        patternPopup->setVisible(false);
        if (hidesBackgroundOnly(c->id))
            background->setVisible(false);
    }
}

// Invisible at once through alpha. The zero-length tween still carries the hide hooks and cbHide,
// so they go through the same start and complete steps as a show.
void PopupMain::hide(std::function<void()> cbHide)
{
    setAlpha(0);
    cbHideComplete = std::move(cbHide);
    resetTween(0);
    tweenPopup->onStart = [this] {
        isBusy = true;
        if (auto c = content.lock())
            c->frameHideStarted();
    };
    tweenPopup->onComplete = [this] {
        isBusy = false;
        platform::Juggler::main().remove(tweenPopup.get());
        setVisible(false);
        // Moved out first, because the content's hook may call show() or hide() and overwrite the
        // member. The callback runs last, when the frame is already invisible and no longer busy.
        auto step = std::move(cbHideComplete);
        cbHideComplete = nullptr;
        if (auto c = content.lock())
            c->frameHideCompleted();
        if (step)
            step();
    };
    platform::Juggler::main().add(tweenPopup);
}

// Also runs on a language change, when the same title name may lead to another picture. A missing
// picture leaves the current one; the txtTitle test covers an event that arrives after destroy().
void PopupMain::refreshTitle()
{
    auto c = content.lock();
    if (!txtTitle || !c || c->title.isEmpty())
        return;
    if (auto t = texture(assetManager, c->title)) {
        txtTitle->setTexture(t);
        txtTitle->readjustSize();
    }
    setTitleScale(1);
}

void PopupMain::setTitleScale(double num)
{
    txtTitle->setScale(num);
    // Realigned here because a new texture may have another size. 197.5 is half of the title
    // layout's 395 width.
    txtTitle->alignPivot();
    txtTitle->setPosition(197.5, 31.5);
}

// The given picture lasts until updateContent or a language change loads the one named by the
// content's title.
void PopupMain::changeTextureTitle(platform::TexturePtr t)
{
    auto c = content.lock();
    if (!c || c->title.isEmpty() || !t)
        return;
    txtTitle->setTexture(t);
    txtTitle->readjustSize();
    setTitleScale(1);
}

// Puts the close button back into the frame, just below the title, from whatever parent it has
// now.
void PopupMain::resetPlayTutorialStep2()
{
    if (!btnClose)
        return;
    btnClose->removeFromParent();
    // Read after the removal, which shifts the indices: with the title at 4 and the button at 3,
    // the title drops to 3 and the button goes in at 3 beneath it.
    const int titleIndex = getChildIndex(layoutTitle.get());
    addChildAt(btnClose, titleIndex < 0 ? numChildren() : titleIndex);
    btnClose->setTouchable(true);
}

void PopupMain::destroy()
{
    auto& juggler = platform::Juggler::main();
    if (tweenPopup) {
        // Cleared first, so that no callback can reach the parts released below.
        tweenPopup->onStart = nullptr;
        tweenPopup->onComplete = nullptr;
        juggler.remove(tweenPopup.get());
    }
    tweenPopup.reset();
    for (auto* part : {static_cast<platform::DisplayObject*>(background.get()), static_cast<platform::DisplayObject*>(patternPopup.get())})
        if (part)
            part->removeFromParent(true);
    if (btnClose) {
        btnClose->destroy();
        btnClose->removeFromParent(true);
    }
    if (layoutTitle) {
        layoutTitle->removeChildren(0, -1, true);
        layoutTitle->removeFromParent(true);
    }
    background.reset();
    patternPopup.reset();
    btnClose.reset();
    layoutTitle.reset();
    txtTitle.reset();
    cbHideComplete = nullptr;
}

} // namespace mirvo::lobby
