// The game's teardown ends the kit together with what was made for it.
#include <gtest/gtest.h>

#include "engine/font.h"
#include "engine/text_style.h"
#include "shell/framework.h"

namespace {

// The fonts hold pictures of the kit: a game started again in the same
// process (a second run in a test program) must register its fonts anew
// instead of finding pictures of the kit that was shut down.
TEST(FrameWorkTeardown, ForgetsTheFontsAndStylesOfTheKitItEnds) {
    fontTable["default"] = BitmapFont{};
    styleTable["default"] = TextStyle{};
    { CFrameWork teardown; }
    EXPECT_TRUE(fontTable.empty());
    EXPECT_TRUE(styleTable.empty());
}

}  // namespace
