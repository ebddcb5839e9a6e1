// Start-up and the two load phases, without the 64 frames the loading scene
// waits by design, on a game folder of full size: the test game folder's
// scripts with the database fixture grown to the row counts of the full game
// and the pictures load phase 1 asks for. And one pass of the frame loop with
// the parts stubbed, with and without the present.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "bench/support/full_size_tables.h"
#include "bench/support/headless_scene.h"
#include "bench/support/quiet_parts.h"
#include "engine/log.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/time.h"
#include "platform/testing_gfx.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "game/game.h"
#include "shell/services.h"
#include "game/startup.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace {

void writePicture(const std::string& path, int width, int height) {
    benchsupport::writeSolid(path, width, height, 0x406080);
}

struct GameFolder {
    fs::path root;
    ~GameFolder() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};
GameFolder gameFolder;

void writeGameFolder() {
    if (!gameFolder.root.empty()) return;
    std::string pattern = (fs::temp_directory_path() / "zorel-shell-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    gameFolder.root = pattern;
    fs::copy(fs::path(testsupport::testData()) / "shell", gameFolder.root, fs::copy_options::recursive);
    benchsupport::writeFullSizeTables(fs::path(testsupport::testData()) / "database" / "db",
                                      gameFolder.root / "data" / "db");
    fs::current_path(gameFolder.root);
    writePicture("data/system2/loading.png", 1280, 720);
    writePicture("data/font/atlas.png", 16, 16);
    writePicture("data/system2/awakeicon.png", 1120, 840);
    writePicture("data/system3/item.png", 512, 512);
    writePicture("data/system3/fav.png", 192, 24);
    writePicture("data/system3/warning.png", 64, 64);
}

benchsupport::QuietParts quietParts;

CGame& game() { return *static_cast<CGame*>(gameEnv->game); }

void configureKit() {
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = false, .pace60 = false, .audio = platform::AudioBackend::Null});
}

// Start-up, load phase 1, the wait for the loader thread, load phase 2.
void BM_BootToTitle(benchmark::State& state) {
    writeGameFolder();
    configureKit();
    double steps[4] = {};
    for (auto _ : state) {
        int begin = platform::GetMillisecondTimer();
        auto lap = [&](int step) {
            const int now = platform::GetMillisecondTimer();
            steps[step] += now - begin;
            begin = now;
        };
        createGameEnv("window");
        startUp(quietParts.parts);
        lap(0);
        Zorel::logSettings().enabled = false;
        game().loadResources();
        lap(1);
        while (platform::GetPendingAsyncLoads() > 0) {}
        lap(2);
        game().finishLoading();
        lap(3);
        state.PauseTiming();
        { CFrameWork teardown; }
        state.ResumeTiming();
    }
    const char* names[4] = {"startUpMs", "phase1Ms", "loaderMs", "phase2Ms"};
    for (int i = 0; i < 4; ++i) state.counters[names[i]] = steps[i] / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BootToTitle)->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame loop's own work in the title mode with every part stubbed: input,
// clock, timed callbacks, the top-level scene's update and draw.
void BM_FramePass(benchmark::State& state) {
    writeGameFolder();
    configureKit();
    createGameEnv("window");
    startUp(quietParts.parts);
    Zorel::logSettings().enabled = false;
    gameEnv->mode = GameMode::Title;
    gameEnv->settings["drawFPS"] = 0;
    for (int i = 0; i < 4; ++i) addTimedCallback(1000000 + i, [] {});
    for (auto _ : state) {
        Zorel::readInput();
        ++gameEnv->frameCount;
        ++gameEnv->callbackClock;
        Zorel::runTimedCallbacks();
        gameEnv->game->update();
        gameEnv->game->draw();
    }
    { CFrameWork teardown; }
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMicrosecond);

// The whole frame, the present on the software renderer included.
void BM_FrameWithPresent(benchmark::State& state) {
    writeGameFolder();
    configureKit();
    createGameEnv("window");
    startUp(quietParts.parts);
    Zorel::logSettings().enabled = false;
    gameEnv->mode = GameMode::Title;
    for (auto _ : state) Zorel::runFrame();
    { CFrameWork teardown; }
}
BENCHMARK(BM_FrameWithPresent)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
