// Scrolling the view: the window edges, the arrow keys, the wheel and the
// developer's instant victory.
#include <gtest/gtest.h>

#include "tactical/war_phase_fixture.h"

namespace {

// The camera starts at (1000, 1000) on a stage of 48 x 64 = 3072 pixels a side, far enough from
// the borders that a step of 32 pixels is not cut short.
class CameraTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        openStage(48, 48);
        war->camera.x = 1000;
        war->camera.y = 1000;
    }
    // One scroll with this frame's input; the camera's move from 1000, 1000.
    std::pair<int, int> scroll(const FrameInput& input, bool wheelTaken = false) {
        Zorel::InputRecords& in = game.inputRecords;
        // The old state is copied before the new one is written: a press is a key that is down now
        // and was up in prevKeyState.
        in.prevMouseButtons = in.mouseButtons;
        in.prevKeyState = in.keyState;
        in.mouseButtons = {input.left, input.right, false};
        in.mouseX = input.x;
        in.mouseY = input.y;
        in.mouseWheel = input.wheel;
        in.keyState.fill(false);
        for (int key : input.keys) in.keyState[static_cast<size_t>(key)] = true;
        war->camera.x = 1000;
        war->camera.y = 1000;
        moved = war->scrollCamera(wheelTaken);
        return {static_cast<int>(war->camera.x) - 1000, static_cast<int>(war->camera.y) - 1000};
    }
    bool moved = false;
};

TEST_F(CameraTest, EdgesKeysAndWheel) {
    struct Case {
        const char* name;
        int scrollSlow, clickScroll, wheelFocus;
        FrameInput input;
        bool wheelTaken;
        int dx, dy;
    };
    // The step is 32 less scrollSlow: 30 leaves 2, 10 leaves 22. The edge band is 32 pixels wide,
    // so 31 scrolls and 32 does not. Three wheel notches in one frame still make one step. With
    // clickScroll the edges need the left button held, while the arrow keys work without it.
    const Case cases[] = {
        {"slow edge", 30, 0, 0, {.x = 5}, false, -2, 0},
        {"fast edge", 0, 0, 0, {.x = 1279}, false, 32, 0},
        {"corner", 0, 0, 0, {.x = 0, .y = 719}, false, -32, 32},
        {"top edge", 10, 0, 0, {.y = 31}, false, 0, -22},
        {"inside the edges", 0, 0, 0, {.x = 32, .y = 32}, false, 0, 0},
        {"click scroll, button up", 0, 1, 0, {.x = 0}, false, 0, 0},
        {"click scroll, button held", 0, 1, 0, {.x = 0, .left = true}, false, -32, 0},
        {"arrow key with click scroll", 0, 1, 0, {.keys = {205}}, false, 32, 0},
        {"arrow keys", 0, 0, 0, {.keys = {203, 208}}, false, -32, 32},
        {"wheel up", 0, 0, 0, {.wheel = 1}, false, 0, -32},
        {"wheel down, three notches", 16, 0, 0, {.wheel = -3}, false, 0, 16},
        {"wheel with Ctrl", 0, 0, 0, {.wheel = 1, .keys = {29}}, false, -32, 0},
        {"wheel taken by a list", 0, 0, 0, {.wheel = 1}, true, 0, 0},
        {"wheel belongs to the unit jump", 0, 0, 1, {.wheel = 1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.settings["scrollSlow"] = c.scrollSlow;
        game.settings["clickScroll"] = c.clickScroll;
        game.settings["wheelFocus"] = c.wheelFocus;
        // scroll() copies this into prevKeyState, so a key that the case before also held counts
        // as a new press.
        game.inputRecords.keyState.fill(false);
        auto [dx, dy] = scroll(c.input, c.wheelTaken);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        EXPECT_EQ(moved, dx != 0 || dy != 0);
    }
}

TEST_F(CameraTest, AnArrowKeyMovesOncePerPress) {
    auto first = scroll({.keys = {200}});
    // The first call left the key down, so this one finds it in prevKeyState as well and sees no
    // press.
    auto held = scroll({.keys = {200}});
    EXPECT_EQ(first.second, -32);
    EXPECT_EQ(held.second, 0);
}

TEST_F(CameraTest, EscWinsTheMapInDeveloperModeOnly) {
    war->setPhase(WarPhase::PlayerIdle);
    scroll({.keys = {1}});
    EXPECT_EQ(war->currentPhase(), WarPhase::PlayerIdle);
    env->dev = true;
    // An empty frame lets go of Esc; without it the next call would see a held key instead of a
    // press.
    scroll({});
    scroll({.keys = {1}});
    EXPECT_EQ(war->currentPhase(), WarPhase::Victory);
    EXPECT_EQ(war->phaseTimer, 120);
}

}  // namespace
