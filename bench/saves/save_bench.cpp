// The largest game save that fits the block: 234 unit records (100 members,
// their 100 references on the map and 34 enemies), 255,616 of the 256,000
// bytes. Written to its file with the flush to disk, and loaded back through
// the file with every check; each should stay under 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/local_war_scene.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "platform/file.h"
#include "tests/support/memory_saves.h"
#include "saves/save_game.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "units/war_scene.h"

namespace {

constexpr int partySize = 100;
constexpr int enemies = 34;

// A war map save of 100 members and 34 enemies on the map (the members
// stand there too, as references).
struct LargestSave {
    LargestSave() {
        folder = std::filesystem::temp_directory_path() / "zorel-saves-bench";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "save" / "default");
        std::filesystem::current_path(folder);
        gameEnv = &env;
        setWarScene(&scene);
        setPartyStock(&player);
        env.mode = GameMode::War;
        std::vector<int> ids;
        for (const auto& [name, id] : charaIds)
            if (id >= 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (int i = 0; i < partySize; ++i)
            player.addMember(new CChara(ids[static_cast<size_t>(i)], 30, i % 48, i / 48, 0));
        for (CChara* member : player.party) war.list.push_back(member);
        for (int i = 0; i < enemies; ++i) war.list.push_back(new CChara(50 + i % 30, 20, i % 48, 20 + i / 48, 1));
    }
    ~LargestSave() {
        war.clearUnits();
        player.reset();
        setPartyStock(nullptr);
        setWarScene(nullptr);
        gameEnv = nullptr;
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(folder);
    }
    SaveParts parts() { return {&player, &talk, &intermission, &scenario, &war, &music, {}}; }

    std::filesystem::path folder;
    GameEnv env;
    LocalWarScene scene;
    CPlayer player;
    MemoryTalk talk;
    MemoryIntermission intermission;
    MemoryScenario scenario;
    MemoryWar war;
    MemoryMusic music;
};

void BM_SaveLargestBlock(benchmark::State& state) {
    LargestSave world;
    GameSaves saves(world.parts());
    for (auto _ : state) benchmark::DoNotOptimize(saves.saveGame("default", 0));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("save/default/00.png"));
}
BENCHMARK(BM_SaveLargestBlock)->Unit(benchmark::kMillisecond);

void BM_LoadLargestBlock(benchmark::State& state) {
    LargestSave world;
    GameSaves saves(world.parts());
    saves.saveGame("default", 0);
    for (auto _ : state) benchmark::DoNotOptimize(saves.loadGame("default", 0));
}
BENCHMARK(BM_LoadLargestBlock)->Unit(benchmark::kMillisecond);

}  // namespace
