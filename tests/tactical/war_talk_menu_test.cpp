// A talk that starts over the map in the frame a menu closes (the command
// menu's wait that opens a treasure) lets that close run to its end: the
// menu is not left drawn under the talk. A menu that is not closing stands
// still with the rest of the map.
#include <gtest/gtest.h>

#include "shell/dia_menu.h"
#include "tactical/war_phase_fixture.h"

namespace {

TEST_F(WarPhaseTest, AClosingMenuFinishesItsCloseDuringATalk) {
    openStage(20, 20);
    CDiaMenu& closing = *war->commandMenu;
    CDiaMenu& shown = *war->warMenu;
    closing.reset();
    closing.close(3);
    shown.reset();
    talk.active = true;
    idle(15);
    EXPECT_TRUE(closing.visible) << "a chosen item's close takes 16 frames";
    EXPECT_EQ(closing.closeFrames, 1);
    idle(1);
    EXPECT_FALSE(closing.visible);
    EXPECT_EQ(closing.closeFrames, 0);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.frame, 0) << "a menu that is not closing waits for the talk's end";
    EXPECT_EQ(war->frameCount, 0);
}

}  // namespace
