#pragma once

#include "plugin/notify/PluginOverlay.h"

#include <QPointF>
#include <QString>

#include <functional>

namespace platform {
class Quad;
class Label;
} // namespace platform

namespace mirvo {

// What the two end-of-quest overlays share: a dimmed full-screen rectangle
// that takes every touch, the content centred on it, the pop-in and the
// fade-out that releases the overlay.
class FishingOverlay : public PluginOverlay {
public:
    FishingOverlay(IPreloader* hub, Plugin* owner);
    ~FishingOverlay() override;

    void release() override;

    std::shared_ptr<platform::Quad> overlay;
    platform::SpritePtr _container;
    QPointF size;
    QString keyLang;

protected:
    // Puts the content's pivot at the centre of its bounds and the content
    // at the centre of the overlay.
    void centreContent();
    // Over 0.3 s the content grows from nothing to its size and fades in.
    void popIn(std::function<void()> done = {});
    // Fades the whole overlay out over 0.2 s (again from where it is when
    // asked twice), then releases it and runs `done` once.
    void fadeOutAndRelease(std::function<void()> done = {});
    // A button of the plugin's atlas with its caption, lifted 4 px in Khmer
    // and Myanmar, with the common touch feedback.
    platform::SpritePtr makeButton(const QString& caption, const QString& fontEn, std::function<void()> action);
    QString text(const QString& key) const;
    bool isKhmer() const;
    bool isMyanmar() const;

    std::weak_ptr<FishingOverlay> weakOverlay();

private:
    bool m_fadeDone = false;
};

} // namespace mirvo
