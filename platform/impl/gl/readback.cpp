/*
 * Copies a store's pixels to memory; `out` takes the size of the clipped part and stays untouched
 * on failure.
 */
#include "platform/impl/gl/readback.h"

#include <algorithm>

#include "platform/impl/gl/renderer.h"

namespace platform::impl::gl {

bool ReadStoreRect(Store& store, int x, int y, int w, int h, Pixels& out) {
    Renderer* r = CurrentRenderer();
    if (!r || !EnsureTexture(store)) return false;
    // Turns a negative size round: x 50, w -20 becomes x 30, w 20.
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    const int x2 = std::min(x + w, store.width), y2 = std::min(y + h, store.height);
    if (x2 <= x1 || y2 <= y1) return false;
    // Before the bind below, since flushing binds the target's framebuffer.
    r->flush();
    GLuint fbo = EnsureFramebuffer(store);
    if (!fbo) return false;
    api.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    out.width = x2 - x1;
    out.height = y2 - y1;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    api.ReadPixels(x1, y1, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    return true;
}

}  // namespace platform::impl::gl
