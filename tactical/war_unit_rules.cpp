// What the phase machine asks of the unit rules: a unit's turn start, its
// warp tile at the end of a round, the blast of a falling bomb and the enemy
// decision logic.
#include "tactical/war.h"
#include "units/chara.h"

void CWar::unitTurnStart(CChara& unit) { (void)unit; }

void CWar::unitUseWarpTile(CChara& unit) { (void)unit; }

void CWar::unitBlast(CChara& unit) { (void)unit; }

CWar::AiDecision CWar::decide(CChara& unit) {
    (void)unit;
    return {{0, 0}, true};
}
