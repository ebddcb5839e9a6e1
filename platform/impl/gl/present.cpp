/*
 * Scales the back buffer into a framebuffer, centred on black by the letterbox viewport: the
 * window's own for PresentBackBuffer, a temporary one for RenderWindowImage. Both flush the
 * renderer first, so batched draws and a waiting clear reach the back buffer before it is sampled.
 */
#include "platform/impl/gl/present.h"

#include <algorithm>

#include "platform/impl/gl/debug_text.h"
#include "platform/impl/gl/draw_profile.h"
#include "platform/kit.h"
#include "platform/impl/gl/renderer.h"
#include "platform/impl/sdl/window_state.h"

namespace platform::impl::gl {
namespace {

// Draws the back buffer into a framebuffer of the given size, letterboxed.
void letterbox(GLuint framebuffer, int width, int height, bool flipY) {
    Renderer* r = CurrentRenderer();
    api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    api.Viewport(0, 0, width, height);
    // A clear obeys the scissor and the colour mask, and earlier batches may have left either
    // narrowed; the bars would then keep old pixels.
    api.Disable(GL_SCISSOR_TEST);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.ClearColor(0, 0, 0, 1);
    api.Clear(GL_COLOR_BUFFER_BIT);
    Viewport v = LetterboxViewport(width, height);
    if (v.width <= 0 || v.height <= 0) return;
    Renderer::PassParams p;
    p.pass = Pass::Draw;
    p.sourceTexture = r->backBuffer->texture;
    p.sourceWidth = r->backBuffer->width;
    p.sourceHeight = r->backBuffer->height;
    const float src[4] = {0, 0, float(kScreenWidth), float(kScreenHeight)};
    std::copy(src, src + 4, p.srcRect);
    p.framebuffer = framebuffer;
    p.targetWidth = width;
    p.targetHeight = height;
    const float dst[4] = {float(v.x), float(v.y), float(v.x + v.width), float(v.y + v.height)};
    std::copy(dst, dst + 4, p.dstRect);
    p.flipY = flipY;
    // Nearest sampling for whole scales, linear otherwise. With a 1280x720 screen, 2560x1440
    // divides evenly and stays nearest; 1920 leaves 640 over and goes linear.
    p.linear = v.width % kScreenWidth != 0 || v.width / kScreenWidth != v.height / kScreenHeight;
    r->runPass(p);
}

}  // namespace

void PresentBackBuffer() {
    Renderer* r = CurrentRenderer();
    if (!r) return;
    // Before the flush, so the text's draws go out with this frame.
    DrawDebugText();
    r->flush();
    // Nobody sees the hidden window of a headless run: its screenshots are
    // taken from the back buffer.
    int w, h;
    sdl::DrawableSize(&w, &h);
    if (w > 0 && h > 0 && !CurrentPlatformOptions().headless) letterbox(0, w, h, true);
    // Only after the flush: a batch in world space reads the camera when it is submitted, not when
    // it is queued.
    r->camera = DefaultCamera();
    DrawProfileFrame();
}

bool RenderWindowImage(Pixels& out) {
    Renderer* r = CurrentRenderer();
    if (!r) return false;
    r->flush();
    int w, h;
    sdl::DrawableSize(&w, &h);
    if (w <= 0 || h <= 0) return false;
    GLuint texture = 0, framebuffer = 0;
    api.GenTextures(1, &texture);
    api.BindTexture(GL_TEXTURE_2D, texture);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    api.GenFramebuffers(1, &framebuffer);
    api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Drawn without the window's flip, so row 0 of the read-back is the top.
    letterbox(framebuffer, w, h, false);
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * h * 4);
    // The pass leaves the temporary framebuffer bound, so this reads the picture just drawn.
    api.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    api.DeleteFramebuffers(1, &framebuffer);
    api.DeleteTextures(1, &texture);
    return true;
}

}  // namespace platform::impl::gl
