// Image filters as shader passes over scratch textures.
#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
using namespace impl::gl;

namespace {

using PassParams = Renderer::PassParams;

// A rectangle of a store as a pass source or destination.
struct Area {
    // storeWidth and storeHeight are the size of the whole texture, while x, y, w and h pick the
    // view's part of it in texels.
    GLuint texture = 0, framebuffer = 0;
    int storeWidth = 0, storeHeight = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

Area areaOf(const ImageView& view) {
    Store& s = *view.store;
    return {EnsureTexture(s), EnsureFramebuffer(s), s.width,      s.height,
            view.left(),      view.top(),           view.width(), view.height()};
}

// A scratch area starts at 0,0 and is described as exactly w by h. The slots keep two scratch
// textures apart: runFilter uses 1 and ApplyGraphFilterCopy uses 2.
Area scratchArea(Renderer& r, int slot, int w, int h) {
    Area a;
    a.texture = r.scratchTexture(slot, w, h);
    a.framebuffer = r.scratchFramebuffer(slot);
    a.storeWidth = a.w = w;
    a.storeHeight = a.h = h;
    return a;
}

// One pass from src's rectangle (texels sx0..sx1) onto dst's rectangle.
void pass(Renderer& r, Pass kind, const Area& src, const Area& dst, float srcW, float srcH, int dstW, int dstH,
          std::initializer_list<float> params = {}, std::vector<float> weights = {}, bool linear = false) {
    PassParams p;
    p.pass = kind;
    p.sourceTexture = src.texture;
    p.sourceWidth = src.storeWidth;
    p.sourceHeight = src.storeHeight;
    const float srcRect[4] = {float(src.x), float(src.y), float(src.x) + srcW, float(src.y) + srcH};
    std::copy(srcRect, srcRect + 4, p.srcRect);
    p.framebuffer = dst.framebuffer;
    p.targetWidth = dst.storeWidth;
    p.targetHeight = dst.storeHeight;
    const float dstRect[4] = {float(dst.x), float(dst.y), float(dst.x + dstW), float(dst.y + dstH)};
    std::copy(dstRect, dstRect + 4, p.dstRect);
    std::copy(params.begin(), params.end(), p.params);
    p.weights = std::move(weights);
    p.linear = linear;
    r.runPass(p);
}

std::vector<float> gaussKernel(int width, int strength) {
    const int radius = std::clamp(width / 2, 0, 64);
    // The lower bound keeps the division below away from zero, and max(radius, 1) keeps the upper
    // bound above it at radius 0, as std::clamp requires.
    const float sigma = std::clamp(float(strength) / 100.0f, 0.3f, float(std::max(radius, 1)));
    std::vector<float> w(radius + 1);
    float sum = 0;
    for (int i = 0; i <= radius; ++i) {
        w[i] = std::exp(-float(i * i) / (2 * sigma * sigma));
        sum += i ? 2 * w[i] : w[i];
    }
    for (float& v : w) v /= sum;
    return w;
}

// Runs a filter from src into dst. dst may share src's store (in place):
// every kind first renders into a scratch texture.
int runFilter(Renderer& r, const Area& src, const Area& dst, bool inPlace, Filter kind, int p1, int p2, int p3) {
    switch (kind) {
    case Filter::Gauss: {
        auto weights = gaussKernel(p1, p2);
        // Radius 0 leaves only the centre weight, so there is nothing to blur.
        if (weights.size() < 2) return 0;
        Area tmp = scratchArea(r, 1, src.w, src.h);
        // The blur is split into a pass across and a pass down, which costs far less than one pass
        // over the full square. The scratch texture between them keeps a pass from reading the
        // texture it writes.
        pass(r, Pass::Gauss, src, tmp, src.w, src.h, src.w, src.h, {1, 0}, weights);
        pass(r, Pass::Gauss, tmp, dst, src.w, src.h, std::min(src.w, dst.w), std::min(src.h, dst.h), {0, 1}, weights);
        return 0;
    }
    case Filter::Downscale: {
        const int d = std::clamp(p1, 1, 32);
        // Whole blocks only: 100x50 with d = 8 gives 12x6 and reads 96x48, so the last columns and
        // rows are left out. A side shorter than one block fails.
        const int w = src.w / d, h = src.h / d;
        if (w <= 0 || h <= 0) return -1;
        const int ow = std::min(w, dst.w), oh = std::min(h, dst.h);
        if (inPlace) {
            Area tmp = scratchArea(r, 1, w, h);
            pass(r, Pass::Downscale, src, tmp, float(w * d), float(h * d), w, h, {float(d), 0, 0, 0});
            pass(r, Pass::Draw, tmp, dst, float(ow), float(oh), ow, oh);
        } else {
            // The destination's origin goes along in the parameters; the scratch pass above starts
            // at 0,0 and so passes zeros.
            pass(r, Pass::Downscale, src, dst, float(w * d), float(h * d), ow, oh,
                 {float(d), 0, float(dst.x), float(dst.y)});
        }
        return 0;
    }
    case Filter::Resample: {
        // In place, source and destination are the same area, so the scale would be 1.
        if (inPlace) return 0;
        // Source texels per output pixel: 200 wide onto 100 gives sx = 2.
        const float sx = float(src.w) / float(dst.w), sy = float(src.h) / float(dst.h);
        pass(r, Pass::Resample, src, dst, src.w, src.h, dst.w, dst.h, {sx, sy}, {}, true);
        return 0;
    }
    case Filter::Hsb:
    case Filter::Mono: {
        const Pass kindPass = kind == Filter::Hsb ? Pass::Hsb : Pass::Mono;
        const int ow = std::min(src.w, dst.w), oh = std::min(src.h, dst.h);
        const std::initializer_list<float> params = {float(p1), float(p2), float(p3), 0};
        if (inPlace) {
            Area tmp = scratchArea(r, 1, src.w, src.h);
            pass(r, kindPass, src, tmp, src.w, src.h, src.w, src.h, params);
            pass(r, Pass::Draw, tmp, dst, ow, oh, ow, oh);
        } else {
            pass(r, kindPass, src, dst, ow, oh, ow, oh, params);
        }
        return 0;
    }
    }
    return -1;
}

}  // namespace

int ApplyGraphFilter(Handle image, Filter kind, int p1, int p2, int p3) {
    Renderer* r = CurrentRenderer();
    auto view = LookupReadyView(image);
    if (!r || !view) return -1;
    r->flush();
    Area area = areaOf(*view);
    // Framebuffer 0 is the window's own in OpenGL, so a pass must not run with it.
    if (!area.framebuffer) return -1;
    // A pass writes its own alpha, which every filter keeps at 1 where all
    // it reads is opaque: weights that sum to one, averages, or the texel's
    // own alpha.
    return runFilter(*r, area, area, true, kind, p1, p2, p3);
}

int ApplyGraphFilterCopy(Handle src, Handle dst, Filter kind, int p1, int p2, int p3) {
    Renderer* r = CurrentRenderer();
    auto from = LookupReadyView(src);
    auto to = LookupReadyView(dst);
    if (!r || !from || !to) return -1;
    r->flush();
    Area a = areaOf(*from), b = areaOf(*to);
    if (!b.framebuffer) return -1;
    // dst may be only partly overwritten, so it still counts as opaque only if both stores did.
    to->store->opaqueTexels = to->store->opaqueTexels && from->store->opaqueTexels;
    if (from->store == to->store) {
        // Same pixels: filter from a copy.
        Area copy = scratchArea(*r, 2, a.w, a.h);
        // This takes slot 2 because runFilter may write slot 1 while it still reads from this
        // copy.
        pass(*r, Pass::Draw, a, copy, a.w, a.h, a.w, a.h);
        a = copy;
    }
    return runFilter(*r, a, b, false, kind, p1, p2, p3);
}

}  // namespace platform
