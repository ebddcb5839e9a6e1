#include "game/wiring.h"

GameWiring::GameWiring() {
    wireUnits(parts);
    wireWarMap(parts);
    wireSkills(parts);
    wireEffects(parts);
    wireParty(parts);
    wireShell(parts);
    wireSaves(parts);
    wireStandIns(parts);
}
