// The two unit rules the enemy turn runs most: the reach grid of one unit
// and the damage formula. Each is set beside a floor: a plain breadth-first
// search over the same stage, and a bare pass over the same unit list.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "tests/support/unit_field.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace {

using Field = testsupport::UnitField;

void BM_BuildRangeGrid(benchmark::State& state) {
    Field field(1);
    CChara& unit = *field.units[0];
    unit.x = 24 * 64 + 32;
    unit.y = 24 * 64 + 32;
    UnitRangeGrid grid;
    for (auto _ : state) {
        unit.buildRangeGrid(grid, -1);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_BuildRangeGrid);

// The floor: a breadth-first search of the 8-step movement area alone.
void BM_PlainBreadthFirst(benchmark::State& state) {
    Field field(1);
    const MapQueries& map = field.scene.map();
    std::array<std::array<int, WarGrid::size>, WarGrid::size> cost;
    for (auto _ : state) {
        for (auto& column : cost) column.fill(-1);
        std::deque<std::pair<int, int>> queue{{24, 24}};
        cost[24][24] = 0;
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            if (cost[x][y] == 8) continue;
            for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{-1, 0}, {0, -1}, {1, 0}, {0, 1}}}) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= WarGrid::size || ny >= WarGrid::size || cost[nx][ny] != -1) continue;
                cost[nx][ny] = cost[x][y] + map.moveCost(nx, ny, false, 99, false, false);
                queue.emplace_back(nx, ny);
            }
        }
        benchmark::DoNotOptimize(cost);
    }
}
BENCHMARK(BM_PlainBreadthFirst);

void BM_CalcDamage60Units(benchmark::State& state) {
    Field field(60);
    CChara& attacker = *field.units[1];
    CChara& target = *field.units[0];
    for (auto _ : state) benchmark::DoNotOptimize(attacker.calcDamage(-1, target, {.initiator = true}));
}
BENCHMARK(BM_CalcDamage60Units);

// The floor: one pass over the same list, reading each unit's cell and side.
void BM_PassOver60Units(benchmark::State& state) {
    Field field(60);
    const CChara& attacker = *field.units[1];
    for (auto _ : state) {
        int near = 0;
        WarScene& scene = warScene();
        for (int i = 0; i < scene.unitCount(); ++i) {
            const CChara* unit = scene.unitAt(i);
            near += unit->distanceTo(attacker) <= 2 && unit->side == attacker.side;
        }
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_PassOver60Units);

}  // namespace
