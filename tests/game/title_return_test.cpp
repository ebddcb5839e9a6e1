// The title entered again in the real game on a copy of the demo folder:
// closing the load screen of Continue or the options screen leaves the title
// waiting with the heroine at rest (no intro again), and one click brings the
// menu back; the gallery's way back starts the title over with its intro.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game_loop_run.h"
#include "game/game.h"
#include "game/title.h"
#include "shell/config.h"
#include "shell/services.h"
#include "story/player.h"
#include "story/scenario.h"

namespace {

using gamerun::Colour;
using gamerun::near;

// The demo's title pictures: the heroine at rest covers (380, 430).
constexpr Colour heroinePink{248, 160, 208};
constexpr int heroineX = 380, heroineY = 430;

class TitleReturn : public gamerun::GameLoopRun {
protected:
    CTitle& title() { return *gameEnv->title; }
    // The title waits with the heroine in place and no menu; a click brings
    // the main menu 16 frames later.
    void expectWaitingThenOneClickToTheMenu(const char* shot) {
        ASSERT_EQ(gameEnv->mode, GameMode::Title);
        EXPECT_EQ(title().state, static_cast<int>(TitleState::Waiting));
        EXPECT_FALSE(title().mainMenu->visible);
        // The heroine fades back in from the 48th frame after the menu closed.
        while (title().stateFrames < 64) run(1);
        look();
        keepShot(shot);
        EXPECT_TRUE(near(pixel(heroineX, heroineY), heroinePink, 12)) << "the heroine at rest";
        click(640, 360);
        EXPECT_EQ(title().state, static_cast<int>(TitleState::MainMenu));
        run(20);
        EXPECT_TRUE(title().mainMenu->visible);
    }
};

// A screen opened from the main menu and closed with the right button
// leaves the title waiting, the intro not played again.
struct ClosedScreen {
    const char* name;
    int x, y;  // its entry in the main menu
    bool (*isOpen)(const GameParts&);
    const char* shot;
};

void PrintTo(const ClosedScreen& screen, std::ostream* out) { *out << screen.name; }

class TitleAfterAScreen : public TitleReturn, public ::testing::WithParamInterface<ClosedScreen> {};

TEST_P(TitleAfterAScreen, TheTitleWaitsForOneClick) {
    const ClosedScreen& screen = GetParam();
    click(screen.x, screen.y);
    ASSERT_TRUE(screen.isOpen(wiring.parts));
    run(20);
    const int introFrames = title().introFrames;
    mouseX = 640;
    mouseY = 700;
    right = true;
    run(1);
    right = false;
    run(20);
    ASSERT_FALSE(screen.isOpen(wiring.parts));
    EXPECT_GT(title().introFrames, introFrames) << "the title goes on, it does not start over";
    expectWaitingThenOneClickToTheMenu(screen.shot);
}

// Continue without a suspend save opens the load screen; Options its screen.
INSTANTIATE_TEST_SUITE_P(
    Screens, TitleAfterAScreen,
    ::testing::Values(ClosedScreen{"LoadScreenOfContinue", 163, 483,
                                   [](const GameParts& p) { return p.saves->isOpen(); }, "title_after_continue.png"},
                      ClosedScreen{"Options", 335, 527, [](const GameParts& p) { return p.options->isOpen(); },
                                   "title_after_options.png"}),
    [](const ::testing::TestParamInfo<ClosedScreen>& info) { return std::string(info.param.name); });

// The gallery's way back returns the title to its start: the intro plays
// again (the heroine slides in), and input waits for its end or a click.
TEST_F(TitleReturn, TheGallerysWayBackStartsTheTitleOver) {
    gameEnv->player->medals[0] = 1700000000;
    click(422, 440);
    run(34);
    ASSERT_EQ(gameEnv->mode, GameMode::Gallery);
    run(34);
    click(112, 48 + 48 * 6);  // back
    ASSERT_TRUE(runUntil([&] { return gameEnv->mode == GameMode::Title; }, 60));
    EXPECT_LE(title().introFrames, 2);
    EXPECT_EQ(title().state, static_cast<int>(TitleState::Waiting));
    EXPECT_FALSE(title().mainMenu->visible);
    EXPECT_EQ(gameEnv->scenario->tipTimer, 0);
    run(20);
    look();
    EXPECT_FALSE(near(pixel(heroineX, heroineY), heroinePink, 12)) << "the heroine has not slid in yet";
    run(120);
    look();
    keepShot("title_after_gallery.png");
    EXPECT_TRUE(near(pixel(heroineX, heroineY), heroinePink, 12));
    click(640, 360);
    run(20);
    EXPECT_TRUE(title().mainMenu->visible);
}

}  // namespace
