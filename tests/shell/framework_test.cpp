// The game's teardown ends the kit together with what was made for it.
#include <gtest/gtest.h>

#include "engine/font.h"
#include "engine/log.h"
#include "engine/text_style.h"
#include "shell/framework.h"
#include "shell/game_env.h"

namespace {

// The fonts hold pictures of the kit: a game started again in the same
// process (a second run in a test program) must register its fonts anew
// instead of finding pictures of the kit that was shut down.
TEST(FrameWorkTeardown, ForgetsTheFontsAndStylesOfTheKitItEnds) {
    fontRegistry().fonts["default"] = BitmapFont{};
    textStyles().table["default"] = TextStyle{};
    { CFrameWork teardown; }
    EXPECT_TRUE(fontRegistry().fonts.empty());
    EXPECT_TRUE(textStyles().table.empty());
}

// The developer console opened at start-up is closed with the game even when
// developer mode was switched off while playing (the sanitizer run shows a
// console left behind as a leak).
TEST(FrameWorkTeardown, ClosesTheConsoleAfterDeveloperModeWasSwitchedOff) {
    createGameEnv("");
    gameEnv->dev = true;
    gameEnv->console = new Zorel::Debug;
    gameEnv->dev = false;
    { CFrameWork teardown; }
    EXPECT_EQ(gameEnv, nullptr);
}

}  // namespace
