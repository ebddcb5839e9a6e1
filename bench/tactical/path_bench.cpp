// The unit path search on a full 48 x 48 grid against an unreachable goal,
// where it opens every cell and scans its open list at each step, next to a
// binary-heap Dijkstra over the same step costs as the yardstick.
#include <benchmark/benchmark.h>

#include <functional>
#include <queue>

#include "tactical/path_search.h"

namespace {

constexpr std::uint32_t plain = 0;
constexpr std::uint32_t wall = TerrainId::Baria;

// Plain ground everywhere; the goal, next to the start, is a wall, so every
// cell stays under the give-up cost and is expanded.
struct Field {
    Field() {
        terrainTable()[plain].move = 0;
        terrainTable()[wall].move = 98;
        map.width = map.height = gridSize;
        map.tileIds.fill(plain);
        map.tileIds[cellIndex(24, 25)] = wall;
        query.startX = 24;
        query.startY = 24;
        query.goalX = 24;
        query.goalY = 25;
    }
    CMap map;
    PathQuery query;
    PathOccupancy nobody;
};

// Cheapest costs from the start to every cell, binary heap, lazy deletion.
int dijkstraSettled(const CMap& map, const PathQuery& query) {
    std::array<int, gridCells> cost;
    cost.fill(1 << 30);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    int start = cellIndex(query.startX, query.startY);
    cost[start] = 0;
    heap.push({0, start});
    int settled = 0;
    constexpr int steps[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    while (!heap.empty()) {
        auto [g, cell] = heap.top();
        heap.pop();
        if (g > cost[cell]) continue;
        ++settled;
        int x = cell / gridSize, y = cell % gridSize;
        for (const auto& step : steps) {
            int nx = x + step[0], ny = y + step[1];
            if (!isOnGrid(nx, ny)) continue;
            int next = cellIndex(nx, ny);
            int ng = g + map.moveCost(nx, ny, query.flying, query.deepWaterCost, query.noTerrain, query.wallThrough);
            if (ng < cost[next]) {
                cost[next] = ng;
                heap.push({ng, next});
            }
        }
    }
    return settled;
}

void findPathFullExpansion(benchmark::State& state) {
    Field field;
    for (auto _ : state) benchmark::DoNotOptimize(searchPath(field.map, field.query, field.nobody));
}
BENCHMARK(findPathFullExpansion)->Unit(benchmark::kMicrosecond);

void findPathWallThroughOffGrid(benchmark::State& state) {
    Field field;
    field.query.wallThrough = true;
    field.query.goalX = field.query.goalY = -1;
    for (auto _ : state) benchmark::DoNotOptimize(searchPath(field.map, field.query, field.nobody));
}
BENCHMARK(findPathWallThroughOffGrid)->Unit(benchmark::kMicrosecond);

void dijkstraBinaryHeap(benchmark::State& state) {
    Field field;
    for (auto _ : state) benchmark::DoNotOptimize(dijkstraSettled(field.map, field.query));
}
BENCHMARK(dijkstraBinaryHeap)->Unit(benchmark::kMicrosecond);

}  // namespace
