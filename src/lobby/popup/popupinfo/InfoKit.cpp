/*
 * Builds textures, images and text fields for popups from a hub pointer and an art name, and
 * decides which links may leave the app.
 */
#include "lobby/popup/popupinfo/InfoKit.h"

#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "lobby/popup/PopupKit.h"
#include "platform/display/AssetManager.h"

#include <QUrl>

namespace mirvo::lobby::info {

// A null hub, a null asset manager or an empty name all give a null texture.
platform::TexturePtr texture(IPreloader* hub, const QString& name)
{
    platform::AssetManager* assets = hub ? hub->assetManager() : nullptr;
    return assets && !name.isEmpty() ? assets->getTexture(name) : nullptr;
}

std::shared_ptr<platform::Image> image(IPreloader* hub, const QString& name)
{
    auto img = std::make_shared<platform::Image>(texture(hub, name));
    img->setName(name);
    return img;
}

std::shared_ptr<platform::Image> sliced(IPreloader* hub, const QString& name, QRectF grid, double w, double h)
{
    auto img = image(hub, name);
    // The grid divides up a texture, so an image without one gets just its size.
    if (img->texture())
        img->setScale9Grid(grid);
    img->setWidth(w);
    img->setHeight(h);
    return img;
}

platform::TextFormatPtr format(const QString& font, double size, QColor color, const QString& align)
{
    return popupkit::format(font, size, color, align);
}

std::shared_ptr<platform::TextField> text(double w, double h, const QString& content, const platform::TextFormatPtr& f)
{
    auto t = std::make_shared<platform::TextField>(w, h, content, f);
    t->setTouchable(false);
    return t;
}

QString lang() { return AppInfo::getInstance().getKeyLanguage(); }

bool isOpenableLink(const QString& url)
{
    // A bare host name parses with an empty scheme, so it is refused.
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == "http" || scheme == "https") && !u.host().isEmpty();
}

bool openLink(const QString& url)
{
    if (!isOpenableLink(url))
        return false;
    // Trimmed again, so that the address opened is the very one that was checked.
    AppInfo::getInstance().openUrl(url.trimmed());
    return true;
}

} // namespace mirvo::lobby::info
