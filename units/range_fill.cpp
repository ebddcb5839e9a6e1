#include "units/range_fill.h"

#include <deque>
#include <utility>

namespace RangeFill {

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
