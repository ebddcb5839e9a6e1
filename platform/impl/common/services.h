#pragma once
// The areas that InitializeKit starts and ShutdownKit stops, in this order.
// Each area owns its pair of functions.
#include "platform/kit.h"

namespace platform::impl {

bool StartVideo(const PlatformOptions& options);   // window, GL context, input
void StopVideo();
bool StartAudio(const PlatformOptions& options);   // mixer and device (or null backend)
void StopAudio();

}  // namespace platform::impl
