#pragma once
// Small rules of the war map's phase machine that need no scene: the cell
// under a screen point, the Typhoon wind's push of the party at a player turn
// start and the mouse-wheel pick of a coupling partner. The scene feeds them
// its camera, its units and its free-cell test.
#include <functional>
#include <optional>
#include <vector>

#include "units/war_scene.h"

namespace WarRules {

// The cell under screen point (screenX, screenY) with the camera's centre at
// map pixel (cameraX, cameraY). Both divisions truncate toward zero, so a
// point just left of or above the map reads as column or row 0.
GridCell screenToCell(int cameraX, int cameraY, int screenX, int screenY);

// Where the Typhoon wind pushes each of the given party cells, in order
// (nullopt: the unit stays). Row r = 47 - y - offsetY: rows 7..9 and 17..19
// are pushed right, rows 1..3 and 11..13 left, both at least five columns,
// onto the first cell that is free (by `isFree`) or was vacated by a unit
// pushed earlier in the same turn start, and that no earlier unit took.
std::vector<std::optional<GridCell>> typhoonPush(const std::vector<GridCell>& cells, int offsetY,
                                                 const std::function<bool(int x, int y)>& isFree);

// The coupling partner picked among `count` candidates (-1 none) when the
// one shown last frame is candidate `pos` (-1 when it is none of them) and
// the wheel turned `wheel` notches (positive up, negative down, 0 still).
// Up steps forward and wraps to the first, down steps back and wraps to the
// last; a partner that left the list restarts at the first, and the wheel
// then still moves from the ends, so the pick never leaves the list.
int pickCouplePartner(int count, int pos, int wheel);

}  // namespace WarRules
