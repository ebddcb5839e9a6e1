/*
 * Runs whole frames of the shell loop and checks what they leave behind: the order of timed
 * callbacks, the files in the ss folder, the pixels shown and the input records. All tests but the
 * first go through bootWithoutScene, so that timed callbacks, held keys or a scripted input decide
 * what a frame does. The state they share is gameEnv, whose callbackClock decides when a callback
 * is due.
 */
#include <filesystem>
#include <fstream>

#include "engine/color.h"
#include "engine/sprite.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/testing_gfx.h"
#include "shell/frame_loop.h"
#include "game/game.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

class FrameLoopTest : public ShellTest {
protected:
    // Started, with the top-level scene removed so that a frame draws only
    // what the test's callbacks draw.
    void bootWithoutScene() {
        ASSERT_TRUE(boot());
        delete gameEnv->game;
        // The pointer is cleared because the object is gone; a frame must find no scene rather
        // than a freed one.
        gameEnv->game = nullptr;
        gameEnv->mode = static_cast<int>(GameMode::Title);
    }

    static std::vector<std::string> screenshots() {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator("ss")) names.push_back(entry.path().filename());
        // A directory iterator gives its entries in no fixed order, so the names are sorted before
        // they are compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static void touch(const std::string& path) { std::ofstream(path) << "x"; }
};

TEST_F(FrameLoopTest, DueCallbacksRunInInsertionOrderAndMayAddToTheSamePass) {
    std::vector<std::string> ran;
    addTimedCallback(2, [&] { ran.push_back("late"); });
    addTimedCallback(1, [&] {
        ran.push_back("first");
        addTimedCallback(0, [&] { ran.push_back("added with delay 0"); });
        addTimedCallback(1, [&] { ran.push_back("added with delay 1"); });
    });
    addTimedCallback(1, [&] { ran.push_back("second"); });
    // The clock is moved by hand. At start + 1 "first" and "second" are due; "first" appends a
    // callback with delay 0, due at once, which runs at the end of the same pass.
    gameEnv->callbackClock += 1;
    Zorel::runTimedCallbacks();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "added with delay 0"}));
    // "late" and "added with delay 1" remain, both due at start + 2. "late" was inserted earlier,
    // so it runs before the other.
    ASSERT_EQ(gameEnv->timedCallbacks.size(), 2u);
    gameEnv->callbackClock += 1;
    Zorel::runTimedCallbacks();
    EXPECT_EQ(ran.back(), "added with delay 1");
    EXPECT_EQ(ran[3], "late");
    EXPECT_TRUE(gameEnv->timedCallbacks.empty());
}

TEST_F(FrameLoopTest, ACallbackRunsSixteenFramesLaterEvenWhenThePlayTimeIsReset) {
    bootWithoutScene();
    int addedIn = 0, ranIn = 0;
    addTimedCallback(3, [&] {
        addedIn = Zorel::framesRun();
        addTimedCallback(16, [&] { ranIn = Zorel::framesRun(); });
    });
    for (int i = 0; i < 10; ++i) Zorel::runFrame();
    // Due times follow callbackClock, not frameCount, so this reset leaves the second callback due
    // in frame 3 + 16 = 19.
    gameEnv->frameCount = 0;  // a new game or a load
    for (int i = 0; i < 30 && ranIn == 0; ++i) Zorel::runFrame();
    EXPECT_EQ(addedIn, 3);
    EXPECT_EQ(ranIn, addedIn + 16);
}

TEST_F(FrameLoopTest, ScreenshotsTakeTheNumberAfterTheHighest) {
    bootWithoutScene();
    fs::create_directories("ss");
    // Only a three-digit name with .png counts: 9x9 is no number and 050 is a jpg, so the highest
    // is 7 and the next file is 008.
    for (const char* name : {"ss/001.png", "ss/002.png", "ss/007.png", "ss/9x9.png", "ss/050.jpg"}) touch(name);
    Zorel::runFrame();  // something has been presented
    saveScreenshot();
    EXPECT_TRUE(fs::exists("ss/008.png"));
    // The files made by touch hold one byte, so a larger size shows that a picture was written.
    EXPECT_GT(fs::file_size("ss/008.png"), 100u);
}

TEST_F(FrameLoopTest, NumberNineHundredNinetyNineEndsTheScreenshots) {
    bootWithoutScene();
    fs::create_directories("ss");
    touch("ss/999.png");
    saveScreenshot();
    EXPECT_EQ(screenshots(), std::vector<std::string>{"999.png"});
    EXPECT_EQ(ShellFixture::readGameFile("ss/999.png"), "x");
}

TEST_F(FrameLoopTest, PHeldDownSavesOneScreenshot) {
    bootWithoutScene();
    fs::create_directories("ss");
    Zorel::runFrame();
    setKey(platform::key::P, true);
    // The key stays down through all five frames, but only the change from up to down takes a
    // screenshot.
    for (int i = 0; i < 5; ++i) Zorel::runFrame();
    EXPECT_EQ(screenshots(), std::vector<std::string>{"001.png"});
}

TEST_F(FrameLoopTest, TheQuittingFrameIsNotPresented) {
    bootWithoutScene();
    const platform::Handle screen = gameEnv->screen.getHandle();
    addTimedCallback(1, [] { Zorel::Box(0, 0, 1280, 720).draw(Zorel::RGB(200, 0, 0), true); });
    EXPECT_TRUE(Zorel::runFrame());
    addTimedCallback(1, [] {
        Zorel::Box(0, 0, 1280, 720).draw(Zorel::RGB(0, 200, 0), true);
        gameEnv->quit = true;
    });
    // The second frame has drawn green on the game's own screen, but the back buffer still shows
    // the red of the first.
    EXPECT_FALSE(Zorel::runFrame());
    const platform::testing::Image shown = platform::testing::ReadPixels(platform::kBackBuffer);
    EXPECT_TRUE(platform::testing::PixelNear(shown.at(640, 360), 0xFFC80000u));
    EXPECT_TRUE(platform::testing::PixelNear(platform::testing::ReadPixels(screen).at(640, 360), 0xFF00C800u));
}

TEST_F(FrameLoopTest, TheInputKeepsThePreviousFrameAndTheWheel) {
    bootWithoutScene();
    Zorel::LoopControl control;
    control.scriptInput = [](int frame, Zorel::InputRecords& input) {
        // The key goes down in frame 2 and stays down: pushed in frame 2, only held in frame 3.
        // The wheel must be back at 0 in frame 3, where the script adds nothing.
        input.keyState[platform::key::F12] = frame >= 2;
        input.mouseWheel += frame == 2 ? 3 : 0;
    };
    Zorel::setLoopControl(control);
    Zorel::runFrame();
    Zorel::runFrame();
    EXPECT_TRUE(Zorel::isKeyPushed(platform::key::F12));
    EXPECT_EQ(Zorel::inputState().mouseWheel, 3);
    Zorel::runFrame();
    EXPECT_FALSE(Zorel::isKeyPushed(platform::key::F12));
    EXPECT_TRUE(Zorel::isKeyDown(platform::key::F12));
    EXPECT_EQ(Zorel::inputState().mouseWheel, 0);
}

}  // namespace
