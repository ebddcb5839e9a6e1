#include "tactical/path_search.h"

#include <algorithm>
#include <cstdlib>

#include "units/chara.h"

namespace {

constexpr int blockPenalty = 100;
constexpr int giveUpCost = 99;
constexpr int noBest = 9999;

enum : std::uint8_t { Unvisited = 0, Open = 1, Closed = 2 };

struct PathNode {
    std::uint8_t state = Unvisited;
    int g = 0;
    int h = 0;
    int parent = -1;  // cell index; -1 for the start
};

// Up, left, down, right: the order neighbours are opened in decides ties.
constexpr int neighbourSteps[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};

int distance(int x, int y, int goalX, int goalY) { return std::abs(x - goalX) + std::abs(y - goalY); }

class PathSearch {
public:
    PathSearch(const CMap& map, const PathQuery& query, const PathOccupancy& occupancy)
        : map(map), query(query), occupancy(occupancy) {}

    std::vector<GridCell> run() {
        if (!isOnGrid(query.startX, query.startY)) return {};
        int current = cellIndex(query.startX, query.startY);
        nodes[current] = {Open, 0, distance(query.startX, query.startY, query.goalX, query.goalY), -1};
        open.push_back(current);
        int goal = isOnGrid(query.goalX, query.goalY) ? cellIndex(query.goalX, query.goalY) : -1;
        while (current != goal) {
            expand(current);
            nodes[current].state = Closed;
            int next = bestOpenCell();
            if (next < 0 || nodes[next].g + nodes[next].h >= giveUpCost) break;
            current = next;
        }
        return routeTo(current);
    }

private:
    void expand(int current) {
        int x = current / gridSize, y = current % gridSize;
        for (const auto& step : neighbourSteps) {
            int nx = x + step[0], ny = y + step[1];
            if (!isOnGrid(nx, ny)) continue;
            int cell = cellIndex(nx, ny);
            PathNode& node = nodes[cell];
            if (node.state != Unvisited) continue;
            node.state = Open;
            node.g = query.wallThrough
                         ? 1
                         : map.moveCost(nx, ny, query.flying, query.deepWaterCost, query.noTerrain, query.wallThrough) +
                               nodes[current].g;
            node.h = distance(nx, ny, query.goalX, query.goalY);
            node.parent = current;
            node.g += penalty(nx, ny, node.h);
            open.push_back(cell);
        }
    }

    // A hostile unit blocks unless the mover passes through or it holds the
    // goal itself; next to an occupied goal any occupied cell is avoided.
    int penalty(int x, int y, int goalDistance) const {
        int side = occupancy.side[cellIndex(x, y)];
        if (side < 0) return 0;
        bool isGoal = goalDistance == 0;
        bool hostile = (side != 1) != query.moverIsAlly;
        if (hostile && !query.passThrough) return isGoal ? 0 : blockPenalty;
        if (occupancy.goalHeld && !isGoal && goalDistance <= 1) return blockPenalty;
        return 0;
    }

    // Drops closed cells from the list while scanning it; the lowest f wins,
    // an equal f only with a strictly lower g, so the earlier cell wins a tie.
    int bestOpenCell() {
        int best = -1, bestF = noBest, bestG = 0;
        size_t kept = 0;
        for (int cell : open) {
            if (nodes[cell].state != Open) continue;
            open[kept++] = cell;
            int f = nodes[cell].g + nodes[cell].h;
            if (f < bestF || (best >= 0 && f == bestF && nodes[cell].g < bestG)) {
                best = cell;
                bestF = f;
                bestG = nodes[cell].g;
            }
        }
        open.resize(kept);
        return best;
    }

    std::vector<GridCell> routeTo(int cell) const {
        std::vector<GridCell> route;
        for (; nodes[cell].parent >= 0; cell = nodes[cell].parent) route.push_back({cell / gridSize, cell % gridSize});
        std::reverse(route.begin(), route.end());
        return route;
    }

    const CMap& map;
    const PathQuery& query;
    const PathOccupancy& occupancy;
    std::array<PathNode, gridCells> nodes{};
    std::vector<int> open;
};

}  // namespace

std::vector<GridCell> searchPath(const CMap& map, const PathQuery& query, const PathOccupancy& occupancy) {
    return PathSearch(map, query, occupancy).run();
}

// The war scene's units as the search sees them: the first listed unit on a
// cell (its pixel position over 64) is the one that counts.
std::vector<GridCell> CMap::findPath(int startX, int startY, int goalX, int goalY, bool moverIsAlly, bool passThrough,
                                     bool flying, int deepWaterCost, bool noTerrain, bool wallThrough) const {
    const WarScene& war = warScene();
    PathOccupancy occupancy;
    for (int i = 0; i < war.unitCount(); ++i) {
        const CChara* unit = war.unitAt(i);
        if (!unit || !isOnGrid(unit->tileX(), unit->tileY())) continue;
        std::int8_t& side = occupancy.side[cellIndex(unit->tileX(), unit->tileY())];
        if (side < 0) side = static_cast<std::int8_t>(unit->side);
    }
    occupancy.goalHeld = war.unitAtCell(goalX, goalY) != nullptr;
    PathQuery query{startX,      startY, goalX,         goalY,     moverIsAlly,
                    passThrough, flying, deepWaterCost, noTerrain, wallThrough};
    return searchPath(*this, query, occupancy);
}
