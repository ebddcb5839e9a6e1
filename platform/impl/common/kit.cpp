#include "platform/kit.h"

#include "platform/impl/common/handles.h"
#include "platform/impl/common/services.h"

namespace platform {
namespace {

PlatformOptions& storedOptions() {
    static PlatformOptions options;
    return options;
}

bool& initialized() {
    static bool value = false;
    return value;
}

}  // namespace

void ConfigurePlatform(const PlatformOptions& options) { storedOptions() = options; }

const PlatformOptions& CurrentPlatformOptions() { return storedOptions(); }

int InitializeKit() {
    if (initialized()) return 0;
    const PlatformOptions& options = storedOptions();
    impl::OpenHandleTable();
    if (!impl::StartVideo(options)) return -1;
    impl::StartAudio(options);  // the game runs silent when no device opens
    impl::StartMovies();
    initialized() = true;
    return 0;
}

void ShutdownKit() {
    if (!initialized()) return;
    impl::StopMovies();
    impl::StopAudio();
    impl::StopVideo();
    impl::CloseHandleTable();  // later calls on any handle answer -1
    initialized() = false;
}

bool IsKitInitialized() { return initialized(); }

void SetDirectInputEnabled(int) {}
void SetColorKeyEnabled(int) {}
void SetLogFileOutput(int) {}

}  // namespace platform
