// Start and stop of the window, the GL renderer and image loading.
#include <cstdio>

#include "platform/impl/common/handles.h"
#include "platform/impl/common/services.h"
#include "platform/impl/gl/loader.h"
#include "platform/impl/gl/renderer.h"
#include "platform/impl/sdl/window_state.h"

namespace platform::impl::gl {
void PinGraphicsLibraries();
}

namespace platform::impl {
namespace {
gl::Renderer* renderer = nullptr;
}

bool StartVideo(const PlatformOptions& options) {
    if (!sdl::OpenWindow(options)) return false;
    gl::PinGraphicsLibraries();
    if (const char* missing = gl::LoadApi()) {
        std::fprintf(stderr, "OpenGL entry point missing: %s\n", missing);
        sdl::CloseWindow();
        return false;
    }
    // Set before the renderer starts, because stores refuse to make textures while the flag is
    // false.
    gl::SetContextAlive(true);
    renderer = new gl::Renderer;
    gl::SetCurrentRenderer(renderer);
    if (!renderer->start()) {
        std::fprintf(stderr, "OpenGL renderer could not start\n");
        // Also cleans up after a partial start, so StopLoader may run here without a StartLoader
        // before it.
        StopVideo();
        return false;
    }
    gl::StartLoader(options.syncLoads);
    return true;
}

void StopVideo() {
    // The order matters: the loader stops before the handles go, and handles and renderer go while
    // the context still counts as alive, since store destructors would otherwise skip their GL
    // deletes. The window closes last.
    gl::StopLoader();
    for (HandleKind kind : {HandleKind::SubImage, HandleKind::Image, HandleKind::RenderTarget, HandleKind::Mask})
        ReleaseAllHandles(kind);
    if (renderer) {
        renderer->stop();
        gl::SetCurrentRenderer(nullptr);
        delete renderer;
        renderer = nullptr;
    }
    gl::SetContextAlive(false);
    sdl::CloseWindow();
}

}  // namespace platform::impl
