// The campaign's links to the parts around it, in the running game on the
// demo data: back from the map preview the intermission starts its visit
// again; the card of the second part's last scenario lies over the running
// talk and gives it its window back when it ends; finishing that scenario
// marks the second story flag and moves on to the third part.
#include <gtest/gtest.h>

#include <fstream>

#include "game_loop_run.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war.h"

namespace {

// The intermission's map preview entry; the preview menu's "back" diamond.
constexpr int previewX = 1122, previewY = 443;
constexpr int backX = 156, backY = 523;

class CampaignWiringRun : public gamerun::UpdateOnlyRun {
protected:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(parts(), {0, 1});
    }
    const GameParts& parts() const { return wiring.parts; }
    CScenario& scenario() { return *gameEnv->scenario; }
    CTalk& talk() { return *gameEnv->talk; }
};

TEST_F(CampaignWiringRun, BackFromTheMapPreviewTheIntermissionStartsItsVisitAgain) {
    gamerun::enterIntermission(parts(), 2);
    run(90);
    CIntermission& intermission = *gameEnv->intermission;
    ASSERT_TRUE(intermission.mainMenu->visible);
    click(previewX, previewY);
    ASSERT_TRUE(runUntil([&] { return gameEnv->mode == GameMode::War; }, 200));
    CWar& war = *gameEnv->war;
    ASSERT_TRUE(runUntil([&] { return war.currentPhase() == WarPhase::Preview; }, 200));
    const int visits = intermission.shopVisit;
    click(640, 80);  // no unit there: the preview menu
    ASSERT_EQ(war.currentPhase(), WarPhase::PreviewMenu);
    run(30);
    click(backX, backY);
    ASSERT_TRUE(runUntil([&] { return gameEnv->mode == GameMode::Intermission; }, 200));
    EXPECT_EQ(intermission.shopVisit, visits + 1);
    EXPECT_EQ(intermission.frameCount, 0);
    EXPECT_EQ(intermission.subMode, IntermissionScreen::Main);
    run(90);
    EXPECT_TRUE(intermission.mainMenu->visible);
}

// "＠第2部最終話演出" in a story talk: the scenario becomes the second part's
// last, the talk's window hides and its card runs over the talk; when the
// card's fade ends the window is given back, and the talk is not started over.
TEST_F(CampaignWiringRun, TheLastCardOfTheSecondPartGivesTheTalkItsWindowBack) {
    std::ofstream("data/scenario/cardtest.txt", std::ios::binary) << "＠第2部最終話演出\r\nm\r\n\r\nn\r\n\r\n";
    gameEnv->setMode(GameMode::Story);
    parts().talk->start("cardtest", "");
    talk().frameCount = 65;
    run(1);
    ASSERT_EQ(talk().message, "m");
    EXPECT_EQ(scenario().part, 1);
    EXPECT_EQ(scenario().scenario, 26);
    EXPECT_TRUE(talk().windowForcedHidden);
    EXPECT_TRUE(parts().party->medalHeld(49));
    ASSERT_TRUE(runUntil([&] { return scenario().cardTimer == 0 && scenario().cardFade == 1; }, 500));
    EXPECT_TRUE(talk().windowForcedHidden) << "until the fade's last frame";
    run(1);
    EXPECT_FALSE(talk().windowForcedHidden);
    EXPECT_TRUE(talk().active);
    EXPECT_EQ(talk().message, "m") << "the talk goes on where it was";
}

TEST_F(CampaignWiringRun, FinishingTheSecondPartMarksItsStoryFlagAndMovesOnToTheThird) {
    gameEnv->storyFlags = {};
    parts().campaign->setScenario(1, 26);
    scenario().cardTimer = scenario().cardFade = 0;
    scenario().startAdvance();
    run(95);
    EXPECT_FALSE(gameEnv->storyFlags[1]);
    run(1);
    EXPECT_TRUE(gameEnv->storyFlags[1]);
    EXPECT_FALSE(gameEnv->storyFlags[0]);
    EXPECT_FALSE(gameEnv->storyFlags[2]);
    EXPECT_EQ(scenario().part, 2);
    EXPECT_EQ(scenario().scenario, 27);
    EXPECT_EQ(gameEnv->windowTitle, "Zorel 第三部");
}

}  // namespace
