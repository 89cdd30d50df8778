#include "plugin/notify/FishingDoneAchievement.h"

#include "general/localize/Localize.h"
#include "general/contract/IPreloader.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/ui/Label.h"
#include "general/widgets/ButtonUtils.h"

namespace mirvo {

namespace {
platform::TextFormatPtr format(const QString& font, double size, double leading = 0)
{
    auto f = platform::makeTextFormat();
    f->font = font;
    f->size = size;
    f->color = Qt::white;
    f->leading = leading;
    f->horizontalAlign = QStringLiteral("center");
    return f;
}
} // namespace

FishingDoneAchievement::FishingDoneAchievement(IPreloader* hub, Plugin* owner) : FishingOverlay(hub, owner)
{
    platform::AssetManager* assets = preloader->assetManager();
    addChild(_container);
    auto panel = std::make_shared<platform::Image>(assets->getTexture("plugin-fishing-done-achive-bg"));
    panel->alignPivot();
    _container->addChild(panel);

    btnClose = std::make_shared<platform::Sprite>();
    auto closeImage = std::make_shared<platform::Image>(assets->getTexture("plugin-fishing-btn-close"));
    btnClose->addChild(closeImage);
    btnClose->setPivot(closeImage->width() / 2, closeImage->height() / 2);
    btnClose->setPosition(270, -230);
    ButtonUtils::addTouchEffect(btnClose, guard().wrap([this](platform::TouchEvent&) { onClose(); }));

    // Upper case keeps the diacritics; scripts without case stay as they are.
    txtTitle = std::make_shared<platform::Label>(text("plugin_text_fishing_complete_title").toUpper());
    txtTitle->setWordWrap(true);
    txtTitle->setMaxWidth(410);
    Localize::fixFontLocalizeLabel(*txtTitle, format(QStringLiteral("UTM Neo Sans IntelBold"), 40),
                                   format(QStringLiteral("KhmerOS"), 40, -30), format(QStringLiteral("Padauk"), 40));
    txtContent = std::make_shared<platform::Label>(text("plugin_text_fishing_complete_content"));
    txtContent->setWordWrap(true);
    txtContent->setMaxWidth(410);
    Localize::fixFontLocalizeLabel(*txtContent, format(QStringLiteral("UTM Neo Sans Intel"), 30),
                                   format(QStringLiteral("KhmerOS"), 30, -15), format(QStringLiteral("Padauk"), 30));
    // Khmer lines come with a tall line box; a milder negative line spacing
    // than other text engines need closes it up without overlapping.
    const double lift = isMyanmar() ? 20 : 0;
    const double titleCentre = (isKhmer() ? -130 : -100) - lift;
    txtTitle->setPosition(-txtTitle->labelWidth() / 2, titleCentre - txtTitle->labelHeight() / 2);
    // Below the title as it finally wrapped (Khmer lines are tall here).
    txtContent->setPosition(-txtContent->labelWidth() / 2, txtTitle->y() + txtTitle->labelHeight() + 20);
    _container->addChild(txtTitle);
    _container->addChild(txtContent);

    btnOk = makeButton(QStringLiteral("OK"), QStringLiteral("UTM Neo Sans IntelBold"), guard().wrap([this] { onOk(); }));
    btnOk->setPosition(0, 100);
    _container->addChild(btnOk);
    _container->addChild(btnClose);
    _container->setPosition(size.x() / 2, size.y() / 2);
}

void FishingDoneAchievement::play() { popIn(); }

void FishingDoneAchievement::onClose() { fadeOutAndRelease(); }

void FishingDoneAchievement::onOk()
{
    // One return: the hub clears the plugin, this overlay with it.
    if (_isReturned || !preloader)
        return;
    _isReturned = true;
    preloader->returnToLobby(nullptr);
}

} // namespace mirvo
