// Image handles: loading, divided images, sub-images, targets, copies,
// PNG output and asynchronous loading.
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "support/headless_kit.h"
#include "platform/file.h"
#include "platform/impl/common/handles.h"
#include "platform/impl/gl/movie_hooks.h"

namespace gfxtest {

namespace pt = platform::testing;
using testsupport::PixelIs;

// Exercises image handles through the headless kit: a test makes or loads pictures, puts them
// through a draw, copy, filter or save, and compares pixels read back with expected ARGB values.
// Read-back colours are premultiplied, so half-transparent white is expected as 0x80808080.
// Several tests are tables of first uses, run on fresh handles because textures are made late and
// the first use decides which path makes them. Tests of pending loads either step the loader by
// hand or restart the kit with its loader threads on. Tests that shut the kit down start it again
// themselves before going on.
class Gfx : public testsupport::HeadlessKit {};

namespace {

using namespace platform;

TEST_F(Gfx, InvalidHandlesDoNothingAndAnswerMinusOne) {
    Handle image = solid(2, 2, 0xFFFFFFFF);
    // Deleting the image first makes its number a stale handle, which the loop then tries beside
    // 0, 1 and -1.
    ASSERT_EQ(DeleteGraph(image), 0);
    for (Handle bad : {0, 1, -1, image}) {
        SCOPED_TRACE(bad);
        // The 7 is a marker: a failed size query must leave the caller's variables as they were.
        int w = 7, h = 7;
        EXPECT_EQ(GetGraphDimensions(bad, &w, &h), -1);
        EXPECT_EQ(w, 7);
        EXPECT_EQ(DrawGraphAt(0, 0, bad, 1), -1);
        EXPECT_EQ(DrawGraphRotated(0, 0, 1, 0, bad, 1), -1);
        EXPECT_EQ(DeleteGraph(bad), -1);
        EXPECT_EQ(CreateSubGraph(0, 0, 1, 1, bad), -1);
    }
    EXPECT_EQ(LoadGraph("no/such/picture.png"), -1);
    EXPECT_EQ(LoadGraph(nullptr), -1);
}

TEST_F(Gfx, BrokenPngFailsWithMinusOne) {
    const std::string path = tempPath("broken.png");
    // The eight signature bytes are those of a real PNG, so the failure has to come from the
    // content after them, not from a wrong file type.
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\nthis is not a picture";
    EXPECT_EQ(LoadGraph(path.c_str()), -1);
}

TEST_F(Gfx, LoadedPictureKeepsSizeAndPremultipliedPixels) {
    // Only the last pixel, (2, 1), differs, and the picture is not square, so swapped axes or a
    // flipped row order would show up in the size or the colours.
    Handle image = picture(3, 2, [](int x, int y) { return x == 2 && y == 1 ? 0x80FF0000u : 0xFF00FF00u; });
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphDimensions(image, &w, &h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    auto p = pt::ReadPixels(image);
    EXPECT_TRUE(PixelIs(p, 0, 0, 0xFF00FF00, 0));
    // Red 0xFF at alpha 0x80 is stored multiplied: 255 * 128 / 255 = 128, or 0x80. The tolerance
    // of 1 leaves room for rounding.
    EXPECT_TRUE(PixelIs(p, 2, 1, 0x80800000, 1));
}

TEST_F(Gfx, DividedImageCutsRowByRowAndFailureLeavesOutputUntouched) {
    // 3 x 2 cells of 2 x 2; cell i is coloured i * 40.
    std::string path = tempPath("cells.png");
    pt::Image sheet;
    sheet.width = 6;
    sheet.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Integer division maps a pixel to its cell, counted along the rows: x = 5, y = 3
            // gives 1 * 3 + 2 = 5, so grey 200.
            const uint32_t v = uint32_t((y / 2 * 3 + x / 2) * 40);
            sheet.pixels.push_back(0xFF000000 | v << 16 | v << 8 | v);
        }
    ASSERT_TRUE(pt::SavePng(sheet, path.c_str()));
    Handle cells[6] = {};
    ASSERT_EQ(LoadDivGraph(path.c_str(), 6, 3, 2, 2, 2, cells), 0);
    for (int i = 0; i < 6; ++i) {
        int w = 0, h = 0;
        ASSERT_EQ(GetGraphDimensions(cells[i], &w, &h), 0);
        // Checks both sides at once: 2 * 10 + 2 = 22.
        EXPECT_EQ(w * 10 + h, 22);
        const uint32_t v = uint32_t(i * 40);
        // Pixel (1, 1) is the far corner of a 2 x 2 cell, so a cell cut one pixel too far right or
        // down would read its neighbour's grey.
        EXPECT_TRUE(PixelIs(pt::ReadPixels(cells[i]), 1, 1, 0xFF000000 | v << 16 | v << 8 | v, 0)) << i;
    }
    // Zeros as a start value reveal any write on failure, even one of -1.
    Handle untouched[4] = {0, 0, 0, 0};
    EXPECT_EQ(LoadDivGraph("missing.png", 4, 2, 2, 2, 2, untouched), -1);
    // Four columns of 2 texels need a width of 8, but the sheet is 6 wide.
    EXPECT_EQ(LoadDivGraph(path.c_str(), 4, 4, 1, 2, 2, untouched), -1);  // cells beyond the picture
    for (Handle h : untouched) EXPECT_EQ(h, 0);
}

TEST_F(Gfx, SubImageSharesPixelsAndOutlivesItsSource) {
    Handle image = picture(4, 4, [](int x, int y) { return x >= 2 && y >= 2 ? 0xFFFF0000u : 0xFF0000FFu; });
    Handle part = CreateSubGraph(2, 2, 2, 2, image);
    ASSERT_NE(part, -1);
    // From 3, a width of 2 ends at 5, past the picture's edge at 4; the next call is refused for
    // its zero width.
    EXPECT_EQ(CreateSubGraph(3, 3, 2, 2, image), -1);  // reaches outside
    EXPECT_EQ(CreateSubGraph(0, 0, 0, 2, image), -1);
    // Positions in a sub-image of a sub-image count from the part: (1, 1) here is (3, 3) in the
    // picture, which is red.
    Handle inner = CreateSubGraph(1, 1, 1, 1, part);
    // The source goes while both parts are alive, so the read and the draw below work only if the
    // parts keep the pixels alive themselves.
    DeleteGraph(image);
    auto p = pt::ReadPixels(part);
    ASSERT_EQ(p.width, 2);
    EXPECT_TRUE(PixelIs(p, 0, 0, 0xFFFF0000, 0));
    DrawGraphAt(10, 10, inner, 1);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(kBackBuffer), 10, 10, 0xFFFF0000, 0));
}

TEST_F(Gfx, RenderTargetsStartClearedAndKeepTheirAlphaRule) {
    Handle withAlpha = CreateRenderGraph(8, 8, 1);
    Handle opaque = CreateRenderGraph(8, 8, 0);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(withAlpha), 3, 3, 0x00000000, 0));
    EXPECT_TRUE(PixelIs(pt::ReadPixels(opaque), 3, 3, 0xFF000000, 0));
    // The same half-transparent white is drawn on both targets. Over transparent black it stays
    // 0x80808080; over opaque black the colour is the same but alpha remains 0xFF.
    Handle half = solid(8, 8, 0x80FFFFFF);
    for (Handle t : {withAlpha, opaque}) {
        SelectDrawTarget(t);
        DrawGraphAt(0, 0, half, 1);
    }
    EXPECT_TRUE(PixelIs(pt::ReadPixels(withAlpha), 3, 3, 0x80808080));
    EXPECT_TRUE(PixelIs(pt::ReadPixels(opaque), 3, 3, 0xFF808080));
    SelectDrawTarget(withAlpha);
    // Clearing a target with alpha must bring back full transparency, not opaque black.
    ClearDrawTarget();
    EXPECT_TRUE(PixelIs(pt::ReadPixels(withAlpha), 3, 3, 0x00000000, 0));
    EXPECT_EQ(SelectDrawTarget(half), -1);  // a plain image is no target
}

// A render target gets its texture on first use; whichever use comes first
// must find it cleared, as if it had been made at once.
TEST_F(Gfx, WhicheverUseComesFirstFindsARenderTargetCleared) {
    const uint32_t clearWithAlpha = 0x00000000, clearOpaque = 0xFF000000, yellow = 0xFFFFFF00;
    struct Case {
        const char* what;
        // The first use of a new 8 x 8 target, then what its pixels (0, 7),
        // (3, 3) and (6, 6) hold; 0 for "as cleared".
        std::function<void(Handle)> use;
        // A zero stands for the cleared colour, so one row serves both kinds of target, and a row
        // with empty braces expects all three pixels to be untouched.
        uint32_t expected[3];
    };
    const Case cases[] = {
        {"read back", [](Handle) {}, {}},
        {"size asked",
         [](Handle t) {
             int w = 0, h = 0;
             ASSERT_EQ(GetGraphDimensions(t, &w, &h), 0);
             EXPECT_EQ(w * 100 + h, 808);
         },
         {}},
        {"drawn into",
         [](Handle t) {
             ASSERT_EQ(SelectDrawTarget(t), 0);
             // The rectangle covers texels 5 to 7, so of the three probes only (6, 6) turns
             // yellow; the others show whether the rest was cleared before the draw.
             DrawRect(5, 5, 8, 8, GetColor(255, 255, 0), 1);
             SelectDrawTarget(kBackBuffer);
         },
         {0, 0, yellow}},
        {"drawn onto the screen",
         [](Handle t) {
             // On blue, a cleared target with alpha lets the background through, while an opaque
             // one covers it with black.
             fill(0, 0, 255);
             ASSERT_EQ(DrawGraphAt(20, 20, t, 1), 0);
             ASSERT_EQ(DrawGraphAt(40, 20, t, 0), 0);
             auto screen = pt::ReadPixels(kBackBuffer);
             // The lambda is not told which kind of target it was given, so it takes blue at (23,
             // 23) as the sign of one with alpha; any other colour there must be opaque black.
             const bool alpha = screen.at(23, 23) == 0xFF0000FF;
             EXPECT_TRUE(PixelIs(screen, 23, 23, alpha ? 0xFF0000FF : 0xFF000000, 0));
             EXPECT_TRUE(PixelIs(screen, 43, 23, 0xFF000000, 0));  // drawn opaque: black either way
         },
         {}},
        {"drawn into another target with a batch waiting",
         [](Handle t) {
             Handle other = CreateRenderGraph(16, 16, 0);
             ASSERT_EQ(SelectDrawTarget(other), 0);
             // Nothing reads these two rectangles back before the new target is drawn, so they may
             // still be queued when its texture is made. They must land in the other target, in
             // order, and not be lost or sent elsewhere.
             DrawRect(0, 0, 16, 16, GetColor(255, 255, 0), 1);
             DrawRect(0, 0, 2, 2, GetColor(0, 0, 255), 1);
             ASSERT_EQ(DrawGraphAt(8, 8, t, 0), 0);
             SelectDrawTarget(kBackBuffer);
             auto p = pt::ReadPixels(other);
             // The blue corner proves the second rectangle came after the first, and (11, 11) is
             // texel 3, 3 of the new target, placed at 8, 8.
             EXPECT_TRUE(testsupport::PixelsAre(p, {{1, 1, 0xFF0000FF}, {5, 5, 0xFFFFFF00}, {11, 11, 0xFF000000}}, 0));
             DeleteGraph(other);
         },
         {}},
        {"copied into",
         [](Handle t) {
             fill(0, 0, 0);
             DrawRect(100, 100, 110, 110, GetColor(255, 255, 0), 1);
             // The source area is 4 x 4 and lands at the target's top left, so (3, 3) is the last
             // texel it reaches and (6, 6) must still be cleared.
             ASSERT_EQ(CopyDrawTargetToGraph(102, 102, 106, 106, t), 0);
         },
         {0, yellow, 0}},
        {"filtered in place", [](Handle t) { ASSERT_EQ(ApplyGraphFilter(t, Filter::Mono, 0, 0), 0); }, {}},
        {"filled from another picture",
         [this](Handle t) {
             // Yellow turns into grey by Rec. 601 luma: (0.299 + 0.587) * 255 is about 226, or
             // 0xE2, in both kinds of target.
             Handle source = solid(8, 8, 0xFFFFFF00);
             ASSERT_EQ(ApplyGraphFilterCopy(source, t, Filter::Mono, 0, 0), 0);
         },
         {0xFFE2E2E2, 0xFFE2E2E2, 0xFFE2E2E2}},
    };
    for (const Case& c : cases) {
        for (bool alpha : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (alpha ? ", with alpha" : ", opaque"));
            const uint32_t cleared = alpha ? clearWithAlpha : clearOpaque;
            Handle t = CreateRenderGraph(8, 8, alpha ? 1 : 0);
            ASSERT_NE(t, -1);
            c.use(t);
            // Swaps a zero in the table for the clear colour of the kind of target under test.
            auto expected = [&](int i) { return c.expected[i] ? c.expected[i] : cleared; };
            EXPECT_TRUE(testsupport::PixelsAre(pt::ReadPixels(t),
                                               {{0, 7, expected(0)}, {3, 3, expected(1)}, {6, 6, expected(2)}}, 1));
            EXPECT_EQ(DeleteGraph(t), 0);
        }
    }
}

TEST_F(Gfx, DeletingTheCurrentTargetFallsBackToTheBackBuffer) {
    Handle target = CreateRenderGraph(8, 8, 1);
    SelectDrawTarget(target);
    // The target is deleted while selected and no other is chosen afterwards, so the rectangle
    // below reaches the back buffer only through the fallback.
    DeleteGraph(target);
    DrawRect(0, 0, 4, 4, GetColor(255, 255, 255), 1);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(kBackBuffer), 1, 1, 0xFFFFFFFF, 0));
}

TEST_F(Gfx, CopyDrawTargetToGraphCopiesARectangle) {
    DrawRect(100, 100, 110, 110, GetColor(0, 255, 0), 1);
    Handle dst = CreateRenderGraph(20, 20, 0);
    // The copy starts at 95, so the square from 100 up to, but not including, 110 lands on texels
    // 5 to 14. The probes sit just inside and just outside both corners.
    ASSERT_EQ(CopyDrawTargetToGraph(95, 95, 115, 115, dst), 0);
    auto p = pt::ReadPixels(dst);
    EXPECT_TRUE(PixelIs(p, 4, 4, 0xFF000000, 0));
    EXPECT_TRUE(PixelIs(p, 5, 5, 0xFF00FF00, 0));
    EXPECT_TRUE(PixelIs(p, 14, 14, 0xFF00FF00, 0));
    EXPECT_TRUE(PixelIs(p, 15, 15, 0xFF000000, 0));
}

TEST_F(Gfx, SavedPngsRoundTripStraightAlpha) {
    Handle image = picture(4, 4, [](int x, int) { return x < 2 ? 0x80FF8000u : 0xFF0000FFu; });
    const std::string path = tempPath("saved.png");
    // The right and bottom edges are exclusive: columns 1 and 2 and rows 0 and 1 are saved. Saved
    // column 0 is thus half-transparent orange and column 1 blue.
    ASSERT_EQ(SaveGraphPng(path.c_str(), 1, 0, 3, 2, image), 0);
    Handle back = LoadGraph(path.c_str());
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphDimensions(back, &w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    auto p = pt::Unpremultiplied(pt::ReadPixels(back));
    // Multiplying by alpha and dividing again loses a little: green 128 at alpha 128 becomes 64,
    // and back again 127 or 128. Hence the tolerance of 2, while the opaque pixel must match
    // exactly.
    EXPECT_TRUE(PixelIs(p, 0, 0, 0x80FF8000, 2));
    EXPECT_TRUE(PixelIs(p, 1, 1, 0xFF0000FF, 0));

    // The back buffer's corner, as a screenshot writes it.
    DrawRect(0, 0, 2, 2, GetColor(10, 20, 30), 1);
    const std::string shot = tempPath("shot.png");
    ASSERT_EQ(SaveDrawTargetPng(0, 0, 32, 32, shot.c_str()), 0);
    Handle shotImage = LoadGraph(shot.c_str());
    ASSERT_EQ(GetGraphDimensions(shotImage, &w, &h), 0);
    EXPECT_EQ(w, 32);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(shotImage), 1, 1, 0xFF0A141E, 0));
}

TEST_F(Gfx, PendingLoadsAreDrawableDeletableAndRefuseSizeUntilDone) {
    const std::string path = tempPath("later.png");
    pt::Image image{4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)};
    ASSERT_TRUE(pt::SavePng(image, path.c_str()));
    // With synchronous loads off and the loader stepped by hand, nothing finishes before the
    // RunLoaderOnce loop, so the counts and refusals below do not depend on timing.
    pt::SetSyncLoads(false);
    SetAsyncLoading(1);
    Handle pending = LoadGraph(path.c_str());
    Handle cancelled = LoadGraph(path.c_str());
    // A missing file still yields a handle here; the failure shows only once the loader has tried
    // it.
    Handle broken = LoadGraph("missing-later.png");
    Handle cells[2] = {};
    ASSERT_EQ(LoadDivGraph(path.c_str(), 2, 2, 1, 2, 2, cells), 0);
    ASSERT_GT(pending, 1);
    ASSERT_GT(broken, 1);
    EXPECT_NE(cells[0], 0);
    // The divided image counts as one load although it fills two handles: pending, cancelled,
    // broken and the sheet make 4.
    EXPECT_EQ(GetPendingAsyncLoads(), 4);
    int w = -5, h = -5;
    EXPECT_EQ(GetGraphDimensions(pending, &w, &h), -1);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(DrawGraphAt(0, 0, pending, 1), -1);  // draws nothing
    EXPECT_EQ(DeleteGraph(cancelled), 0);
    // Deleting a pending picture takes it off the count at once, before the loader runs.
    EXPECT_EQ(GetPendingAsyncLoads(), 3);
    while (pt::RunLoaderOnce()) {}
    EXPECT_EQ(GetPendingAsyncLoads(), 0);
    EXPECT_EQ(GetGraphDimensions(pending, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(GetGraphDimensions(cells[1], &w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(GetGraphDimensions(broken, &w, &h), -1);  // failed: stale
    EXPECT_EQ(DeleteGraph(broken), -1);
    EXPECT_EQ(DrawGraphAt(0, 0, pending, 1), 0);
}

// The loader threads decode side by side; every handle must still end up
// with its own picture, and a missing file fails only its own handle.
TEST_F(Gfx, PicturesLoadedOnTheLoaderThreadsEachKeepTheirOwnPixels) {
    ShutdownKit();
    // The settings are changed between shutdown and start, so the kit comes up with loads left to
    // the loader threads.
    ConfigurePlatform({.headless = true, .syncLoads = false, .pace60 = false, .audio = AudioBackend::Null});
    ASSERT_EQ(InitializeKit(), 0);
    constexpr int count = 24;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(tempPath(("shade" + std::to_string(i) + ".png").c_str()));
        // The highest shade is 23 * 10 = 230, which still fits in the one byte of green it is
        // shifted into.
        const uint32_t shade = uint32_t(i * 10);
        // Sizes differ too, so pictures take different times to decode.
        ASSERT_TRUE(writePicture(paths.back().c_str(), 8 + i * 16, 8, [=](int, int) { return shade << 8; }));
    }
    SetAsyncLoading(1);
    std::vector<Handle> handles;
    for (int i = 0; i < count; ++i) {
        handles.push_back(LoadGraph(paths[i].c_str()));
        // The missing file is queued right after picture 12, so its handle sits at index 13 and
        // later pictures are one place further on.
        if (i == count / 2) handles.push_back(LoadGraph("missing-shade.png"));
    }
    SetAsyncLoading(0);
    while (GetPendingAsyncLoads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0, at = 0; i < count; ++i, ++at) {
        // At i = 13 the index at is 13 too: that is the missing file. Stepping past it puts
        // pictures 13 to 23 at indices 14 to 24.
        if (i == count / 2 + 1) {
            EXPECT_EQ(GetGraphDimensions(handles[at], nullptr, nullptr), -1);  // the missing one
            ++at;
        }
        SCOPED_TRACE(i);
        int w = 0, h = 0;
        ASSERT_EQ(GetGraphDimensions(handles[at], &w, &h), 0);
        EXPECT_EQ(w, 8 + i * 16);
        EXPECT_TRUE(PixelIs(pt::ReadPixels(handles[at]), 3, 3, 0xFF000000u | uint32_t(i * 10) << 8, 0));
    }
}

// A loaded picture gets its texture only when first used; whichever use
// comes first must see the pixels that were loaded, after a synchronous and
// after an asynchronous load alike.
TEST_F(Gfx, WhicheverUseComesFirstSeesTheLoadedPixels) {
    const std::string path = tempPath("quarters.png");
    // Red, green / blue, half-transparent white quarters of 2 x 2.
    ASSERT_TRUE(pt::SavePng(pt::Image{4,
                                      4,
                                      {
                                          0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,  //
                                          0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,  //
                                          0xFF0000FF, 0xFF0000FF, 0x80FFFFFF, 0x80FFFFFF,  //
                                          0xFF0000FF, 0xFF0000FF, 0x80FFFFFF, 0x80FFFFFF,  //
                                      }},
                            path.c_str()));
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, halfWhite = 0x80808080;

    struct Case {
        const char* what;
        // The first use, then what the picture's four quarters hold.
        std::function<void(Handle)> use;
        // Order is top left, top right, bottom left, bottom right. For the filtered row, luma
        // turns red into 0.299 * 255 = 76 (0x4C), green into 150 (0x96) and blue into 29 (0x1D),
        // while half-transparent white keeps its value.
        uint32_t quarters[4];
    };
    const Case cases[] = {
        {"drawn",
         [](Handle h) {
             fill(0, 0, 0);
             ASSERT_EQ(DrawGraphAt(50, 60, h, 1), 0);
             auto screen = pt::ReadPixels(kBackBuffer);
             EXPECT_TRUE(PixelIs(screen, 50, 60, 0xFFFF0000, 0));
             // Drawn at (50, 60), the picture's texel (3, 3) lands here; half-transparent white
             // over black gives mid grey on an opaque screen.
             EXPECT_TRUE(PixelIs(screen, 53, 63, 0xFF808080, 1));
         },
         {red, green, blue, halfWhite}},
        {"read back", [](Handle) {}, {red, green, blue, halfWhite}},
        {"through a sub-image",
         [](Handle h) {
             Handle part = CreateSubGraph(2, 0, 2, 2, h);
             ASSERT_NE(part, -1);
             EXPECT_TRUE(PixelIs(pt::ReadPixels(part), 1, 1, 0xFF00FF00, 0));
         },
         {red, green, blue, halfWhite}},
        {"filtered in place",
         [](Handle h) { ASSERT_EQ(ApplyGraphFilter(h, Filter::Mono, 0, 0), 0); },
         {0xFF4C4C4C, 0xFF969696, 0xFF1D1D1D, halfWhite}},
        {"copied into",
         [](Handle h) {
             fill(0, 0, 0);
             DrawRect(10, 10, 12, 12, GetColor(255, 255, 0), 1);
             // Only the top left 2 x 2 is overwritten. The other quarters must still hold the
             // loaded pixels, so those have to be in the texture before the copy.
             ASSERT_EQ(CopyDrawTargetToGraph(10, 10, 12, 12, h), 0);
         },
         {0xFFFFFF00, green, blue, halfWhite}},
    };
    for (bool async : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (async ? ", loaded asynchronously" : ""));
            Handle h = -1;
            if (async) {
                // The load is queued and then drained by hand, so it has finished before the first
                // use. Both switches go back afterwards, leaving the next round in the usual mode.
                pt::SetSyncLoads(false);
                SetAsyncLoading(1);
                h = LoadGraph(path.c_str());
                while (pt::RunLoaderOnce()) {}
                SetAsyncLoading(0);
                pt::SetSyncLoads(true);
            } else {
                h = LoadGraph(path.c_str());
            }
            ASSERT_NE(h, -1);
            int w = 0, height = 0;
            // The size must be known as soon as the load is done, before anything has used the
            // pixels.
            ASSERT_EQ(GetGraphDimensions(h, &w, &height), 0);
            EXPECT_EQ(w * 10 + height, 44);
            c.use(h);
            auto p = pt::ReadPixels(h);
            EXPECT_TRUE(testsupport::PixelsAre(
                p, {{0, 0, c.quarters[0]}, {3, 0, c.quarters[1]}, {0, 3, c.quarters[2]}, {3, 3, c.quarters[3]}}));
            EXPECT_EQ(DeleteGraph(h), 0);
        }
    }
}

TEST_F(Gfx, ShutdownReleasesEverythingAndLaterCallsAreHarmless) {
    Handle image = solid(2, 2, 0xFFFFFFFF);
    Handle target = CreateRenderGraph(4, 4, 1);
    ShutdownKit();
    // Handles from before the shutdown must be refused like deleted ones, not reach released
    // objects.
    EXPECT_EQ(DeleteGraph(image), -1);
    EXPECT_EQ(DeleteGraph(target), -1);
    EXPECT_EQ(DrawGraphAt(0, 0, image, 1), -1);
    EXPECT_EQ(LoadGraph("x.png"), -1);
    // Packing a colour needs no running kit, so it still answers properly.
    EXPECT_EQ(GetColor(1, 2, 3), 0x010203);
    ASSERT_EQ(InitializeKit(), 0);
}

// A stand-in movie: its handle draws through the view the hook answers.
std::shared_ptr<platform::impl::gl::ImageView> movieFrame;
// The hook lambdas capture nothing, so they and the test share the handle and the frame through
// namespace variables.
platform::Handle movieHandle = -1;

TEST_F(Gfx, MoviePathsGoToTheMovieLoaderAndDrawTheirFrame) {
    using namespace platform;
    EXPECT_EQ(LoadGraph("data\\movie\\op.mp4"), -1);  // no movie code registered
    Handle frame = solid(4, 4, 0xFF00FF00);
    movieFrame = impl::gl::LookupView(frame);
    // The first hook turns a path into a handle and stores it; the second answers the current view
    // for that handle and null for others.
    impl::gl::SetMovieHooks({[](const char*) {
                                 return movieHandle =
                                            impl::RegisterHandle(impl::HandleKind::Movie, std::make_shared<int>(0));
                             },
                             [](Handle h) { return h == movieHandle ? movieFrame : nullptr; }});
    // The upper-case extension must reach the movie loader as well.
    Handle movie = LoadGraph("data\\movie\\op.MP4");
    ASSERT_EQ(movie, movieHandle);
    int w = 0, h = 0;
    EXPECT_EQ(GetGraphDimensions(movie, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(DrawGraphAt(0, 0, movie, 0), 0);
    EXPECT_TRUE(PixelIs(pt::ReadPixels(kBackBuffer), 2, 2, 0xFF00FF00, 0));
    // The hooks are cleared so that later tests do not reach them, and the shared view is then
    // dropped so that this variable no longer keeps it alive after the test.
    impl::gl::SetMovieHooks({});
    movieFrame.reset();
}

}  // namespace
}  // namespace gfxtest
