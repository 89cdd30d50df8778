#include "general/utils/AudioUtils.h"

namespace mirvo {

namespace {
struct State {
    platform::SoundPtr click;
    platform::SoundPtr background;
    platform::SoundChannelPtr channel;
};
State& state()
{
    static State s;
    return s;
}

void startPass(double volume)
{
    State& s = state();
    if (!s.background)
        return;
    s.channel = s.background->play(0, 0, volume);
    platform::SoundChannel* raw = s.channel.get();
    // Each pass that ends starts the next one at the ended pass's volume;
    // a stopped or replaced channel never gets here.
    s.channel->addEventListener(platform::Event::COMPLETE, [raw](platform::Event&) {
        if (state().channel.get() == raw)
            startPass(raw->volume());
    });
}
} // namespace

void AudioUtils::playBackground(const platform::SoundPtr& sound, double volume)
{
    State& s = state();
    s.background = sound;
    if (s.channel) {
        s.channel->stop();
        s.channel.reset();
    }
    startPass(volume);
}

void AudioUtils::stopBackground()
{
    State& s = state();
    if (s.channel) {
        s.channel->stop();
        s.channel.reset();
    }
}

void AudioUtils::setBackgroundVolume(double volume)
{
    if (state().channel)
        state().channel->setVolume(volume);
}

void AudioUtils::playSoundEffect(const platform::SoundPtr& sound)
{
    if (sound)
        sound->play();
}

void AudioUtils::setClickSound(const platform::SoundPtr& sound) { state().click = sound; }

void AudioUtils::playSoundClick()
{
    if (state().click)
        state().click->play();
}

void AudioUtils::mute() { platform::SoundMixer::setVolume(0); }
void AudioUtils::unmute() { platform::SoundMixer::setVolume(1); }

platform::SoundChannelPtr AudioUtils::musicChannel() { return state().channel; }

} // namespace mirvo
