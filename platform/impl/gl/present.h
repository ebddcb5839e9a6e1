#pragma once
// The back buffer shown in the window, and the debug text over it.
#include "platform/impl/gl/png.h"

namespace platform::impl::gl {

// Flushes, draws the debug text, letterboxes the back buffer into the
// window's framebuffer and restores the default camera.
void PresentBackBuffer();

// The present pass drawn into an off-screen framebuffer of the window's
// drawable size (row 0 = top).
bool RenderWindowImage(Pixels& out);

}  // namespace platform::impl::gl
