// One enemy's decision on a full 48 x 48 stage with 30 party units, set
// beside the part of it that cannot be avoided: the reach grid and effect
// area built for each of its candidate skills.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/local_war_scene.h"
#include "database/database.h"
#include "database/item_icons.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/states.h"
#include "engine/log.h"
#include "support/game_tables.h"
#include "support/table_folder.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace {

constexpr int enemyChara = 4500;
constexpr int partyChara = 4501;

// The lambda initialises a static, so its body runs once per process however often a Field is
// built; later calls return at once. Logging is turned off before the tables load.
void loadTables() {
    static const bool loaded = [] {
        TestSupport::enterTableFolder("think-bench", {"database", "units"});
        Zorel::logSettings().enabled = false;
        TestSupport::loadGameTables();
        return true;
    }();
    (void)loaded;
}

// The stage both benchmarks share: one enemy and 30 party units, installed as the current war
// scene. The units vector owns the units, while scene.units and enemy only point at them, so the
// vector's entries must stay for as long as the scene is used.
struct Field {
    LocalWarScene scene;
    std::vector<std::unique_ptr<CChara>> units;
    CChara* enemy = nullptr;

    Field() {
        loadTables();
        for (int chara : {enemyChara, partyChara}) {
            CharaData& data = getCharaData(chara);
            // The row outlives the Field, so it is reset before the values of this one are
            // written.
            data = CharaData();
            data.hp = {200, 0, 0};
            data.mp = {100, 0, 0};
            data.move = 6;
            for (StatGrowth* g : {&data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link}) *g = {30, 0, 0};
        }
        for (int x = 0; x < WarGrid::size; ++x)
            for (int y = 0; y < WarGrid::size; ++y) scene.grid.setTile(x, y, 1);
        setWarScene(&scene);
        scene.turn = 1;
        ItemObject sword(itemIds["Hanyousouken"], 0, 0, 0, 0, false);
        units.push_back(std::make_unique<CChara>(enemyChara, 10, 24, 24, 1));
        // The pointer stays good while the vector grows: growing moves the unique_ptrs, not the
        // CChara they own.
        enemy = units.back().get();
        enemy->weapon = sword;
        enemy->skills = {1, 2, 8, 9};  // a close strike, a spell, an area spell, a ranged strike
        enemy->alerted = true;
        // More than the 94 steps between opposite corners of a 48 x 48 stage (47 + 47).
        enemy->sight = 99;
        for (int i = 0; i < 30; ++i) {
            // Spreads the party around the enemy without random numbers, so every run sees the
            // same stage. Since 7 divides 21, x takes only 14, 21 and 28 and no unit lands on the
            // enemy's cell (24, 24); y stays within 14 to 34. For example, i = 1 gives (21, 25)
            // and i = 2 gives (28, 15).
            units.push_back(std::make_unique<CChara>(partyChara, 10, 14 + (i * 7) % 21, 14 + (i * 11) % 21, 0));
            units.back()->weapon = sword;
        }
        // A second pass, so that maxHp and maxMp are asked of units that already carry their
        // weapon.
        for (auto& unit : units) {
            unit->hp = unit->maxHp();
            unit->mp = unit->maxMp();
            unit->turnStartPending = false;
            scene.units.push_back(unit.get());
        }
    }
    // The destructor's body runs before the members go, so the scene is uninstalled before it and
    // its units are destroyed.
    ~Field() { setWarScene(nullptr); }
};

void BM_ThinkOneEnemy(benchmark::State& state) {
    Field field;
    int skill = -1;
    int patterns = 0;
    for (auto _ : state) {
        AiDecision decision = field.enemy->think(skill, field.scene.units);
        benchmark::DoNotOptimize(decision);
        // Summed over all rounds; kAvgIterations divides by their number, so the counter shows the
        // average per decision.
        patterns += decision.acts;
        // Empties the queue so that each round starts from the same state and nothing piles up
        // over the rounds.
        field.enemy->queue.clear();
    }
    state.counters["acts"] = benchmark::Counter(patterns, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThinkOneEnemy)->Unit(benchmark::kMicrosecond);

// The floor: the reach grid and the effect area of each candidate skill.
void BM_CandidateGridsOnly(benchmark::State& state) {
    Field field;
    RangeGrid grid;
    RangeGrid area;
    // The list starts with -1, which is no skill's number, and is completed before the loop, so
    // the cost of usableSkills is not timed.
    std::vector<int> candidates = {-1};
    for (int s : field.enemy->usableSkills()) candidates.push_back(s);
    for (auto _ : state) {
        for (int s : candidates) {
            field.enemy->buildRangeGrid(grid, s, {.includeGivenSkill = true});
            field.enemy->buildSkillScopeArea(area, s);
            benchmark::DoNotOptimize(grid);
            benchmark::DoNotOptimize(area);
        }
    }
}
BENCHMARK(BM_CandidateGridsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
