// The troop panel headless on whatever GL the machine gives: opening it with
// 60 units on the map, which draws the texts of every row into its own
// 800 x 40 image, and one frame of the unit list afterwards, which only
// blends ten of those images.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/font.h"
#include "bench/support/headless_scene.h"
#include "engine/game_services.h"
#include "engine/text_style.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "shell/dialog.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "tests/support/quiet_war.h"
#include "tests/support/build_paths.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

constexpr int benchChara = 4300;
constexpr int unitCount = 60;

struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel_troop_bench") {
        benchsupport::writeSubWindowPictures();
        benchsupport::loadTestFont(
            testsupport::testData() + "/fonts",
            {"trooper", "trooperSelect", "trooperCache", "trooperSmallCache", "troopTitle", "troopHead", "troopMain"},
            20);
        loadSubWindow();

        CharaData& data = getCharaData(benchChara);
        data = CharaData();
        data.name = "ベンチ兵士";
        data.hp = {100, 0, 0};
        data.move = 6;
        for (StatGrowth* g : {&data.mp, &data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link})
            *g = {20, 0, 0};

        war = services.build();
        CMap& grid = war->grid();
        grid.width = 30;
        grid.height = 30;
        for (auto& column : war->visionGrid) column.fill(1);
        for (int i = 0; i < unitCount; ++i) {
            auto* unit = new CChara(benchChara, 10, 1 + i % 28, 1 + i / 28, i % 3);
            unit->statBonus[2] = i % 7;
            war->units.push_back(unit);
        }
    }
    ~Scene() {
        // Player units belong to the party, which the scene leaves alone.
        std::vector<CChara*> party;
        for (CChara* unit : war->units)
            if (unit->side == 0) party.push_back(unit);
        war.reset();
        for (CChara* unit : party) delete unit;
    }

    testsupport::QuietWar services;
    testsupport::InstalledWar war;
};

void BM_OpenTroopPanel60Units(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.war->openTroopPanel(240, 120, 5);
        scene.finish();
    }
    state.counters["rowImages"] = static_cast<double>(scene.war->troopRowCache.size());
}
BENCHMARK(BM_OpenTroopPanel60Units)->Unit(benchmark::kMillisecond);

// A frame of the open list: ten cached rows, their rules and the headers.
void BM_TroopListFrame(benchmark::State& state) {
    Scene scene;
    scene.war->openTroopPanel(240, 120, 5);
    scene.war->troopListMode = true;
    for (auto _ : state) {
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        scene.war->drawTroopPanel();
        scene.finish();
    }
}
BENCHMARK(BM_TroopListFrame)->Unit(benchmark::kMillisecond);

}  // namespace
