// A whole stage played headless, frame by frame with scripted mouse input:
// one party unit against one enemy that survives the first blow, won by
// defeating every enemy. The fight, the talk and the saves are the fakes.
#include <gtest/gtest.h>

#include "shell/menu.h"
#include "tactical/war_phase_fixture.h"

namespace {

using Phase = WarPhase;

constexpr int duelMap = 40;

class StageRunTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        talk.setLines({"*warstart", "*player", "*battle(foe)", "*dead(foe)"});
        talk.talkFrames = 20;
        hero = std::make_unique<CChara>(0, 0, 0, 0, 0);
        campaign.members = {hero.get()};
        war->loadMap(duelMap, {hero.get()}, false);
        enemy = war->units.at(1);
    }
    void TearDown() override {
        WarPhaseTest::TearDown();
        hero.reset();
    }
    // Frames until the phase is reached, at most `limit`; the frames taken.
    int framesUntil(Phase target, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (phase() == target) return i;
            frame();
        }
        return -1;
    }
    void clickScreen(int x, int y) {
        frame({.x = x, .y = y, .left = true});
        frame({.x = x, .y = y});
    }
    // A click on the cell, once the talk has ended and the camera has come
    // to rest.
    void clickCellAtRest(int x, int y) {
        while (talk.framesLeft > 0 || !war->camera.queue.empty()) frame();
        clickCell(x, y);
    }

    std::unique_ptr<CChara> hero;
    CChara* enemy = nullptr;
};

TEST_F(StageRunTest, OpeningToTheFirstPlayerTurn) {
    ASSERT_EQ(phase(), Phase::Opening);
    ASSERT_EQ(war->phaseTimer, 158);
    ASSERT_EQ(war->unitCount(), 2);

    // A click in the first 158 frames does nothing.
    for (int i = 0; i < 158; ++i) frame({.left = i % 2 == 0});
    EXPECT_EQ(war->openingStep, 0);
    EXPECT_EQ(war->phaseTimer, 0);
    frame({.left = true});
    EXPECT_EQ(war->openingStep, 1);
    // Step 1 holds at least 32 frames.
    for (int i = 0; i < 31; ++i) frame({.left = i % 2 == 1});
    EXPECT_EQ(war->openingStep, 1);
    frame();
    frame({.left = true});
    EXPECT_EQ(war->openingStep, 2);
    // Step 2 runs 30 frames, then the battle start's 32.
    idle(29);
    EXPECT_EQ(phase(), Phase::Opening);
    frame();
    EXPECT_EQ(phase(), Phase::BattleStart);
    idle(31);
    EXPECT_EQ(phase(), Phase::BattleStart);
    frame();
    EXPECT_EQ(phase(), Phase::TurnStart);
    EXPECT_EQ(talkLabels(), std::vector<std::string>{"*warstart"});

    // The talk holds the turn start; then 128 frames with the camera at rest.
    // The talk's frames after the one that started it (19), then the banner's
    // 128 counted from the frame that set it.
    EXPECT_EQ(framesUntil(Phase::PlayerIdle), 19 + 128);
    EXPECT_EQ(war->turn, 1);
    ASSERT_EQ(saves.saves.size(), 1u);
    EXPECT_STREQ(saves.saves[0].folder.c_str(), "__turnsave");
    EXPECT_EQ(saves.saves[0].slot, 1);
    EXPECT_EQ(talkLabels(), (std::vector<std::string>{"*warstart", "*player"}));
}

TEST_F(StageRunTest, HardDifficultyWritesNoTurnSave) {
    campaign.level = 1;
    war->clearUnits();
    war->loadMap(duelMap, {hero.get()}, false);
    war->phaseTimer = 0;
    war->openingStep = 2;
    ASSERT_GE(framesUntil(Phase::PlayerIdle), 0);
    EXPECT_EQ(war->turn, 1);
    EXPECT_TRUE(saves.saves.empty());
}

}  // namespace
