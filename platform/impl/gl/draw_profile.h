#pragma once
// A diagnostic of where the rasteriser's time goes. With ZOREL_DRAW_PROFILE
// set to a frame count N, every batch, pass, clear and copy is finished on
// its own, and its CPU time (every thread of the process, so the software
// driver's rasteriser threads too) and the pixels it covers are summed per
// target, kind, program and blend; the table goes to standard error every N
// frames. Finishing each operation keeps the driver from dropping work that
// a later opaque draw covers, so the sums are an upper bound. Off, each
// operation pays one test.
#include <string>

#include "platform/impl/gl/renderer.h"

namespace platform::impl::gl {

bool DrawProfileOn();

// Times one GL operation from begin to destruction.
class DrawProfileScope {
public:
    DrawProfileScope() = default;
    ~DrawProfileScope();
    DrawProfileScope(const DrawProfileScope&) = delete;
    DrawProfileScope& operator=(const DrawProfileScope&) = delete;

    void begin(std::string key, double pixels);
    // A batch of vertices into the renderer's target.
    void beginBatch(const Renderer& r, const BatchKey& key, bool plain, const std::vector<Vertex>& vertices);
    // A clear or a copy of an area of the renderer's target.
    void beginTarget(const Renderer& r, const char* what, double pixels);
    void beginPass(const Renderer::PassParams& p, bool plain);

private:
    bool active_ = false;
    std::string key_;
    double pixels_ = 0, start_ = 0;
};

// Counts a presented frame; prints and restarts the table every N frames.
void DrawProfileFrame();

}  // namespace platform::impl::gl
