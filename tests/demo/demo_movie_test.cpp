// The demo's opening movies through the kit's player, frame by frame as the
// game shows them: each plays its two seconds and shows its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/movie.h"
#include "platform/testing_gfx.h"
#include "platform/window.h"
#include "tests/support/build_paths.h"

namespace {

namespace fs = std::filesystem;

class DemoMovie : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
    }
    void TearDown() override { platform::ShutdownKit(); }
};

TEST_P(DemoMovie, PlaysTwoSecondsShowingItsNameOnItsColour) {
    const std::string name = GetParam();
    const std::string path = (fs::path(testsupport::demoDir()) / "data" / "movie" / (name + ".mp4")).string();
    platform::Handle movie = platform::LoadGraph(path.c_str());
    ASSERT_NE(movie, -1) << path;
    int w = 0, h = 0;
    platform::GetGraphDimensions(movie, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    ASSERT_EQ(platform::PlayGraphMovie(movie, 1, 0), 0);
    int frames = 0;
    for (; platform::IsGraphMoviePlaying(movie) == 1 && frames < 300; ++frames) {
        platform::PumpWindowMessages();
        platform::DrawGraphAt(0, 0, movie, 0);
        if (frames == 60) {
            const platform::testing::Image shot = platform::testing::ReadPixels(platform::kBackBuffer);
            platform::testing::SavePng(shot, ("demo_movie_" + name + ".png").c_str());
            // The ground away from the letters is the movie's own colour, not black.
            const uint32_t ground = shot.at(40, 40);
            EXPECT_GT((ground >> 16 & 255) + (ground >> 8 & 255) + (ground & 255), 90u) << std::hex << ground;
        }
        platform::PresentScreen();
    }
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 126);  // the sound's last block at most
    platform::DeleteGraph(movie);
}

INSTANTIATE_TEST_SUITE_P(Openings, DemoMovie, testing::Values("op1_1", "op1_2", "op2", "op3"));

}  // namespace
