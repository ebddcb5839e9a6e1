#pragma once
// Test hooks of the sound layer: a null backend whose samples the test pulls.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform::testing {

// Starts the mixer on the null backend under the test's control (no window
// needed); StopNullAudio frees every sound and stops the mixer.
void StartNullAudio();
void StopNullAudio();

// Ends a game frame: publishes the sound commands queued since the last one
// (what the window layer does at every message pump and present).
void PublishAudioFrame();

// Runs the stream feeder and mixes `frames` frames; interleaved stereo floats.
std::vector<float> MixAudio(int frames);

struct SoundStateInfo {
    int64_t position = -1;  // frames at the sound's own rate
    int rate = -1;          // Hz
    int volume = -1;        // 0..255
    int pan = 0;
    bool playing = false;
};
SoundStateInfo SoundState(Handle sound);

}  // namespace platform::testing
