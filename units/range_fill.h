#pragma once
// The working grid of a reach build and the fills shared by the build and
// its tests. Each cell holds a signed 16-bit value: -1 untouched, -2 passed
// inside the weapon's minimum range, or a band base plus the move points or
// range steps left. The bands lie far apart, so any move points and reaches
// fit without running into the next band.
#include <array>
#include <cstdint>

#include "units/war_scene.h"

namespace RangeFill {

constexpr int untouched = -1;
constexpr int minRangePass = -2;
constexpr int moveBase = 10;
constexpr int strikeBase = 10000;
constexpr int reachBase = 20000;
constexpr int freeCell = 255;

using WorkGrid = std::array<std::array<int16_t, WarGrid::size>, WarGrid::size>;
using ByteGrid = std::array<std::array<uint8_t, WarGrid::size>, WarGrid::size>;

constexpr std::array<std::array<int, 2>, 4> neighbourOffsets = {{{-1, 0}, {0, -1}, {1, 0}, {0, 1}}};

inline bool onGrid(int x, int y) { return x >= 0 && y >= 0 && x < WarGrid::size && y < WarGrid::size; }
inline bool inMoveBand(int value) { return value >= moveBase && value < strikeBase; }

// The four neighbours of every free edge cell, x outer and y inner, each
// cell's neighbours left, up, right, down.
template <class Visit>
void forEachEdgeNeighbour(const ByteGrid& occupancy, const ByteGrid& edge, Visit visit) {
    for (int x = 0; x < WarGrid::size; ++x) {
        for (int y = 0; y < WarGrid::size; ++y) {
            if (occupancy[x][y] != freeCell || !edge[x][y]) continue;
            for (const auto& offset : neighbourOffsets) visit(x + offset[0], y + offset[1]);
        }
    }
}

// The best range left with which a cell has been struck so far.
using StrikeMemo = std::array<std::array<int16_t, WarGrid::size>, WarGrid::size>;

// The weapon (or given skill) strike fill from one origin cell: every walk up
// to the range is followed, cells inside the minimum range are passed as -2,
// and a -2 cell stops every later strike through it. With a memo, a walk
// that reaches an already struck cell with no more range than before stops
// there: it could only strike again what was struck already, so the marks
// are the same and each cell is entered a bounded number of times. Without
// one, every walk is followed (the tests compare the two).
void strikeFill(WorkGrid& grid, StrikeMemo* memo, int x, int y, int range, int minLeft, int maxLeft);

// The reach of the usable skills from the free edge cells: every cell that
// holds nothing yet (below 1) and lies within `reach` steps of an edge cell,
// walking over any cells but the movement area, gets the reach mark. A
// breadth-first walk that enters each cell once; it marks exactly the cells
// a depth-first fill over every path would mark.
void reachFill(WorkGrid& grid, const ByteGrid& occupancy, const ByteGrid& edge, int reach);

}  // namespace RangeFill
