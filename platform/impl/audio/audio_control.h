#pragma once
// Control of the audio device for the window layer.
namespace platform::impl {

// While the window is inactive (and running in the background is off) the
// device is paused; the mixer keeps its state.
void SetAudioPaused(bool paused);

}  // namespace platform::impl
