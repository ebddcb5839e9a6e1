#include "game/wiring.h"

GameWiring::GameWiring() {
    wireUnits(parts);
    wireWarMap(parts);
    wireSkills(parts);
    wireEffects(parts);
    wireFight(parts);
    wireParty(parts);
    wireTalk(parts);
    wireShell(parts);
    wireSaves(parts);
    wireStandIns(parts);
}
