// The intermission's menu entries beside the shop and the sortie, chosen in
// the running game on the demo data: the map preview, the options, the save
// screen (an intermission save written there and loaded back) and the lower
// difficulty.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_loop_run.h"
#include "saves/save_screen.h"
#include "shell/config.h"
#include "story/intermission.h"
#include "story/player.h"
#include "tactical/war.h"

namespace {

namespace fs = std::filesystem;

// The main menu's entries (their diamonds' centres) and the dialog's Yes.
constexpr int previewX = 1122, previewY = 443;
constexpr int optionsX = 1186, optionsY = 508;
constexpr int saveX = 1186, saveY = 638;
constexpr int difficultyX = 925, difficultyY = 638;
constexpr int yesX = 576, yesY = 424;
// The save screen's third slot of the first row: its Save and Load buttons.
constexpr int thirdSlotSaveX = 716, thirdSlotLoadX = 848, thirdSlotButtonY = 336;

class IntermissionRun : public gamerun::GameLoopRun {
protected:
    void SetUp() override {
        GameLoopRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(parts(), {0, 1});
    }
    const GameParts& parts() const { return wiring.parts; }
    CIntermission& intermission() { return *gameEnv->intermission; }
    // The first stage's intermission on the given difficulty, its main menu
    // in place.
    void enter(int difficulty) {
        gamerun::enterIntermission(parts(), 2);
        parts().party->setDifficulty(difficulty);
        run(90);
        ASSERT_EQ(gameEnv->mode, GameMode::Intermission);
        ASSERT_TRUE(intermission().mainMenu->visible);
    }
};

TEST_F(IntermissionRun, ThePreviewShowsTheMapWithoutStartingTheBattle) {
    enter(0);
    click(previewX, previewY);
    run(120);
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    EXPECT_TRUE(intermission().toPreview);
}

TEST_F(IntermissionRun, TheOptionsOpenOverTheMenu) {
    enter(0);
    click(optionsX, optionsY);
    run(20);
    EXPECT_TRUE(parts().options->isOpen());
    EXPECT_EQ(gameEnv->mode, GameMode::Intermission);
}

// An intermission save keeps the sortie's choice: written from the save
// screen, it brings the choice back when loaded after a change.
TEST_F(IntermissionRun, ASaveFromItsSaveScreenLoadsBackIntoTheIntermission) {
    enter(0);
    click(saveX, saveY);
    run(40);
    ASSERT_TRUE(gameEnv->save->isOpen);
    const auto chosen = intermission().sortieSelection;
    ASSERT_FALSE(chosen.empty());
    click(thirdSlotSaveX, thirdSlotButtonY);
    run(40);
    ASSERT_TRUE(fs::exists("save/default/02.png"));

    for (auto& entry : intermission().sortieSelection) entry.second = !entry.second;
    click(thirdSlotLoadX, thirdSlotButtonY);
    run(20);
    click(yesX, yesY);
    run(120);
    EXPECT_EQ(gameEnv->mode, GameMode::Intermission);
    EXPECT_EQ(intermission().sortieSelection, chosen);
}

TEST_F(IntermissionRun, TheHardDifficultyIsLoweredOnceAsked) {
    enter(1);
    click(difficultyX, difficultyY);
    run(20);
    click(yesX, yesY);
    run(20);
    EXPECT_EQ(gameEnv->player->getDifficulty(), 0);
}

}  // namespace
