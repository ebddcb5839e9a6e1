// The saves' view of the real war map: what a save reads from CWar and what
// a load writes back (the map's own set-up from its stage file is the war
// map's business and not run here).
#include <memory>

#include "saves/save_fixture.h"
#include "saves/war_state.h"
#include "support/quiet_war.h"
#include "tactical/map.h"
#include "tactical/war.h"

namespace {

class WarStateTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        realWar = quiet.build();
        state = std::make_unique<WarSaveState>(*realWar);
    }
    void TearDown() override {
        state.reset();
        realWar.reset();
        SaveTest::TearDown();
    }

    testsupport::QuietWar quiet;
    testsupport::InstalledWar realWar;
    std::unique_ptr<WarSaveState> state;
};

TEST_F(WarStateTest, ReadsAndRestoresTheMapsCountersGridAndConditions) {
    CChara* sayuri = member(0, 2, 2);
    realWar->units = {sayuri, new CChara(2, 0, 5, 5, 1)};
    state->setCounters(12, true, {1, 2, 3}, 0, {4, 5});
    state->setOverlay(3, 7, 2, 4);
    state->setBroken(9, 1);
    state->setConditionTexts(1, "敗北条件", "補足");
    state->replaceConditions({{3, "Boss"}}, {{1, ""}});

    EXPECT_EQ(state->units(), realWar->units);
    EXPECT_EQ(state->turn(), 12);
    EXPECT_TRUE(state->bossBattle());
    EXPECT_EQ(state->defeatedCounts(), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(state->fallenCharaId(), 0);
    EXPECT_EQ(state->fallenCell(), (std::array<int, 2>{4, 5}));
    EXPECT_EQ(state->overlayKind(3, 7), 2);
    EXPECT_EQ(state->overlayTurns(3, 7), 4);
    EXPECT_EQ(state->overlayKind(0, 0), -1);
    EXPECT_TRUE(state->isBroken(9, 1));
    EXPECT_EQ(realWar->grid().tileAt(9, 1), 6);
    EXPECT_EQ(state->conditionText(1), "敗北条件");
    EXPECT_EQ(state->conditionText(3), "補足");
    EXPECT_EQ(state->winConditions(), (std::vector<SavedCondition>{{3, "Boss"}}));
    EXPECT_EQ(state->loseConditions(), (std::vector<SavedCondition>{{1, ""}}));

    state->clearUnits();  // the enemy is deleted, the member stays the party's
    EXPECT_TRUE(realWar->units.empty());
    EXPECT_EQ(player.party.front(), sayuri);
}

TEST_F(WarStateTest, ResumingPutsThePlayerInChargeAndMovesTheCameraOnlyToAUnit) {
    state->resume();
    EXPECT_EQ(realWar->currentPhase(), WarPhase::PlayerIdle);
    EXPECT_FALSE(realWar->isCameraMoving());

    realWar->units = {member(0, 20, 20)};
    state->resume();
    EXPECT_TRUE(realWar->isCameraMoving());
    state->firePlayerEvent();  // no events on this map: nothing happens
    realWar->units.clear();
}

}  // namespace
