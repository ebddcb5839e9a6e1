#pragma once
// The SDL audio device: 44,100 Hz, stereo, 32-bit float, 1024-frame blocks,
// filled by the mixer from SDL's audio thread.
namespace platform::impl {

bool OpenAudioDevice();
void CloseAudioDevice();
void PauseAudioDevice(bool paused);

}  // namespace platform::impl
