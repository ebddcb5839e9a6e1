/*
 * Checks the menu of diamond-shaped items CDiaMenu: which item a mouse position and a press
 * select, how the menu closes with or without a chosen item, and what it draws while appearing,
 * resting and closing. The tests set a mouse state, call update() once per frame and then read
 * getSelected(), hoverIndex and the item flags, or draw and compare pixels. getSelected() gives an
 * item's index on a new press, -1 for nothing, -2 for a cancel and -3 while the menu takes no
 * input. Item pictures are generated with a colour per item and state, so one pixel tells which
 * picture was drawn.
 */
#include "shell/dia_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "widget_fixture.h"

namespace {

using shelltest::PixelIs;

class DiaMenuTest : public shelltest::WidgetTest {
protected:
    // Item i's normal picture is a diamond of normalColour(i) filling its
    // cell, its hover picture one of hoverColour(i).
    static uint32_t normalColour(int i) { return 0x400000u + 0x004000u * static_cast<uint32_t>(i); }
    static uint32_t hoverColour(int i) { return 0xC00000u + 0x000040u * static_cast<uint32_t>(i); }

    // The strip holds one 300-pixel column per item, with the normal pictures in the upper half
    // and the hover pictures in the lower. Without items no picture is written, as it would be 0
    // pixels wide, yet the menu is still built.
    std::unique_ptr<CDiaMenu> makeMenu(const std::vector<DiaMenuEntry>& entries) {
        const int n = static_cast<int>(entries.size());
        if (n > 0)
            writePicture("data/system/dia.png", 300 * n, 600, [](int x, int y) {
                const int i = x / 300;
                // Pixels at a distance of 150 or more, counted as |dx| + |dy| from the cell's
                // centre, stay fully transparent, which leaves the diamond.
                if (std::abs(x % 300 - 150) + std::abs(y % 300 - 150) >= 150) return 0u;
                return 0xFF000000u | (y < 300 ? normalColour(i) : hoverColour(i));
            });
        return std::make_unique<CDiaMenu>("data/system/dia.png", entries);
    }
    // Five items in a row, 200 apart, radius 100.
    std::unique_ptr<CDiaMenu> fiveItems() {
        // The spacing is twice the radius and the edge itself is outside, so no point belongs to
        // two items. The radius sets the clickable area; the pictures keep their own size of 300
        // pixels.
        return makeMenu({{200, 300, 100}, {400, 300, 100}, {600, 300, 100}, {800, 300, 100}, {1000, 300, 100}});
    }
    void updates(CDiaMenu& menu, int count) {
        for (int i = 0; i < count; ++i) {
            // (0, 0) lies outside the items the tests use, so these frames pass time without
            // hovering or clicking.
            mouse(0, 0);
            menu.update();
        }
    }
};

TEST_F(DiaMenuTest, ClicksHoverAndCancel) {
    // Item 2 sits between the other two and overlaps both, which gives the case at (250, 200): it
    // is 50 from the centres of items 0 and 2, and the higher index wins.
    auto menu = makeMenu({{200, 200, 100}, {400, 200, 100}, {300, 200, 100}});
    menu->items[1].disabled = true;
    // A point is inside when |dx| + |dy| is below the radius: 60 + 40 = 100 is outside an item of
    // radius 100, 60 + 39 = 99 is inside.
    const struct {
        const char* name;
        int x, y;
        bool left, right;
        int result, hover;
    } cases[] = {
        {"left and right in one frame give the item", 200, 200, true, true, 0, 0},
        {"right alone cancels", 10, 10, false, true, -2, -1},
        {"nothing", 10, 10, false, false, -1, -1},
        {"the edge of the diamond is outside", 200 - 60, 200 + 40, true, false, -1, -1},
        {"just inside the edge", 200 - 60, 200 + 39, true, false, 0, 0},
        {"a disabled item is hovered but not clicked", 470, 200, true, false, -1, 1},
        {"the later of two overlapping items wins", 250, 200, true, false, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A frame with the buttons up comes first, so that the press after it is new even if the
        // case before ended with a button down.
        mouse(c.x, c.y);
        menu->update();
        mouse(c.x, c.y, c.left, c.right);
        menu->update();
        EXPECT_EQ(menu->getSelected(), c.result);
        EXPECT_EQ(menu->clickResult, c.result);
        EXPECT_EQ(menu->hoverIndex, c.hover);
    }
    EXPECT_FALSE(menu->items[1].hovered) << "a disabled item never takes the hovered flag";
    // hoverIndex names the single winner, but the hovered flag is kept per item, so an item
    // covered by a later one still has it.
    EXPECT_TRUE(menu->items[0].hovered) << "(250, 200) lies in items 0 and 2";

    menu->items[2].hidden = true;
    mouse(250, 200, true);
    menu->update();
    EXPECT_EQ(menu->getSelected(), -1) << "a hidden item is skipped; held buttons are no push";

    // Each round turns off just one of the two flags, so either one alone is enough for -3. In the
    // first round the new right press would otherwise have given -2.
    for (bool hide : {true, false}) {
        menu->visible = !hide;
        menu->active = hide;
        mouse(200, 200, false, true);
        menu->update();
        EXPECT_EQ(menu->getSelected(), -3);
        EXPECT_EQ(menu->hoverIndex, -3);
    }

    auto empty = makeMenu({});
    // Releases the right button still held from the loop above; without this frame the next one
    // would not be a new press and could not cancel.
    mouse(10, 10);
    mouse(10, 10, false, true);
    empty->update();
    EXPECT_EQ(empty->getSelected(), -2) << "no items still cancel";
}

TEST_F(DiaMenuTest, ClosingWithAChosenItem) {
    auto menu = fiveItems();
    updates(*menu, 20);
    menu->close(2);
    EXPECT_EQ(menu->closeFrames, 16);
    for (int u = 1; u <= 16; ++u) {
        mouse(600, 300, true);
        menu->update();
        EXPECT_EQ(menu->getSelected(), -3) << "update " << u;
        EXPECT_EQ(menu->hoverIndex, -3);
        EXPECT_EQ(menu->visible, u < 16) << "update " << u;
        // The button comes up between updates, so each round makes a new press on item 2. The -3
        // therefore comes from the closing itself and not from a held button.
        mouse(0, 0);
    }
    menu->update();
    EXPECT_EQ(menu->getSelected(), -3) << "hidden";
    menu->reset();
    mouse(600, 300, true);
    menu->update();
    EXPECT_EQ(menu->getSelected(), 2) << "reset shows it again";
}

// An item takes 16 updates to fade, and the levels fit a start 8 updates after the item before:
// item 4 waits 4 * 8 = 32 and reaches 0 at 48. The menu stays visible for 8 more updates, which
// makes 56.
TEST_F(DiaMenuTest, ClosingWithoutAChoiceFadesTheItemsInTurn) {
    auto menu = fiveItems();
    // Enough updates for all five items to finish appearing, so the close starts from a menu at
    // rest.
    updates(*menu, 100);
    menu->close(-1);
    EXPECT_EQ(menu->closeFrames, 56);
    // The close level of items 0 and 4 after each update.
    std::vector<int> first, last;
    for (int u = 1; u <= 56; ++u) {
        EXPECT_TRUE(menu->visible) << "update " << u;
        updates(*menu, 1);
        first.push_back(menu->closeLevel(0));
        last.push_back(menu->closeLevel(4));
        EXPECT_EQ(menu->getSelected(), -3);
    }
    EXPECT_FALSE(menu->visible) << "hidden by the 56th update";
    for (int u = 1; u <= 56; ++u) {
        SCOPED_TRACE(u);
        EXPECT_EQ(first[u - 1], std::max(0, 16 - u));
        EXPECT_EQ(last[u - 1], u <= 32 ? 16 : std::max(0, 48 - u));
    }
}

// A close cut short ends as its last update would: hidden, nothing left to
// fade, and shown again by a reset. A menu that is not closing, shown or
// hidden, is left as it is.
TEST_F(DiaMenuTest, FinishingACloseHidesTheMenuAtOnce) {
    auto menu = fiveItems();
    updates(*menu, 100);
    menu->finishClose();
    EXPECT_TRUE(menu->visible) << "not closing: stays";
    menu->close(-1);
    updates(*menu, 10);
    menu->finishClose();
    EXPECT_FALSE(menu->visible);
    EXPECT_EQ(menu->closeFrames, 0);
    // One more update shows that a finished close does not start running again.
    updates(*menu, 1);
    EXPECT_EQ(menu->getSelected(), -3);
    menu->finishClose();
    EXPECT_FALSE(menu->visible) << "hidden: stays";
    menu->reset();
    mouse(600, 300, true);
    menu->update();
    EXPECT_EQ(menu->getSelected(), 2) << "reset shows it again";
}

TEST_F(DiaMenuTest, PicturesOfAFadingClose) {
    auto menu = fiveItems();
    updates(*menu, 100);
    menu->close(-1);
    updates(*menu, 8);  // item 0 at level 8, the last item untouched
    clearScreen();
    menu->draw();
    const auto image = screen();
    // normalColour(0) is 0x400000, with red alone set, so one channel is enough: (64 * 128 + 127)
    // / 255 = 32, that is 0x200000.
    const uint32_t half = (((normalColour(0) >> 16) * 128 + 127) / 255) << 16;
    EXPECT_TRUE(PixelIs(image, 200, 300, half, 3)) << "item 0 at opacity 128";
    EXPECT_TRUE(PixelIs(image, 1000, 300, normalColour(4))) << "item 4 not yet fading";
}

// Closing on item 2: everything fades together, the chosen item grows, and
// the hover picture is not shown although the mouse stays on the item.
TEST_F(DiaMenuTest, PicturesOfAChosenClose) {
    auto menu = fiveItems();
    for (int i = 0; i < 100; ++i) {
        mouse(600, 300);
        menu->update();
    }
    ASSERT_TRUE(menu->items[2].hovered);
    menu->close(2);
    // 8 of the 16 closing updates, so the progress is 0.5 and the opacity half.
    for (int i = 0; i < 8; ++i) {
        mouse(600, 300);
        menu->update();
    }
    EXPECT_TRUE(menu->items[2].hovered) << "hover flags are still refreshed";
    clearScreen();
    menu->draw();
    const auto image = screen();
    auto half = [](uint32_t colour) {
        // Works on each channel by itself so that no remainder spills into the next; the shift
        // back comes after the division. 0x408000 becomes 0x204000.
        auto c = [&](int shift) { return ((colour >> shift & 255) * 128 + 127) / 255 << shift; };
        return c(16) | c(8) | c(0);
    };
    EXPECT_TRUE(PixelIs(image, 600, 300, half(normalColour(2)), 3)) << "normal picture at opacity 128";
    // Scale 1 + 0.5 x 0.5^3 = 1.0625: the diamond reaches 159 pixels up.
    EXPECT_TRUE(PixelIs(image, 600, 300 - 155, half(normalColour(2)), 3));
    EXPECT_TRUE(PixelIs(image, 200, 300 - 155, 0x000000)) << "the others keep their size";
}

// The menu while appearing: items pop in 4 frames apart with an overshoot,
// the hovered one shows its hover picture, the shadows lie right and below.
TEST_F(DiaMenuTest, SnapshotWhileAppearing) {
    auto menu = makeMenu({{300, 360, 150}, {640, 360, 150}, {980, 360, 150}});
    // After 6 updates item 0 is at its frame 6, item 1 at 6 - 4 = 2, and item 2, due to start
    // after 8, has not begun.
    for (int i = 0; i < 6; ++i) {
        mouse(300, 360);
        menu->update();
    }
    clearScreen();
    menu->draw();
    auto image = snapshot("dia_menu_appearing.png");
    // Item 0 at frame 6: scale 1.0244, 307 pixels wide; hovered.
    EXPECT_TRUE(PixelIs(image, 300 + 152, 360, hoverColour(0)));
    EXPECT_TRUE(PixelIs(image, 300 + 156, 360, 0x000000));
    // Item 1 at frame 2: scale 0.7607, 228 pixels wide.
    EXPECT_TRUE(PixelIs(image, 640 + 112, 360, normalColour(1)));
    EXPECT_TRUE(PixelIs(image, 640 + 116, 360, 0x000000));
    EXPECT_TRUE(PixelIs(image, 980, 360, 0x000000)) << "item 2 not shown before frame 9";

    // Shadows at full strength (128) on a white screen, 16 right of the item.
    for (int i = 0; i < 100; ++i) {
        mouse(0, 0);
        menu->update();
    }
    // A dark shadow cannot be seen on the black that clearScreen() leaves, so the whole screen is
    // painted white before the menu is drawn over it.
    platform::SetBlendMode(0, 255);
    platform::DrawRect(0, 0, 1280, 720, platform::GetColor(255, 255, 255), 1);
    platform::SetBlendMode(17, 255);
    menu->draw();
    image = screen();
    // 158 + 10 = 168 is beyond the diamond's 150, so just the shadow can darken this point; moved
    // 16 to the right, it comes within 142 of the shadow's centre line. Strength 128 leaves 255 -
    // 128 = 127 of white, which is 0x7F.
    EXPECT_TRUE(PixelIs(image, 640 + 158, 360 + 10, 0x7F7F7F, 3)) << "shadow beside the picture";
    EXPECT_TRUE(PixelIs(image, 640 + 158, 360 - 30, 0xFFFFFF)) << "outside the shadow";
    EXPECT_TRUE(PixelIs(image, 640, 360, normalColour(1)));
}

// Both values of the last argument must give a filled shape, for an upright rectangle at
// half-pixel corners as well as for a diamond.
TEST_F(DiaMenuTest, QuadrangleCornersFilled) {
    clearScreen();
    drawQuadrangle(100.5f, 100.5f, 200.5f, 100.5f, 200.5f, 150.5f, 100.5f, 150.5f, Zorel::White, false);
    drawQuadrangle(300, 100, 350, 150, 300, 200, 250, 150, Zorel::White, true);
    const auto image = screen();
    EXPECT_TRUE(PixelIs(image, 150, 120, 0xFFFFFF));
    EXPECT_TRUE(PixelIs(image, 300, 150, 0xFFFFFF));
    // Inside the diamond's bounding box but outside its edges, as 40 + 40 = 80 exceeds 50; a shape
    // filled as a plain rectangle would fail here.
    EXPECT_TRUE(PixelIs(image, 260, 110, 0x000000));
}

}  // namespace
