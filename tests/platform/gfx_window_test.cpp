// Window letterboxing, the event pump, input, the clock and debug text.
#include <SDL.h>

#include "support/headless_kit.h"
#include "platform/input.h"
#include "platform/time.h"

namespace gfxtest {

namespace pt = platform::testing;
using testsupport::PixelIs;
using testsupport::PixelsAre;

// Adds only a suite name to HeadlessKit; the letterbox, key table and clock tests are plain TESTs
// and run without this fixture.
class Gfx : public testsupport::HeadlessKit {};

namespace {

using namespace platform;

TEST(Letterbox, LargestCentredSixteenByNine) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    // The tighter dimension sets the size and the spare space is split evenly. At 1000x1000 the
    // width limits: 1000 * 9 / 16 is 562.5, cut to 562, and (1000 - 562) / 2 puts y at 219. At
    // 2000x720 the height limits, so x is (2000 - 1280) / 2 = 360. An empty window must give an
    // empty viewport.
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1000, 1000, {0, 219, 1000, 562}},
        {2000, 720, {360, 0, 1280, 720}},
        {2560, 1440, {0, 0, 2560, 1440}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Viewport v = LetterboxViewport(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST_F(Gfx, SquareWindowShowsBarsAboveAndBelow) {
    SetWindowIconResource(101);
    SetWindowTitle("\x83\x5C Zorel [Test]");
    pt::ResizeWindow(1000, 1000);
    fill(255, 255, 255);
    auto p = pt::ReadWindow();
    ASSERT_EQ(p.width, 1000);
    ASSERT_EQ(p.height, 1000);
    // The picture fills rows 219 to 780 of the window, so y = 100 and y = 900 fall in the black
    // bars and y = 500 in the white fill.
    EXPECT_TRUE(PixelsAre(p, {
                                 {500, 100, 0xFF000000},
                                 {500, 500, 0xFFFFFFFF},
                                 {500, 900, 0xFF000000},
                             }));
    int w = 0, h = 0;
    // The size reported stays the 1280x720 screen, not the 1000x1000 window.
    GetClientAreaSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    PresentScreen();  // a present keeps the back buffer for screenshots
    EXPECT_TRUE(PixelIs(pt::ReadPixels(kBackBuffer), 5, 5, 0xFFFFFFFF, 0));
}

TEST_F(Gfx, InjectedInputArrivesAtTheNextPump) {
    pt::SetKey(key::Escape, true);
    pt::SetMouse(-3, 800, 1 | 4);
    pt::AddWheel(2, -1);
    char keys[256] = {};
    ReadKeyboardState(keys);
    // Injected state is held back until a pump, so the key still reads as up here.
    EXPECT_EQ(keys[key::Escape], 0);
    EXPECT_EQ(PumpWindowMessages(), 0);
    ReadKeyboardState(keys);
    EXPECT_NE(keys[key::Escape], 0);
    EXPECT_EQ(keys[key::Return], 0);
    EXPECT_EQ(ReadMouseButtons(), 5);
    int x = 0, y = 0;
    ReadMousePosition(&x, &y);
    EXPECT_EQ(x, -3);  // not clamped to the screen
    EXPECT_EQ(y, 800);
    // Argument 0 leaves the count in place and 1 clears it after reading, hence 2, 2, 0. The
    // horizontal wheel has its own count, which the vertical reset does not touch.
    EXPECT_EQ(ReadMouseWheel(0), 2);
    EXPECT_EQ(ReadMouseWheel(1), 2);
    EXPECT_EQ(ReadMouseWheel(1), 0);
    EXPECT_EQ(ReadMouseHorizontalWheel(1), -1);
    pt::SetKey(key::Escape, false);
    pt::RequestQuit();
    // A quit request is reported by one pump; the next returns 0 again.
    EXPECT_EQ(PumpWindowMessages(), 1);
    EXPECT_EQ(PumpWindowMessages(), 0);
    ReadKeyboardState(keys);
    EXPECT_EQ(keys[key::Escape], 0);
}

TEST(KeyTable, EveryKeyTheGameReadsComesFromItsScancode) {
    struct Case {
        int scancode, code;
    };
    // Twin keys keep separate codes: Return is 28 and keypad Enter 156, left Ctrl 29 and right
    // Ctrl 157, each pair 128 apart.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_1, 2},        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_W, 17},       {SDL_SCANCODE_E, 18},
        {SDL_SCANCODE_R, 19},         {SDL_SCANCODE_T, 20},       {SDL_SCANCODE_Y, 21},
        {SDL_SCANCODE_U, 22},         {SDL_SCANCODE_P, 25},       {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_LCTRL, 29},     {SDL_SCANCODE_S, 31},       {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F5, 63},        {SDL_SCANCODE_F12, 88},     {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_LEFT, 203},   {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_KP_1, 79},    {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_5, 76},      {SDL_SCANCODE_KP_9, 73},    {SDL_SCANCODE_INTERNATIONAL3, 125},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_DELETE, 211},
    };
    for (const Case& c : cases) EXPECT_EQ(pt::KeyCodeForScancode(c.scancode), c.code) << c.scancode;
    EXPECT_EQ(pt::KeyCodeForScancode(SDL_SCANCODE_AUDIOPLAY), 0);
}

TEST(Clock, TestClockDrivesTimerAndDate) {
    pt::SetTimeMs(1000);
    EXPECT_EQ(GetMillisecondTimer(), 1000);
    pt::AdvanceTime(500);
    EXPECT_EQ(GetMillisecondTimer(), 1500);
    // The seconds value is noon UTC on the leap day checked below, and the 5000 ms give d.sec its
    // 5. The cast keeps the product from overflowing a 32-bit int. The expected hour is the UTC
    // one, so no zone offset may enter.
    pt::SetTimeMs(int64_t(1582977600) * 1000 + 5000);
    DateRecord d;
    GetLocalDateTime(&d);
    EXPECT_EQ(d.year, 2020);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.hour, 12);
    EXPECT_EQ(d.min, 0);
    EXPECT_EQ(d.sec, 5);
    // The test clock is global state, and no fixture restores it here.
    pt::UseRealTime();
}

TEST_F(Gfx, DebugTextIsDrawnAtEachPresentUntilCleared) {
    DebugPrintf("%s", "\x83\x5C");  // one double-byte character: a box
    DebugPrintf("x=%d", 5);
    EXPECT_EQ(pt::DebugLines().size(), 2u);
    PresentScreen();
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelIs(p, 5, 3, 0xFFFFFFFF));
    EXPECT_TRUE(PixelIs(p, 5, 8, 0xFF000000));
    DebugPrintClear();
    EXPECT_TRUE(pt::DebugLines().empty());
}

TEST_F(Gfx, DebugTextDrawsAsciiGlyphs) {
    DebugPrintf("%s", "I");  // a vertical bar in the cell's middle column
    PresentScreen();
    // Clearing drops the queued lines, not the pixels already drawn, so the read below still finds
    // the glyph.
    DebugPrintClear();
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {3, 4, 0xFFFFFFFF},  // top bar
                                 {3, 7, 0xFFFFFFFF},  // stem
                                 {1, 7, 0xFF000000},
                                 {3, 12, 0xFF000000},  // below the glyph
                             }));
}

}  // namespace
}  // namespace gfxtest
