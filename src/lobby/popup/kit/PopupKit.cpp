#include "lobby/popup/kit/PopupKit.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IWebService.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"

namespace mirvo::lobby::popupkit {

QString text(IPreloader* hub, const QString& key)
{
    ILanguageManager* texts = hub ? hub->languageManager() : nullptr;
    return texts ? texts->textGame(key) : key;
}

platform::TexturePtr texture(IPreloader* hub, const QString& name)
{
    platform::AssetManager* assets = hub ? hub->assetManager() : nullptr;
    return assets ? assets->getTexture(name) : nullptr;
}

platform::TextFormatPtr format(const QString& font, double size, QColor color, const QString& align)
{
    platform::TextFormat f;
    f.font = font;
    f.size = size;
    f.color = color;
    f.horizontalAlign = align;
    return platform::makeTextFormat(f);
}

IWebService* busyService(IPreloader* hub, PopupManager* manager)
{
    IWebService* ws = hub ? hub->webService() : nullptr;
    if (ws && manager)
        manager->showWaiting();
    return ws;
}

} // namespace mirvo::lobby::popupkit
