/*
 * Charges CPU time and covered pixels to text keys, so that like operations add up in one row. A
 * scope's begin functions build the key and start the clock, and its destructor adds the result to
 * the table. Once a window of frames is full, DrawProfileFrame sorts the rows by time, prints them
 * and starts a new window. The table and the two frame counters are shared without a lock, so
 * scopes and frame calls belong on one thread, the one with the GL context.
 */
#include "platform/impl/gl/draw_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "platform/impl/gl/gl_api.h"

namespace platform::impl::gl {
namespace {

// Zero means off. The variable is read once, on the first call, so later changes to it do nothing.
// A value that atoi reads as 0 or less still turns profiling on, with a table each frame.
int framesPerTable() {
    static const int frames = [] {
        const char* value = std::getenv("ZOREL_DRAW_PROFILE");
        return value ? std::max(1, std::atoi(value)) : 0;
    }();
    return frames;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Sum {
    double seconds = 0, pixels = 0;
    long count = 0;
};

std::map<std::string, Sum>& table() {
    static std::map<std::string, Sum> sums;
    return sums;
}

int frame = 0, firstFrame = 0;

}  // namespace

bool DrawProfileOn() { return framesPerTable() > 0; }

void DrawProfileScope::beginBatch(const Renderer& r, const BatchKey& key, bool plain,
                                  const std::vector<Vertex>& vertices) {
    if (!DrawProfileOn()) return;
    double area = 0;
    // The cross product is twice a triangle's area: corners (0,0), (10,0), (0,4) give 40, so 20
    // pixels. Overlaps count again and nothing is clipped to the target.
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const Vertex &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    char text[200];
    std::snprintf(text, sizeof text, "batch T%d %dx%d%s %s blend %d%s%s%s tex %dx%d transform %d", r.targetHandle,
                  r.target->width, r.target->height, r.target->alpha ? "a" : "", plain ? "plain" : "general", key.blend,
                  key.opaqueOutput ? " opaque" : "", key.mask ? " mask" : "", key.linear ? " linear" : "",
                  key.textureWidth, key.textureHeight, int(key.transform));
    begin(text, area);
}

void DrawProfileScope::beginTarget(const Renderer& r, const char* what, double pixels) {
    if (!DrawProfileOn()) return;
    char text[120];
    std::snprintf(text, sizeof text, "%s T%d %dx%d%s", what, r.targetHandle, r.target->width, r.target->height,
                  r.target->alpha ? "a" : "");
    begin(text, pixels);
}

void DrawProfileScope::beginPass(const Renderer::PassParams& p, bool plain) {
    if (!DrawProfileOn()) return;
    char text[160];
    std::snprintf(text, sizeof text, "pass %d%s into framebuffer %u %dx%d from %dx%d, %zu weights", int(p.pass),
                  plain ? " plain" : "", p.framebuffer, p.targetWidth, p.targetHeight, p.sourceWidth, p.sourceHeight,
                  p.weights.size());
    begin(text, double(p.dstRect[2] - p.dstRect[0]) * (p.dstRect[3] - p.dstRect[1]));
}

void DrawProfileScope::begin(std::string key, double pixels) {
    if (!DrawProfileOn()) return;
    // Work queued earlier must be done before the clock starts, or it would be charged to this
    // key.
    api.Finish();
    active_ = true;
    key_ = std::move(key);
    pixels_ = pixels;
    start_ = cpuSeconds();
}

DrawProfileScope::~DrawProfileScope() {
    if (!active_) return;
    // Without this wait the clock could stop while the driver still had this operation's work to
    // do.
    api.Finish();
    Sum& sum = table()[key_];
    sum.seconds += cpuSeconds() - start_;
    sum.pixels += pixels_;
    sum.count++;
}

void DrawProfileFrame() {
    if (!DrawProfileOn()) return;
    // With 60 frames per table, the 60th call prints 0..59 and the next window starts at 60.
    if (++frame - firstFrame < framesPerTable()) return;
    std::vector<std::pair<std::string, Sum>> rows(table().begin(), table().end());
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.second.seconds > b.second.seconds; });
    double total = 0;
    for (auto& row : rows) total += row.second.seconds;
    std::fprintf(stderr, "draw profile frames %d..%d: %.1f ms per frame\n", firstFrame, frame - 1,
                 total * 1000 / (frame - firstFrame));
    for (auto& [key, sum] : rows) {
        // Rows under 0.05 ms per frame are hidden but still count in the total above. The n column
        // is a sum over the window, not per frame.
        if (sum.seconds * 1000 / (frame - firstFrame) < 0.05) continue;
        std::fprintf(stderr, "  %8.2f ms/f %8ld n %10.0f px/f  %s\n", sum.seconds * 1000 / (frame - firstFrame),
                     sum.count, sum.pixels / (frame - firstFrame), key.c_str());
    }
    table().clear();
    firstFrame = frame;
}

}  // namespace platform::impl::gl
