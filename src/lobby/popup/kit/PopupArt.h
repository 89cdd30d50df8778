#pragma once

// The popup kit's pictures: textures and images by name, stretched panels,
// tinted copies, skeletons, labelled plates and the common tap.
#include "general/contract/IPreloader.h"
#include "lobby/popup/kit/PopupKit.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/spine/SkeletonAnimation.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class AssetManager;
}

namespace mirvo::lobby::kit {

// The named texture of the Lobby's assets, or null (also for ""). A
// "localize-…" or "key_text_…" name answers the current language's
// "<lang>/<name>" picture when the assets have one.
platform::TexturePtr texture(IPreloader* hub, const QString& name);
platform::TexturePtr texture(platform::AssetManager* assets, const QString& name);
// An image of the texture at its own size, named after it (an empty image
// when the texture is missing).
std::shared_ptr<platform::Image> image(IPreloader* hub, const QString& name);
std::shared_ptr<platform::Image> image(platform::AssetManager* assets, const QString& name);
// An unnamed image that takes no touches: decoration touches pass through.
std::shared_ptr<platform::Image> decoration(IPreloader* hub, const QString& name);
// A nine-slice image stretched to the size (the grid only when the texture exists).
std::shared_ptr<platform::Image> sliced(IPreloader* hub, const QString& name, QRectF grid, double w, double h);
// A stretched panel: the nine-slice grid when the picture holds it, else its
// middle third each way.
std::shared_ptr<platform::Image> panel(platform::AssetManager* assets, const QString& name, double width, double height,
                                       const QRectF& grid = QRectF(33, 20, 44, 360));
// A copy of the picture with every pixel's colour multiplied by `tint`
// (black gives the shape's dark cover, grey a greyed-out flag).
platform::TexturePtr tinted(const platform::TexturePtr& source, QColor tint);

// A new skeletal animation, null when the asset is missing.
platform::SkeletonAnimationPtr spine(IPreloader* hub, const QString& name);
// A skeleton's named animation once, then `done` on the turn after it
// completes (the next turn when the skeleton or the animation is missing).
void playOnce(const platform::SkeletonAnimationPtr& anim, const QString& name, std::function<void()> done);

// A plate picture with a centred label; its origin is the plate's centre.
struct LabelButton {
    std::shared_ptr<platform::Sprite> root;
    std::shared_ptr<platform::Image> plate;
    std::shared_ptr<platform::TextField> label;
};
LabelButton labelButton(platform::AssetManager* assets, const QString& plate, double width, double height,
                        double labelInset = 14);

// A tap through the common touch feedback (acts when the touch ends).
void onTap(const platform::DisplayObjectPtr& target, std::function<void()> action, double baseScale = 1);

} // namespace mirvo::lobby::kit
