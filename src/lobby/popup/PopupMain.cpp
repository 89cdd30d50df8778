#include "lobby/popup/PopupMain.h"

#include "general/contract/ComponentGeneral.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"

namespace mirvo::lobby {

namespace {
platform::TexturePtr texture(platform::AssetManager* assets, const QString& name)
{
    return assets ? assets->getTexture(name) : nullptr;
}
} // namespace

bool PopupMain::isTransparentId(unsigned id)
{
    switch (id) {
    case 1: case 2: case 4: case 10: case 13: case 14: case 16: case 19: case 23: case 28: case 30: case 31: case 33:
        return true;
    default:
        return false;
    }
}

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

    tweenPopup = std::make_shared<platform::Tween>(nullptr, SHOW_SECONDS, platform::Transitions::EASE_OUT_BACK);
    addEventListener(ComponentGeneral::UPDATE_LANGUAGE, [this](platform::Event&) { refreshTitle(); });
}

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
    const QPointF d = app.getPointPositionToScreen(17, 40);
    if (btnClose)
        btnClose->setPosition(width + d.x(), d.y());
    setPivot(width / 2.0, height / 2.0);
    if (layoutTitle)
        layoutTitle->setX(width / 2.0);
    if (background) {
        background->setWidth(width);
        background->setHeight(height);
    }
    if (patternPopup) {
        patternPopup->setScaleX(width / PATTERN_WIDTH);
        patternPopup->setScaleY(height / PATTERN_HEIGHT);
    }
}

void PopupMain::updateContent(const ContentPtr& next, bool isHideBackground)
{
    if (auto old = content.lock(); old && old != next)
        old->removeFromParent();
    content = next;
    if (!next)
        return;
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
    background->setVisible(isHideBackground);
    patternPopup->setVisible(isHideBackground);
    refreshTitle();
}

void PopupMain::resetTween(double seconds)
{
    auto& juggler = platform::Juggler::main();
    juggler.remove(tweenPopup.get());
    tweenPopup->reset(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()), seconds,
                      platform::Transitions::EASE_OUT_BACK);
    tweenPopup->onStart = nullptr;
    tweenPopup->onComplete = nullptr;
}

void PopupMain::show(int x, int y)
{
    AppInfo& app = AppInfo::getInstance();
    const QPointF p = app.getPointPositionToScreen(x ? x : PopupManager::SizeScreenPopup.width() / 2,
                                                   y ? y : PopupManager::SizeScreenPopup.height() / 2);
    setVisible(true);
    btnClose->setVisible(true);
    setX(p.x());
    setAlpha(0);
    setScale(0);
    cbHideComplete = nullptr;
    resetTween(SHOW_SECONDS);
    tweenPopup->animate("alpha", 1).animate("scale", 1);
    setY(p.y() + app.getPointPositionToScreen(0, 10).y());
    tweenPopup->onStart = [this] {
        isBusy = true;
        if (auto c = content.lock())
            c->cbShowStart();
    };
    tweenPopup->onComplete = [this] {
        isBusy = false;
        platform::Juggler::main().remove(tweenPopup.get());
        if (auto c = content.lock())
            c->cbShowComplete();
    };
    platform::Juggler::main().add(tweenPopup);

    if (auto c = content.lock(); c && c->id != 0) {
        const bool transparent = isTransparentId(c->id);
        background->setVisible(!transparent);
        btnClose->setVisible(!transparent);
        patternPopup->setVisible(false);
        if (c->id == 3 || c->id == 20 || c->id == 22 || c->id == 27)
            background->setVisible(false);
    }
}

void PopupMain::hide(std::function<void()> cbHide)
{
    setAlpha(0);
    cbHideComplete = std::move(cbHide);
    resetTween(0);
    tweenPopup->onStart = [this] {
        isBusy = true;
        if (auto c = content.lock())
            c->cbHideStart();
    };
    tweenPopup->onComplete = [this] {
        isBusy = false;
        platform::Juggler::main().remove(tweenPopup.get());
        setVisible(false);
        auto step = std::move(cbHideComplete);
        cbHideComplete = nullptr;
        if (auto c = content.lock())
            c->cbHideComplete();
        if (step)
            step();
    };
    platform::Juggler::main().add(tweenPopup);
}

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
    txtTitle->alignPivot();
    txtTitle->setPosition(197.5, 31.5);
}

void PopupMain::changeTextureTitle(platform::TexturePtr t)
{
    auto c = content.lock();
    if (!c || c->title.isEmpty() || !t)
        return;
    txtTitle->setTexture(t);
    txtTitle->readjustSize();
    setTitleScale(1);
}

void PopupMain::resetPlayTutorialStep2()
{
    if (!btnClose)
        return;
    btnClose->removeFromParent();
    const int titleIndex = getChildIndex(layoutTitle.get());
    addChildAt(btnClose, titleIndex < 0 ? numChildren() : titleIndex);
    btnClose->setTouchable(true);
}

void PopupMain::destroy()
{
    auto& juggler = platform::Juggler::main();
    if (tweenPopup) {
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
