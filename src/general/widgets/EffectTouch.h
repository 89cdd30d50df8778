#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"

#include <optional>

namespace mirvo {

class IPreloader;

// The flash that marks where the player tapped: the hub's "EffectTouch_"
// frames played once at 32 frames per second, centred on the tap. Taps less
// than 100 ms after the last start are ignored. It takes no touches itself:
// its owner plays it for the end of a tap, never for a cancelled touch.
class EffectTouch : public platform::DisplayObjectContainer {
public:
    // Null (with `error`) when no "EffectTouch_" texture is loaded.
    static std::shared_ptr<EffectTouch> create(IPreloader* preloader, QString* error = nullptr);

    void play(double x, double y);
    const platform::MovieClipPtr& movieClip() const { return m_clip; }
    void dispose() override;

    explicit EffectTouch(IPreloader* preloader, std::vector<platform::TexturePtr> frames);

private:
    IPreloader* m_preloader;
    platform::MovieClipPtr m_clip;
    std::optional<double> m_lastStart;
};

} // namespace mirvo
