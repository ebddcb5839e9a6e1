// "fullscreen" on the command line: the game starts as with "window", asking
// the kit for a full screen; a headless kit opens no screen at all, so the
// run goes on to the title like any other.
#include <gtest/gtest.h>

#include "game/startup.h"
#include "platform/kit.h"
#include "platform/window.h"
#include "shell/shell_fixture.h"

namespace {

using FullscreenStartTest = ShellTest;

TEST_F(FullscreenStartTest, StartsLikeAWindowAndLoadsToTheTitle) {
    ASSERT_TRUE(boot("fullscreen"));
    EXPECT_FALSE(gameEnv->steam);
    EXPECT_TRUE(platform::IsKitInitialized());
    EXPECT_NE(gameEnv->game, nullptr);
    EXPECT_EQ(gameEnv->screen.width, 1280);
    int width = 0, height = 0;
    platform::GetClientAreaSize(&width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    runUntilTitle();
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

}  // namespace
