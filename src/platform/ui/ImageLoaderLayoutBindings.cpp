/*
 * Lets layouts create an ImageLoader and set its textures, address and fitting by key, passing
 * unknown keys back with false.
 */
#include "platform/ui/LayoutBindings.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutBuilder.h"

#include <QJsonArray>

namespace platform {

void registerImageLoaderLayoutBindings(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("ImageLoader"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr {
            auto l = std::make_shared<ImageLoader>();
            // Without arguments the loader is left untouched. An object is looked up as a texture
            // and other values are read as an address, where a non-string becomes the empty
            // address and fetches nothing. An address given here is requested before any size is
            // set, so the box cannot limit its decode size.
            if (a.size() > 0) {
                if (a.at(0).isObject())
                    l->setSource(b.texture(a.at(0)));
                else
                    l->setSource(a.at(0).toString());
            }
            return l;
        },
        LayoutBuilder::typed<ImageLoader>([](ImageLoader& l, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            // Follows the same object-or-address rule as the constructor argument. The fetch
            // starts at once, using only the sizes set so far.
            if (k == QLatin1String("source")) {
                if (v.isObject())
                    l.setSource(b.texture(v));
                else
                    l.setSource(v.toString());
            } else if (k == QLatin1String("loadingTexture"))
                l.setLoadingTexture(b.texture(v));
            else if (k == QLatin1String("errorTexture"))
                l.setErrorTexture(b.texture(v));
            else if (k == QLatin1String("maintainAspectRatio"))
                l.setMaintainAspectRatio(v.toBool(true));
            else if (k == QLatin1String("scaleContent"))
                l.setScaleContent(v.toBool(true));
            else
                return false;
            return true;
        }));
}

} // namespace platform
