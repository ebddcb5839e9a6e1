// What the phase machine asks of the unit rules: a unit's turn start, its
// warp tile at the end of a round, the blast of a falling bomb and the enemy
// decision logic, whose skill choice lands in the current skill.
#include "tactical/war.h"
#include "units/chara.h"

void CWar::unitTurnStart(CChara& unit) { unit.onTurnStart(); }

void CWar::unitUseWarpTile(CChara& unit) { unit.useWarpTile(); }

void CWar::unitBlast(CChara& unit) { unit.blast(); }

::AiDecision CWar::decide(CChara& unit) { return unit.think(currentSkill, units); }
