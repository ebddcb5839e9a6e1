// The key back to the title pressed while a fight runs on the war map, in
// the real game on the demo's first stage: the map's units go, and the fight
// that held them is stopped with the map back in its player phase, so no
// frame after it touches a unit that is gone.
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "game/game.h"
#include "game_loop_run.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

using FightTitleReturnRun = gamerun::UpdateOnlyRun;

TEST_F(FightTitleReturnRun, TheKeyToTheTitleInAFightStopsItWithTheUnitsGone) {
    gamerun::newParty(wiring.parts, {0, 1});
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    CWar& war = *gameEnv->war;
    CChara* sayuri = war.firstUnitOfChara(getCharaId("Sayuri"));
    CChara* guard = war.firstUnitOfChara(getCharaId("Soldier1"));
    ASSERT_TRUE(sayuri && guard);
    war.activeUnit = sayuri;
    war.targetUnit = guard;
    war.fight().start(sayuri, {guard}, nullptr, nullptr, nullptr, -1, {.noCounter = true});
    war.setPhase(WarPhase::Battle);
    run(20);
    ASSERT_TRUE(wiring.parts.war->inBattle()) << "the fight is still under way";

    keys[size_t(returnToTitleKey)] = true;
    tick();
    keys[size_t(returnToTitleKey)] = false;
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
    EXPECT_EQ(war.unitCount(), 0);
    EXPECT_EQ(war.currentPhase(), WarPhase::PlayerIdle);
    EXPECT_FALSE(wiring.parts.war->inBattle());
    // The title runs on; the fight is not drawn over it any more.
    run(30);
    drawn();
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
    EXPECT_FALSE(wiring.parts.war->inBattle());
}

}  // namespace
