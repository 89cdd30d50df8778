#pragma once

#include "platform/spine/SkeletonAnimation.h"

#include <QString>

#include <map>
#include <memory>

namespace platform {
class AssetManager;
}

namespace mirvo {

// The hub's factory of skeletal animations. The three files of a skeleton
// share one base name: the atlas text (a byte asset), the page picture (a
// texture) and the skeleton description (an object asset). Each name is
// parsed once; every animation made from it shares that data.
class SpineManager {
public:
    explicit SpineManager(platform::AssetManager* assetManager);

    // A new animation with its own state; null (with `error`) when the
    // name's assets are missing or malformed.
    std::shared_ptr<platform::SkeletonAnimation> getSpine(const QString& name, QString* error = nullptr);
    platform::SkeletonDataPtr getSkeletonData(const QString& name, QString* error = nullptr);
    void removeSkeletonData(const QString& name);
    void reset();

    std::map<QString, platform::SkeletonDataPtr> listSkeletonData;
    platform::AssetManager* assetManager;
};

} // namespace mirvo
