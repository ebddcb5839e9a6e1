#include <gtest/gtest.h>

#include "shell/dia_menu.h"
#include "tactical/war_fixture.h"

namespace {

using WarSceneTest = WarTest;

TEST_F(WarSceneTest, StartsEmptyAndIsTheUnitsWarScene) {
    EXPECT_EQ(war->unitCount(), 0);
    EXPECT_FALSE(war->isFastForward());
    EXPECT_EQ(&warScene(), war.get());
    EXPECT_FALSE(war->warMenu->visible);
    EXPECT_FALSE(war->commandMenu->visible);
    EXPECT_FALSE(war->previewMenu->visible);
    war.reset();
    EXPECT_NE(dynamic_cast<LocalWarScene*>(&warScene()), nullptr) << "the stand-in answers again";
}

TEST_F(WarSceneTest, SetPhaseKeepsThePhaseBefore) {
    war->frameCount = 40;
    war->setPhase(WarPhase::PlayerIdle);
    war->setPhase(WarPhase::UnitSelected);
    EXPECT_EQ(war->prevPhase, static_cast<int>(WarPhase::PlayerIdle));
    EXPECT_EQ(war->phase, static_cast<int>(WarPhase::UnitSelected));
    EXPECT_EQ(war->phaseFrame, 40);
}

TEST_F(WarSceneTest, EnterVictoryAlwaysRestartsItsTimer) {
    war->enterVictory();
    war->phaseTimer = 7;
    war->enterVictory();
    EXPECT_EQ(war->phaseTimer, 120);
    EXPECT_EQ(war->currentPhase(), WarPhase::Victory);
    EXPECT_EQ(war->prevPhase, static_cast<int>(WarPhase::Victory));
}

TEST_F(WarSceneTest, FastForwardFollowsSkipMode) {
    war->skipMode = true;
    EXPECT_TRUE(war->isFastForward());
    EXPECT_TRUE(war->isSkipMode());
}

}  // namespace
