#pragma once

namespace mirvo {

// The audio settings of a voice-chat connection (Android's audio-source
// and audio-stream numbers).
struct VoiceChatConfig {
    static constexpr int AUDIO_SOURCE_VOICE_CALL = 4;
    static constexpr int AUDIO_SOURCE_VOICE_COMMINUCATION = 7;
    static constexpr int AUDIO_SOURCE_VOICE_PERFORMANCE = 10;
    static constexpr int AUDIO_STREAM_VOICE_CALL = 0;
    static constexpr int AUDIO_STREAM_MUSIC = 3;

    int audioSource = AUDIO_SOURCE_VOICE_COMMINUCATION;
    int audioStream = AUDIO_STREAM_MUSIC;
    bool noiseSuppression = false;
    bool automaticGainControl = false;
    bool acousticEchoCancellation = false;
};

} // namespace mirvo
