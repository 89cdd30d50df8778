#include "lobby/popup/kit/PopupArt.h"

#include "general/contract/ILanguageManager.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/widgets/SpineManager.h"
#include "lobby/popup/kit/PopupKit.h"
#include "platform/display/AssetManager.h"
#include "platform/runtime/Async.h"

namespace mirvo::lobby::reward {

platform::TexturePtr texture(IPreloader* hub, const QString& name) { return popupkit::texture(hub, name); }

std::shared_ptr<platform::Image> image(IPreloader* hub, const QString& name)
{
    auto img = std::make_shared<platform::Image>(texture(hub, name));
    img->setName(name);
    return img;
}

QString text(IPreloader* hub, const QString& key) { return popupkit::text(hub, key); }

platform::SkeletonAnimationPtr spine(IPreloader* hub, const QString& name)
{
    SpineManager* spines = hub ? hub->spineManager() : nullptr;
    return spines ? spines->getSpine(name) : nullptr;
}

platform::TexturePtr tinted(const platform::TexturePtr& source, QColor tint)
{
    if (!source)
        return nullptr;
    QImage img = source->toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(qRed(p) * tint.red() / 255, qGreen(p) * tint.green() / 255, qBlue(p) * tint.blue() / 255,
                           qAlpha(p));
        }
    }
    return platform::Texture::fromImage(img);
}

platform::TextFormatPtr format(const QString& font, double size, QColor color, const QString& align)
{
    return popupkit::format(font, size, color, align);
}

void restyle(platform::TextField& l, const QString& en, double enSize, double kmSize, double mySize, QColor color,
             const QString& align)
{
    Localize::fixFontLocalizeLabel(l, format(en, enSize, color, align), format(Localize::FONT_KM, kmSize, color, align),
                                   format(Localize::FONT_MY, mySize, color, align));
}

std::shared_ptr<platform::TextField> label(double width, double height, const QString& value, const QString& en,
                                           double enSize, double kmSize, double mySize, QColor color,
                                           const QString& align)
{
    auto l = std::make_shared<platform::TextField>(width, height, value, format(en, enSize, color, align));
    restyle(*l, en, enSize, kmSize, mySize, color, align);
    l->setTouchable(false);
    return l;
}

QString language() { return AppInfo::getInstance().getKeyLanguage(); }

void playOnce(const platform::SkeletonAnimationPtr& anim, const QString& name, std::function<void()> done)
{
    if (!anim || !anim->skeletonData() || !anim->state().setAnimation(0, name, false)) {
        if (done)
            platform::post(std::move(done));
        return;
    }
    // Called on the next turn: `done` may replace this very listener.
    anim->state().onComplete = [name, done = std::move(done)](const platform::TrackEntry& entry) {
        if (entry.name() == name && done)
            platform::post(done);
    };
}

} // namespace mirvo::lobby::reward
