// Runs the drawing demo headless and checks the screenshot it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "tests/support/build_paths.h"

namespace {

namespace pt = platform::testing;

TEST(GfxDemo, WritesTheScreenshotOfItsLastFrame) {
    const std::string shot = "gfx_demo_shot.png";
    std::remove(shot.c_str());
    const std::string command = testsupport::builtProgram("zorel_gfx_demo") + " --headless --frames 3 --shot " + shot;
    ASSERT_EQ(std::system(command.c_str()), 0);

    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    ASSERT_EQ(platform::InitializeKit(), 0);
    platform::Handle image = platform::LoadGraph(shot.c_str());
    int w = 0, h = 0;
    ASSERT_EQ(platform::GetGraphDimensions(image, &w, &h), 0);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    auto p = pt::ReadPixels(image);
    EXPECT_TRUE(pt::PixelNear(p.at(60, 40), 0xFFFF0000));    // the clipped red block
    EXPECT_TRUE(pt::PixelNear(p.at(150, 40), 0xFF182030));   // outside its clip
    EXPECT_TRUE(pt::PixelNear(p.at(640, 700), 0xFFFFFFFF));  // the line along the bottom
    platform::ShutdownKit();
}

}  // namespace
