#include "game/wiring.h"

GameWiring::GameWiring() {
    wireUnits(parts);
    wireWarMap(parts);
    wireSkills(parts);
    wireEffects(parts);
    wireFight(parts);
    wireParty(parts);
    wireCampaign(parts);
    wireShell(parts);
    wireStandIns(parts);
}
