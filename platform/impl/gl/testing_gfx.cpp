// Test hooks: pixel read-back, the draw log, loader stepping.
#include <algorithm>
#include <cstdlib>

#include "platform/image.h"
#include "platform/impl/gl/debug_text.h"
#include "platform/impl/gl/draw_log.h"
#include "platform/impl/gl/file_bytes.h"
#include "platform/impl/gl/loader.h"
#include "platform/impl/gl/present.h"
#include "platform/impl/gl/readback.h"
#include "platform/impl/gl/renderer.h"
#include "platform/impl/sdl/window_state.h"
#include "platform/testing_gfx.h"

namespace platform {
namespace impl::gl {
namespace {

bool logOn = false;

// Allocated once and never destroyed, so the log stays usable while other static objects are torn
// down at exit.
std::vector<testing::DrawRecord>& records() {
    static auto* value = new std::vector<testing::DrawRecord>;
    return *value;
}

// Packs RGBA bytes into one number with alpha on top: the bytes 1, 2, 3, 4 become 0x04010203. The
// casts come before the shifts so that a high alpha does not overflow int.
testing::Image toImage(const Pixels& p) {
    testing::Image image;
    image.width = p.width;
    image.height = p.height;
    image.pixels.resize(size_t(p.width) * p.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t* c = &p.rgba[i * 4];
        image.pixels[i] = uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    return image;
}

// The reverse of toImage. The byte count follows the pixel vector, not width times height, so the
// two must agree in the image passed in.
Pixels toPixels(const testing::Image& image) {
    Pixels p;
    p.width = image.width;
    p.height = image.height;
    p.rgba.resize(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t v = image.pixels[i];
        p.rgba[i * 4] = uint8_t(v >> 16);
        p.rgba[i * 4 + 1] = uint8_t(v >> 8);
        p.rgba[i * 4 + 2] = uint8_t(v);
        p.rgba[i * 4 + 3] = uint8_t(v >> 24);
    }
    return p;
}

}  // namespace

bool DrawLogEnabled() { return logOn; }

void RecordDraw(const char* op, std::initializer_list<double> args, Handle image) {
    if (!logOn) return;
    testing::DrawRecord record;
    record.op = op;
    record.args = args;
    record.image = image;
    // The renderer's state is copied at the time of the call, so later changes do not alter the
    // record. Without a renderer these fields keep their defaults.
    if (Renderer* r = CurrentRenderer()) {
        record.target = r->targetHandle;
        record.blend = r->reportedBlend;
        record.param = r->param;
        std::copy(r->tint, r->tint + 3, record.tint);
        record.clip = r->clip;
        record.sampling = r->linear ? 1 : 0;
    }
    records().push_back(std::move(record));
}

}  // namespace impl::gl

namespace testing {
using namespace impl::gl;

// A sub-image yields just its own rectangle of the shared store. A missing renderer, or a handle
// that is unknown or not ready, gives an empty image.
Image ReadPixels(Handle target) {
    Renderer* r = CurrentRenderer();
    if (!r) return {};
    Pixels p;
    if (target == kBackBuffer) {
        ReadStoreRect(*r->backBuffer, 0, 0, r->backBuffer->width, r->backBuffer->height, p);
    } else if (auto view = LookupReadyView(target)) {
        ReadStoreRect(*view->store, view->left(), view->top(), view->width(), view->height(), p);
    }
    return toImage(p);
}

Image Unpremultiplied(const Image& image) {
    Pixels p = toPixels(image);
    Unpremultiply(p);
    return toImage(p);
}

// Takes premultiplied pixels, as ReadPixels returns them for a store, and converts them itself; an
// image already passed through Unpremultiplied would be converted twice. Nothing is written if
// encoding fails.
bool SavePng(const Image& image, const char* path) {
    std::vector<uint8_t> bytes;
    Pixels p = toPixels(Unpremultiplied(image));
    return EncodePng(p, bytes) && WriteFileBytes(path, bytes);
}

Image ReadWindow() {
    Pixels p;
    if (!RenderWindowImage(p)) return {};
    return toImage(p);
}

void ResizeWindow(int width, int height) {
    if (auto* w = impl::sdl::Window().window) SDL_SetWindowSize(w, width, height);
}

// Compares the four bytes separately, alpha included, with the tolerance itself still accepted:
// 0x10 against 0x12 passes with 2 and fails with 1.
bool PixelNear(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 255), e = int((expected >> shift) & 255);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

void EnableDrawLog(bool on) { logOn = on; }
// Refers to the live log, which later draws extend and ClearDrawLog empties; copy it to keep a
// snapshot.
const std::vector<DrawRecord>& DrawLog() { return records(); }
void ClearDrawLog() { records().clear(); }

void SetSyncLoads(bool on) { SetManualLoads(on); }

bool RunLoaderOnce() { return RunOneLoad(); }

std::vector<std::string> DebugLines() { return DebugTextLines(); }

void ForceGeneralDrawProgram(bool on) {
    if (Renderer* r = CurrentRenderer()) {
        // Draws already queued must go out under the old setting.
        r->flush();
        r->forceGeneral = on;
    }
}

DrawProgramUse TakeDrawProgramUse() {
    Renderer* r = CurrentRenderer();
    if (!r) return {};
    // Flushes first so that queued draws are counted too.
    r->flush();
    const auto& u = r->programUse;
    // The values are matched by position, so their order must follow the fields of DrawProgramUse.
    // They are copied before the reset below, because u refers to the counters themselves.
    DrawProgramUse use{u.plain, u.general, u.dropped, u.clears, u.unblended, u.copies, u.nearest, u.coveredClears};
    r->programUse = {};
    return use;
}

}  // namespace testing
}  // namespace platform
