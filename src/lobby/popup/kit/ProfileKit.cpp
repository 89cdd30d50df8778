/*
 * Builds display pieces out of smaller ones: panel and labelButton fetch their pictures through
 * image, and labelButton takes its caption from text. The two style functions let Localize pick
 * one of three formats, then give the field its own copy of that choice. A separate check reads
 * the service address from the hub's configuration and answers false when there is no hub.
 */
#include "lobby/popup/kit/ProfileKit.h"

#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/popup/kit/PopupKit.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Texture.h"
#include "platform/display/Touch.h"
#include "platform/runtime/Json.h"

#include <QUrl>

namespace mirvo::lobby::kit {

platform::TextFormatPtr format(const QString& font, double size, QColor color, const QString& align)
{
    return popupkit::format(font, size, color, align);
}

Styles styles(double en, double km, double my, QColor color, const QString& align, const QString& latin)
{
    return {format(latin, en, color, align), format(KHMER, km, color, align), format(MYANMAR, my, color, align)};
}

std::shared_ptr<platform::TextField> text(double width, double height, const QString& value)
{
    auto t = std::make_shared<platform::TextField>(width, height, value);
    t->setAutoScale(true);
    t->setTouchable(false);
    return t;
}

void styleByLanguage(platform::TextField& field, const Styles& s)
{
    // A private copy: the shared styles stay as built.
    Localize::fixFontLocalizeLabel(field, s.en, s.km, s.my);
    field.setFormat(platform::TextFormat(*field.format()));
}

void styleByScript(platform::TextField& field, const QString& value, const Styles& s)
{
    Localize::fixLocalizeLabelByNickName(field, value, s.en, s.km, s.my);
    field.setFormat(platform::TextFormat(*field.format()));
}

std::shared_ptr<platform::Image> image(platform::AssetManager* assets, const QString& name)
{
    // Without an asset manager the image is built on a null texture, but it still gets its name.
    auto img = std::make_shared<platform::Image>(assets ? assets->getTexture(name) : nullptr);
    img->setName(name);
    return img;
}

std::shared_ptr<platform::Image> panel(platform::AssetManager* assets, const QString& name, double width, double height,
                                       const QRectF& grid)
{
    auto img = image(assets, name);
    if (const auto& t = img->texture()) {
        const QRectF whole(0, 0, t->width(), t->height());
        // The grid must leave some picture to its right and below it, so touching those edges
        // counts as not fitting. The default grid ends at x 77 and y 380: a 110 by 400 picture
        // takes it, while a 90 by 90 one gets the middle third, 30 by 30 at 30, 30.
        img->setScale9Grid(whole.contains(grid) && grid.right() < whole.right() && grid.bottom() < whole.bottom()
                               ? grid
                               : QRectF(whole.width() / 3, whole.height() / 3, whole.width() / 3, whole.height() / 3));
    }
    img->setWidth(width);
    img->setHeight(height);
    return img;
}

LabelButton labelButton(platform::AssetManager* assets, const QString& plate, double width, double height,
                        double labelInset)
{
    LabelButton b;
    b.root = std::make_shared<platform::Sprite>();
    b.plate = image(assets, plate);
    b.plate->setWidth(width);
    b.plate->setHeight(height);
    b.plate->setPosition(-width / 2, -height / 2);
    b.root->addChild(b.plate);
    // The label keeps labelInset free at each side and 6 above and below. A 200 by 60 plate with
    // inset 14 gives a 172 by 48 label placed at -86, -24.
    b.label = text(width - 2 * labelInset, height - 12);
    b.label->setPosition(-width / 2 + labelInset, -height / 2 + 6);
    b.root->addChild(b.label);
    return b;
}

bool serviceIsHttps(IPreloader* hub)
{
    if (!hub)
        return false;
    const QUrl url(platform::json::textOr(hub->getConfigData(), "wsFullPath"));
    // QUrl lowercases the scheme, so an address written with HTTPS in capitals passes too.
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void onTap(const platform::DisplayObjectPtr& target, std::function<void()> action, double baseScale)
{
    ButtonUtils::addTouchEffect(
        target,
        [action = std::move(action)](platform::TouchEvent&) {
            if (action)
                action();
        },
        baseScale);
}

} // namespace mirvo::lobby::kit
