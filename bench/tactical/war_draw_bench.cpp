// Frame costs of the war map on whatever GL the machine gives (headless:
// Mesa's software rasteriser), each frame waited for on the GPU:
//   a busy frame: a 48 x 48 stage, 60 units, the fog of option Dark, shown
//   ranges and a selected unit's range, the wind of Typhoon and the cloud
//   shadows of Cloud;
//   the bare floor: the same stage with no unit, range, fog or weather;
//   the opening: the map pass into the full-size target, blurred every frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/headless_scene.h"
#include "engine/game_services.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/battler.h"
#include "units/chara.h"
#include "tests/support/quiet_war.h"

namespace {

namespace fs = std::filesystem;

// Placeholder pictures of the sizes the game's own have.
void writePictures() {
    struct File {
        std::string path;
        int w, h;
    };
    std::vector<File> files = {
        {"data/system/warterrain.png", 240, 100}, {"data/system/warturn.png", 250, 70},
        {"data/system/warcur.png", 64, 64},       {"data/system/bluemasu.png", 64, 64},
        {"data/system/redmasu.png", 64, 64},      {"data/system/wind.png", 1024, 128},
        {"data/system/shadow.png", 800, 600},     {"data/system/gauge0s.png", 67, 7},
        {"data/system/gauge1s.png", 66, 5},       {"data/test/actor.png", 512, 384},
        {"data/test/floor.png", 3840, 3840},
    };
    for (int i = 0; i < 16; ++i) {
        files.push_back({"data/system/masuwaku/waku" + std::to_string(i) + ".png", 64, 64});
        files.push_back({"data/system/masuwaku/nwaku" + std::to_string(i) + ".png", 64, 64});
    }
    for (int i = 1; i <= 64; ++i) files.push_back({"data/system/masushadow/a" + std::to_string(i) + ".png", 64, 64});
    for (const File& file : files) benchsupport::writeSolid(file.path, file.w, file.h, 0x608060);
}

struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel-war-draw-bench") {
        writePictures();
        CChara::loadSharedImages();
        platform::SetAsyncLoading(0);
        Zorel::loadDivSprites("data/test/actor.png", 32, 8, 4, 64, 96, actorCells.data());
        war = services.build();
        CMap& map = war->grid();
        map.width = map.height = gridSize;
        map.tileIds.fill(1);
        map.stageImages[0] = Zorel::Sprite("data/test/floor.png");
        war->camera.x = 1200;
        war->camera.y = 900;
    }
    ~Scene() { war.reset(); }

    // 60 units spread over the view and beyond, a selected one with its
    // range, two shown ranges, half the map fogged, wind and clouds.
    void makeBusy() {
        for (int i = 0; i < 60; ++i) {
            auto* unit = new CChara(0, 10, 4 + (i * 7) % 40, 4 + (i * 13) % 40, i % 3 == 0 ? 1 : 0);
            unit->battler->frames = actorCells;
            unit->walkFrames[0] = actorCells[0];
            unit->walkFrames[1] = actorCells[1];
            unit->walkFrameCount = 2;
            unit->gaugeTimer = 40;
            war->units.push_back(unit);
        }
        CChara* selected = war->units[0];
        war->activeUnit = selected;
        for (int x = 0; x < gridSize; ++x) {
            for (int y = 0; y < gridSize; ++y) {
                int d = std::abs(x - selected->tileX()) + std::abs(y - selected->tileY());
                war->targetGrid[x][y] = d <= 6 ? 1 : d <= 8 ? 2 : 0;
                if (std::abs(x - 30) + std::abs(y - 20) <= 7 || std::abs(x - 15) + std::abs(y - 25) <= 5)
                    war->shownRangeGrid[x][y] = 1;
                war->visionGrid[x][y] = x < 24 ? 1 : 0;
            }
        }
        war->setPhase(WarPhase::UnitSelected);
        war->hoverStartFrame = 0;
        for (MapOption option : {MapOption::Dark, MapOption::Typhoon, MapOption::Cloud})
            war->grid().options[static_cast<int>(option)] = true;
    }

    void frame() {
        platform::SelectDrawTarget(platform::kBackBuffer);
        war->draw();
        ++war->frameCount;
        finish();
    }

    std::array<Zorel::Sprite, 32> actorCells;
    testsupport::QuietWar services;
    testsupport::InstalledWar war;
};

void BM_WarFrameBusy(benchmark::State& state) {
    Scene scene;
    scene.makeBusy();
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_WarFrameBusy)->Unit(benchmark::kMillisecond);

void BM_WarFrameBareFloor(benchmark::State& state) {
    Scene scene;
    scene.war->setPhase(WarPhase::PlayerIdle);
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_WarFrameBareFloor)->Unit(benchmark::kMillisecond);

void BM_WarFrameOpeningBlur(benchmark::State& state) {
    Scene scene;
    scene.war->setPhase(WarPhase::Opening);
    scene.war->openingStep = 1;
    scene.war->phaseTimer = 100;
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_WarFrameOpeningBlur)->Unit(benchmark::kMillisecond);

}  // namespace
