// Title frames on whatever GL the machine gives (headless: Mesa's software
// rasteriser), drawn into the 1280x720 back buffer with the GPU waited for:
// the intro frame in which the heroine and her seven trailing copies are all
// drawn, and a frame of the cloud wipe into a new game. The pictures have the
// sizes of the game's own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/headless_scene.h"
#include "bench/support/quiet_parts.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "shell/game_env.h"
#include "game/title.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

using benchsupport::writePicture;
using benchsupport::writeSolid;

struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel_title_bench") {
        for (const char* sub : {"data/system3", "data/chara2"}) fs::create_directories(sub);
        writeSolid("data/system/titleback.png", 1280, 1700, 0x4080C0);
        writeSolid("data/system/titlelogo.png", 560, 240, 0xF04040);
        writeSolid("data/system/titlesayuri.png", 560, 800, 0xF8A0D0);
        writeSolid("data/system/square.png", 640, 640, 0x603090);
        writeSolid("data/transition/white.png", 1280, 720, 0xFFFFFF);
        auto diamonds = [](int x, int y) {
            return std::abs(x % 300 - 150) + std::abs(y % 300 - 150) <= 125 ? 0xFF30A0A0u : 0u;
        };
        writePicture("data/system/titledia.png", 1500, 600, diamonds);
        writePicture("data/system/rankdia.png", 600, 600, diamonds);
        writePicture("data/transition/cloud.png", 1280, 720, [](int x, int y) {
            const uint32_t grey = static_cast<uint32_t>((x + y) * 255 / 2000);
            return 0xFF000000u | grey << 16 | grey << 8 | grey;
        });
        gameEnv = new GameEnv;
        title = std::make_unique<CTitle>(quiet.parts);
    }
    ~Scene() {
        title.reset();
        delete gameEnv;
        gameEnv = nullptr;
    }
    void frame() {
        platform::SelectDrawTarget(platform::kBackBuffer);
        title->draw();
        finish();
    }

    benchsupport::QuietParts quiet;
    std::unique_ptr<CTitle> title;
};

// Intro frame 60: the heroine slides in with all eight passes, the
// background fades in.
void BM_TitleHeroineFrame(benchmark::State& state) {
    Scene scene;
    scene.title->introFrames = 60;
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_TitleHeroineFrame)->Unit(benchmark::kMillisecond);

// The waiting title after the intro, one heroine pass: what the seven
// trailing copies add shows against the frame above.
void BM_TitleSteadyFrame(benchmark::State& state) {
    Scene scene;
    scene.title->introFrames = 400;
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_TitleSteadyFrame)->Unit(benchmark::kMillisecond);

// The difficulty choice half-way through the wipe into a new game (r = 32).
void BM_TitleCloudWipeFrame(benchmark::State& state) {
    Scene scene;
    scene.title->introFrames = 400;
    scene.title->setState(static_cast<int>(TitleState::Difficulty));
    scene.title->stateFrames = 80;
    scene.title->transitionTarget = static_cast<int>(TitleTransition::NewGame);
    for (auto _ : state) {
        scene.title->transitionFrames = 32;
        scene.frame();
    }
}
BENCHMARK(BM_TitleCloudWipeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
