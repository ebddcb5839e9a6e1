// Starting and stopping the kit's areas: video (window, GL, input), audio and
// movies, in this order, on the options set by ConfigurePlatform.
#include "platform/impl/common/handles.h"
#include "platform/impl/common/services.h"
#include "platform/kit.h"

namespace platform {
namespace {

bool& initialized() {
    static bool value = false;
    return value;
}

}  // namespace

int InitializeKit() {
    if (initialized()) return 0;
    const PlatformOptions& options = CurrentPlatformOptions();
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

}  // namespace platform
