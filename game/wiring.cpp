#include "game/wiring.h"

GameWiring::GameWiring() {
    wireUnits(parts);
    wireWarMap(parts);
    wireSkills(parts);
    wireEffects(parts);
    wireFight(parts);
    wireParty(parts);
    wireTalk(parts);
    wireCampaign(parts);
    wireShell(parts);
    wireMovie(parts);
    wireEnding(parts);
    wireGallery(parts);
    wireSaves(parts);
}
