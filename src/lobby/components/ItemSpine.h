#pragma once

#include "platform/display/Sprite.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/spine/SkeletonData.h"

namespace platform {
class AssetManager;
}

namespace mirvo::lobby {

// A skeletal animation of its own on the Lobby screen: it parses the
// skeleton of one asset name (atlas text, page picture and skeleton
// description held under that name) at its own scale, and plays named
// animations with a skin chosen by name. Unlike the shared skeleton cache,
// every item parses its own data.
class ItemSpine : public platform::Sprite {
public:
    ItemSpine(platform::AssetManager* assetManager, const QString& spineName, double scale = 1);
    ~ItemSpine() override;

    // False when the assets of the name were not loaded or did not parse; the item then shows nothing.
    bool isReady() const { return m_view != nullptr; }
    const QString& error() const { return m_error; }

    void startAnimation(const QString& name, bool isLoop = false, int trackIndex = 0);
    void setSkin(const QString& name);
    platform::AnimationState* state() { return m_view ? &m_view->state() : nullptr; }
    // The skeleton data's size at the item's scale, not the current pose's bounds.
    double width() const;
    double height() const;
    void dispose() override;
    bool isDisposed() const { return m_disposed; }

private:
    platform::SkeletonDataPtr m_data;
    std::shared_ptr<platform::SkeletonAnimation> m_view;
    double m_scale = 1;
    QString m_error;
    bool m_disposed = false;
};

} // namespace mirvo::lobby
