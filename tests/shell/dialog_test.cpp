/*
 * Tests the message dialog, whose whole state sits in the global dialogState(): openDialog() sets
 * text, style, buttons and callbacks, updateDialog() runs one frame of input, and drawDialog()
 * paints the current frame. Covered are the choice of style and scroll bar by line count, the
 * answers and their callbacks, a callback that opens another dialog, the fade, and the placement
 * of box, buttons and text. An answer needs a new press, so the tests put a frame with the buttons
 * up before a click where one was held. Because the state is global, the fixture empties it after
 * a test.
 */
#include "shell/dialog.h"

#include <gtest/gtest.h>

#include "widget_fixture.h"

namespace {

using shelltest::PixelIs;

class DialogTest : public shelltest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The pictures are written first because loadDialog() and loadSubWindow() below read them
        // from disk.
        writeSubWindowPictures();
        writeScrollPictures();
        writeCells("data/system2/dialogbutton.png", 4, 2, 128, 32,
                   {0x800000, 0x008000, 0x000080, 0x808000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00});
        loadDialog();
        loadSubWindow();
    }
    void TearDown() override {
        dialogState().open = false;
        dialogState().scroll.reset();
        // The callbacks stored here capture local variables of a test by reference, and those are
        // gone once its body ends, so they must not stay behind in the global state.
        dialogState().callbacks = {};
        dialogState().buttonImages = {};
        subWindowFrame().cells = {};
        subWindowFrame().backs = {};
        WidgetTest::TearDown();
    }

    // Bright white pixels (text) in the rows y1 .. y2 - 1 between x1 and x2.
    static int textPixels(const shelltest::pt::Image& image, int x1, int y1, int x2, int y2) {
        // A pixel counts when red, green and blue are all 0xF0 or more, so the dim edges of the
        // glyphs and the frame behind them are left out.
        int count = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if ((image.at(x, y) & 0xF0F0F0) == 0xF0F0F0) ++count;
        return count;
    }
    // Runs frames with the buttons up and the mouse in the screen's corner, off the dialog, so
    // that just the frame counter moves on.
    void updates(int count) {
        for (int i = 0; i < count; ++i) {
            mouse(0, 0);
            updateDialog();
        }
    }
};

// In text, "\\n" is a backslash followed by the letter n, two characters that openDialog() turns
// into a line break, whereas "\n" is already one.
struct LayoutCase {
    const char* name;
    const char* text;
    int kind;
    int style;
    int expectedStyle;
    int scrollTotal;  // 0: no scroll bar made
};

// Style 0 holds five lines. With a sixth it becomes style 1, which shows five lines at a time with
// a scroll bar, while style 2 keeps its style for longer text. Both ways of writing a line break
// count, so two real and four literal ones make seven lines.
TEST_F(DialogTest, LinesStyleScrollBarAndButtons) {
    const LayoutCase cases[] = {
        {"five lines stay style 0", "1\\n2\\n3\\n4\\n5", 0, 0, 0, 0},
        {"six literal backslash-n lines scroll", "1\\n2\\n3\\n4\\n5\\n6", 0, 0, 1, 6},
        {"line breaks already in the text count too", "1\n2\n3\\n4\\n5\\n6\\n7", 2, 0, 1, 7},
        {"seven lines in style 2 stay style 2", "1\\n2\\n3\\n4\\n5\\n6\\n7", 2, 2, 2, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped before each case, so that a bar found afterwards was made by this call to
        // openDialog().
        dialogState().scroll.reset();
        openDialog(c.text, c.kind, c.style);
        EXPECT_TRUE(dialogState().open);
        EXPECT_EQ(dialogState().result, -1);
        EXPECT_EQ(dialogState().style, c.expectedStyle);
        EXPECT_EQ(dialogState().text.find('\\'), std::string::npos);
        if (c.scrollTotal == 0) {
            EXPECT_EQ(dialogState().scroll, nullptr);
        } else {
            ASSERT_NE(dialogState().scroll, nullptr);
            EXPECT_EQ(dialogState().scroll->total, c.scrollTotal);
            EXPECT_EQ(dialogState().scroll->visible, 5);
            EXPECT_EQ(dialogState().scroll->x, 496);
            EXPECT_EQ(dialogState().scroll->y, 288);
            EXPECT_EQ(dialogState().scroll->width, 288);
            EXPECT_EQ(dialogState().scroll->height, 120);
        }
        const int buttonY = c.expectedStyle == 2 ? 654 : 424;
        // Positions are button centres. Button 0 stands alone in the middle; buttons 1 and 2 form
        // the pair, 64 to either side of 640, so that with a width of 128 they meet there. All
        // three are placed whatever the kind is.
        EXPECT_EQ(dialogState().buttons[0].x, 640);
        EXPECT_EQ(dialogState().buttons[1].x, 576);
        EXPECT_EQ(dialogState().buttons[2].x, 704);
        for (const Zorel::PushRect& button : dialogState().buttons) {
            EXPECT_EQ(button.y, buttonY);
            EXPECT_EQ(button.w, 128);
            EXPECT_EQ(button.h, 32);
        }
    }
}

TEST_F(DialogTest, AnswersAndCallbacks) {
    int firstRuns = 0, secondRuns = 0;
    auto first = [&] { ++firstRuns; };
    auto second = [&] { ++secondRuns; };

    // One button: a right click and a press outside do nothing.
    openDialog("はい", 0, 0, first, second);
    mouse(640, 424, false, true);
    updateDialog();
    // The left button goes down outside the dialog's button and is still down in the next frame,
    // which is how the test gets a held button over it.
    mouse(100, 100, true, false);
    updateDialog();
    EXPECT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().result, -1);
    EXPECT_FALSE(sePlaying(11));
    // Held down from the frame before is no press; a new press answers.
    mouse(640, 424, true);
    updateDialog();
    EXPECT_TRUE(dialogState().open);
    // Letting go for one frame is what makes the following press count as new.
    mouse(640, 424, false);
    updateDialog();
    mouse(640, 424, true);
    updateDialog();
    EXPECT_FALSE(dialogState().open);
    EXPECT_EQ(dialogState().result, 0);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_TRUE(sePlaying(11));
    // One for each of the five updateDialog() calls since opening, the answering one included.
    EXPECT_EQ(dialogState().frame, 5) << "the closing frame is counted";

    // Two buttons: the second button and a right click answer 1.
    for (bool rightClick : {false, true}) {
        SCOPED_TRACE(rightClick ? "right click" : "second button");
        secondRuns = 0;
        openDialog("よろしいですか？", 2, 0, first, second);
        // The button that answered the dialog before is still down; this frame releases it so that
        // the next press or right click is new.
        mouse(0, 0);
        updateDialog();
        if (rightClick)
            mouse(10, 10, false, true);
        else
            mouse(704, 424, true);
        updateDialog();
        EXPECT_FALSE(dialogState().open);
        EXPECT_EQ(dialogState().result, 1);
        EXPECT_EQ(secondRuns, 1);
    }
    openDialog("よろしいですか？", 2, 0, first, second);
    mouse(0, 0);
    updateDialog();
    // Both buttons go down in the same frame: the left one on the first button would answer 0, the
    // right one 1.
    mouse(576, 424, true, true);
    updateDialog();
    EXPECT_EQ(dialogState().result, 0) << "the first button wins over a right click";
    EXPECT_EQ(firstRuns, 2);
}

// The outer answer runs its callback from inside updateDialog(), and that callback fills the same
// global state again. The outer dialog must therefore be closed and its result stored before the
// callback runs; done later, this would shut the inner dialog and overwrite its -1.
TEST_F(DialogTest, ACallbackThatOpensADialogLeavesItOpen) {
    bool innerRan = false;
    openDialog("外側", 0, 0, [&] { openDialog("内側", 2, 0, nullptr, [&] { innerRan = true; }); });
    mouse(0, 0);
    updateDialog();
    mouse(640, 424, true);
    updateDialog();
    EXPECT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text, Zorel::String("内側"));
    EXPECT_EQ(dialogState().result, -1);
    EXPECT_EQ(dialogState().buttonKind, 2);
    mouse(0, 0);
    updateDialog();
    // With two buttons a right click counts as the second answer, so the second callback runs; the
    // first one is null and is not needed.
    mouse(0, 0, false, true);
    updateDialog();
    EXPECT_TRUE(innerRan);
    EXPECT_FALSE(dialogState().open);
}

TEST_F(DialogTest, FadeOfVeilAndBox) {
    openDialog("テスト", 0, 0);
    clearScreen();
    drawDialog();
    shelltest::pt::Image image = screen();
    EXPECT_TRUE(PixelIs(image, 10, 10, 0x000000)) << "veil at 0 on frame 0";
    EXPECT_TRUE(PixelIs(image, 477, 267, 0x000000)) << "box at 0 on frame 0";

    // The box reaches full opacity after 16 updates, the veil its limit of 64. White at 64 of 255
    // over black gives 64 per channel, which is 0x404040.
    updates(16);
    clearScreen();
    drawDialog();
    image = screen();
    EXPECT_TRUE(PixelIs(image, 10, 10, 0x404040)) << "veil at 64";
    EXPECT_TRUE(PixelIs(image, 476, 266, frameBorder)) << "box opaque";
    EXPECT_TRUE(PixelIs(image, 480, 300, frameFill));
    // One pixel left of the box's edge, so the veil shows here and not the border.
    EXPECT_TRUE(PixelIs(image, 475, 266, 0x404040));
    updates(100);
    clearScreen();
    drawDialog();
    EXPECT_TRUE(PixelIs(screen(), 10, 10, 0x404040)) << "the veil stays at 64";
}

// The three styles as pictures: box corners, where the text starts, and the
// buttons with their hover pictures.
TEST_F(DialogTest, SnapshotsOfTheThreeStyles) {
    // Both box sizes are centred on the 1280 by 720 screen: 476 + 328 / 2 = 640 and 266 + 188 / 2
    // = 360, and for style 2 316 + 648 / 2 = 640 and 36 + 648 / 2 = 360.
    const struct {
        const char* file;
        const char* text;
        int kind;
        int style;
        int boxX, boxY, boxW, boxH;
    } cases[] = {
        {"dialog_style0.png", "一行目\\n二行目\\n三行目\\n四行目\\n五行目", 0, 0, 476, 266, 328, 188},
        {"dialog_style1.png", "一\\n二\\n三\\n四\\n五\\n六\\n七", 2, 0, 476, 266, 328, 188},
        {"dialog_style2.png", "大きな枠\\n二行目", 2, 2, 316, 36, 648, 648},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        openDialog(c.text, c.kind, c.style);
        for (int i = 0; i < 20; ++i) {
            // The mouse rests on the single button or on the second of the pair without pressing,
            // so the dialog stays open and that button shows its hover picture.
            mouse(c.kind == 0 ? 640 : 704, c.style == 2 ? 654 : 424);
            updateDialog();
        }
        clearScreen();
        drawDialog();
        const shelltest::pt::Image image = snapshot(c.file);
        EXPECT_TRUE(PixelIs(image, c.boxX, c.boxY, frameBorder));
        EXPECT_TRUE(PixelIs(image, c.boxX + c.boxW - 1, c.boxY + c.boxH - 1, frameBorder));
        // One pixel outside either corner the veil shows, which together with the two checks
        // before fixes the size of the box exactly.
        EXPECT_TRUE(PixelIs(image, c.boxX - 1, c.boxY - 1, 0x404040));
        EXPECT_TRUE(PixelIs(image, c.boxX + c.boxW, c.boxY + c.boxH, 0x404040));
        const int buttonY = c.style == 2 ? 654 : 424;
        if (c.kind == 0) {
            // The colours tell which cell of the picture is drawn: the upper row holds the normal
            // buttons, and the hover picture lies four cells on. The single button uses cell 0 or
            // 4, the pair cells 2 and 3 or 6 and 7.
            EXPECT_TRUE(PixelIs(image, 640, buttonY, 0xFF0000)) << "hovered single button";
        } else {
            EXPECT_TRUE(PixelIs(image, 576, buttonY, 0x000080)) << "first button";
            EXPECT_TRUE(PixelIs(image, 704, buttonY, 0xFFFF00)) << "hovered second button";
        }
    }
}

TEST_F(DialogTest, TextPlacementPerStyle) {
    // Five lines in style 0 start 60 pixels above the centre.
    openDialog("あ\\nあ\\nあ\\nあ\\nあ", 0, 0);
    // Setting the frame directly makes the box opaque without running 16 updates.
    dialogState().frame = 16;
    clearScreen();
    drawDialog();
    shelltest::pt::Image image = screen();
    // 360 - 60 = 300 is the top of the first line; the 20 rows above it must hold no text.
    EXPECT_GT(textPixels(image, 620, 300, 660, 324), 20);
    EXPECT_EQ(textPixels(image, 620, 280, 660, 300), 0);

    // Scrolled: five of seven lines from the scroll position, from y 300.
    openDialog("い\\nろ\\nは\\nに\\nほ\\nへ\\nと", 0, 0);
    dialogState().frame = 16;
    // The fifth line covers y 428 to 459 and the buttons 424 - 16 = 408 to 439, so drawn buttons
    // would hide part of the text being counted.
    dialogState().buttonKind = 1;  // no buttons over the last lines
    clearScreen();
    drawDialog();
    image = screen();
    EXPECT_GT(textPixels(image, 600, 300 + 4 * 32, 680, 300 + 5 * 32), 20) << "fifth line";
    EXPECT_EQ(textPixels(image, 600, 300 + 5 * 32, 680, 300 + 6 * 32), 0) << "no sixth line";
    // The wheel over the text scrolls it by one line.
    mouse(600, 320, false, false, -1);
    updateDialog();
    EXPECT_EQ(dialogState().scroll->position, 1);
}

}  // namespace
