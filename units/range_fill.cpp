/*
 * Spreads strike and skill reach marks over the working grid, outward from the rim of the movement
 * area. strikeFill recurses from one cell and carries the range left, while reachFill seeds a
 * queue with the neighbours of the free edge cells and widens one step at a time. Both refuse
 * cells of the move band, so the movement marks must be in the grid before either runs.
 */
#include "units/range_fill.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace RangeFill {

void strikeFill(WorkGrid& grid, StrikeMemo* memo, int x, int y, int range, int minLeft, int maxLeft) {
    if (!onGrid(x, y) || range - 1 < 0 || maxLeft < 1) return;
    int value = grid[x][y];
    if (value == 1 || inMoveBand(value) || value == minRangePass) return;
    // minLeft falls by one per step, so with minimum 2 and range 3 a walk writes -2, 10001 and
    // 10000.
    bool strikes = minLeft < 2;
    if (memo && strikes) {
        int16_t& best = (*memo)[x][y];
        if (value >= strikeBase && value < reachBase && range <= best) return;
        best = static_cast<int16_t>(std::max<int>(best, range));
    }
    grid[x][y] = static_cast<int16_t>(strikes ? strikeBase + (range - 1) : minRangePass);
    for (const auto& offset : neighbourOffsets)
        strikeFill(grid, memo, x + offset[0], y + offset[1], range - 1, minLeft - 1, maxLeft - 1);
}

void reachFill(WorkGrid& grid, const ByteGrid& occupancy, const ByteGrid& edge, int reach) {
    if (reach < 1) return;
    std::array<std::array<int, WarGrid::size>, WarGrid::size> distance;
    for (auto& column : distance) column.fill(-1);
    std::deque<std::pair<int, int>> queue;
    auto enterable = [&](int x, int y) {
        return onGrid(x, y) && distance[x][y] == -1 && !inMoveBand(grid[x][y]) && grid[x][y] != 1;
    };
    forEachEdgeNeighbour(occupancy, edge, [&](int x, int y) {
        if (!enterable(x, y)) return;
        distance[x][y] = 0;
        queue.emplace_back(x, y);
    });
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        // With reach 3 the seeds get 20002, the next ring 20001 and the last 20000.
        int left = reach - 1 - distance[x][y];
        if (grid[x][y] < 1) grid[x][y] = static_cast<int16_t>(reachBase + left);
        if (left < 1) continue;
        for (const auto& offset : neighbourOffsets) {
            int nx = x + offset[0], ny = y + offset[1];
            if (!enterable(nx, ny)) continue;
            distance[nx][ny] = distance[x][y] + 1;
            queue.emplace_back(nx, ny);
        }
    }
}

}  // namespace RangeFill
