// Runs the drawing demo headless and checks the screenshot it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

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

// A GL that cannot make a 3.3 core context: the window is not kept, the
// reason is printed and the program ends with its failure status.
TEST(GfxDemo, WithoutAnOpenGl33ContextTheProgramSaysWhyAndEnds) {
    const std::string log = "gfx_demo_no_context.txt";
    std::remove(log.c_str());
    const std::string command = "MESA_GL_VERSION_OVERRIDE=3.0 " + testsupport::builtProgram("zorel_gfx_demo") +
                                " --headless --frames 1 2> " + log;
    const int status = std::system(command.c_str());
    if (status == 0) GTEST_SKIP() << "this GL does not take its version from MESA_GL_VERSION_OVERRIDE";
    std::ifstream in(log);
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(err.find("OpenGL 3.3 core context not created"), std::string::npos) << err;
    EXPECT_NE(err.find("the window could not be opened"), std::string::npos) << err;
}

// With the draw profile on, every N presented frames a table of the frames'
// GL operations goes to standard error: one header per table, then a row per
// kind of operation with its time, count and pixels per frame.
TEST(GfxDemo, TheDrawProfilePrintsATableEveryNFrames) {
    const std::string log = "gfx_demo_profile.txt";
    std::remove(log.c_str());
    const std::string command =
        "ZOREL_DRAW_PROFILE=2 " + testsupport::builtProgram("zorel_gfx_demo") + " --headless --frames 5 2> " + log;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(log);
    std::vector<std::string> headers, rows;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("draw profile frames "))
            headers.push_back(line.substr(0, line.find(':')));
        else if (line.starts_with("  "))  // other lines (the driver's) are no concern here
            rows.push_back(line);
    }
    // Five frames: tables after the second and the fourth; the fifth waits.
    EXPECT_EQ(headers, (std::vector<std::string>{"draw profile frames 0..1", "draw profile frames 2..3"}));
    const std::regex row(R"( +[0-9]+\.[0-9]{2} ms/f +[0-9]+ n +[0-9]+ px/f  (batch|clear|fill as a clear|copy) T.*)");
    for (const std::string& line : rows) EXPECT_TRUE(std::regex_match(line, row)) << line;
    // The demo clears the 1280x720 screen once a frame.
    const auto clears = std::count_if(rows.begin(), rows.end(), [](const std::string& line) {
        return line.find(" 2 n     921600 px/f  clear T-2 1280x720") != std::string::npos;
    });
    EXPECT_EQ(clears, 2);
}

}  // namespace
