#include "shell/scroll.h"

#include <gtest/gtest.h>

#include "widget_fixture.h"

namespace {

using shelltest::PixelIs;

class ScrollTest : public shelltest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        writeScrollPictures();
    }
    // The bar column of a widget at (100, 100), 200 wide: x 276 .. 299.
    static constexpr int barX = 288;
};

TEST_F(ScrollTest, PagingClicksOnTheTrack) {
    CScroll scroll(100, 100, 200, 120, 10, 5);
    EXPECT_FLOAT_EQ(scroll.thumbLength(), 60);
    EXPECT_FLOAT_EQ(scroll.stepLength(), 12);
    EXPECT_EQ(scroll.maximum(), 5);
    // Below the thumb (which ends at y 160): a page of visible - 1 items.
    const struct {
        int y;
        int position;
    } clicks[] = {{200, 4}, {219, 5}, {100, 1}, {100, 0}, {160, 4}};
    for (const auto& click : clicks) {
        mouse(barX, click.y);
        scroll.update();
        mouse(barX, click.y, true);
        scroll.update();
        EXPECT_EQ(scroll.position, click.position) << "click at y " << click.y;
        EXPECT_FALSE(scroll.dragging);
    }
    // Left of the bar column and below the widget nothing happens.
    for (const auto& [x, y] : {std::pair{275, 200}, std::pair{barX, 220}, std::pair{300, 200}}) {
        mouse(x, y);
        scroll.update();
        mouse(x, y, true);
        scroll.update();
        EXPECT_EQ(scroll.position, 4) << x << ", " << y;
    }
}

TEST_F(ScrollTest, DraggingMovesOneItemPerWholeStep) {
    CScroll scroll(100, 100, 200, 120, 100, 5);
    EXPECT_FLOAT_EQ(scroll.thumbLength(), 6);
    mouse(barX, 102);
    scroll.update();
    mouse(barX, 102, true);
    scroll.update();
    ASSERT_TRUE(scroll.dragging);
    EXPECT_EQ(scroll.position, 0) << "a press on the thumb moves nothing";
    // A step of 1.2 pixels truncates to 1: every pixel is an item.
    mouse(barX, 109, true);
    scroll.update();
    EXPECT_EQ(scroll.position, 7);
    mouse(barX, 100 + 500, true);
    scroll.update();
    EXPECT_EQ(scroll.position, 95) << "clamped to total - visible";
    mouse(barX, 0, true);
    scroll.update();
    EXPECT_EQ(scroll.position, 0);
    mouse(barX, 30, false);
    scroll.update();
    EXPECT_FALSE(scroll.dragging);

    // While dragging, a move of less than one step is kept for later.
    CScroll coarse(100, 100, 200, 120, 10, 5);
    mouse(barX, 110);
    coarse.update();
    mouse(barX, 110, true);
    coarse.update();
    mouse(barX, 121, true);
    coarse.update();
    EXPECT_EQ(coarse.position, 0);
    mouse(barX, 122, true);
    coarse.update();
    EXPECT_EQ(coarse.position, 1);
    EXPECT_EQ(coarse.dragAnchorY, 122);
}

TEST_F(ScrollTest, TheWheelMovesOneItemWhateverItsTurn) {
    CScroll scroll(100, 100, 200, 120, 10, 5);
    const struct {
        int x, y, wheel;
        int position;
    } turns[] = {
        {150, 150, -3, 1}, {150, 150, -1, 2}, {150, 150, 5, 1},  {150, 150, 1, 0},
        {150, 150, 1, 0},  {99, 150, -1, 0},  {150, 220, -1, 0},
    };
    for (const auto& turn : turns) {
        mouse(turn.x, turn.y, false, false, turn.wheel);
        scroll.update();
        EXPECT_EQ(scroll.position, turn.position) << turn.x << ", " << turn.y << " wheel " << turn.wheel;
    }
}

TEST_F(ScrollTest, AListThatFitsNeitherReactsNorDraws) {
    for (int total : {5, 3, 0}) {
        CScroll scroll(100, 100, 200, 120, total, 5);
        mouse(barX, 200, false, false, -1);
        scroll.update();
        mouse(barX, 200, true);
        scroll.update();
        EXPECT_EQ(scroll.position, 0);
        EXPECT_FALSE(scroll.dragging);
        clearScreen();
        scroll.draw();
        EXPECT_TRUE(PixelIs(screen(), barX, 110, 0x000000)) << total;
    }
}

// Track and thumb pictures: the thumb's caps and middle, drawn at least 34
// long, following the mouse while dragged and snapping to the item after.
TEST_F(ScrollTest, DrawnTrackAndThumb) {
    CScroll scroll(100, 100, 200, 120, 100, 5);
    clearScreen();
    scroll.draw();
    auto image = screen();
    EXPECT_TRUE(PixelIs(image, barX, 100, 0xE0E0E0)) << "thumb top cap";
    EXPECT_TRUE(PixelIs(image, barX, 133, 0xE0E0E0)) << "thumb bottom cap ends at 34";
    EXPECT_TRUE(PixelIs(image, barX, 135, 0x303030)) << "track middle below";
    EXPECT_TRUE(PixelIs(image, barX, 219, 0x404040)) << "track bottom";
    EXPECT_TRUE(PixelIs(image, barX, 220, 0x000000));
    EXPECT_TRUE(PixelIs(image, 275, 150, 0x000000)) << "nothing left of the column";

    CScroll tall(100, 100, 200, 240, 10, 5);
    mouse(barX, 110);
    tall.update();
    mouse(barX, 110, true);
    tall.update();
    mouse(barX, 140, true);  // 30 pixels: one step of 24, the rest dropped
    tall.update();
    ASSERT_EQ(tall.position, 1);
    mouse(barX, 150, true);  // less than a step: no item, but the thumb follows
    tall.update();
    ASSERT_EQ(tall.position, 1);
    clearScreen();
    tall.draw();
    image = screen();
    EXPECT_TRUE(PixelIs(image, barX, 134, 0xE0E0E0)) << "thumb follows the mouse";
    EXPECT_TRUE(PixelIs(image, barX, 133, 0x303030));
    mouse(barX, 150, false);
    tall.update();
    clearScreen();
    tall.draw();
    image = screen();
    EXPECT_TRUE(PixelIs(image, barX, 124, 0xE0E0E0)) << "snapped to position x step";
    EXPECT_TRUE(PixelIs(image, barX, 123, 0x404040)) << "track top cap";
    EXPECT_TRUE(PixelIs(image, barX, 150, 0xB0B0B0)) << "stretched middle";
}

}  // namespace
