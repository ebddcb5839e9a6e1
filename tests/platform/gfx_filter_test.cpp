// Filters and blend masks, read back from render targets.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/headless_kit.h"

namespace gfxtest {

namespace pt = platform::testing;
using testsupport::PixelIs;

class Gfx : public testsupport::HeadlessKit {};

namespace {

using namespace platform;

uint32_t grey(uint32_t v) { return 0xFF000000 | v << 16 | v << 8 | v; }
int red(uint32_t argb) { return int((argb >> 16) & 255); }

TEST_F(Gfx, GaussianBlurSpreadsASquareSymmetricallyInPlace) {
    Handle target = CreateRenderGraph(33, 33, 0);
    SelectDrawTarget(target);
    DrawRect(11, 11, 22, 22, GetColor(255, 255, 255), 1);
    SelectDrawTarget(kBackBuffer);
    ASSERT_EQ(ApplyGraphFilter(target, Filter::Gauss, 16, 300), 0);
    auto p = pt::ReadPixels(target);
    const int centre = red(p.at(16, 16)), edge = red(p.at(11, 16)), far = red(p.at(0, 0));
    EXPECT_GT(centre, 180);
    EXPECT_LT(centre, 252);
    EXPECT_GT(edge, 80);
    EXPECT_LT(edge, 160);
    EXPECT_EQ(far, 0);
    EXPECT_NEAR(edge, red(p.at(21, 16)), 2);
    EXPECT_NEAR(edge, red(p.at(16, 11)), 2);
    EXPECT_EQ(p.at(16, 16) >> 24, 255u);  // opaque targets stay opaque
}

TEST_F(Gfx, GaussianCopyLeavesTheSourceAlone) {
    Handle src = CreateRenderGraph(32, 32, 0);
    Handle dst = CreateRenderGraph(32, 32, 0);
    SelectDrawTarget(src);
    DrawRect(0, 0, 16, 32, GetColor(255, 255, 255), 1);
    ASSERT_EQ(ApplyGraphFilterCopy(src, dst, Filter::Gauss, 8, 150), 0);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(src), 15, 5, grey(255), 0));
    auto p = pt::ReadPixels(dst);
    EXPECT_GT(red(p.at(15, 5)), 100);
    EXPECT_LT(red(p.at(15, 5)), 250);
    EXPECT_TRUE(PixelIs(p, 2, 5, grey(255)));
}

// The width sets how far a blur reaches (half the width, in texels), and a
// blur of a part of a picture reads nothing outside that part.
TEST_F(Gfx, GaussianReachFollowsTheWidthAndStaysInsideThePart) {
    struct Case {
        int width, strength;
        int lit;  // the brightest red seen 10 texels from the line
    };
    for (const Case c : {Case{4, 300, 0}, Case{20, 300, 0}, Case{22, 2000, 1}, Case{128, 2000, 1}}) {
        Handle target = CreateRenderGraph(64, 8, 0);
        SelectDrawTarget(target);
        DrawRect(32, 0, 33, 8, GetColor(255, 255, 255), 1);
        SelectDrawTarget(kBackBuffer);
        ASSERT_EQ(ApplyGraphFilter(target, Filter::Gauss, c.width, c.strength), 0);
        auto p = pt::ReadPixels(target);
        EXPECT_EQ(red(p.at(22, 4)) > 0, c.lit == 1) << "width " << c.width << ": " << red(p.at(22, 4));
        EXPECT_EQ(red(p.at(22, 4)), red(p.at(42, 4))) << "width " << c.width;
        DeleteGraph(target);
    }
    Handle sheet = CreateRenderGraph(32, 8, 0);
    SelectDrawTarget(sheet);
    DrawRect(0, 0, 16, 8, GetColor(255, 255, 255), 1);
    DrawRect(16, 0, 32, 8, GetColor(0, 0, 255), 1);
    SelectDrawTarget(kBackBuffer);
    Handle part = CreateSubGraph(16, 0, 16, 8, sheet);
    ASSERT_EQ(ApplyGraphFilter(part, Filter::Gauss, 32, 2000), 0);
    auto p = pt::ReadPixels(sheet);
    EXPECT_TRUE(PixelIs(p, 16, 4, 0xFF0000FF, 1)) << std::hex << p.at(16, 4);
    EXPECT_TRUE(PixelIs(p, 15, 4, grey(255), 0));
}

TEST_F(Gfx, MonochromeAndHsbDesaturateToRec601Luma) {
    Handle src = CreateRenderGraph(8, 8, 0);
    SelectDrawTarget(src);
    DrawRect(0, 0, 8, 8, GetColor(255, 0, 0), 1);
    SelectDrawTarget(kBackBuffer);
    Handle grey8 = CreateRenderGraph(8, 8, 0);
    ASSERT_EQ(ApplyGraphFilterCopy(src, grey8, Filter::Hsb, 0, -255, 0), 0);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(grey8), 3, 3, grey(76)));
    ASSERT_EQ(ApplyGraphFilter(src, Filter::Mono, 0, 0), 0);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(src), 3, 3, grey(76)));
}

TEST_F(Gfx, DownscaleInPlaceWritesTheTopLeftAndKeepsTheRest) {
    Handle target = CreateRenderGraph(8, 8, 0);
    SelectDrawTarget(target);
    for (int x = 0; x < 8; ++x) DrawRect(x, 0, x + 1, 8, GetColor(x * 30, x * 30, x * 30), 1);
    SelectDrawTarget(kBackBuffer);
    ASSERT_EQ(ApplyGraphFilter(target, Filter::Downscale, 4), 0);
    auto p = pt::ReadPixels(target);
    EXPECT_TRUE(PixelIs(p, 0, 0, grey(45)));
    EXPECT_TRUE(PixelIs(p, 1, 1, grey(165)));
    EXPECT_TRUE(PixelIs(p, 3, 3, grey(90), 0));
    EXPECT_TRUE(PixelIs(p, 1, 5, grey(30), 0));
}

TEST_F(Gfx, DownscaleAndResampleCopiesFitTheDestination) {
    Handle src = CreateRenderGraph(16, 16, 0);
    SelectDrawTarget(src);
    DrawRect(0, 0, 8, 16, GetColor(200, 200, 200), 1);
    SelectDrawTarget(kBackBuffer);
    Handle quarter = CreateRenderGraph(4, 4, 0);
    ASSERT_EQ(ApplyGraphFilterCopy(src, quarter, Filter::Downscale, 4), 0);
    auto q = pt::ReadPixels(quarter);
    EXPECT_TRUE(PixelIs(q, 1, 1, grey(200)));
    EXPECT_TRUE(PixelIs(q, 2, 1, grey(0)));

    Handle shrunk = CreateRenderGraph(2, 2, 0);
    ASSERT_EQ(ApplyGraphFilterCopy(src, shrunk, Filter::Resample), 0);
    auto s = pt::ReadPixels(shrunk);
    EXPECT_TRUE(PixelIs(s, 0, 0, grey(200)));
    EXPECT_TRUE(PixelIs(s, 1, 1, grey(0)));

    Handle grown = CreateRenderGraph(64, 64, 0);
    ASSERT_EQ(ApplyGraphFilterCopy(src, grown, Filter::Resample), 0);
    auto g = pt::ReadPixels(grown);
    EXPECT_TRUE(PixelIs(g, 0, 0, grey(200)));
    EXPECT_TRUE(PixelIs(g, 63, 63, grey(0)));
    EXPECT_GT(red(g.at(31, 10)), red(g.at(33, 10)));
}

TEST_F(Gfx, BlendMaskBorderHidesThePictureFromTheDarkEnd) {
    const std::string maskPath = tempPath("mask.png");
    pt::Image maskImage;
    maskImage.width = 8;
    maskImage.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) maskImage.pixels.push_back(x < 4 ? 0xFF000000u : 0xFFFFFFFFu);
    ASSERT_TRUE(pt::SavePng(maskImage, maskPath.c_str()));
    Handle mask = LoadBlendMaskGraph(maskPath.c_str());
    ASSERT_NE(mask, -1);
    EXPECT_EQ(LoadBlendMaskGraph("no-mask.png"), -1);
    Handle white = solid(16, 16, 0xFFFFFFFF);  // the mask stretches over it

    struct Case {
        int border, range;
        uint32_t left, right;
    };
    const Case cases[] = {
        {0, 255, grey(255), grey(255)},
        {256, 255, grey(0), grey(0)},
        {128, 255, grey(0), grey(255)},
        {128, 1, grey(0), grey(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border * 1000 + c.range);
        fill(0, 0, 0);
        ASSERT_EQ(DrawGraphWithBlendMask(0, 0, white, 0, mask, c.border, c.range), 0);
        auto p = pt::ReadPixels(kBackBuffer);
        EXPECT_TRUE(PixelIs(p, 1, 8, c.left));
        EXPECT_TRUE(PixelIs(p, 14, 8, c.right));
    }
}

// Where a mask is decoded (at once, at its first draw, on the loader thread
// while the game goes on, or on the loader thread while the first draw
// waits) must not show in what it draws.
TEST_F(Gfx, BlendMaskDrawsTheSameWhereverItWasDecoded) {
    const std::string maskPath = tempPath("mask.png");
    ASSERT_TRUE(writePicture(maskPath.c_str(), 8, 8, [](int x, int) { return x < 4 ? 0x000000u : 0xFFFFFFu; }));
    const std::string otherPath = tempPath("other.png");
    ASSERT_TRUE(writePicture(otherPath.c_str(), 8, 8, [](int, int) { return 0x808080u; }));

    struct Case {
        const char* what;
        bool loaderThread;  // else every load is stepped by hand
        bool manualLoads;   // loads stepped by hand: the first draw decodes
        int pauseMs;        // between the load and the first draw
    };
    const Case cases[] = {
        {"decoded at once", false, false, 0},
        {"decoded at its first draw", false, true, 0},
        {"first drawn while the loader thread may be at it", true, false, 0},
        {"first drawn after the loader thread most likely finished it", true, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShutdownKit();
        ConfigurePlatform(
            {.headless = true, .syncLoads = !c.loaderThread, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(InitializeKit(), 0);
        if (c.manualLoads) pt::SetSyncLoads(false);
        // A mask dropped before its decode must not hold up the others.
        Handle dropped = LoadBlendMaskGraph(otherPath.c_str());
        ASSERT_NE(dropped, -1);
        EXPECT_EQ(DeleteGraph(dropped), 0);
        Handle mask = LoadBlendMaskGraph(maskPath.c_str());
        ASSERT_NE(mask, -1);
        SetAsyncLoading(1);
        Handle picture = LoadGraph(otherPath.c_str());  // a pending picture in the same queue
        SetAsyncLoading(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        Handle white = solid(16, 16, 0xFFFFFFFF);
        fill(0, 0, 0);
        ASSERT_EQ(DrawGraphWithBlendMask(0, 0, white, 0, mask, 128, 255), 0);
        auto p = pt::ReadPixels(kBackBuffer);
        EXPECT_TRUE(PixelIs(p, 1, 8, grey(0)));
        EXPECT_TRUE(PixelIs(p, 14, 8, grey(255)));
        while (pt::RunLoaderOnce()) {}
        while (GetPendingAsyncLoads() > 0) {}
        int w = 0, h = 0;
        EXPECT_EQ(GetGraphDimensions(picture, &w, &h), 0);
        EXPECT_EQ(w, 8);
    }
}

// A missing file or one that is no PNG fails at once; a PNG whose body is
// broken fails at once when decoded at once, and otherwise leaves a mask
// that draws nothing.
TEST_F(Gfx, BrokenBlendMasksDrawNothing) {
    const std::string goodPath = tempPath("good.png");
    ASSERT_TRUE(writePicture(goodPath.c_str(), 8, 8, [](int, int) { return 0xFFFFFFu; }));
    std::ifstream good(goodPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    const std::string brokenPath = tempPath("broken.png");
    std::ofstream(brokenPath, std::ios::binary) << bytes.substr(0, 40);  // signature and header, no pixels
    const std::string textPath = tempPath("text.png");
    std::ofstream(textPath, std::ios::binary) << "not a picture at all";

    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "decoded later" : "decoded at once");
        pt::SetSyncLoads(!deferred);
        EXPECT_EQ(LoadBlendMaskGraph("no-mask.png"), -1);
        EXPECT_EQ(LoadBlendMaskGraph(textPath.c_str()), -1);
        Handle broken = LoadBlendMaskGraph(brokenPath.c_str());
        if (!deferred) {
            EXPECT_EQ(broken, -1);
            continue;
        }
        ASSERT_NE(broken, -1);
        Handle white = solid(16, 16, 0xFFFFFFFF);
        fill(0, 0, 255);
        EXPECT_EQ(DrawGraphWithBlendMask(0, 0, white, 0, broken, 0, 255), -1);
        EXPECT_EQ(DrawGraphWithBlendMask(0, 0, white, 0, broken, 0, 255), -1);  // and stays broken
        EXPECT_TRUE(PixelIs(pt::ReadPixels(kBackBuffer), 8, 8, 0xFF0000FF));
        EXPECT_EQ(DeleteGraph(broken), 0);
    }
}

// The draw profile finishes every pass on its own to time it: the filters'
// pixels must come out the same. This program runs its own filter tests again
// with the profile on (it is read once per process).
TEST(GfxFilterProfile, FiltersGiveTheSamePixelsWithTheDrawProfileOn) {
    const std::string command = "ZOREL_DRAW_PROFILE=1 /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter='Gfx.Gaussian*:Gfx.Downscale*:Gfx.Monochrome*' > "
                                "gfx_filter_profile.txt 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in("gfx_filter_profile.txt");
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 6 tests."), std::string::npos) << output;
}

}  // namespace
}  // namespace gfxtest
