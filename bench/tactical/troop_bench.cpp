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

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

constexpr int benchChara = 4300;
constexpr int unitCount = 60;

void writeSolid(const std::string& path, int w, int h, uint32_t rgb) {
    pt::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u | rgb);
    pt::SavePng(image, path.c_str());
}

struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        folder = fs::temp_directory_path() / ("zorel_troop_bench_" + std::to_string(getpid()));
        fs::create_directories(folder / "data/system");
        fs::create_directories(folder / "data/system2");
        fs::create_directories(folder / "data/font");
        fs::current_path(folder);
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        platform::InitializeKit();
        writeSolid("data/system/subwindow.png", 96, 96, 0x182848);
        writeSolid("data/system/subwindowback.png", 64, 32, 0x304860);
        writeSolid("data/system2/subwindowback2.png", 128, 64, 0x304860);
        for (const fs::directory_entry& entry : fs::directory_iterator(ZOREL_TEST_DATA "/fonts"))
            fs::copy_file(entry.path(), "data/font" / entry.path().filename(), fs::copy_options::overwrite_existing);
        loadFont("gothic", 24, 24, false, 24, 32);
        std::ifstream widths("data/font/gothic_han.txt");
        std::stringstream list;
        list << widths.rdbuf();
        setHanFontSeparate("gothic", list.str());
        for (const char* style :
             {"trooper", "trooperSelect", "trooperCache", "trooperSmallCache", "troopTitle", "troopHead", "troopMain"})
            registerStyle(style, "gothic", 20, 255, 255, 255);
        loadSubWindow();

        CharaData& data = getCharaData(benchChara);
        data = CharaData();
        data.name = "ベンチ兵士";
        data.hp = {100, 0, 0};
        data.move = 6;
        for (StatGrowth* g : {&data.mp, &data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link})
            *g = {20, 0, 0};

        war = std::make_unique<CWar>();
        CMap& grid = war->grid();
        grid.width = 30;
        grid.height = 30;
        for (auto& column : war->visionGrid) column.fill(1);
        for (int i = 0; i < unitCount; ++i) {
            auto* unit = new CChara(benchChara, 10, 1 + i % 28, 1 + i / 28, i % 3);
            unit->statBonus[2] = i % 7;
            war->units.push_back(unit);
        }
        probe = platform::CreateRenderGraph(1, 1, 1);
    }
    ~Scene() {
        // Player units belong to the party, which the scene leaves alone.
        std::vector<CChara*> party;
        for (CChara* unit : war->units)
            if (unit->side == 0) party.push_back(unit);
        war.reset();
        for (CChara* unit : party) delete unit;
        platform::ShutdownKit();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(folder);
    }
    void finish() {
        platform::CopyDrawTargetToGraph(0, 0, 1, 1, probe);
        benchmark::DoNotOptimize(pt::ReadPixels(probe));
    }

    fs::path folder;
    std::unique_ptr<CWar> war;
    platform::Handle probe = -1;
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
