/*
 * Builds the quest-done panel with its title, text, OK and close button, and fits the two texts
 * between the panel's top and OK. The constructor does nearly all the work, because the layout
 * depends on the language and on the measured size of the glyphs. Afterwards play only pops the
 * overlay in, and it stays until a button is pressed or it is released from outside.
 */
#include "plugin/notify/FishingDoneAchievement.h"

#include "general/localize/Localize.h"
#include "general/contract/IPreloader.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/ui/Label.h"
#include "general/widgets/ButtonUtils.h"

namespace mirvo {

namespace {
constexpr double TEXT_GAP = 8;
// Smallest font size the fitting loop may choose for either text.
constexpr double MIN_TEXT_SIZE = 16;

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

// The panel's pivot is its centre, so all positions in the container count from the middle of the
// panel, with negative y above it.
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
    // Up and to the right of the panel's centre. The button joins the container last, so the panel
    // and the texts cannot cover it.
    btnClose->setPosition(270, -230);
    ButtonUtils::addTouchEffect(btnClose, guard().wrap([this](platform::TouchEvent&) { onClose(); }));

    // Upper case keeps the diacritics; scripts without case stay as they are.
    txtTitle = std::make_shared<platform::Label>(text("plugin_text_fishing_complete_title").toUpper());
    txtTitle->setWordWrap(true);
    txtTitle->setMaxWidth(410);
    Localize::fixFontLocalizeLabel(*txtTitle, format(QStringLiteral("UTM Neo Sans IntelBold"), 40),
                                   format(QStringLiteral("KhmerOS"), 40, -50), format(QStringLiteral("Padauk"), 40));
    txtContent = std::make_shared<platform::Label>(text("plugin_text_fishing_complete_content"));
    txtContent->setWordWrap(true);
    txtContent->setMaxWidth(410);
    Localize::fixFontLocalizeLabel(*txtContent, format(QStringLiteral("UTM Neo Sans Intel"), 30),
                                   format(QStringLiteral("KhmerOS"), 30, -50), format(QStringLiteral("Padauk"), 30));
    // Places as the layout gives them: the title centred at (0, -100), the
    // content 20 px below it; Khmer centres the title at (0, -130) and the
    // content at (0, -20); Myanmar lifts both by 20. Texts whose glyphs
    // would run into the next element take a smaller size.
    const double okTop = 100 - assets->getTexture("plugin-fishing-btn")->height() / 2;
    // Only the title is lifted directly; for Myanmar the content follows, since its top is taken
    // from the title's place.
    const double lift = isMyanmar() ? 20 : 0;
    auto inkOf = [](platform::Label& l) { return l.inkBounds().translated(l.x(), l.y()); };
    // Each pass places both texts, measures them and takes one pixel off one font, so the loop
    // must end. For a 60 px high title in the default layout, the centre at -100 gives a top of
    // -130, and the content starts at -130 + 60 + 20 = -50. With an 80 px high button okTop is 60,
    // so the content's glyphs have to end at 52 or higher.
    for (;;) {
        const double titleCentre = (isKhmer() ? -130 : -100) - lift;
        txtTitle->setPosition(-txtTitle->labelWidth() / 2, titleCentre - txtTitle->labelHeight() / 2);
        const double contentTop = isKhmer() ? -20 - txtContent->labelHeight() / 2
                                            : txtTitle->y() + txtTitle->labelHeight() + 20;
        txtContent->setPosition(-txtContent->labelWidth() / 2, contentTop);
        const bool titleClear = inkOf(*txtTitle).bottom() + TEXT_GAP <= inkOf(*txtContent).top();
        const bool contentClear = inkOf(*txtContent).bottom() + TEXT_GAP <= okTop;
        if (titleClear && contentClear)
            break;
        // A collision between the two texts is charged to the title, one with the button to the
        // content. The loop gives up when the label to shrink would fall below the minimum.
        platform::Label& larger = !titleClear ? *txtTitle : *txtContent;
        if (larger.format().size - 1 < MIN_TEXT_SIZE)
            break;
        larger.setFontSize(larger.format().size - 1);
    }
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
    // Set before the call, and no member is touched after it, since the return takes this overlay
    // down.
    _isReturned = true;
    preloader->returnToLobby(nullptr);
}

} // namespace mirvo
