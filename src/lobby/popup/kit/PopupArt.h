#pragma once

// Small pieces the reward popups share: pictures, texts and skeletons of the
// Lobby's assets, per-language label styles and tinted copies of a picture.
#include "general/contract/IPreloader.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/spine/SkeletonAnimation.h"

#include <QString>

#include <memory>

namespace mirvo::lobby::reward {

platform::TexturePtr texture(IPreloader* hub, const QString& name);
// An image of the texture at its own size (an empty image when it is missing).
std::shared_ptr<platform::Image> image(IPreloader* hub, const QString& name);
QString text(IPreloader* hub, const QString& key);
// A new skeletal animation, null when the asset is missing.
platform::SkeletonAnimationPtr spine(IPreloader* hub, const QString& name);
// A copy of the picture with every pixel's colour multiplied by `tint`
// (black gives the shape's dark cover, grey a greyed-out flag).
platform::TexturePtr tinted(const platform::TexturePtr& source, QColor tint);

platform::TextFormatPtr format(const QString& font, double size, QColor color = Qt::white,
                               const QString& align = QStringLiteral("center"));
// A text field whose style follows the current language: `en` for English
// and the default, "KhmerOS" for Khmer and "Padauk" for Myanmar.
std::shared_ptr<platform::TextField> label(double width, double height, const QString& value, const QString& en,
                                           double enSize, double kmSize, double mySize, QColor color = Qt::white,
                                           const QString& align = QStringLiteral("center"));
void restyle(platform::TextField& label, const QString& en, double enSize, double kmSize, double mySize,
             QColor color = Qt::white, const QString& align = QStringLiteral("center"));
QString language();

// A skeleton's named animation once, then `done` on the turn after it
// completes (the next turn when the skeleton or the animation is missing).
void playOnce(const platform::SkeletonAnimationPtr& anim, const QString& name, std::function<void()> done);

} // namespace mirvo::lobby::reward
