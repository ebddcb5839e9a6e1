// The story talk's menu beside its text, clicked in the running game on the
// demo data: the options screen opened over the talk and run and drawn by it,
// the save button while choices are shown (saving only), and the "No" answer
// to the question whether to go back to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_loop_run.h"
#include "saves/save_screen.h"
#include "shell/config.h"
#include "shell/dialog.h"
#include "story/talk.h"

namespace {

namespace fs = std::filesystem;

// The talk menu's buttons (their centres): save, options, title.
constexpr int menuX = 1184;
constexpr int saveY = 528, optionsY = 597, titleY = 627;
// The dialog's second button; the save screen's third slot of the first row.
constexpr int noX = 704, noY = 424;
constexpr int thirdSlotSaveX = 716, thirdSlotLoadX = 848, thirdSlotButtonY = 336;
// A point on the talk's picture away from every button and bar.
constexpr int awayX = 640, awayY = 120;

class TalkMenuRun : public gamerun::GameLoopRun {
protected:
    void SetUp() override {
        GameLoopRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(wiring.parts, {0, 1});
        gameEnv->scenario->cardTimer = gameEnv->scenario->cardFade = 0;
        std::ofstream("data/scenario/menutest.txt", std::ios::binary)
            << "first\r\n\r\nsecond\r\n\r\n＠選択肢、Yes、No、*y、*n\r\n*y\r\nwent y\r\n\r\n*n\r\nwent n\r\n\r\n";
        gameEnv->setMode(GameMode::Story);
        wiring.parts.talk->start("menutest", "");
        talk().frameCount = 65;
        run(1);
        ASSERT_EQ(talk().message, "first");
    }
    CTalk& talk() { return *gameEnv->talk; }
    // A click on the picture once the whole message shows: the talk reads on.
    void next() {
        talk().shownChars = int(talk().message.size());
        talk().nextPause = -1;
        click(awayX, awayY);
    }
};

TEST_F(TalkMenuRun, TheOptionsOpenOverTheTalkWhichRunsAndDrawsThemUntilTheyClose) {
    CConfig& config = *gameEnv->config;
    click(menuX, optionsY);
    ASSERT_TRUE(wiring.parts.options->isOpen());
    EXPECT_EQ(config.x, 112);
    EXPECT_EQ(config.y, 66);
    // The story mode has no scene of its own: the talk runs the screen.
    const int counter = config.counter;
    run(5);
    EXPECT_EQ(config.counter, counter + 5);
    const auto log = loggedFrame();
    EXPECT_FALSE(of(log, config.okButton).empty()) << "drawn over the talk";
    EXPECT_FALSE(of(log, config.cancelButton).empty());
    // Clicks go to the screen, not to the text.
    talk().shownChars = int(talk().message.size());
    click(awayX, awayY);
    EXPECT_EQ(talk().message, "first");
    // The right button cancels; once its fade is over the talk reads on.
    rightClick(awayX, awayY);
    run(20);
    ASSERT_FALSE(wiring.parts.options->isOpen());
    EXPECT_TRUE(of(loggedFrame(), config.okButton).empty());
    next();
    EXPECT_EQ(talk().message, "second");
}

// While choices are shown the save button opens the save screen for saving
// only; the choices wait behind it.
TEST_F(TalkMenuRun, TheSaveButtonWhileChoicesAreShownSavesButDoesNotLoad) {
    next();
    next();
    ASSERT_TRUE(talk().choicesShown);
    click(menuX, saveY);
    CSave& save = *gameEnv->save;
    ASSERT_TRUE(save.isOpen);
    run(40);
    click(thirdSlotSaveX, thirdSlotButtonY);
    run(40);
    ASSERT_TRUE(fs::exists("save/default/02.png")) << "saving is allowed";
    click(thirdSlotLoadX, thirdSlotButtonY);
    run(2);
    EXPECT_FALSE(save.questionWaiting()) << "loading is not";
    EXPECT_FALSE(dialogState().open);
    EXPECT_TRUE(talk().choicesShown);
}

// "No" to the title question: the dialog closes, the talk stays and reads on.
TEST_F(TalkMenuRun, NoToTheTitleQuestionKeepsTheTalkGoing) {
    click(menuX, titleY);
    ASSERT_TRUE(talk().titleConfirmPending);
    ASSERT_TRUE(wiring.parts.widgets->dialogOpen());
    click(noX, noY);
    EXPECT_FALSE(wiring.parts.widgets->dialogOpen());
    EXPECT_FALSE(talk().titleConfirmPending);
    EXPECT_TRUE(talk().active);
    EXPECT_EQ(talk().closeCountdown, 0);
    run(70);
    EXPECT_EQ(gameEnv->mode, GameMode::Story);
    next();
    EXPECT_EQ(talk().message, "second");
}

}  // namespace
