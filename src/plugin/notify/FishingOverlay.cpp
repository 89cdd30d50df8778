#include "plugin/notify/FishingOverlay.h"

#include "general/state/AppInfo.h"
#include "general/localize/Localize.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/ui/Label.h"
#include "general/widgets/ButtonUtils.h"

namespace mirvo {

FishingOverlay::FishingOverlay(IPreloader* hub, Plugin* owner) : PluginOverlay(hub, owner)
{
    AppInfo& app = AppInfo::getInstance();
    size = app.getPointPositionToScreen(1280, 720);
    keyLang = app.getKeyLanguage();
    overlay = std::make_shared<platform::Quad>(size.x(), size.y(), Qt::black);
    overlay->setAlpha(0.7);
    addChild(overlay);
    _container = std::make_shared<platform::Sprite>();
    setVisible(false);
}

FishingOverlay::~FishingOverlay() = default;

std::weak_ptr<FishingOverlay> FishingOverlay::weakOverlay()
{
    return std::static_pointer_cast<FishingOverlay>(shared_from_this());
}

QString FishingOverlay::text(const QString& key) const
{
    ILanguageManager* lang = preloader ? preloader->languageManager() : nullptr;
    return lang ? lang->textModule("Plugin", key) : key;
}

bool FishingOverlay::isKhmer() const { return keyLang == Localize::LANG_CODE_KHMER(); }
bool FishingOverlay::isMyanmar() const { return keyLang == Localize::LANG_CODE_MYANMAR(); }

void FishingOverlay::centreContent()
{
    const QRectF b = _container->getBounds(_container.get());
    _container->setPivot(b.center().x(), b.center().y());
    _container->setPosition(size.x() / 2, size.y() / 2);
}

void FishingOverlay::popIn(std::function<void()> done)
{
    _container->setAlpha(0);
    _container->setScale(0);
    setVisible(true);
    std::weak_ptr<FishingOverlay> self = weakOverlay();
    auto t = platform::Juggler::main().tween(_container, 0.3, {{"alpha", 1}, {"scale", 1}});
    t->onComplete = [self, done] {
        auto s = self.lock();
        if (s && !s->isReleased() && done)
            done();
    };
}

void FishingOverlay::fadeOutAndRelease(std::function<void()> done)
{
    if (m_released)
        return;
    auto& juggler = platform::Juggler::main();
    juggler.removeTweens(static_cast<const platform::DisplayObject*>(this));
    std::weak_ptr<FishingOverlay> self = weakOverlay();
    auto t = juggler.tween(sharedAs<platform::DisplayObject>(), 0.2, {{"alpha", 0}});
    t->onComplete = [self, done] {
        auto s = self.lock();
        if (!s || s->isReleased() || s->m_fadeDone)
            return;
        s->m_fadeDone = true;
        s->setVisible(false);
        s->release();
        if (done)
            done();
    };
}

platform::SpritePtr FishingOverlay::makeButton(const QString& caption, const QString& fontEn, std::function<void()> action)
{
    auto button = std::make_shared<platform::Sprite>();
    auto bg = std::make_shared<platform::Image>(preloader->assetManager()->getTexture("plugin-fishing-btn"));
    button->addChild(bg);
    auto label = std::make_shared<platform::Label>(caption);
    auto fmt = [](const QString& font) {
        auto f = platform::makeTextFormat();
        f->font = font;
        f->size = 20;
        f->color = Qt::white;
        f->bold = true;
        return f;
    };
    Localize::fixFontLocalizeLabel(*label, fmt(fontEn), fmt(QStringLiteral("KhmerOS")), fmt(QStringLiteral("Padauk")));
    label->setX((bg->width() - label->labelWidth()) / 2);
    const double y = (bg->height() - label->labelHeight()) / 2;
    Localize::alignTextByLang(*label, y - 4, y - 4, y);
    label->setTouchable(false);
    button->addChild(label);
    button->setPivot(bg->width() / 2, bg->height() / 2);
    ButtonUtils::addTouchEffect(button, guard().wrap([this, action](platform::TouchEvent&) {
        if (!isReleased() && action)
            action();
    }));
    return button;
}

void FishingOverlay::release()
{
    if (m_released)
        return;
    m_released = true;
    auto& juggler = platform::Juggler::main();
    juggler.removeTweens(static_cast<const platform::DisplayObject*>(this));
    juggler.removeTweens(static_cast<const platform::DisplayObject*>(_container.get()));
    for (const auto& child : _container->children())
        juggler.removeTweens(child.get());
    removeChildren(0, -1, true);
    removeFromParent(true);
}

} // namespace mirvo
