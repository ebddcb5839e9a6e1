#pragma once
// The route a unit walks: a best-first search in the manner of A* over the
// grid's step costs, with the Manhattan distance as the estimate and a
// penalty of 100 for cells held by units in the way. A cell's cost is fixed
// when it is first reached, and a search that cannot reach the goal cheaply
// (every open cell at f 99 or more) ends with the route to the last cell it
// expanded: the unit walks as far as it sensibly can.
#include <array>
#include <cstdint>
#include <vector>

#include "tactical/map.h"

struct PathQuery {
    int startX = 0;
    int startY = 0;
    int goalX = 0;
    int goalY = 0;
    bool moverIsAlly = true;  // the mover is not on the enemy side
    bool passThrough = false;
    bool flying = false;
    int deepWaterCost = 99;
    bool noTerrain = false;
    bool wallThrough = false;
};

// Who stands where: the side of the first listed unit on each cell (0 the
// party, 1 the enemies, 2 the third side, -1 nobody), and whether a unit
// holds the goal.
struct PathOccupancy {
    PathOccupancy() { side.fill(-1); }
    std::array<std::int8_t, gridCells> side;
    bool goalHeld = false;
};

// The route from the start, without the start cell; empty when the start is
// the goal or lies off the grid.
std::vector<GridCell> searchPath(const CMap& map, const PathQuery& query, const PathOccupancy& occupancy);
