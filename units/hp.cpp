// HP changes and the end of an action.
#include <algorithm>

#include "database/name_tables.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "engine/color.h"
#include "shell/game_env.h"

namespace {

constexpr int leftCtrlKey = 29;

}  // namespace

// Applies a hit. A lethal hit may take the unit to 0; any other hit leaves
// it at least 1 HP. Returns the change of HP actually applied.
int CChara::takeDamage(int amount, bool lethal, bool quiet) {
    const UnitCodes::States& s = UnitCodes::states();
    static const int damDeath = stateIds["DamDeath"];
    static const int cloaking = stateIds["Cloaking"];
    static const int damOverflow = abilityIds["DamOverflow"];
    int damage = stateTurns(damDeath) > 0 ? 9999 : amount;
    if (stateTurns(s.freeze) > 0) {
        slot(s.freeze).turns = 0;
        if (!actionEnded) {
            extraAction = done = attacked = false;
            buildRangeGrid(-1, 1, 0);
        }
    }
    if (stateTurns(cloaking) > 0) slot(cloaking).turns = 0;
    int oldHp = hp;
    hp -= damage;
    if (lethal) {
        if (hp < 0) {
            int max = maxHp();
            // A maximum of 0 or less could never lift HP back; it ends at 0.
            if (abilityValue(damOverflow) != 0 && max > 0) {
                while (hp < 0) hp += max;
            } else {
                hp = 0;
            }
        }
    } else if (hp <= 0) {
        hp = 1;
    }
    int change = hp - oldHp;
    alerted = true;
    gaugeTimer = 60;
    gaugeKind = 0;
    gaugeDelta = change;
    mapMotionKind = 4;
    mapMotionTimer = 32;
    if (!quiet && battler) battler->shakeTimer = 30;
    return change;
}

// Ends the unit's action: marks it done (in developer mode the left Ctrl
// key keeps it free) and lets the war map refresh what depends on it.
void CChara::checkTileEvents(bool refreshRanges, bool skipTiles) {
    bool keepFree = gameEnv && gameEnv->dev && Zorel::isKeyDown(leftCtrlKey);
    if (!keepFree) done = true;
    if (!skipTiles) actionEnded = true;
    warScene().updateFogVision();
    if (refreshRanges) warScene().recomputeRangesNear(tileX(), tileY(), movePoints() + 4);
}

void CChara::buildRangeGrid(int, int, int) {}
