#include "platform/impl/common/services.h"

namespace platform::impl {

// Placeholder until the mixer exists.
bool StartAudio(const PlatformOptions&) { return true; }
void StopAudio() {}
void PublishAudioCommands() {}
void AdvanceNullAudioFrame() {}

}  // namespace platform::impl
