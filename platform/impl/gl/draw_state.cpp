// The drawing state: colours, the draw target, clip, blend mode, tint and sampling.
#include "platform/draw.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/impl/common/handles.h"
#include "platform/impl/gl/draw_log.h"
#include "platform/impl/gl/draw_support.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
using namespace impl::gl;

namespace {

// Modes outside the four listed draw as 17. The set lets the warning through once per mode, since
// insert reports true only for a new value.
int knownBlend(int mode) {
    static std::set<int> warned;
    if (mode == 0 || mode == 11 || mode == 17 || mode == 18) return mode;
    if (warned.insert(mode).second) std::fprintf(stderr, "[Warn]\tunknown blend mode %d drawn as 17\n", mode);
    return 17;
}

}  // namespace

// ---- colours ---------------------------------------------------------------

int GetColor(int r, int g, int b) { return ((r & 255) << 16) | ((g & 255) << 8) | (b & 255); }

// Nothing is clamped here, so parts outside 0 to 1 are passed on as they are.
FloatColor MakeFloatColor(float r, float g, float b, float a) { return {r, g, b, a}; }

// ---- draw state --------------------------------------------------------------

int SelectDrawTarget(Handle target) {
    Renderer* r = R();
    if (!r) return -1;
    if (target == kBackBuffer) {
        r->selectTarget(kBackBuffer, r->backBuffer);
        return 0;
    }
    // Only render target handles pass. On this failure or the next one the current target stays
    // selected.
    if (impl::KindOfHandle(target) != int(impl::HandleKind::RenderTarget)) return -1;
    auto view = LookupReadyView(target);
    if (!view || !EnsureFramebuffer(*view->store)) return -1;  // made on first use
    r->selectTarget(target, view->store);
    return 0;
}

int ClearDrawTarget(const Rect*) {
    if (!R()) return -1;
    R()->clearTarget();
    return 0;
}

int SetClipRect(Rect area) {
    if (!R()) return -1;
    R()->setClip(area);
    return 0;
}

int SetBlendMode(int mode, int param) {
    if (!R()) return -1;
    R()->blend = knownBlend(mode);
    // The mode is kept as asked for, so GetBlendMode returns 5 after SetBlendMode(5, 0) although
    // drawing uses 17.
    R()->reportedBlend = mode;
    R()->param = std::clamp(param, 0, 255);
    return 0;
}

// Either pointer may be null when the caller wants only one of the values.
int GetBlendMode(int* mode, int* param) {
    if (!R()) return -1;
    if (mode) *mode = R()->reportedBlend;
    if (param) *param = R()->param;
    return 0;
}

// Parts are clamped, not masked as in GetColor: 300 becomes 255 here, where GetColor would turn it
// into 44.
int SetDrawTint(int r, int g, int b) {
    if (!R()) return -1;
    R()->tint[0] = std::clamp(r, 0, 255);
    R()->tint[1] = std::clamp(g, 0, 255);
    R()->tint[2] = std::clamp(b, 0, 255);
    return 0;
}

int GetDrawTint(int* r, int* g, int* b) {
    if (!R()) return -1;
    if (r) *r = R()->tint[0];
    if (g) *g = R()->tint[1];
    if (b) *b = R()->tint[2];
    return 0;
}

int SetSamplingFilter(int linear) {
    if (!R()) return -1;
    R()->linear = linear != 0;
    return 0;
}

}  // namespace platform
