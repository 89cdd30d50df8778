#pragma once

#include "platform/display/Sound.h"

namespace mirvo {

// The application's one place for sound: the looping background music, the
// click sound of every tap, one-shot effects and the global mute (which
// scales every channel at once).
class AudioUtils {
public:
    static void playBackground(const platform::SoundPtr& sound, double volume = 1);
    static void stopBackground();
    static void setBackgroundVolume(double volume = 1);
    static void playSoundEffect(const platform::SoundPtr& sound);
    static void setClickSound(const platform::SoundPtr& sound);
    static void playSoundClick();
    static void mute();
    static void unmute();

    // The music channel of the current pass (null without music).
    static platform::SoundChannelPtr musicChannel();
};

} // namespace mirvo
