/*
 * Drives the settings screen CConfig with simulated mouse frames and checks the values it holds,
 * the sounds it starts, what reaches env.settings and the pixels it draws. open() copies the
 * settings into the object's own fields, the controls change those fields, and OK writes them
 * back, while Cancel or a right click leaves the stored ones alone. The helpers add the window
 * origin to a relative position and run one update, so a press differs from a held button by what
 * the frame before had. The dialog, the sub-window pictures and gameEnv are globals, which the
 * fixture clears after a test.
 */
#include "shell/config.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/text_style.h"
#include "shell/dialog.h"
#include "shell/settings.h"
#include "widget_fixture.h"

namespace {

using shelltest::PixelIs;

// Window origin on the screen. Mouse positions in the tests are relative to it, while pixel checks
// use screen positions: the OK button at (761, 541) is drawn at 112 + 761 = 873 and 66 + 541 =
// 607.
constexpr int left = 112;
constexpr int top = 66;

class ConfigTest : public shelltest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // gameEnv has to point at env before the defaults are written and before the screen opens,
        // because both work on the settings reached through it.
        gameEnv = &env;
        setDefaultSettings();
        std::filesystem::create_directories("data/system3");
        for (const char* style : {"config", "configSelect", "choice0", "choice1", "choice2"})
            registerStyle(style, "gothic", 18, 255, 255, 255);
        config = std::make_unique<CConfig>();
        config->open(left, top);
    }
    void TearDown() override {
        // The screen is destroyed while gameEnv and the base fixture are still in place. The
        // globals cleared after it outlive the fixture and would otherwise carry an open dialog,
        // its callbacks and loaded pictures into the next test.
        config.reset();
        dialogState().open = false;
        dialogState().callbacks = {};
        subWindowFrame().cells = {};
        subWindowFrame().backs = {};
        gameEnv = nullptr;
        WidgetTest::TearDown();
    }

    // One update with the mouse at (x, y) relative to the window.
    void frame(int dx, int dy, bool leftDown = false, bool rightDown = false) {
        mouse(left + dx, top + dy, leftDown, rightDown);
        config->update();
    }
    // A left click (press and release) at (x, y) relative to the window.
    void click(int dx, int dy) {
        // The release matters as much as the press: without it the next click would look like a
        // button still held down, and a check box does not toggle for that.
        frame(dx, dy, true);
        frame(dx, dy);
    }
    void closeByOk() {
        // Stopping sound 9 first means that a later sePlaying(9) can be put down to this click.
        // The press starts the closing fade and the release frame already takes one step of it, so
        // the timer reads 15 afterwards, not 16.
        stopSe(9);
        click(761 + 10, 541 + 10);
    }

    // Declared before config and so destroyed after it; the screen's settings live here for the
    // whole test.
    GameEnv env;
    std::unique_ptr<CConfig> config;
};

TEST_F(ConfigTest, OpeningCopiesTheSettings) {
    env.settings["bgmVol"] = 77;
    env.settings["scrollSlow"] = 30;  // the file's largest value, kept as is
    env.settings["cutinOff"] = 1;
    env.settings["menuScroll"] = 0;
    // SetUp has already opened the screen with the defaults, so this second open() must replace
    // the values copied then.
    config->open(left, top);
    EXPECT_TRUE(config->active);
    EXPECT_EQ(config->counter, 0);
    EXPECT_EQ(config->bgmVol, 77);
    EXPECT_EQ(config->scrollSlow, 30);
    EXPECT_TRUE(config->cutinOff);
    EXPECT_FALSE(config->menuScroll);
    EXPECT_TRUE(config->clickEffect);  // no control, copied all the same
}

// The pointer to member lets one loop check sliders that write to different fields; dx and dy are
// relative to the window.
struct SliderCase {
    const char* name;
    int CConfig::*value;
    int dx, dy;
    int expected;
};

// The tracks are 250 pixels wide and results are truncated. For BGM, 461 is 249 pixels in and
// gives 249 * 100 / 250 = 99, and 337 gives 125 * 100 / 250 = 50. The scroll speed runs backwards
// from 25: at 849 it is (250 - 125) * 25 / 250 = 12, and at 973 it is 1 * 25 / 250 = 0.
TEST_F(ConfigTest, SlidersSetTheirValuesFromTheMouse) {
    const SliderCase cases[] = {
        {"BGM at the right end", &CConfig::bgmVol, 461, 90, 99},
        {"BGM at its left edge", &CConfig::bgmVol, 212, 90, 0},
        {"BGM in the middle", &CConfig::bgmVol, 337, 78, 50},
        {"SE at the right end", &CConfig::seVol, 461, 139, 99},
        {"voice at 40 %", &CConfig::voiceVol, 312, 154, 40},
        {"grid opacity at the right end", &CConfig::gridAlpha, 461, 370, 253},  // 249 / 250 of 255
        {"grid opacity at its left edge", &CConfig::gridAlpha, 212, 370, 0},
        {"scroll speed: right end is 0", &CConfig::scrollSlow, 973, 200, 0},
        {"scroll speed: left edge is 25", &CConfig::scrollSlow, 724, 200, 25},
        {"scroll speed in the middle", &CConfig::scrollSlow, 849, 215, 12},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening refreshes the working copy for the case, and the -1 written next lies outside
        // the slider's range, so a frame that changes nothing cannot pass by chance.
        config->open(left, top);
        (*config).*c.value = -1;
        frame(c.dx, c.dy, true);
        EXPECT_EQ((*config).*c.value, c.expected);
    }
    // Just outside the tracks nothing moves.
    for (const auto& [dx, dy] : {std::pair{211, 90}, {462, 90}, {300, 77}, {300, 102}, {974, 200}}) {
        // Both sliders are set to -1 because the points lie around two tracks: 211 and 462 are one
        // pixel off the ends of the BGM track, 77 and 102 just above and below it, and 974 one
        // pixel past the scroll speed track.
        config->open(left, top);
        config->bgmVol = config->scrollSlow = -1;
        frame(dx, dy, true);
        EXPECT_EQ(config->bgmVol, -1) << dx << ", " << dy;
        EXPECT_EQ(config->scrollSlow, -1) << dx << ", " << dy;
    }
}

// The button stays down through all three frames. A slider needs just a held button over its
// track, whereas a check box needs a new press, which is why animeOff changes once and then stays.
TEST_F(ConfigTest, ASliderFollowsAButtonPressedElsewhere) {
    frame(40, 440, true);  // the press toggles the animation check box
    EXPECT_TRUE(config->animeOff);
    frame(461, 90, true);  // held, dragged onto the BGM track
    EXPECT_EQ(config->bgmVol, 99);
    EXPECT_TRUE(config->animeOff);  // held, not pressed again
    frame(212, 90, true);
    EXPECT_EQ(config->bgmVol, 0);
    EXPECT_FALSE(sePlaying(9));
    EXPECT_EQ(env.settings["bgmVol"], 50);  // nothing is stored before OK
}

TEST_F(ConfigTest, ChoiceRowsSetTheirValuesWithASound) {
    struct ChoiceCase {
        int CConfig::*value;
        int dx, dy;
        int expected;
    };
    // The expected speeds fit cells of 30 pixels starting at 195: (344 - 195) / 30 = 4 is the last
    // one, and 345 would be a sixth. The grid colour changes from 0 to 1 at 195 + 30 = 225.
    const ChoiceCase cases[] = {
        {&CConfig::textType, 195, 221, 0},  {&CConfig::textType, 285, 230, 1},  {&CConfig::textType, 484, 252, 2},
        {&CConfig::textSpeed, 195, 258, 0}, {&CConfig::textSpeed, 344, 289, 4}, {&CConfig::gridColor, 224, 400, 0},
        {&CConfig::gridColor, 225, 400, 1}, {&CConfig::wheelFocus, 707, 80, 0}, {&CConfig::wheelFocus, 946, 107, 1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        (*config).*c.value = -1;
        // Silenced in each round, since the sound of the previous click could still be playing and
        // satisfy the check below.
        stopSe(11);
        click(c.dx, c.dy);
        EXPECT_EQ((*config).*c.value, c.expected);
        EXPECT_TRUE(sePlaying(11));
    }
    config->textSpeed = -1;
    click(345, 270);  // right of the fifth speed
    EXPECT_EQ(config->textSpeed, -1);
}

// Each of the thirteen check boxes inverts its setting, which OK stores.
TEST_F(ConfigTest, CheckBoxesAreWrittenToTheSettingsOnOk) {
    struct Box {
        const char* key;
        int boxX, boxY;
    };
    const Box boxes[] = {{"animeOff", 39, 439},      {"cutinOff", 39, 477},       {"useOldFont", 39, 515},
                         {"menuScroll", 551, 121},   {"clickScroll", 551, 159},   {"rightNorev", 551, 235},
                         {"buyDialogOff", 551, 273}, {"mouseFixed", 551, 311},    {"doNonActive", 551, 349},
                         {"drawFPS", 551, 387},      {"onlyAbleEquip", 551, 425}, {"useSet", 551, 463},
                         {"no99Range", 551, 501}};
    // With variable 18 at 0 the no99Range box takes no clicks, and its round would fail.
    env.vars[18] = 1;
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.key);
        const int before = env.settings[box.key];
        // The previous round left its closing fade running, in which input is ignored, so open()
        // also has to make the screen accept clicks again.
        config->open(left, top);
        stopSe(11);
        click(box.boxX + 310, box.boxY + 25);  // the far corner of the hit area
        EXPECT_TRUE(sePlaying(11));
        // Turning useSet on opens a warning dialog; its flag is cleared by hand so that it does
        // not stay set for the OK click and the later rounds.
        dialogState().open = false;
        closeByOk();
        // Settings are stored as 0 or 1, so the inverted value is 1 - before whichever way the
        // default stands.
        EXPECT_EQ(env.settings[box.key], 1 - before);
    }
    // All 23 keys and no other.
    EXPECT_EQ(env.settings.size(), settingTable.size());
}

TEST_F(ConfigTest, OkStoresTheWorkingCopyAndFadesOut) {
    frame(461, 90, true);
    frame(461, 90);
    click(285, 230);  // text type B
    closeByOk();
    EXPECT_TRUE(sePlaying(9));
    EXPECT_EQ(env.settings["bgmVol"], 99);
    EXPECT_EQ(env.settings["textType"], 1);
    EXPECT_EQ(config->closeTimer, 15);  // set by the press, one frame already run
    // The closing fade ignores input and ends the screen after 16 frames.
    for (int i = 0; i < 14; ++i) frame(40, 440, i % 2 == 0);
    // The timer stood at 15 and 14 frames have run, leaving 1, so the screen is still active; the
    // next frame brings it to 0.
    EXPECT_TRUE(config->active);
    // Seven of the 14 frames were new presses on this box. An odd number of toggles would have
    // left it true, so false shows that the presses were ignored.
    EXPECT_FALSE(config->animeOff);
    frame(0, 0);
    EXPECT_FALSE(config->active);
}

TEST_F(ConfigTest, CancelAndTheRightButtonDropTheWorkingCopy) {
    // A copy by value, so the comparison after the close covers the whole set of settings and not
    // just the three changed here.
    const auto stored = env.settings;
    for (const bool byRightButton : {false, true}) {
        SCOPED_TRACE(byRightButton);
        config->open(left, top);
        frame(461, 90, true);
        frame(461, 90);
        click(40, 440);
        click(551, 121);
        stopSe(10);
        if (byRightButton) {
            frame(600, 600, false, true);
        } else {
            frame(903 + 1, 541 + 1, true);
        }
        EXPECT_TRUE(sePlaying(10));
        // Read straight after the press, with no further frame run, hence the full 16 rather than
        // the 15 seen after closeByOk().
        EXPECT_EQ(config->closeTimer, 16);
        for (int i = 0; i < 16; ++i) frame(0, 0);
        EXPECT_FALSE(config->active);
        EXPECT_EQ(env.settings, stored);
        config->open(left, top);
        EXPECT_EQ(config->bgmVol, 50);
        EXPECT_FALSE(config->animeOff);
        EXPECT_TRUE(config->menuScroll);
    }
}

// Hiding the box must not lose its value: the setting is still copied by open() and written back
// by OK, so a stored 1 survives a visit to the screen on which it cannot be changed.
TEST_F(ConfigTest, No99RangeIsHiddenWithoutVariable18ButStillWrittenBack) {
    env.settings["no99Range"] = 1;
    env.vars[18] = 0;
    config->open(left, top);
    click(551, 501);
    EXPECT_TRUE(config->no99Range);  // not clickable
    closeByOk();
    EXPECT_EQ(env.settings["no99Range"], 1);

    env.vars[18] = 1;
    config->open(left, top);
    click(551, 501);
    EXPECT_FALSE(config->no99Range);
}

TEST_F(ConfigTest, TurningUseSetOnShowsTheWarning) {
    click(551, 463);
    EXPECT_TRUE(config->useSet);
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().buttonKind, 0);
    EXPECT_EQ(dialogState().style, 0);
    EXPECT_EQ(dialogState().text.split("\n").size(), 4u);
    // Closed by hand, so that the check after the second click shows whether that click opened a
    // dialog again.
    dialogState().open = false;
    click(551, 463);
    EXPECT_FALSE(config->useSet);
    EXPECT_FALSE(dialogState().open);  // turning it off shows nothing
}

// The expected lengths equal (counter / (speed + 1)) % 50, with speed 0 as the special case -1.
// For speed 4, 249 / 5 = 49 and 250 / 5 = 50 wraps to 0; for speed 1 the wrap comes at 100 / 2 =
// 50.
TEST_F(ConfigTest, TheSampleTypesItselfAtTheChosenSpeed) {
    EXPECT_EQ(configSampleLength(0, 123), -1);  // all at once
    // Speed 4: one more character every 5 frames, from the start again after 50 steps.
    EXPECT_EQ(configSampleLength(4, 0), 0);
    EXPECT_EQ(configSampleLength(4, 4), 0);
    EXPECT_EQ(configSampleLength(4, 5), 1);
    EXPECT_EQ(configSampleLength(4, 249), 49);
    EXPECT_EQ(configSampleLength(4, 250), 0);
    EXPECT_EQ(configSampleLength(1, 99), 49);
    EXPECT_EQ(configSampleLength(1, 100), 0);
}

// The window drawn on the headless kit from one-colour pictures.
class ConfigScreenTest : public ConfigTest {
protected:
    static constexpr uint32_t okColour = 0x309050, cancelColour = 0x903838, onColour = 0x40C860, offColour = 0x404050,
                              knobColour = 0xF0C840, barColour = 0x606080;
    void SetUp() override {
        ConfigTest::SetUp();
        writeSubWindowPictures();
        // Returns a painter for one opaque colour; the inner lambda holds the colour by value
        // because it outlives the call that made it.
        auto solid = [](uint32_t colour) { return [colour](int, int) { return 0xFF000000u | colour; }; };
        writePicture("data/system2/configbar.png", 268, 16, solid(barColour));
        writePicture("data/system2/configcur.png", 12, 24, solid(knobColour));
        writePicture("data/system2/configsep.png", 1028, 4, solid(0xA0A0B0));
        writePicture("data/system2/configcheck.png", 24, 24, solid(offColour));
        writePicture("data/system2/configcheck2.png", 24, 24, solid(onColour));
        writePicture("data/system2/configbox.png", 470, 32, solid(0x182030));
        writePicture("data/system2/configok.png", 115, 30, solid(okColour));
        writePicture("data/system2/configcancel.png", 115, 30, solid(cancelColour));
        // The pictures have to be on disk before this call and before the screen is built anew, as
        // the one made by ConfigTest::SetUp() came before them.
        loadSubWindow();
        config = std::make_unique<CConfig>();  // with the pictures loaded
        config->open(left, top);
    }
    // The updates advance the opening fade by 16 of opacity per frame, with the mouse on the
    // window's corner and no button down. 8 frames give 128, and 16 make the window opaque.
    void drawAfter(int frames) {
        for (int i = 0; i < frames; ++i) frame(0, 0);
        clearScreen();
        config->draw();
    }
};

TEST_F(ConfigScreenTest, TheWindowItsButtonsBoxesAndKnobs) {
    drawAfter(16);
    const auto image = snapshot("config_screen.png");
    EXPECT_TRUE(PixelIs(image, 111, 119, frameBorder));  // the frame at the fixed rectangle
    EXPECT_TRUE(PixelIs(image, 1171, 661, frameBorder));
    EXPECT_TRUE(PixelIs(image, 140, 150, frameFill));
    // Opposite corners of the 115 by 30 OK picture: 873 + 114 = 987 and 607 + 29 = 636.
    EXPECT_TRUE(PixelIs(image, 873, 607, okColour));
    EXPECT_TRUE(PixelIs(image, 987, 636, okColour));
    EXPECT_TRUE(PixelIs(image, 1015, 607, cancelColour));
    EXPECT_TRUE(PixelIs(image, 112 + 551 + 12, 66 + 121 + 12, onColour));   // menuScroll on
    EXPECT_TRUE(PixelIs(image, 112 + 551 + 12, 66 + 159 + 12, offColour));  // clickScroll off
    EXPECT_TRUE(PixelIs(image, 112 + 39 + 12, 66 + 439 + 12, offColour));   // animeOff off
    // no99Range is not drawn while variable 18 is 0.
    EXPECT_TRUE(PixelIs(image, 112 + 551 + 12, 66 + 501 + 12, frameFill));
    // The BGM knob of 50 at 206 + 125, on the track.
    EXPECT_TRUE(PixelIs(image, 112 + 331 + 6, 66 + 80 + 2, knobColour));
    EXPECT_TRUE(PixelIs(image, 112 + 300, 66 + 84 + 8, barColour));
    // The scroll speed 0 has its knob at the right end.
    EXPECT_TRUE(PixelIs(image, 112 + 968 + 6, 66 + 194 + 2, knobColour));
}

TEST_F(ConfigScreenTest, FadesInAndOut) {
    // The button and the frame under it both at the window's opacity, over black.
    drawAfter(8);  // opacity 128
    // Green as an example: the button's 0x90 gives 72 at half opacity, and the frame, itself at
    // half opacity and half covered by the button, adds about 10, which makes 0x52 = 82.
    EXPECT_TRUE(PixelIs(screen(), 880, 615, 0x1E523A, 3));
    frame(873 - left, 607 - top, true);  // OK
    frame(0, 0);
    frame(0, 0);
    clearScreen();
    // Eleven updates since opening would give the fade-in an opacity of 176, so the expected 14 *
    // 16 = 224 shows that the closing timer decides the opacity once OK is pressed.
    config->draw();  // 14 frames of the fade left: opacity 224
    EXPECT_TRUE(PixelIs(screen(), 880, 615, 0x2D824E, 3));
}

}  // namespace
