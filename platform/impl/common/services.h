#pragma once
// The areas that InitializeKit starts and ShutdownKit stops, in this order.
// Each area owns its pair of functions.
#include "platform/kit.h"

namespace platform::impl {

bool StartVideo(const PlatformOptions& options);  // window, GL context, input
void StopVideo();
bool StartAudio(const PlatformOptions& options);  // mixer and device (or null backend)
void StopAudio();

// Called by the window layer: PumpWindowMessages and PresentScreen publish the
// frame's queued sound commands; PresentScreen also advances the null audio
// backend by one frame of samples (44100 / 60).
void PublishAudioCommands();

// The movie player joins the image layer after the video area starts and
// leaves (joining its decode threads) before the audio and video stop.
void StartMovies();
void StopMovies();
void AdvanceNullAudioFrame();

}  // namespace platform::impl
