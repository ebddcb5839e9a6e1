// The kit's options, set before it starts; starting and stopping the kit's
// areas is the media library's (impl/sdl/kit_start.cpp).
#include "platform/kit.h"

namespace platform {
namespace {

PlatformOptions& storedOptions() {
    static PlatformOptions options;
    return options;
}

}  // namespace

void ConfigurePlatform(const PlatformOptions& options) { storedOptions() = options; }

const PlatformOptions& CurrentPlatformOptions() { return storedOptions(); }

void SetDirectInputEnabled(int) {}
void SetColorKeyEnabled(int) {}
void SetLogFileOutput(int) {}

}  // namespace platform
