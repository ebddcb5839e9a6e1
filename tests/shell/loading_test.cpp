/*
 * Runs the loading scene from start-up to the title and checks its timing, its pictures and what
 * it creates. The scene counts its frames: phase one comes at counter 32 and notes how many loads
 * are pending, and phase two switches to the title 32 frames after the loads have drained. The
 * test kit decides when loads finish and logs each draw, so the progress bar can be checked by its
 * coordinates.
 */
#include <filesystem>
#include <fstream>

#include "engine/atlas.h"
#include "engine/file.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/testing_gfx.h"
#include "shell/frame_loop.h"
#include "game/loading.h"
#include "shell/shell_fixture.h"

namespace {

// The boot loading scene start-up made.
CLoading& loading() { return *static_cast<CLoading*>(gameEnv->loading); }

namespace fs = std::filesystem;

class LoadingTest : public ShellTest {
protected:
    // The filled rectangles drawn in that colour, as {x1, y1, x2, y2}.
    static std::vector<std::vector<double>> filledRects(int r, int g, int b) {
        std::vector<std::vector<double>> found;
        // The first four arguments are the corners, then come the colour and the fill flag. The
        // size is checked first because the log also holds records of other operations.
        for (const platform::testing::DrawRecord& record : platform::testing::DrawLog()) {
            if (record.op == "DrawRect" && record.args.size() >= 6 && record.args[4] == platform::GetColor(r, g, b) &&
                record.args[5] != 0) {
                found.push_back({record.args[0], record.args[1], record.args[2], record.args[3]});
            }
        }
        return found;
    }
};

TEST_F(LoadingTest, WithNothingPendingPhaseTwoRunsThirtyTwoFramesAfterPhaseOne) {
    ASSERT_TRUE(boot());
    platform::testing::SetSyncLoads(true);  // every load finishes at once
    platform::testing::EnableDrawLog(true);
    int phaseTwoCounter = -1;
    for (int frame = 0; frame < 80 && phaseTwoCounter < 0; ++frame) {
        Zorel::runFrame();
        // The counter has already moved past the frame that changed the mode, so one is taken off:
        // 65 - 1 = 64, which is 32 + 32.
        if (gameEnv->mode == GameMode::Title) phaseTwoCounter = loading().counter - 1;
    }
    EXPECT_EQ(loading().pendingAtLoad, 0);
    EXPECT_EQ(loading().drainedAt, 32);
    EXPECT_EQ(phaseTwoCounter, 64);
    // The red bar is drawn only when loads were pending in phase one.
    EXPECT_TRUE(filledRects(192, 32, 32).empty());
    EXPECT_EQ(recorder.matching("saves.loadSystemData").size(), 1u);
}

TEST_F(LoadingTest, FailedLoadsCountAsFinished) {
    // The item icon sheets of the fixture are missing: their loads fail.
    ASSERT_TRUE(boot());
    // These 33 frames cover counters 0 to 32, so the last of them has just run phase one.
    for (int frame = 0; frame <= 32; ++frame) Zorel::runFrame();
    EXPECT_GT(loading().pendingAtLoad, 0);
    EXPECT_EQ(gameEnv->mode, GameMode::Loading);
    runUntilTitle();
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
    // A failed load stays pending until the loader has dealt with it, so the drain comes later
    // than phase one.
    EXPECT_GT(loading().drainedAt, 32);
}

TEST_F(LoadingTest, AMissingLoadingPictureStillReachesTheTitle) {
    // The picture is moved aside, not deleted, so that it can be put back once the title is
    // reached.
    fs::rename("data/system2/loading.png", "data/system2/loading.bak");
    ASSERT_TRUE(boot());
    EXPECT_TRUE(loading().picture.empty() || loading().picture.width == 0);
    runUntilTitle();
    fs::rename("data/system2/loading.bak", "data/system2/loading.png");
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
}

TEST_F(LoadingTest, PhaseOneMakesTheFoldersAndTheSceneObjectsInOrder) {
    ASSERT_TRUE(boot());
    runUntilTitle();
    for (const char* folder : {"ss", "save", "save/default", "save/__stagesave", "save/__turnsave"}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    EXPECT_EQ(
        recorder.matching("create."),
        (std::vector<std::string>{"create.effect", "create.title", "create.gallery", "create.movie", "create.ending",
                                  "create.intermission", "create.skill", "create.player", "create.scenario",
                                  "create.talk", "create.war", "create.save", "create.config", "create.toast"}));
    EXPECT_NE(gameEnv->war, nullptr);
    EXPECT_NE(gameEnv->toast, nullptr);
    EXPECT_EQ(gameEnv->settings.size(), 23u);
    EXPECT_FALSE(gameEnv->dlc[0]);
}

TEST_F(LoadingTest, TheOldFontSettingSkipsTheAtlas) {
    for (const bool oldFont : {false, true}) {
        SCOPED_TRACE(oldFont);
        std::string config(32, '\0');
        // Byte 22 of config.dat is the old font setting; the other bytes stay zero.
        config[22] = oldFont;
        std::ofstream("config.dat", std::ios::binary) << config;
        // The atlas store is shared by the whole program, so what the first pass loaded must not
        // answer for the second.
        atlasStore().entries.clear();
        atlasStore().sprites.clear();
        if (oldFont) {
            // A second boot in the same test: a fresh environment.
            TearDown();
            SetUp();
            std::ofstream("config.dat", std::ios::binary) << config;
        }
        // config.dat must be in place by now, because the setting has to be known before loading
        // reaches the atlas.
        ASSERT_TRUE(boot());
        runUntilTitle();
        EXPECT_EQ(atlasStore().entries.empty(), oldFont);
        EXPECT_EQ(atlasStore().sprites.empty(), oldFont);
    }
}

TEST_F(LoadingTest, TheLoadingPictureFadesInWithTheBarTrack) {
    ASSERT_TRUE(boot());
    for (int frame = 0; frame < 16; ++frame) Zorel::runFrame();
    platform::testing::EnableDrawLog(true);
    // Emptied after 16 frames, so that the log holds the draws of one frame only.
    platform::testing::ClearDrawLog();
    Zorel::runFrame();                        // counter 17 after this frame's update
    std::vector<std::pair<int, int>> blends;  // blend parameter of the picture and of the track
    for (const platform::testing::DrawRecord& record : platform::testing::DrawLog()) {
        if (record.image == loading().picture.getHandle()) blends.push_back({record.blend, record.param});
        if (record.op == "DrawRect" && record.args[0] == 340 && record.args[1] == 620)
            blends.push_back({record.blend, record.param});
    }
    // At counter 17 the picture is blended with 17 x 8 = 136 and the track with 17 x 4 = 68, so
    // the track is half as strong.
    EXPECT_EQ(blends, (std::vector<std::pair<int, int>>{{17, 136}, {17, 68}}));
}

TEST_F(LoadingTest, TheProgressBarFollowsThePendingLoads) {
    ASSERT_TRUE(boot());
    struct Case {
        int pendingAtLoad;
        int pendingNow;
        double right;
    };
    // The bar runs from x 340 to 940, and its right end is 340 + 600 x finished / counted. With 3
    // counted and 1 pending that is 340 + 600 x 2 / 3 = 740.
    const Case cases[] = {{4, 2, 640}, {4, 0, 940}, {3, 1, 740}, {1, 2, 340}};  // more than counted: clamped
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pendingAtLoad * 10 + c.pendingNow);
        std::vector<platform::Handle> queued;
        // The loader does not run by itself here, so each call leaves one load pending until the
        // loop at the end works them off.
        for (int i = 0; i < c.pendingNow; ++i) queued.push_back(platform::LoadGraph("data/system2/loading.png"));
        ASSERT_EQ(platform::GetPendingAsyncLoads(), c.pendingNow);
        loading().pendingAtLoad = c.pendingAtLoad;
        // Any counter past phase one will do; the bar is not drawn before it.
        loading().counter = 40;
        platform::testing::EnableDrawLog(true);
        platform::testing::ClearDrawLog();
        loading().draw();
        const auto bars = filledRects(192, 32, 32);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0], (std::vector<double>{340, 620, c.right, 628}));
        // The queue must be empty before the next case, which expects an exact number of pending
        // loads.
        while (platform::testing::RunLoaderOnce()) {}
        for (platform::Handle handle : queued) platform::DeleteGraph(handle);
    }
}

}  // namespace
