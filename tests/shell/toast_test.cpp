/*
 * Tests the on-screen notices: how they are placed, delayed, counted down, locked and drawn.
 * CToast::add puts entries into the queue behind toastState(), update() steps them by a frame, and
 * draw() paints them to the headless back buffer, where the tests sample pixels. The queue, the
 * lock and the count of notices added in a frame live outside the toast object, so they outlast it
 * and are reset by hand after a test.
 */
#include "shell/toast.h"

#include <gtest/gtest.h>

#include "widget_fixture.h"

namespace {

using shelltest::PixelIs;

class ToastTest : public shelltest::WidgetTest {
protected:
    static constexpr uint32_t backColour = 0x205080;
    static constexpr uint32_t itemIcon = 0x00C000;
    static constexpr uint32_t medalIcon = 0xE0C000;

    void SetUp() override {
        WidgetTest::SetUp();
        writePicture("data/system/toast.png", 264, 88, [](int, int) { return 0xFF000000u | backColour; });
        writePicture("data/system/toasticon.png", 128, 128, [](int x, int y) {
            // The sheet is 4 cells across, numbered row by row: kind 6 is the third cell of the
            // second row, x 64 to 95 and y 32 to 63. The remaining cells are purple, so a wrong
            // cell shows up in the pixel checks.
            const int cell = y / 32 * 4 + x / 32;
            return 0xFF000000u | (cell == 0 ? itemIcon : cell == 6 ? medalIcon : 0x800080u);
        });
        toast = std::make_unique<CToast>();
    }
    void TearDown() override {
        // The toast goes while the kit is still running, since the base TearDown shuts the kit
        // down.
        toast.reset();
        toastState().queue.clear();
        toastState().lock = false;
        toastState().addedThisFrame = 0;
        WidgetTest::TearDown();
    }
    void updates(int count) {
        for (int i = 0; i < count; ++i) toast->update();
    }

    std::unique_ptr<CToast> toast;
};

TEST_F(ToastTest, PlacesAndDelaysOfNoticesAddedTogether) {
    CToast::add("木の剣", 0);
    CToast::add("無効", 2);
    CToast::add("無効", 3);
    CToast::add("初陣", 6);
    ASSERT_EQ(toastState().queue.size(), 2u);
    EXPECT_EQ(toastState().addedThisFrame, 2) << "dropped kinds are not counted";
    EXPECT_EQ(toastState().queue[0].y, 16);
    EXPECT_EQ(toastState().queue[1].y, 112);
    EXPECT_EQ(toastState().queue[0].delay, 0);
    EXPECT_EQ(toastState().queue[1].delay, 16);
    EXPECT_EQ(toastState().queue[1].kind, 6);
    for (const ToastEntry& entry : toastState().queue) {
        EXPECT_EQ(entry.life, 180);
        EXPECT_EQ(entry.lifeMax, 180);
    }
    // A new frame counts from 0 again.
    toast->update();
    CToast::add("盾", 0);
    EXPECT_EQ(toastState().queue[2].delay, 0);
    // The y follows the queue length, 16 + 2 x 96 = 208, not the count for the frame.
    EXPECT_EQ(toastState().queue[2].y, 208);
}

TEST_F(ToastTest, SoundAtTheSecondStepAndOneHundredEightyFramesOfLife) {
    CToast::add("木の剣", 0);
    toast->update();
    EXPECT_EQ(toastState().queue[0].life, 179);
    EXPECT_FALSE(sePlaying(51));
    toast->update();
    EXPECT_TRUE(sePlaying(51)) << "the step that finds life 179";
    stopSe(51);
    // Life is 178 after two updates, so 177 more leave 1. The sound was stopped by hand so that a
    // second start would show.
    updates(177);
    ASSERT_EQ(toastState().queue.size(), 1u);
    EXPECT_EQ(toastState().queue[0].life, 1);
    EXPECT_FALSE(sePlaying(51));
    toast->update();
    EXPECT_TRUE(toastState().queue.empty()) << "gone after 180 frames";

    // A later notice takes its y from the queue as it is now, and the ones
    // behind a removed notice keep theirs.
    CToast::add("一", 0);
    toast->update();
    CToast::add("二", 0);
    // The first notice has already had one update, so 179 more use up its 180, while the second is
    // left with life 1.
    updates(179);
    ASSERT_EQ(toastState().queue.size(), 1u);
    EXPECT_EQ(toastState().queue[0].y, 112);
    CToast::add("三", 0);
    EXPECT_EQ(toastState().queue[1].y, 112) << "shares the y of the notice still shown";
}

TEST_F(ToastTest, ALockFreezesAndHidesTheNotices) {
    CToast::setLock(true);
    CToast::add("一", 0);
    updates(100);
    CToast::add("二", 0);
    EXPECT_EQ(toastState().queue[0].life, 180);
    EXPECT_EQ(toastState().queue[1].delay, 16) << "the count of added notices is kept while locked";
    clearScreen();
    toast->draw();
    EXPECT_TRUE(PixelIs(screen(), 1270, 30, 0x000000)) << "nothing drawn while locked";
    CToast::setLock(false);
    toast->update();
    EXPECT_EQ(toastState().queue[0].life, 179);
    EXPECT_EQ(toastState().queue[1].delay, 15);
    EXPECT_EQ(toastState().addedThisFrame, 0);
}

// Two notices slide in from the right and end 272 pixels from the edge, with
// the kind's icon and title; the second waits its 16 frames.
TEST_F(ToastTest, SnapshotOfTwoNotices) {
    CToast::add("木の剣", 0);
    CToast::add("初陣", 6);
    updates(8);
    clearScreen();
    toast->draw();
    auto image = screen();
    // elapsed 8: 272 x ((8 / 32 - 1)^3 + 1) = 157.25 -> x 1122.
    EXPECT_TRUE(PixelIs(image, 1123, 20, backColour));
    EXPECT_TRUE(PixelIs(image, 1121, 20, 0x000000));
    EXPECT_TRUE(PixelIs(image, 1270, 120, 0x000000)) << "the second notice waits";

    // Brings the total to 48 updates: the second notice's 16 frames of delay and 32 of sliding.
    updates(16 + 32 - 8);
    clearScreen();
    toast->draw();
    image = snapshot("toasts.png");
    for (int top : {16, 112}) {
        EXPECT_TRUE(PixelIs(image, 1008, top + 2, backColour)) << top;
        EXPECT_TRUE(PixelIs(image, 1007, top + 2, 0x000000)) << top;
    }
    EXPECT_TRUE(PixelIs(image, 1008 + 22, 16 + 25, itemIcon));
    EXPECT_TRUE(PixelIs(image, 1008 + 22, 112 + 25, medalIcon));

    // Fading out over the last 32 frames: 8 x life.
    updates(180 - 48 - 16);
    // 180 - (48 + 116) = 16, and 8 x 16 gives the opacity of 128, which halves backColour over
    // black.
    ASSERT_EQ(toastState().queue[0].life, 16);
    clearScreen();
    toast->draw();
    EXPECT_TRUE(PixelIs(screen(), 1010, 18, 0x102840, 3)) << "opacity 128";
}

}  // namespace
