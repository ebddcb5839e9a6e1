// Pixel semantics of the drawing operations, read back on the headless GL.
#include <cmath>

#include "support/headless_kit.h"

namespace gfxtest {

namespace pt = platform::testing;
using testsupport::PixelIs;
using testsupport::PixelsAre;

// Fixture for tests that draw on the back buffer or on a render graph and then compare single
// pixels from ReadPixels. Expected colours are 0xAARRGGBB. Rectangles are given by edges whose
// right and bottom are exclusive, so many checks come in pairs: the last pixel inside and the
// first one outside.
class Gfx : public testsupport::HeadlessKit {};

namespace {

using namespace platform;

TEST_F(Gfx, BlendModesOverKnownBackgrounds) {
    struct Case {
        const char* what;
        uint32_t background;  // opaque rgb
        uint32_t picture;     // straight argb
        int mode, param;
        uint32_t expected;
    };
    // Opacity works as param / 255 on top of the picture's own alpha. White at alpha 128 with
    // param 128 over black gives 255 x 128/255 x 128/255 = 64, or 40 hex. Mode 18 adds and
    // saturates: C8 + 64 is 300, held at FF. Mode 11 multiplies: C8 x 80 / FF is 100, or 64 hex;
    // at half opacity black takes 200 down about halfway, again to 64 hex.
    const Case cases[] = {
        {"half-opaque white, 17 at 128, over black", 0x000000, 0x80FFFFFF, 17, 128, 0xFF404040},
        {"opaque grey, 17 at 255 replaces", 0x102030, 0xFF808080, 17, 255, 0xFF808080},
        {"additive saturates", 0xC86400, 0xFF646464, 18, 255, 0xFFFFC864},
        {"additive at half opacity", 0x000000, 0xFFC8C8C8, 18, 128, 0xFF646464},
        {"multiply", 0xC86432, 0xFF80FF00, 11, 255, 0xFF646400},
        {"multiply at half opacity", 0xC8C8C8, 0xFF000000, 11, 128, 0xFF646464},
        {"opacity clamped above 255", 0x000000, 0xFFFFFFFF, 17, 256, 0xFFFFFFFF},
        {"opacity clamped below 0", 0x000000, 0xFFFFFFFF, 17, -5, 0xFF000000},
        {"unknown mode draws as 17", 0x000000, 0x80FFFFFF, 5, 255, 0xFF808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle image = solid(4, 4, c.picture);
        ASSERT_NE(image, -1);
        fill((c.background >> 16) & 255, (c.background >> 8) & 255, c.background & 255);
        // Set after the fill, so that the case's mode applies to the picture and not to the
        // background; the end of the pass puts 17 at 255 back for the next fill.
        SetBlendMode(c.mode, c.param);
        EXPECT_EQ(DrawGraphAt(10, 10, image, 1), 0);
        auto pixels = pt::ReadPixels(kBackBuffer);
        EXPECT_TRUE(PixelIs(pixels, 11, 11, c.expected));
        EXPECT_TRUE(PixelIs(pixels, 20, 20, 0xFF000000 | c.background));
        SetBlendMode(17, 255);
        DeleteGraph(image);
    }
}

TEST_F(Gfx, GetBlendModeReportsTheModeSetWithClampedParameter) {
    SetBlendMode(18, 300);
    int mode = 0, param = 0;
    GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, 18);
    EXPECT_EQ(param, 255);
}

TEST_F(Gfx, TintMultipliesImagesButNotShapes) {
    Handle white = solid(2, 2, 0xFFFFFFFF);
    // White times (255, 0, 128) gives FF0080 for the picture, while the rectangle drawn under the
    // same tint keeps its full green.
    SetDrawTint(255, 0, 128);
    DrawGraphAt(0, 0, white, 1);
    DrawRect(4, 0, 6, 2, GetColor(0, 255, 0), 1);
    SetDrawTint(255, 255, 255);
    auto pixels = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelIs(pixels, 1, 1, 0xFFFF0080));
    EXPECT_TRUE(PixelIs(pixels, 5, 1, 0xFF00FF00));
    int r, g, b;
    GetDrawTint(&r, &g, &b);
    // With channels up to 255, a sum of 765 means that all three are back at full.
    EXPECT_EQ(r + g + b, 765);
}

TEST_F(Gfx, TransparentFlagOffDrawsThePictureOpaque) {
    Handle image = solid(2, 2, 0x80FF0000);  // stored as (128, 0, 0, 128)
    fill(0, 0, 255);
    // With the flag off the stored colour is written as opaque, so the half-opaque red shows as
    // 800000 with no blue in it. With the flag on, the stored red 128 is added to the blue that
    // alpha 128 lets through: 255 - 128 = 127, or 7F.
    DrawGraphAt(0, 0, image, 0);
    DrawGraphAt(4, 0, image, 1);
    auto pixels = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelIs(pixels, 0, 0, 0xFF800000));
    EXPECT_TRUE(PixelIs(pixels, 4, 0, 0xFF80007F));
}

TEST_F(Gfx, ClipRectLimitsDrawsAndTargetSelectionResetsIt) {
    Handle target = CreateRenderGraph(64, 64, 0);
    ASSERT_NE(target, -1);
    SelectDrawTarget(target);
    // The right and bottom edges are exclusive: this covers columns 10 to 19 and rows 10 to 29.
    SetClipRect({10, 10, 20, 30});
    DrawRect(0, 0, 64, 64, GetColor(255, 0, 0), 1);
    SelectDrawTarget(target);  // clip back to the whole target
    DrawRect(40, 40, 50, 50, GetColor(0, 255, 0), 1);
    auto pixels = pt::ReadPixels(target);
    EXPECT_TRUE(PixelsAre(pixels, {
                                      {10, 10, 0xFFFF0000},
                                      {19, 29, 0xFFFF0000},
                                      {9, 10, 0xFF000000},
                                      {20, 10, 0xFF000000},
                                      {10, 30, 0xFF000000},
                                      {45, 45, 0xFF00FF00},
                                  }));
}

TEST_F(Gfx, ClearingTheTargetIgnoresTheClipOfEarlierAndLaterDraws) {
    Handle target = CreateRenderGraph(64, 64, 0);
    ASSERT_NE(target, -1);
    SelectDrawTarget(target);
    DrawRect(0, 0, 64, 64, GetColor(255, 0, 0), 1);
    SetClipRect({10, 10, 20, 20});
    DrawRect(0, 0, 64, 64, GetColor(0, 0, 255), 1);
    // The clear comes while the clip covers 10 to 19, yet (5, 5) and (30, 30) must turn black too.
    // It also has to keep its place in the order: the blue drawn before it is gone at (15, 15),
    // while the white drawn after it under the same clip survives at (12, 12).
    ClearDrawTarget();
    DrawRect(12, 12, 14, 14, GetColor(255, 255, 255), 1);
    SetClipRect({0, 0, 64, 64});
    DrawRect(40, 40, 50, 50, GetColor(0, 255, 0), 1);
    auto pixels = pt::ReadPixels(target);
    EXPECT_TRUE(PixelsAre(pixels, {
                                      {5, 5, 0xFF000000},
                                      {15, 15, 0xFF000000},
                                      {12, 12, 0xFFFFFFFF},
                                      {30, 30, 0xFF000000},
                                      {45, 45, 0xFF00FF00},
                                  }));
}

TEST_F(Gfx, RectFillAndOutlineCoverExactPixels) {
    DrawRect(20, 10, 10, 20, GetColor(255, 255, 255), 1);  // corners normalised
    // The outline stays inside the same exclusive edges as a fill: its lines are columns 40 and 49
    // and rows 10 and 19.
    DrawRect(40, 10, 50, 20, GetColor(255, 255, 255), 0);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {10, 10, 0xFFFFFFFF},
                                 {19, 19, 0xFFFFFFFF},
                                 {20, 19, 0xFF000000},
                                 {19, 20, 0xFF000000},
                                 {40, 10, 0xFFFFFFFF},
                                 {49, 19, 0xFFFFFFFF},
                                 {45, 19, 0xFFFFFFFF},
                                 {45, 15, 0xFF000000},
                                 {50, 15, 0xFF000000},
                             }));
}

TEST_F(Gfx, LinesCirclesAndQuadsReachTheirPixels) {
    const int white = GetColor(255, 255, 255);
    DrawLineSegment(10, 50, 30, 50, white, 1);
    // A width of 4 around y = 60.5 spans 58.5 to 62.5, so rows 59 to 61 are fully covered and can
    // be compared with pure white.
    DrawLineSegmentAA(10.0f, 60.5f, 30.0f, 60.5f, white, 4.0f);
    DrawCircleSmooth(100.0f, 100.0f, 8.0f, 16, white, 1);
    // The corners form a diamond around (210, 100). The point (201, 91) is inside its bounding box
    // but outside the shape, so a plain rectangle would fail.
    DrawQuadShape(200, 100, 210, 90, 220, 100, 210, 110, white, 1);
    DrawQuadShapeAA(300, 100, 310, 90, 320, 100, 310, 110, white, 1);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {20, 50, 0xFFFFFFFF},
                                 {20, 49, 0xFF000000},
                                 {20, 51, 0xFF000000},
                                 {20, 59, 0xFFFFFFFF},
                                 {20, 61, 0xFFFFFFFF},
                                 {100, 100, 0xFFFFFFFF},
                                 {100, 115, 0xFF000000},
                                 {210, 100, 0xFFFFFFFF},
                                 {201, 91, 0xFF000000},
                                 {310, 100, 0xFFFFFFFF},
                             }));
}

// Outlines cover a band along the edge and leave the inside as it was;
// filled smooth rectangles take their corners in either order.
TEST_F(Gfx, SmoothAndQuadOutlinesLeaveTheirInsideUntouched) {
    const int white = GetColor(255, 255, 255);
    // The band lies inside the rectangle here, on columns 100 to 103, so 97 and 106 stay black.
    DrawRectAA(100.0f, 100.0f, 160.0f, 140.0f, white, 0, 4.0f);
    DrawRectAA(200.0f, 140.0f, 180.0f, 100.0f, white, 1);
    DrawQuadShape(300, 100, 340, 100, 340, 140, 300, 140, white, 0);
    // Unlike the rectangle's, this band is centred on the edge: the left one spans 398 to 402,
    // which leaves 395 black.
    DrawQuadShapeAA(400.0f, 100.0f, 440.0f, 100.0f, 440.0f, 140.0f, 400.0f, 140.0f, white, 0, 4.0f);
    DrawCircleSmooth(520.0f, 120.0f, 15.0f, 64, white, 0, 4.0f);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 // the smooth outline: 4 pixels wide inside the rectangle
                                 {101, 120, 0xFFFFFFFF},
                                 {103, 120, 0xFFFFFFFF},
                                 {130, 102, 0xFFFFFFFF},
                                 {130, 120, 0xFF000000},
                                 {106, 120, 0xFF000000},
                                 {97, 120, 0xFF000000},
                                 // the filled one, corners swapped
                                 {181, 101, 0xFFFFFFFF},
                                 {198, 138, 0xFFFFFFFF},
                                 {202, 120, 0xFF000000},
                                 // the one-pixel quad outline
                                 {320, 120, 0xFF000000},
                                 {302, 120, 0xFF000000},
                                 {298, 120, 0xFF000000},
                                 // the smooth quad outline, centred on its edges
                                 {400, 120, 0xFFFFFFFF},
                                 {440, 120, 0xFFFFFFFF},
                                 {420, 120, 0xFF000000},
                                 {395, 120, 0xFF000000},
                                 // the circle's ring
                                 {535, 120, 0xFFFFFFFF},
                                 {520, 105, 0xFFFFFFFF},
                                 {520, 120, 0xFF000000},
                                 {540, 120, 0xFF000000},
                             }));
    // The edge at y = 100 lies on the border of rows 99 and 100, and either may receive the line.
    // Combining both pixels with OR gives white if one of them is white, and opaque black if
    // neither was drawn.
    const uint32_t quadEdge = p.at(320, 99) | p.at(320, 100);  // the edge falls between two rows
    EXPECT_EQ(quadEdge, 0xFFFFFFFFu);
}

TEST_F(Gfx, PivotRotationByQuarterTurnIsClockwise) {
    // 4 x 2 picture: red top-left texel, blue elsewhere.
    Handle image = picture(4, 2, [](int x, int y) { return x == 0 && y == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    // The picture's corner (0, 0) is pinned at (100, 100). After a clockwise quarter turn its x
    // axis points down and its y axis left, so texel (x, y) lands on (99 - y, 100 + x): red on
    // (99, 100), texel (0, 1) on (98, 100) and texel (3, 0) on (99, 103).
    DrawGraphRotatedPivot(100, 100, 0, 0, 1.0, M_PI / 2, image, 1);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {99, 100, 0xFFFF0000},
                                 {98, 100, 0xFF0000FF},
                                 {99, 103, 0xFF0000FF},
                                 {99, 104, 0xFF000000},
                                 {100, 100, 0xFF000000},
                             }));
}

TEST_F(Gfx, CentredDrawsPlaceAndMirrorThePicture) {
    Handle image = picture(4, 2, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
    // Filter 0 keeps texel colours unmixed when scaling, so at scale 2 red fills columns 296 and
    // 297 and the pixels next to the colour change can be compared exactly.
    SetSamplingFilter(0);
    DrawGraphRotated(100, 100, 1.0, 0.0, image, 1);        // top-left at (98, 99)
    DrawGraphRotated(200, 100, 1.0, 0.0, image, 1, 1, 0);  // mirrored: red on the right
    DrawGraphRotated(300, 100, 2.0, 0.0, image, 1);        // 8 x 4 around (300, 100)
    DrawGraphStretchedF(400.0f, 100.0f, 408.0f, 101.0f, image, 1);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {98, 99, 0xFFFF0000},
                                 {99, 99, 0xFF00FF00},
                                 {97, 99, 0xFF000000},
                                 {101, 100, 0xFF00FF00},
                                 {201, 99, 0xFFFF0000},
                                 {198, 99, 0xFF00FF00},
                                 {296, 98, 0xFFFF0000},
                                 {297, 101, 0xFFFF0000},
                                 {303, 101, 0xFF00FF00},
                                 {401, 100, 0xFFFF0000},
                                 {402, 100, 0xFF00FF00},
                             }));
}

TEST_F(Gfx, SubRectangleDrawsStayInsideTheirSourceUnderBilinear) {
    // Left half red, right half green; drawing only the left half scaled up
    // must never pick up green at its edge.
    Handle image = picture(8, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    SetSamplingFilter(1);
    // At scale 8 the left half covers columns 0 to 31. The centre of column 31 falls at 31.5 / 8 =
    // 3.94 in the picture, beyond the centre of texel 3 at 3.5, so without a limit at the source
    // edge bilinear filtering would mix in almost half of the green texel 4.
    DrawSubGraphRotatedPivot(0, 0, 0, 0, 4, 8, 0, 0, 8.0, 0.0, image, 1);
    // A source rectangle of zero width is refused with -1.
    EXPECT_EQ(DrawSubGraphRotatedPivot(100, 0, 0, 0, 0, 8, 0, 0, 1.0, 0.0, image, 1), -1);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelIs(p, 31, 10, 0xFFFF0000));
    EXPECT_TRUE(PixelIs(p, 32, 10, 0xFF000000));
}

TEST_F(Gfx, DrawingATargetIntoItselfUsesItsOldPixels) {
    Handle target = CreateRenderGraph(16, 16, 1);
    SelectDrawTarget(target);
    DrawRect(0, 0, 8, 16, GetColor(255, 0, 0), 1);
    // The target is both source and destination. Its red left half must already be there when it
    // is read, and lands on columns 8 to 15, so (12, 4) takes its colour from (4, 4). The copy's
    // right half falls outside the target.
    DrawGraphAt(8, 0, target, 1);
    auto p = pt::ReadPixels(target);
    EXPECT_TRUE(PixelIs(p, 12, 4, 0xFFFF0000));
    EXPECT_TRUE(PixelIs(p, 4, 4, 0xFFFF0000));
}

TEST_F(Gfx, QuadDrawStretchesOntoFourCorners) {
    Handle image = solid(2, 2, 0xFF00FF00);
    // The corners go round clockwise from the top left, and the right and bottom edges are again
    // exclusive: columns 10 to 29, rows 10 to 19.
    DrawGraphQuad(10, 10, 30, 10, 30, 20, 10, 20, image, 1);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {10, 10, 0xFF00FF00},
                                 {29, 19, 0xFF00FF00},
                                 {30, 19, 0xFF000000},
                                 {29, 20, 0xFF000000},
                             }));
}

TEST_F(Gfx, FloorPlaneAtDepthZeroMapsOneToOneWithYUp) {
    Handle image = solid(2, 2, 0xFFFFFFFF);
    Vec3 centre = WorldToScreen(640, 360, 0);
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
    // World y grows upwards and screen y downwards, so at depth 0 a y of 400 comes out at 720 -
    // 400 = 320, while x stays 700.
    Vec3 up = WorldToScreen(700, 400, 0);
    EXPECT_NEAR(up.x, 700, 1e-2);
    EXPECT_NEAR(up.y, 320, 1e-2);
    // Two triangles covering world x 100..120, y 600..620 at z = 0, moved
    // by the world matrix: screen rows 720 - 620 = 100 .. 120.
    const Vertex3D v[6] = {{0, 20, 0, 0xFFFFFFFF, 0, 0}, {20, 20, 0, 0xFFFFFFFF, 1, 0}, {0, 0, 0, 0xFFFFFFFF, 0, 1},
                           {20, 0, 0, 0xFFFFFFFF, 1, 1}, {0, 0, 0, 0xFFFFFFFF, 0, 1},   {20, 20, 0, 0xFFFFFFFF, 1, 0}};
    Mat4 m;
    MakeTranslationMatrix(&m, 100, 600, 0);
    // The world matrix stays in force for later draws, which is why the identity is put back right
    // after this one.
    SetWorldMatrix(m);
    EXPECT_EQ(DrawTexturedTriangles(v, 2, image, 0), 0);
    IdentityMatrix(&m);
    SetWorldMatrix(m);
    auto p = pt::ReadPixels(kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {101, 101, 0xFFFFFFFF},
                                 {118, 118, 0xFFFFFFFF},
                                 {122, 110, 0xFF000000},
                                 {110, 98, 0xFF000000},
                             }));
}

TEST_F(Gfx, BillboardThroughTheTalkCameraFillsTheScreenOneToOne) {
    Handle image = picture(1280, 720, [](int x, int) { return x < 640 ? 0xFFFF0000u : 0xFF0000FFu; });
    // A height of 360 seen at this distance, about 623.5, spans 30 degrees. The view reaches that
    // far above and below its centre, so at this distance one world unit covers one pixel of the
    // 720 rows. The camera is moved back from the billboard's depth of 300 by the same amount.
    const float distance = 360.0f / std::tan(30.0f * float(M_PI) / 180.0f);
    SetCameraPose({640, 360, 300 - distance}, {0, 0, 0});
    // The billboard's distance of about 623.5 has to lie between these two limits, or it would be
    // cut away.
    SetCameraClip(100, 2048);
    DrawGraphBillboard(640, 360, 300, 0.5f, 0.5f, 1280, 0, image, 0);
    ResetCamera();
    auto p = pt::ReadPixels(kBackBuffer);
    // The corner points show that the picture fills the screen. The points around the colour
    // change at 640 keep 3 pixels away, so filtering there cannot affect them.
    EXPECT_TRUE(PixelsAre(p, {
                                 {2, 2, 0xFFFF0000},
                                 {637, 700, 0xFFFF0000},
                                 {643, 10, 0xFF0000FF},
                                 {1277, 717, 0xFF0000FF},
                             }));
}

}  // namespace
}  // namespace gfxtest
