// Frame costs of the renderer on whatever GL the machine gives (headless:
// Mesa's software rasteriser):
//   2,000 rotated, tinted sprites cut from one atlas into the 1280x720 target;
//   a full-screen Gaussian blur of a 1280x720 target.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"

namespace {

using namespace platform;

// One instance serves both benchmarks: each calls kit() before creating a graph, since the graph
// calls need the platform configured and initialised first.
struct Kit {
    Kit() {
        // The final 0 keeps a driver already set in the environment; the variable has to be in
        // place before InitializeKit runs.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ConfigurePlatform({.headless = true, .syncLoads = true, .pace60 = false, .audio = AudioBackend::Null});
        InitializeKit();
        probe = CreateRenderGraph(1, 1, 1);
    }
    ~Kit() { ShutdownKit(); }
    // Waits for the GPU: a one-pixel copy read back.
    void finish() {
        CopyDrawTargetToGraph(0, 0, 1, 1, probe);
        benchmark::DoNotOptimize(testing::ReadPixels(probe));
    }
    Handle probe = -1;
};

Kit& kit() {
    // Built on the first call and destroyed at program exit, so start-up is paid once, outside the
    // timed loops.
    static Kit instance;
    return instance;
}

void BM_RotatedTintedAtlasSprites(benchmark::State& state) {
    kit();
    Handle atlas = CreateRenderGraph(512, 512, 1);
    SelectDrawTarget(atlas);
    // An 8 by 8 grid of 64-pixel cells: i = 10 is column 2, row 1, so its centre is (160, 96).
    for (int i = 0; i < 64; ++i)
        DrawCircleSmooth(float(i % 8 * 64 + 32), float(i / 8 * 64 + 32), 28, 24, GetColor(i * 4, 255 - i * 4, 128), 1);
    std::vector<Handle> cells;
    for (int i = 0; i < 64; ++i) cells.push_back(CreateSubGraph(i % 8 * 64, i / 8 * 64, 64, 64, atlas));
    Handle screen = CreateRenderGraph(1280, 720, 0);
    const int count = int(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        SelectDrawTarget(screen);
        ClearDrawTarget();
        for (int i = 0; i < count; ++i) {
            SetDrawTint(255, (i * 7) & 255, (i * 13) & 255);
            // The remainders scatter the sprites over the target: i = 40 lands at (200, 680). The
            // angle moves on by 0.01 each frame, and sprite 64 starts again at cell 0.
            DrawGraphRotatedF(float(i * 37 % 1280), float(i * 53 % 720), 0.5 + (i % 4) * 0.25, (frame + i) * 0.01,
                              cells[size_t(i) % cells.size()], 1);
        }
        // The tint outlasts the draw call, so it goes back to white before the copy in finish().
        SetDrawTint(255, 255, 255);
        kit().finish();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * count);
    SelectDrawTarget(kBackBuffer);
    // The cells go before the atlas they were cut from.
    for (Handle h : cells) DeleteGraph(h);
    DeleteGraph(atlas);
    DeleteGraph(screen);
}
BENCHMARK(BM_RotatedTintedAtlasSprites)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FullScreenGaussianBlur(benchmark::State& state) {
    kit();
    Handle screen = CreateRenderGraph(1280, 720, 0);
    SelectDrawTarget(screen);
    // Stripes 16 pixels wide with gaps of 16, the last from 1248 to 1264, give the blur edges to
    // work on.
    for (int i = 0; i < 40; ++i) DrawRect(i * 32, 0, i * 32 + 16, 720, GetColor(255, i * 6, 0), 1);
    SelectDrawTarget(kBackBuffer);
    for (auto _ : state) {
        ApplyGraphFilter(screen, Filter::Gauss, 16, int(state.range(0)));
        kit().finish();
    }
    DeleteGraph(screen);
}
BENCHMARK(BM_FullScreenGaussianBlur)->Arg(400)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace
