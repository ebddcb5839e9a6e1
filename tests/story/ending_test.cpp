// CEnding: the slide show's timing and its hand-over to the movie, the staff
// roll's geometry and lyric timing, and every way the roll returns to the title.
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/testing_gfx.h"
#include "story/ending.h"
#include "support/headless_kit.h"

namespace {

// Host calls go into one list, so a test can check their order as well as their arguments.
struct FakeHost : EndingHost {
    void playMovie(const Zorel::String& name) override { calls.push_back("movie " + name); }
    void startScenarioAdvance(int frames) override { calls.push_back("advance " + std::to_string(frames)); }
    void resetTitle() override { calls.push_back("title"); }
    std::vector<std::string> calls;
};

// The song's position is whatever the test says; -1 is a missing or stopped track.
struct FakeSong : EndingSong {
    void play() override { ++plays; }
    void stopAllMusic() override { ++stops; }
    int64_t positionMs() override { return position; }
    int plays = 0, stops = 0;
    int64_t position = 0;
};

class Ending : public testing::Test {
protected:
    // gameEnv points at a member of the fixture, so TearDown clears it before that member is gone.
    void SetUp() override { gameEnv = &env; }
    void TearDown() override { gameEnv = nullptr; }
    void run(CEnding& ending, int frames) {
        for (int i = 0; i < frames; ++i) ending.update();
    }
    GameEnv env;
    FakeHost host;
    FakeSong song;
};

// Picture n has 320 frames starting at 256 + 320 x n: 64 frames rising by 4 a frame, a hold at
// 255, and 64 frames falling. Frame 300 gives (300 - 256) x 4 = 176, and frame 513 gives 256 - 4 =
// 252. Picture 1 starts where picture 0 ends, at 576, so frame 600 gives 24 x 4 = 96.
TEST_F(Ending, SlidesFadeInHoldAndFadeOut) {
    struct Case {
        int picture, frame, opacity;
    };
    for (Case c : {Case{0, 255, 0},
                   {0, 256, 0},
                   {0, 300, 176},
                   {0, 320, 255},
                   {0, 512, 255},
                   {0, 513, 252},
                   {0, 575, 4},
                   {0, 576, 0},
                   {1, 600, 96},
                   {3, 1535, 4},
                   {3, 1536, 0}}) {
        EXPECT_EQ(CEnding::slideOpacity(c.picture, c.frame), c.opacity) << c.picture << " at " << c.frame;
    }
}

TEST_F(Ending, TheSlideShowEndsInTheMovieAndTheNextScenario) {
    CEnding ending(host, &song);
    ending.start(0);
    env.setMode(GameMode::Ending);
    // Frames count from 0, so these updates handle frames 0 to 1599, past the end of the last fade
    // at 1536.
    run(ending, 1600);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(env.mode, GameMode::Ending);
    ending.update();  // frame 1600
    EXPECT_EQ(host.calls, (std::vector<std::string>{"movie op2", "advance 96"}));
    EXPECT_EQ(song.stops, 1);
    EXPECT_EQ(env.mode, GameMode::Story);
    EXPECT_TRUE(env.storyFlags[0]);
}

TEST_F(Ending, OnlyTheFiveEndingsSetAReachedFlag) {
    CEnding ending(host, &song);
    // Values on both sides of 0 to 4 must leave the flags untouched.
    for (int v : {-1, 5, 9}) ending.start(v);
    EXPECT_EQ(env.storyFlags, (std::array<bool, storyFlagCount>{}));
    ending.start(4);
    EXPECT_TRUE(env.storyFlags[4]);
}

TEST_F(Ending, TheStaffRollRisesSixtyPixelsPerSecondOfMusic) {
    EXPECT_DOUBLE_EQ(CEnding::staffTop(0, 0), 2000);
    // 2000 - 60 x 50 = -1000; index 3 sits three steps of 1824 pixels lower.
    EXPECT_NEAR(CEnding::staffTop(0, 50000), -1000, 0.01);
    EXPECT_NEAR(CEnding::staffTop(3, 50000), -1000 + 3 * 1824, 0.01);
    struct Case {
        int64_t ms;
        int line;
    };
    // Times on both sides of a change are checked, as a line begins exactly on its millisecond. -1
    // means no lyric: before 21500, in the gap from 106500 to 113000, and from 216500 on.
    for (Case c : {Case{0, -1},
                   {21499, -1},
                   {21500, 0},
                   {30999, 0},
                   {31000, 1},
                   {106499, 11},
                   {106500, -1},
                   {112999, -1},
                   {113000, 12},
                   {216499, 23},
                   {216500, -1}}) {
        EXPECT_EQ(CEnding::lyricAt(c.ms), c.line) << c.ms;
    }
}

TEST_F(Ending, TheRollStartsTheSongAtFrame180AndLeavesAt250Seconds) {
    CEnding ending(host, &song);
    ending.start(2);
    env.setMode(GameMode::Ending);
    // Handles frames 0 to 179; the next update is frame 180, which starts the song.
    run(ending, 180);
    EXPECT_EQ(song.plays, 0);
    ending.update();
    EXPECT_EQ(song.plays, 1);
    song.position = 120000;
    run(ending, 10);
    EXPECT_EQ(ending.getSongPosition(), 120000);
    EXPECT_EQ(env.mode, GameMode::Ending);
    song.position = 250000;
    ending.update();
    EXPECT_EQ(env.mode, GameMode::Title);
    EXPECT_EQ(host.calls, std::vector<std::string>{"title"});
    EXPECT_EQ(song.stops, 1);
}

// A position of -1 ends the roll on the frame that reads it. In the looped case 248000 is still
// below the 250000 limit, so it is the drop to 100 that ends the roll.
TEST_F(Ending, TheRollLeavesWhenTheSongIsMissingStopsOrLoopsBack) {
    struct Case {
        const char* what;
        std::vector<int64_t> positions;  // per frame after 180
        int leavesAfter;                 // frames after 180
    };
    for (const Case& c :
         {Case{"missing", {-1}, 1}, {"stopped", {5000, 6000, -1}, 3}, {"looped back", {5000, 248000, 100}, 3}}) {
        CEnding ending(host, &song);
        ending.start(2);
        env.setMode(GameMode::Ending);
        song.position = 0;
        // The 181st update is frame 180, so the positions below are read from frame 181 on.
        run(ending, 181);
        int frames = 0;
        for (int64_t p : c.positions) {
            song.position = p;
            ending.update();
            ++frames;
            // Stopping here leaves the update on which the roll ended in frames, so leaving too
            // early fails as well.
            if (env.mode != GameMode::Ending) break;
        }
        EXPECT_EQ(env.mode, GameMode::Title) << c.what;
        EXPECT_EQ(frames, c.leavesAfter) << c.what;
    }
}

// A position that stands still is neither missing nor a step back, so only the frame count can end
// the roll: 180 + 250 x 60 = 15180 updates reach frame 15179, and the next one leaves.
TEST_F(Ending, TheRollLeavesAfter250SecondsOfFramesWhateverTheSongSays) {
    CEnding ending(host, &song);
    ending.start(2);
    env.setMode(GameMode::Ending);
    song.position = 1000;  // a song that never moves on
    run(ending, 180 + 250 * 60);
    EXPECT_EQ(env.mode, GameMode::Ending);
    ending.update();
    EXPECT_EQ(env.mode, GameMode::Title);
}

// Drawing, on a headless kit with the slide pictures in place.
class EndingDraw : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        gameEnv = &env;
        std::filesystem::create_directories("data/system3");
        for (const char* name : {"ed1_1.png", "ed1_15.png", "ed1_2.png", "ed1_3.png"})
            writePicture((std::string("data/system3/") + name).c_str(), 8, 8, [](int, int) { return 0x336699u; });
    }
    void TearDown() override {
        gameEnv = nullptr;
        HeadlessKit::TearDown();
    }
    GameEnv env;
    FakeHost host;
    FakeSong song;
};

TEST_F(EndingDraw, AtFrame300TheFirstPictureIsDrawnAtOpacity176) {
    CEnding ending(host, &song);
    ending.start(0);
    for (int i = 0; i < 300; ++i) ending.update();
    // Logging is switched on and cleared after the updates, so the list holds just this draw.
    platform::testing::EnableDrawLog(true);
    platform::testing::ClearDrawLog();
    ending.draw();
    std::vector<platform::testing::DrawRecord> pictures;
    // Records with image -1 carry no picture and are left out of the count.
    for (const auto& record : platform::testing::DrawLog())
        if (record.image != -1) pictures.push_back(record);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].param, 176);
    EXPECT_EQ(pictures[0].args[0], 0);
    EXPECT_EQ(pictures[0].args[1], 0);
}

}  // namespace
