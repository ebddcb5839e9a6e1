// The plain draw program stands in for the general one only where it gives
// the same pixels: each draw is made twice, once as the renderer chooses
// and once with the general program forced, and the two read-backs must be
// equal to the bit.
#include <functional>

#include "support/headless_kit.h"

namespace gfxtest {

namespace pt = platform::testing;
using namespace platform;

// Draws scenes through the platform's renderer and compares read-backs bit by bit, so that a
// faster path which changes even one pixel fails the test. The fixture supplies the pieces:
// twice() runs a draw and its read under both settings, patterned() and background() make content
// in which small errors show, and samePixels() reports the first difference. The tests feed tables
// of draw lambdas through them and also check the renderer's use counters, since equal pixels
// alone would not prove that the fast path ran. Because a lambda runs more than once, it has to
// repaint what it draws on and put back the blend mode, tint, clip, filter and target it changes.
class DrawProgram : public testsupport::HeadlessKit {
protected:
    // Both read-backs of one draw, and which program drew the chosen one.
    struct Result {
        // Kept as whole images rather than a hash, so a failure can name the first pixel that
        // differs and both its values.
        pt::Image chosen, general;
        // Counted over the chosen draw alone; the forced run happens after these counters are
        // taken.
        pt::DrawProgramUse use;
    };

    // Runs draw and read in pairs, first with the renderer free to choose and then with the
    // general program forced. The read is a parameter because the result may be in the back
    // buffer, in a render target or in the window.
    template <class Read>
    Result twice(const std::function<void()>& draw, Read read) {
        Result result;
        // The result is thrown away on purpose: it takes out what loading and earlier draws have
        // counted, so that result.use covers this draw alone.
        pt::TakeDrawProgramUse();
        draw();
        result.chosen = read();
        // Taken after the read, so that passes the read itself sets off are counted as well.
        result.use = pt::TakeDrawProgramUse();
        // This switch is global, so it must be on before the second draw and stay on through its
        // read.
        pt::ForceGeneralDrawProgram(true);
        draw();
        result.general = read();
        // Without this, later cases would compare the general program with itself. A failed ASSERT
        // inside a draw lambda returns from that lambda only, so this line is still reached.
        pt::ForceGeneralDrawProgram(false);
        return result;
    }
    // The common case: the draw ends on the screen, so the back buffer is read.
    Result twice(const std::function<void()>& draw) {
        return twice(draw, [] { return pt::ReadPixels(kBackBuffer); });
    }

    // A picture with a different colour and opacity in every pixel, so a
    // lookup that lands one texel off or past an edge shows.
    Handle patterned(int w, int h, const char* name = "picture.png") {
        // The picture goes through a file called name in the test's temporary folder, which lets a
        // test load the same file again by tempPath(name), for example to cut it into cells.
        return picture(
            w, h,
            [](int x, int y) {
                // Alpha runs from 56 to 255 and is never zero, so each pixel leaves a trace when
                // blended. Pixel (0, 0) gets 255, and (3, 1) gets 255 - (111 + 71) % 200 = 73.
                const uint32_t a = 255 - uint32_t((x * 37 + y * 71) % 200);
                // Red follows x, green follows y and blue mixes both, so swapped axes or a wrong
                // mirror change the colour. Pixel (3, 1) has red 120, green 60 and blue (3 ^ 1) *
                // 50 = 100, which packs to 0x49783C64.
                return a << 24 | uint32_t(x * 40 % 256) << 16 | uint32_t(y * 60 % 256) << 8 |
                       uint32_t((x ^ y) * 50 % 256);
            },
            name);
    }

    // A background that is not flat either, so blending shows too.
    static void background() {
        // Mode 0 writes the bands without blending, so nothing left from the previous run shows
        // through them.
        SetBlendMode(0, 255);
        // Eight bands of 90 rows cover 720 rows, from (0, 200, 90) at the top to (210, 60, 90) at
        // the bottom.
        for (int band = 0; band < 8; ++band)
            DrawRect(0, band * 90, kScreenWidth, band * 90 + 90, GetColor(band * 30, 200 - band * 20, 90), 1);
        // The draw lambdas count on starting from normal blending at full opacity.
        SetBlendMode(17, 255);
    }

    // Compares size first and then each pixel, alpha included. Empty images count as a failure, so
    // two reads that both returned nothing cannot pass as equal.
    static ::testing::AssertionResult samePixels(const pt::Image& a, const pt::Image& b) {
        if (a.width != b.width || a.height != b.height || a.pixels.empty())
            return ::testing::AssertionFailure()
                   << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
        // The post-increment in the loop counts each difference but is zero only once, so firstX
        // and firstY keep the first one in row order.
        int differing = 0, firstX = 0, firstY = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y) && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        if (differing == 0) return ::testing::AssertionSuccess();
        char text[128];
        std::snprintf(text, sizeof text, "%d pixels differ, first (%d, %d): %08X against %08X", differing, firstX,
                      firstY, a.at(firstX, firstY), b.at(firstX, firstY));
        return ::testing::AssertionFailure() << text;
    }
};

namespace {

// Covers both sides of the choice: draws for which the plain program must be used, and draws such
// as atlas cells, multiply and masks that need the general one.
TEST_F(DrawProgram, ChosenProgramDrawsWhatTheGeneralOneDraws) {
    Handle pic = patterned(5, 3);
    Handle big = patterned(64, 36);
    Handle cells[4] = {};
    {
        pt::Image sheet;
        sheet.width = sheet.height = 8;
        // Red climbs by 4 per pixel while blue falls by 4, so all 64 pixels differ and a sample
        // from a neighbouring cell shows. Pixel 36, the first of the bottom right cell, has red
        // 144 and blue 111.
        for (int i = 0; i < 64; ++i)
            sheet.pixels.push_back(0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i * 4));
        ASSERT_TRUE(pt::SavePng(sheet, tempPath("cells.png").c_str()));
    }
    // Cuts the 8x8 sheet into 2 by 2 cells of 4x4. A cell is only part of its texture, unlike the
    // whole pictures above.
    ASSERT_EQ(LoadDivGraph(tempPath("cells.png").c_str(), 4, 2, 2, 4, 4, cells), 0);
    Handle target = CreateRenderGraph(40, 30, 1);
    ASSERT_NE(target, -1);
    const std::string maskPath = tempPath("mask.png");
    // A grey ramp from left to right in steps of 32: column 3 is 0x606060 and column 7 is
    // 0xE0E0E0.
    ASSERT_TRUE(writePicture(maskPath.c_str(), 8, 8, [](int x, int) { return uint32_t(x * 32) * 0x010101u; }));
    Handle mask = LoadBlendMaskGraph(maskPath.c_str());
    ASSERT_NE(mask, -1);
    ASSERT_NE(pic, -1);
    ASSERT_NE(big, -1);

    struct Case {
        const char* what;
        std::function<void()> draw;
        bool plain;  // the plain program may draw it
    };
    // The lambdas capture the handles by reference and run twice each, so each one that changes
    // the filter, blend mode or target sets it back before it ends.
    const Case cases[] = {
        {"whole picture scaled, linear, at a fractional position",
         [&] { DrawGraphRotatedF(100.3f, 80.6f, 13.7, 0.0, pic, 1, 0, 0); }, true},
        {"whole picture turned and mirrored", [&] { DrawGraphRotatedF(300.5f, 200.25f, 3.3, 0.4, big, 1, 1, 0); },
         true},
        {"whole picture stretched, nearest",
         [&] {
             SetSamplingFilter(0);
             DrawGraphStretchedF(10.5f, 300.2f, 411.3f, 377.9f, pic, 1);
             SetSamplingFilter(1);
         },
         true},
        {"additive whole picture",
         [&] {
             SetBlendMode(18, 200);
             DrawGraphRotatedF(600.4f, 300.7f, 5.1, 0.0, pic, 1, 0, 0);
             SetBlendMode(17, 255);
         },
         true},
        {"white fill with opacity, shapes",
         [&] {
             SetBlendMode(17, 77);
             DrawRect(20, 20, 700, 500, GetColor(255, 255, 255), 1);
             DrawCircleSmooth(900.5f, 400.5f, 120.0f, 48, GetColor(40, 250, 90), 1);
             SetBlendMode(17, 255);
         },
         true},
        {"render target drawn to the screen",
         [&] {
             SelectDrawTarget(target);
             // Clearing within the draw gives both runs the same start; otherwise the second
             // picture would blend over the first.
             ClearDrawTarget();
             DrawGraphRotatedF(20.0f, 15.0f, 6.0, 0.2, pic, 1, 0, 0);
             SelectDrawTarget(kBackBuffer);
             DrawGraphStretchedF(100.5f, 100.5f, 1180.5f, 700.5f, target, 1);
         },
         true},
        {"atlas cell", [&] { DrawGraphRotatedF(500.5f, 500.3f, 17.0, 0.3, cells[3], 1, 0, 0); }, false},
        {"picture drawn opaque", [&] { DrawGraphRotatedF(200.5f, 600.5f, 9.0, 0.0, pic, 0, 0, 0); }, false},
        {"multiply",
         [&] {
             SetBlendMode(11, 255);
             DrawGraphRotatedF(900.5f, 200.5f, 11.0, 0.0, pic, 1, 0, 0);
             SetBlendMode(17, 255);
         },
         false},
        {"masked draw", [&] { DrawGraphWithBlendMask(50, 50, big, 1, mask, 128, 64); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The background is repainted inside the draw, so the forced run does not blend over the
        // chosen run's result.
        Result r = twice([&] {
            background();
            c.draw();
        });
        EXPECT_TRUE(samePixels(r.chosen, r.general));
        if (c.plain) {
            EXPECT_GT(r.use.plain, 0);
        } else {
            // Only the background's fill may take the plain program.
            EXPECT_GT(r.use.general, 0);
        }
    }
}

// Covers copies the platform makes itself rather than draws the caller asks for: the present into
// the window and the last step of an in-place filter.
TEST_F(DrawProgram, PresentAndFilterCopiesDrawWhatTheGeneralOneDraws) {
    Handle pic = patterned(64, 36);
    ASSERT_NE(pic, -1);
    auto scene = [&] {
        background();
        DrawGraphRotatedF(640.5f, 360.5f, 9.0, 0.3, pic, 1, 0, 0);
    };

    // The present pass, letterboxed and scaled by a fraction (linear).
    pt::ResizeWindow(1000, 700);
    // At 1000 pixels wide the 1280x720 screen is scaled by 0.78125 to a height of 562.5, leaving
    // bars above and below, so texels and window pixels do not line up.
    Result window = twice(scene, [] { return pt::ReadWindow(); });
    // Shows that the window was read and not the 1280 pixel wide back buffer.
    EXPECT_EQ(window.chosen.width, 1000);
    EXPECT_TRUE(samePixels(window.chosen, window.general));
    EXPECT_GT(window.use.plain, 0);

    // An in-place filter ends with a copy of a whole scratch texture.
    Handle target = CreateRenderGraph(64, 36, 1);
    ASSERT_NE(target, -1);
    Result filtered = twice(
        [&] {
            // The filter overwrites its own source, so the target is cleared and redrawn in each
            // run; otherwise the second run would filter a picture already filtered.
            SelectDrawTarget(target);
            ClearDrawTarget();
            DrawGraphAt(0, 0, pic, 1);
            SelectDrawTarget(kBackBuffer);
            ASSERT_EQ(ApplyGraphFilter(target, Filter::Hsb, 40, -60, 10), 0);
        },
        [&] { return pt::ReadPixels(target); });
    EXPECT_TRUE(samePixels(filtered.chosen, filtered.general));
    EXPECT_GT(filtered.use.plain, 0);
}

// Draws that change nothing, opaque fills of the whole target and opaque
// draws take shortcuts (dropped, a clear, no blending); each gives the
// pixels of the draw made as asked, on the screen, in a target with alpha
// and in an opaque one.
TEST_F(DrawProgram, ShortcutsDrawWhatTheLongWayDraws) {
    Handle pic = patterned(5, 3);
    // Has alpha 255 in each pixel, so blending it at full opacity gives the same result as writing
    // it. The patterned pictures do not have this property.
    Handle solid = picture(
        6, 4, [](int x, int y) { return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60); }, "solid.png");
    // Needs a file name of its own, because the file is loaded again below and cut into four cells
    // of 32x18.
    Handle patternedBig = patterned(64, 36, "big.png");
    Handle withAlpha = CreateRenderGraph(64, 36, 1);
    Handle opaqueTarget = CreateRenderGraph(64, 36, 0);
    Handle opaqueOther = CreateRenderGraph(64, 36, 0);
    Handle cells[4] = {};
    ASSERT_EQ(LoadDivGraph(tempPath("big.png").c_str(), 4, 2, 2, 32, 18, cells), 0);
    ASSERT_NE(pic, -1);
    ASSERT_NE(patternedBig, -1);
    ASSERT_NE(solid, -1);
    ASSERT_NE(withAlpha, -1);
    ASSERT_NE(opaqueTarget, -1);
    const int green = GetColor(20, 200, 60);

    struct Case {
        const char* what;
        std::function<void()> draw;
        // A pointer to the counter that must have risen in the chosen run, so one loop can check a
        // different shortcut for each case.
        int pt::DrawProgramUse::*shortcut;
    };
    const Case cases[] = {
        {"opaque fill of the whole screen, then a picture over it",
         [&] {
             DrawRect(0, 0, kScreenWidth, kScreenHeight, green, 1);
             DrawGraphRotatedF(300.5f, 200.5f, 20.0, 0.0, pic, 1, 0, 0);
         },
         &pt::DrawProgramUse::clears},
        {"opaque fill larger than the screen, within a clip",
         [&] {
             // The fill covers the screen but the clip does not, so a clear used in its place has
             // to leave the bands outside the clip untouched.
             SetClipRect({100, 50, 900, 610});
             DrawRect(-10, -10, kScreenWidth + 10, kScreenHeight + 10, green, 1);
             SetClipRect({0, 0, kScreenWidth, kScreenHeight});
         },
         &pt::DrawProgramUse::clears},
        {"fills of no opacity, normal, additive and multiply",
         [&] {
             // At opacity 0 none of these draws may change a pixel, in any of the three modes used
             // here.
             SetBlendMode(17, 0);
             DrawRect(0, 0, kScreenWidth, kScreenHeight, green, 1);
             DrawGraphRotatedF(300.5f, 200.5f, 20.0, 0.0, pic, 1, 0, 0);
             SetBlendMode(18, 0);
             DrawRect(10, 10, 500, 500, green, 1);
             SetBlendMode(11, 0);
             DrawGraphRotatedF(600.5f, 300.5f, 20.0, 0.0, pic, 1, 0, 0);
             SetBlendMode(17, 255);
         },
         &pt::DrawProgramUse::dropped},
        {"opaque picture scaled, linear, at a fractional position",
         [&] { DrawGraphRotatedF(640.3f, 360.6f, 37.7, 0.0, solid, 1, 0, 0); }, &pt::DrawProgramUse::unblended},
        {"tinted opaque picture turned",
         [&] {
             SetDrawTint(200, 120, 40);
             DrawGraphRotatedF(640.3f, 360.6f, 30.0, 0.7, solid, 1, 0, 0);
             SetDrawTint(255, 255, 255);
         },
         &pt::DrawProgramUse::unblended},
        {"picture with alpha drawn opaque", [&] { DrawGraphRotatedF(200.5f, 600.5f, 9.0, 0.0, pic, 0, 0, 0); },
         &pt::DrawProgramUse::unblended},
        {"opaque fill and picture in a target with alpha, drawn to the screen",
         [&] {
             SelectDrawTarget(withAlpha);
             ClearDrawTarget();
             DrawRect(0, 0, 64, 36, green, 1);
             DrawGraphRotatedF(20.0f, 15.0f, 3.0, 0.2, pic, 1, 0, 0);
             DrawGraphRotatedF(40.0f, 25.0f, 2.0, 0.0, solid, 1, 0, 0);
             SelectDrawTarget(kBackBuffer);
             // Drawing the target back at 180 of 255 lets the bands show through, so a wrong alpha
             // inside the target changes the screen too.
             SetBlendMode(17, 180);
             DrawGraphStretchedF(100.5f, 100.5f, 1180.5f, 700.5f, withAlpha, 1);
             SetBlendMode(17, 255);
         },
         &pt::DrawProgramUse::clears},
        {"opaque fill and picture in an opaque target, drawn to the screen",
         [&] {
             SelectDrawTarget(opaqueTarget);
             ClearDrawTarget();
             DrawRect(0, 0, 64, 36, green, 1);
             DrawGraphRotatedF(40.0f, 25.0f, 2.0, 0.0, solid, 1, 0, 0);
             DrawGraphRotatedF(20.0f, 15.0f, 3.0, 0.2, pic, 1, 0, 0);
             SelectDrawTarget(kBackBuffer);
             SetBlendMode(17, 180);
             DrawGraphStretchedF(100.5f, 100.5f, 1180.5f, 700.5f, opaqueTarget, 1);
             SetBlendMode(17, 255);
         },
         &pt::DrawProgramUse::unblended},
        {"pictures placed one texel to one pixel, linear: whole, mirrored both ways, an atlas cell, clipped",
         [&] {
             DrawGraphAt(101, 57, pic, 1);
             DrawGraphRotated(300, 200, 1.0, 0.0, patternedBig, 1, 1, 0);
             DrawGraphRotated(500, 201, 1.0, 0.0, patternedBig, 1, 0, 1);
             DrawGraphRotated(700, 300, 1.0, 0.0, cells[1], 1, 1, 1);
             SetBlendMode(18, 150);
             // Hangs over the left and bottom edges: of the 64x36 picture, columns 20 to 63 and
             // rows 0 to 29 stay visible.
             DrawGraphAt(-20, 690, patternedBig, 1);
             SetBlendMode(17, 255);
             // With the picture placed at (890, 390), this clip shows its columns 10 to 40 and
             // rows 10 to 30.
             SetClipRect({900, 400, 931, 421});
             DrawGraphAt(890, 390, patternedBig, 0);
             SetClipRect({0, 0, kScreenWidth, kScreenHeight});
             // Half a pixel off, or a hair larger: linear sampling blends.
             DrawGraphRotatedF(900.0f, 100.0f, 1.0, 0.0, patternedBig, 1, 0, 0);
             // 64 pixels wide for 64 columns, but 36.5 high for 36 rows, so nearest sampling would
             // give other pixels than linear.
             DrawGraphStretchedF(1000.0f, 100.0f, 1064.0f, 136.5f, patternedBig, 1);
         },
         &pt::DrawProgramUse::nearest},
        {"target with alpha filled opaque, then its alpha written by an unblended draw, drawn to the screen",
         [&] {
             SelectDrawTarget(withAlpha);
             ClearDrawTarget();
             DrawRect(0, 0, 64, 36, green, 1);
             // The fill left the target opaque; mode 0 now writes the picture's own alpha into it.
             // Treating the target as still opaque would show in the two draws to the screen
             // below.
             SetBlendMode(0, 255);
             DrawGraphAt(10, 5, pic, 1);
             SetBlendMode(17, 255);
             SelectDrawTarget(kBackBuffer);
             DrawGraphAt(100, 100, withAlpha, 1);
             DrawGraphStretchedF(200.5f, 100.5f, 700.5f, 400.5f, withAlpha, 1);
         },
         &pt::DrawProgramUse::clears},
        {"target with alpha filled opaque, then filtered from a picture with alpha, drawn to the screen",
         [&] {
             SelectDrawTarget(withAlpha);
             ClearDrawTarget();
             DrawRect(0, 0, 64, 36, green, 1);
             SelectDrawTarget(kBackBuffer);
             // The same change of alpha as in the case above, but made by a filter that writes the
             // target instead of by a draw.
             ASSERT_EQ(ApplyGraphFilterCopy(patternedBig, withAlpha, Filter::Hsb, 30, 0, 0), 0);
             DrawGraphAt(100, 100, withAlpha, 1);
             DrawGraphStretchedF(200.5f, 100.5f, 700.5f, 400.5f, withAlpha, 1);
         },
         &pt::DrawProgramUse::clears},
        {"opaque picture and target placed one to one: copied, also clipped and from a sub-rectangle",
         [&] {
             SelectDrawTarget(opaqueTarget);
             ClearDrawTarget();
             DrawGraphAt(0, 0, patternedBig, 1);
             SelectDrawTarget(kBackBuffer);
             DrawGraphAt(100, 50, opaqueTarget, 1);
             DrawGraphRotated(400, 300, 1.0, 0.0, opaqueTarget, 0);
             // The target is placed at (990, 590), so a copy has to begin at its texel (10, 10)
             // and take 30 by 20 texels.
             SetClipRect({1000, 600, 1030, 620});
             DrawGraphAt(990, 590, opaqueTarget, 1);
             SetClipRect({0, 0, kScreenWidth, kScreenHeight});
             DrawSubGraphRotatedPivot(600, 500, 10, 5, 20, 12, 0, 0, 1.0, 0.0, opaqueTarget, 1);
             DrawGraphAt(700, 50, solid, 1);
             // Takes the inner 4x2 texels of the 6x4 picture, so a copy that ignores the source
             // offset shows its border.
             DrawSubGraphRotatedPivot(700, 80, 1, 1, 4, 2, 0, 0, 1.0, 0.0, solid, 1);
             // Tinted, mirrored or twice the size: drawn, not copied.
             SetDrawTint(200, 120, 40);
             DrawGraphAt(720, 50, solid, 1);
             SetDrawTint(255, 255, 255);
             DrawGraphRotated(800, 300, 1.0, 0.0, opaqueTarget, 1, 1, 0);
             DrawGraphStretchedF(900.0f, 400.0f, 1028.0f, 472.0f, opaqueTarget, 1);
         },
         &pt::DrawProgramUse::copies},
        {"target with alpha filled opaque, then blended into, drawn to the screen: unblended and copied",
         [&] {
             SelectDrawTarget(withAlpha);
             ClearDrawTarget();
             // Reaches past each edge of the 64x36 target, so the opaque picture covers it whole
             // and takes the part of a fill.
             DrawGraphStretchedF(-2.0f, -1.0f, 66.0f, 37.0f, solid, 1);
             // Three blended draws follow, normal, additive and multiply. The target has to stay
             // opaque through them for the unblended draw and the copy at the end to be right.
             SetBlendMode(17, 120);
             DrawGraphRotatedF(20.0f, 15.0f, 3.0, 0.2, pic, 1, 0, 0);
             SetBlendMode(18, 200);
             DrawGraphAt(3, 4, pic, 1);
             SetBlendMode(11, 255);
             DrawGraphAt(30, 10, pic, 1);
             SetBlendMode(17, 255);
             SelectDrawTarget(kBackBuffer);
             DrawGraphStretchedF(100.5f, 100.5f, 1180.5f, 700.5f, withAlpha, 1);
             DrawGraphAt(20, 20, withAlpha, 1);
         },
         &pt::DrawProgramUse::copies},
        {"opaque targets blurred in place, blurred into another or given the screen, drawn one to one: copied",
         [&] {
             SelectDrawTarget(opaqueTarget);
             ClearDrawTarget();
             DrawGraphAt(0, 0, patternedBig, 1);
             DrawGraphRotatedF(20.0f, 15.0f, 3.0, 0.2, pic, 1, 0, 0);
             SelectDrawTarget(kBackBuffer);
             ASSERT_EQ(ApplyGraphFilter(opaqueTarget, Filter::Gauss, 16, 400), 0);
             ASSERT_EQ(ApplyGraphFilterCopy(opaqueTarget, opaqueOther, Filter::Gauss, 8, 150), 0);
             DrawGraphAt(100, 50, opaqueTarget, 1);
             DrawGraphAt(300, 50, opaqueOther, 1);
             // The rectangle from (90, 40) to (154, 76) is 64x36, the size of the target, and
             // takes in part of the picture just drawn at (100, 50).
             ASSERT_EQ(CopyDrawTargetToGraph(90, 40, 154, 76, opaqueOther), 0);
             DrawGraphAt(500, 50, opaqueOther, 1);
             // Filtered from a picture with alpha: its alpha comes along.
             ASSERT_EQ(ApplyGraphFilterCopy(pic, opaqueOther, Filter::Hsb, 30, 0, 0), 0);
             DrawGraphAt(700, 50, opaqueOther, 1);
         },
         &pt::DrawProgramUse::copies},
        {"translucent and additive shapes over pictures",
         [&] {
             DrawGraphRotatedF(300.5f, 200.5f, 20.0, 0.0, pic, 1, 0, 0);
             SetBlendMode(17, 120);
             DrawRect(100, 100, 700, 500, GetColor(200, 40, 90), 1);
             SetBlendMode(18, 90);
             DrawRect(250, 150, 900, 650, GetColor(30, 140, 220), 1);
             SetBlendMode(17, 255);
         },
         &pt::DrawProgramUse::plain},
        {"clears of a whole target replaced by a later clear, covered by an opaque draw, or drawn first",
         [&] {
             SelectDrawTarget(opaqueTarget);
             ClearDrawTarget();
             // Covers the clear just before it, and is itself covered by the opaque picture drawn
             // next, which reaches one pixel past each edge.
             DrawRect(0, 0, 64, 36, green, 1);
             DrawGraphStretchedF(-1.0f, -1.0f, 65.0f, 37.0f, solid, 1);
             DrawGraphAt(3, 3, pic, 1);
             SelectDrawTarget(withAlpha);
             // Here the order is turned round: the fill is wiped by the clear that follows, so no
             // green may remain under the picture.
             DrawRect(0, 0, 64, 36, green, 1);
             ClearDrawTarget();
             DrawGraphAt(10, 5, pic, 1);
             SelectDrawTarget(kBackBuffer);
             DrawGraphStretchedF(100.5f, 100.5f, 400.5f, 300.5f, opaqueTarget, 1);
             DrawGraphStretchedF(500.5f, 100.5f, 800.5f, 300.5f, withAlpha, 1);
             // A target drawn into itself over a clear samples the clear.
             SelectDrawTarget(opaqueTarget);
             ClearDrawTarget();
             // The target is source and destination at once, so its pending clear has to take
             // effect before it is sampled and cannot be skipped as covered.
             DrawGraphStretchedF(0.0f, 0.0f, 64.0f, 36.0f, opaqueTarget, 1);
             SelectDrawTarget(kBackBuffer);
             DrawGraphStretchedF(100.5f, 400.5f, 400.5f, 600.5f, opaqueTarget, 1);
             // A clear with nothing drawn after it before the next target.
             SelectDrawTarget(withAlpha);
             // No draw follows in this target, yet it is sampled below, so the clear has to be
             // carried out when the target changes.
             ClearDrawTarget();
             SelectDrawTarget(kBackBuffer);
             DrawGraphStretchedF(500.5f, 400.5f, 800.5f, 600.5f, withAlpha, 1);
             // The clear of the whole screen, then a draw within a clip.
             ClearDrawTarget();
             // The clip is only 300x200 pixels, so the draw in it cannot stand in for the clear,
             // which must still reach the rest of the screen.
             SetClipRect({900, 100, 1200, 300});
             DrawGraphRotatedF(1000.5f, 200.5f, 9.0, 0.0, pic, 1, 0, 0);
             SetClipRect({0, 0, kScreenWidth, kScreenHeight});
         },
         &pt::DrawProgramUse::coveredClears},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = twice([&] {
            background();
            c.draw();
        });
        EXPECT_TRUE(samePixels(r.chosen, r.general));
        // Without this the case could pass with the shortcut never taken, as both runs would then
        // go the long way.
        EXPECT_GT(r.use.*c.shortcut, 0);
        // The targets themselves, alpha included.
        for (Handle t : {withAlpha, opaqueTarget}) {
            // Runs each case again with a target selected at the start, because a wrong alpha may
            // not be visible in the back buffer.
            Result inTarget = twice(
                [&] {
                    SelectDrawTarget(t);
                    ClearDrawTarget();
                    // A case that selects its own target leaves this one, and t then holds
                    // whatever the case drew into it. Only the pixels are compared here, as the
                    // shortcut may differ from the one taken on the screen.
                    c.draw();
                    SelectDrawTarget(kBackBuffer);
                },
                [&] { return pt::ReadPixels(t); });
            EXPECT_TRUE(samePixels(inTarget.chosen, inTarget.general));
        }
    }
}

}  // namespace
}  // namespace gfxtest
