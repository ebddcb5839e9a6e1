// CMovie over the kit's movie images: the volume from the music setting, the
// failure message, and which Escape presses stop a movie.
#include <filesystem>

#include "engine/game_services.h"
#include "platform/movie_fixtures.h"
#include "shell/dialog.h"
#include "story/movie.h"
#include "support/headless_kit.h"

namespace {

class Movie : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        Zorel::setGameServices(&services);
        services.settings["bgmVol"] = 50;
        std::filesystem::create_directories("data/movie");
        ASSERT_TRUE(movie_fixtures::WriteClip("data/movie/story_clip.mp4", 64, 48, 30, 15, true));
        dialogState().open = false;
    }
    void TearDown() override {
        Zorel::setGameServices(nullptr);
        dialogState().open = false;
        HeadlessKit::TearDown();
    }
    // One game frame as the top-level scene runs it while a movie plays.
    void frame(CMovie& movie, bool escape) {
        auto& input = services.inputRecords;
        input.prevKeyState[1] = input.keyState[1];
        input.keyState[1] = escape;
        platform::PumpWindowMessages();
        movie.update();
        movie.draw();
        platform::PresentScreen();
    }
    Zorel::LocalGameServices services;
};

TEST(MovieVolume, FollowsTheMusicSetting) {
    EXPECT_EQ(movieVolumeFor(50), 127);
    EXPECT_EQ(movieVolumeFor(0), 0);
    EXPECT_EQ(movieVolumeFor(100), 255);
}

TEST_F(Movie, PlaysToItsEndAndAnEscapeHeldFromBeforeDoesNotStopIt) {
    CMovie movie;
    services.inputRecords.keyState[1] = true;  // held while the talk ended
    movie.play("story_clip");
    EXPECT_FALSE(dialogState().open);
    ASSERT_TRUE(movie.playing());
    int frames = 0;
    for (; movie.playing() && frames < 100; ++frames) frame(movie, true);
    EXPECT_GE(frames, 30);  // half a second of pictures at 60 frames a second
    EXPECT_LE(frames, 36);
}

TEST_F(Movie, EscapePressedDuringTheMovieStopsIt) {
    CMovie movie;
    movie.play("story_clip");
    frame(movie, false);
    frame(movie, false);
    EXPECT_TRUE(movie.playing());
    frame(movie, true);
    EXPECT_FALSE(movie.playing());
}

TEST_F(Movie, AMissingMovieLogsItsThreeResultsAndOpensTheMessage) {
    CMovie movie;
    testing::internal::CaptureStdout();
    movie.play("no_such_movie");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[Info]\t-1 -1 -1\n"), std::string::npos) << log;
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text.split("\n").size(), 4u);
    EXPECT_FALSE(movie.playing());
}

}  // namespace
