// The effect viewer as the game runs it in developer mode: F5 loads its
// names and pictures, the arrows step the name and the background, the right
// button moves the origin and the left one plays the selected effect from
// there to the clicked cell, on the real effect manager and script.
#include <gtest/gtest.h>

#include "bindings/effect.h"
#include "game/game.h"
#include "game_loop_run.h"
#include "platform/window.h"
#include "shell/game_env.h"

namespace {

using gamerun::Colour;
using gamerun::near;

constexpr int keyLeft = 203;
constexpr int keyRight = 205;
constexpr int keyUp = 200;
constexpr int keyDown = 208;

class EffectViewerRun : public gamerun::GameLoopRun {
protected:
    void SetUp() override {
        GameLoopRun::SetUp();
        gameEnv->dev = true;
        gameEnv->mode = GameMode::EffectViewer;
        // The mouse (the attacker's picture) away from the corners looked at.
        mouseX = 900;
        mouseY = 500;
        run(1);
    }
    CEffect& effect() { return *gameEnv->effect; }
    // The background, at the upper right corner, far from both pictures.
    Colour background() {
        int w = 0, h = 0;
        platform::GetClientAreaSize(&w, &h);
        return pixel(w - 20, 20);
    }
    // The effect objects in use at (x, y).
    int objectsAt(float x, float y) {
        int count = 0;
        for (const EffectObject& object : effect().objects) count += object.inUse && object.x == x && object.y == y;
        return count;
    }
    int objectsInUse() {
        int count = 0;
        for (const EffectObject& object : effect().objects) count += object.inUse;
        return count;
    }
};

TEST_F(EffectViewerRun, F5LoadsTheNamesAndTheArrowsStepAndWrapTheNameAndTheBackground) {
    // Before the first F5: no names, no pictures, no name printed, and a
    // click starts nothing; the background is the first colour.
    EXPECT_TRUE(effect().effectNames.empty());
    EXPECT_TRUE(near(background(), {64, 192, 64})) << background().r << "," << background().g;
    EXPECT_EQ(brightPixels(0, 0, 240, 48), 0);
    click(300, 200);
    EXPECT_FALSE(effect().isRunning());
    EXPECT_EQ(objectsInUse(), 0);

    press(reloadKey);
    ASSERT_EQ(effect().effectNames.size(), 11u);
    EXPECT_EQ(effect().effectNames.front(), "Magic");
    EXPECT_EQ(effect().effectNames.back(), "Heal");
    EXPECT_GE(effect().attackerImage.getHandle(), 0);
    EXPECT_GE(effect().targetImage.getHandle(), 0);
    look();
    EXPECT_GT(brightPixels(0, 0, 240, 48), 20) << "the selected name is printed at the upper left";

    struct Step {
        const char* keys;
        int key;
        bool ctrl;
        int selected;
        int background;
        Colour colour;
    };
    const Step steps[] = {
        {"Left on the first name", keyLeft, false, 10, 0, {64, 192, 64}},
        {"Right on the last name", keyRight, false, 0, 0, {64, 192, 64}},
        {"Ctrl+Left from the first", keyLeft, true, 10, 0, {64, 192, 64}},
        {"Ctrl+Left from 10", keyLeft, true, 0, 0, {64, 192, 64}},
        {"Ctrl+Right from the first", keyRight, true, 10, 0, {64, 192, 64}},
        {"Ctrl+Right past the end", keyRight, true, 0, 0, {64, 192, 64}},
        {"Right", keyRight, false, 1, 0, {64, 192, 64}},
        {"Up from the first colour", keyUp, false, 1, 3, {224, 224, 224}},
        {"Up", keyUp, false, 1, 2, {96, 64, 64}},
        {"Down", keyDown, false, 1, 3, {224, 224, 224}},
        {"Down past the last colour", keyDown, false, 1, 0, {64, 192, 64}},
        {"Down", keyDown, false, 1, 1, {0, 128, 192}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        keys[gamerun::keyCtrl] = step.ctrl;
        press(step.key);
        keys[gamerun::keyCtrl] = false;
        EXPECT_EQ(effect().selectedIndex, step.selected);
        EXPECT_EQ(effect().backgroundIndex, step.background);
        look();
        const Colour shownColour = background();
        EXPECT_TRUE(near(shownColour, step.colour)) << shownColour.r << "," << shownColour.g << "," << shownColour.b;
    }
}

TEST_F(EffectViewerRun, TheRightButtonMovesTheOriginAndTheLeftPlaysTheSelectedEffectToTheClickedCell) {
    press(reloadKey);
    ASSERT_EQ(effect().effectNames.at(size_t(effect().selectedIndex)), "Magic");

    // The centre of the cell of (100, 70), shifted up by 8.
    rightClick(100, 70);
    EXPECT_EQ(effect().originX, 112);
    EXPECT_EQ(effect().originY, 72);
    EXPECT_FALSE(effect().isRunning()) << "the right button starts nothing";

    // Magic bursts at its origin, then at its target twelve frames later.
    click(300, 200);
    EXPECT_TRUE(effect().isRunning());
    EXPECT_EQ(objectsAt(112, 72), 1);
    EXPECT_TRUE(runUntil([&] { return objectsAt(304, 200) == 1; }, 20)) << "no burst at the clicked cell";
    EXPECT_EQ(objectsAt(112, 72), 1) << "the first burst still shows";

    // F5 again loads the script afresh and frees every object shown.
    press(reloadKey);
    EXPECT_EQ(objectsInUse(), 0);
    EXPECT_EQ(effect().effectNames.size(), 11u);
    EXPECT_EQ(effect().originX, 112) << "the origin stays where it was put";
}

// The viewer is a developer's screen: in mode 7 without developer mode
// neither F5 nor a click does anything, and no background is drawn.
TEST_F(EffectViewerRun, OutsideDeveloperModeTheViewerRunsNothing) {
    gameEnv->dev = false;
    press(reloadKey);
    click(300, 200);
    EXPECT_TRUE(effect().effectNames.empty());
    EXPECT_FALSE(effect().isRunning());
    look();
    EXPECT_FALSE(near(background(), {64, 192, 64}));
}

}  // namespace
