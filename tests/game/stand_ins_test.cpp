// What the units see of the war map and the party while the game has none:
// from the wiring on, the game's stand-ins answer nothing there and the log
// says so once per absence; once the war map (or the party) closes, the units
// see the stand-in again, never the scene that is gone.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/stand_ins.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "started_game.h"
#include "platform/kit.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "story/player.h"
#include "support/build_paths.h"
#include "support/captured_log.h"
#include "support/demo_folder.h"
#include "support/local_party.h"
#include "support/local_war_scene.h"
#include "tactical/war.h"
#include "units/party_stock.h"
#include "units/war_scene.h"

namespace {

using testsupport::countOf;
using testsupport::logOf;

// Asks the units' war scene and its grid what a unit would, twice over.
void askTheWarScene() {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(warScene().unitCount(), 0);
        EXPECT_EQ(warScene().unitAtCell(3, 3), nullptr);
        EXPECT_FALSE(warScene().isCellFree(3, 3)) << "no cell is on a stage";
        EXPECT_EQ(warScene().mapWidth(), 0);
        EXPECT_EQ(warScene().map().moveCost(3, 3, false, 0, false, false), 99);
    }
}

// Gives the units' party an item and asks for it back, twice over.
void askTheParty() {
    for (int i = 0; i < 2; ++i) {
        partyStock().obtainItem(ItemObject(0, 0, 0, 0, 0, false), false);
        EXPECT_TRUE(partyStock().bag(0).empty()) << "the item is kept nowhere";
        EXPECT_EQ(partyStock().partySize(), 0);
    }
}

// Asks both twice over: each stand-in says once that its part is missing.
void expectTheStandInsSaySoOnce() {
    const std::string log = logOf([] {
        askTheWarScene();
        askTheParty();
    });
    EXPECT_EQ(countOf(log, "not built yet: war map\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "not built yet: war map (its grid)\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "not built yet: party\n"), 1u) << log;
}

// The wiring takes out whatever was installed before (here a scene and a
// party of the test's, which also make the stand-ins' next question logged).
TEST(StandInsTest, FromTheWiringOnTheStandInsAnswerNothingAndSaySoOnce) {
    LocalWarScene scene;
    LocalPartyStock party;
    installWarScene(&scene);
    installPartyStock(&party);
    GameWiring wiring;
    EXPECT_NE(&warScene(), &scene);
    EXPECT_NE(&partyStock(), &party);

    expectTheStandInsSaySoOnce();
}

// The game started: the units see its war scene and its party; each closed,
// they see the stand-in, which says again that the part is not there.
using StandInsGameTest = StartedGameTest;

TEST_F(StandInsGameTest, AfterTheWarMapOrThePartyClosesTheUnitsSeeTheStandInAgain) {
    const WarScene* war = gameEnv->war;
    ASSERT_NE(war, nullptr);
    EXPECT_EQ(&warScene(), war);
    ASSERT_NE(gameEnv->player, nullptr);
    EXPECT_EQ(&partyStock(), static_cast<PartyStock*>(gameEnv->player));

    wiring.parts.war->destroy();
    wiring.parts.party->destroy();
    EXPECT_NE(&warScene(), war) << "not the scene that is gone";
    expectTheStandInsSaySoOnce();
}

}  // namespace
