#include "platform/impl/common/services.h"

namespace platform::impl {

// Placeholder until the window and GL renderer exist.
bool StartVideo(const PlatformOptions&) { return true; }
void StopVideo() {}

}  // namespace platform::impl
