/*
 * Builds the pictures popups are made of, from asset names to finished images, buttons and
 * animations. The overloads taking a hub fetch its asset manager and pass on to the ones taking
 * assets, so a null hub ends as a null texture and an empty image instead of a crash. Image names
 * go through texture(), which is where the language is chosen.
 */
#include "lobby/popup/kit/PopupArt.h"

#include "general/widgets/ButtonUtils.h"
#include "general/widgets/SpineManager.h"
#include "lobby/popup/kit/PopupKit.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Touch.h"
#include "platform/runtime/Async.h"

namespace mirvo::lobby::kit {

platform::TexturePtr texture(platform::AssetManager* assets, const QString& name)
{
    if (!assets || name.isEmpty())
        return nullptr;
    // A picture that carries words has one copy per language under
    // "<lang>/<name>"; the plain name stays the fallback.
    if (name.startsWith(QLatin1String("localize-")) || name.startsWith(QLatin1String("key_text_"))) {
        // With language() giving "en", "localize-win" is looked up as "en/localize-win" first. The
        // choice is made at the call, so a picture already made must be fetched again after a
        // language change.
        if (auto own = assets->getTexture(language() + QLatin1Char('/') + name))
            return own;
    }
    return assets->getTexture(name);
}

platform::TexturePtr texture(IPreloader* hub, const QString& name)
{
    return texture(hub ? hub->assetManager() : nullptr, name);
}

std::shared_ptr<platform::Image> image(platform::AssetManager* assets, const QString& name)
{
    auto img = std::make_shared<platform::Image>(texture(assets, name));
    img->setName(name);
    return img;
}

std::shared_ptr<platform::Image> image(IPreloader* hub, const QString& name)
{
    return image(hub ? hub->assetManager() : nullptr, name);
}

std::shared_ptr<platform::Image> decoration(IPreloader* hub, const QString& name)
{
    auto img = std::make_shared<platform::Image>(texture(hub, name));
    img->setTouchable(false);
    return img;
}

// Uses the grid as given, so it must fit the picture; panel() is the one that checks it.
std::shared_ptr<platform::Image> sliced(IPreloader* hub, const QString& name, QRectF grid, double w, double h)
{
    auto img = image(hub, name);
    if (img->texture())
        img->setScale9Grid(grid);
    img->setWidth(w);
    img->setHeight(h);
    return img;
}

std::shared_ptr<platform::Image> panel(platform::AssetManager* assets, const QString& name, double width, double height,
                                       const QRectF& grid)
{
    auto img = image(assets, name);
    if (const auto& t = img->texture()) {
        const QRectF whole(0, 0, t->width(), t->height());
        // The grid must end before the right and bottom edges, or no border would be left there.
        // The default grid ends at 77 and 380: a 100 × 400 picture keeps it, while a 90 × 300 one
        // falls back to 30, 100, 30, 100.
        img->setScale9Grid(whole.contains(grid) && grid.right() < whole.right() && grid.bottom() < whole.bottom()
                               ? grid
                               : QRectF(whole.width() / 3, whole.height() / 3, whole.width() / 3, whole.height() / 3));
    }
    img->setWidth(width);
    img->setHeight(height);
    return img;
}

platform::TexturePtr tinted(const platform::TexturePtr& source, QColor tint)
{
    if (!source)
        return nullptr;
    // This format keeps colour unmultiplied by alpha, so the channels can be scaled alone and the
    // alpha copied.
    QImage img = source->toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = row[x];
            // Integer arithmetic that rounds down: a channel of 200 with a tint of 128 becomes
            // 100. The tint's own alpha is ignored.
            row[x] = qRgba(qRed(p) * tint.red() / 255, qGreen(p) * tint.green() / 255, qBlue(p) * tint.blue() / 255,
                           qAlpha(p));
        }
    }
    return platform::Texture::fromImage(img);
}

platform::SkeletonAnimationPtr spine(IPreloader* hub, const QString& name)
{
    SpineManager* spines = hub ? hub->spineManager() : nullptr;
    return spines ? spines->getSpine(name) : nullptr;
}

void playOnce(const platform::SkeletonAnimationPtr& anim, const QString& name, std::function<void()> done)
{
    // The animation is started inside this test, on track 0 and without looping; the later
    // conditions are reached only with a skeleton present.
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

// A 200 × 60 plate sits at (-100, -30) around the root's origin; with an inset of 14 its label is
// 172 × 48 at (-86, -24). Scaling the root therefore keeps the button centred.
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
    b.label = fitText(width - 2 * labelInset, height - 12);
    b.label->setPosition(-width / 2 + labelInset, -height / 2 + 6);
    b.root->addChild(b.label);
    return b;
}

// An empty action is allowed: the target still gets the touch effect.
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
