/*
 * Exercises sprite loading, ownership and drawing by asking the kit what came of each call.
 * Pictures of known colours are written and loaded as sprites, then checked through their handles,
 * sizes and pixels. Where placement matters, the draw log is switched on before drawing and gives
 * the operations and arguments in call order, which pixels alone could not show.
 */
#include "engine/sprite.h"

#include <cmath>

#include "engine/file.h"
#include "support/headless_kit.h"

namespace enginetest {

using testsupport::PixelIs;
using testsupport::PixelsAre;

namespace {

using Zorel::Sprite;
namespace pt = platform::testing;

class SpriteTest : public testsupport::HeadlessKit {};

// The handle number is kept past the inner block so the kit can be asked about it twice: it still
// answers 0 once the first owner is reset, because the copy holds the handle, and -1 after the
// copy leaves scope.
TEST_F(SpriteTest, CopiesShareOneHandleReleasedByTheLastOwner) {
    ASSERT_TRUE(writePicture("sprite_share.png", 4, 3, [](int, int) { return 0xFFFFFFu; }));
    int handle = -1;
    {
        auto first = std::make_unique<Sprite>("sprite_share.png");
        EXPECT_EQ(first->width, 4);
        EXPECT_EQ(first->height, 3);
        handle = first->getHandle();
        Sprite copy = *first;
        const Sprite& same = copy;
        copy = same;  // self-assignment keeps it
        EXPECT_EQ(copy.handle.use_count(), 2);
        first.reset();
        int w = 0, h = 0;
        EXPECT_EQ(platform::GetGraphDimensions(copy.getHandle(), &w, &h), 0);
    }
    int w = 0, h = 0;
    EXPECT_EQ(platform::GetGraphDimensions(handle, &w, &h), -1);
}

TEST_F(SpriteTest, MissingFileGivesAHandleOfMinusOneThatDrawsNothing) {
    Sprite missing("no_such_sprite.png");
    EXPECT_EQ(missing.getHandle(), -1);
    EXPECT_EQ(missing.width, 0);
    // Nothing is expected of this draw or of the one on the empty sprite below; the test passes if
    // both calls return.
    missing.drawRota(10, 10, 1.0f, 0.0f, false);
    Sprite empty;
    EXPECT_TRUE(empty.empty());
    empty.draw(0, 0, 1.0f, 0.0f, false);
}

TEST_F(SpriteTest, RenderTargetLeavesAsynchronousLoadingOn) {
    // Both switches start off, so finding them on afterwards shows that creating the target set
    // them.
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    Sprite target(64, 32, true);
    EXPECT_EQ(target.width, 64);
    EXPECT_NE(target.getHandle(), -1);
    EXPECT_TRUE(Zorel::loaderOptions().asyncLoadMirror);
    EXPECT_EQ(platform::GetAsyncLoading(), 1);
}

TEST_F(SpriteTest, DividedSpritesHaveTheirOwnHandles) {
    // Each 24-pixel column of the 192-pixel strip gets its own blue: x from 72 to 95 gives 3 * 30
    // = 90, or 0x5A.
    ASSERT_TRUE(writePicture("sprite_fav.png", 192, 24, [](int x, int) { return uint32_t(x / 24 * 30); }));
    Sprite cells[8];
    Zorel::loadDivSprites("sprite_fav.png", 8, 8, 1, 24, 24, cells);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cells[i].width, 24);
        EXPECT_EQ(cells[i].height, 24);
        for (int j = 0; j < i; ++j) EXPECT_NE(cells[i].getHandle(), cells[j].getHandle());
    }
    auto pixels = pt::ReadPixels(cells[3].getHandle());
    EXPECT_TRUE(PixelIs(pixels, 5, 5, 0xFF00005A));  // cell 3: blue 90
}

TEST_F(SpriteTest, SetDrawBlendZeroMeansPremultipliedAlphaAtFull) {
    int mode = 0, param = 0;
    // A different mode goes in first, so the 17 and 255 read later can come only from the call
    // with 0.
    Zorel::setDrawBlend(18, 128);
    platform::GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, 18);
    EXPECT_EQ(param, 128);
    Zorel::setDrawBlend(0, 0);
    platform::GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, 17);
    EXPECT_EQ(param, 255);
}

TEST_F(SpriteTest, NineSlicePlacesCornersEdgesAndCentreInOrder) {
    // Nine 16 x 16 pieces, piece i coloured 0x10 * (i + 1) in red.
    Sprite pieces[9];
    for (int i = 0; i < 9; ++i) {
        const std::string path = "nine_" + std::to_string(i) + ".png";
        ASSERT_TRUE(writePicture(path.c_str(), 16, 16, [i](int, int) { return uint32_t(0x10 * (i + 1)) << 16; }));
        pieces[i] = Sprite(path.c_str());
    }
    Sprite target(400, 200, false);
    Zorel::setDrawTarget(target);
    pt::EnableDrawLog(true);
    Zorel::drawNineSlice(pieces, 100, 50, 200, 100);
    const auto& log = pt::DrawLog();
    ASSERT_EQ(log.size(), 9u);
    const char* ops[9] = {"DrawGraphRotatedPivot", "DrawGraphRotatedPivot", "DrawGraphRotatedPivot",
                          "DrawGraphRotatedPivot", "DrawGraphQuad",         "DrawGraphQuad",
                          "DrawGraphQuad",         "DrawGraphQuad",         "DrawGraphQuad"};
    // Pieces are numbered row by row, so the draw order is the four corners, the four edges, then
    // the centre.
    const int piece[9] = {0, 2, 6, 8, 1, 3, 5, 7, 4};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(log[i].op, ops[i]) << i;
        EXPECT_EQ(log[i].image, pieces[piece[i]].getHandle()) << i;
    }
    // Entry 3 is the bottom-right corner piece: 100 + 200 - 16 = 284 across and 50 + 100 - 16 =
    // 134 down.
    EXPECT_EQ(log[3].args[0], 284);
    EXPECT_EQ(log[3].args[1], 134);
    // The centre's four points run clockwise from the top left, inset by one 16-pixel piece: 100 +
    // 16 = 116 and 50 + 16 = 66.
    const std::vector<double> centre(log[8].args.begin(), log[8].args.begin() + 8);
    EXPECT_EQ(centre, (std::vector<double>{116, 66, 284, 66, 284, 134, 116, 134}));

    auto p = pt::ReadPixels(target.getHandle());
    // Samples sit in pairs on either side of a boundary: 299 is the last column inside the frame
    // and 300 the first outside, while (283, 133) is the last centre pixel before the corner piece
    // at (284, 134).
    EXPECT_TRUE(PixelsAre(p, {
                                 {100, 50, 0xFF100000},
                                 {99, 50, 0xFF000000},
                                 {284, 134, 0xFF900000},
                                 {299, 149, 0xFF900000},
                                 {300, 149, 0xFF000000},
                                 {200, 60, 0xFF200000},  // top edge
                                 {116, 66, 0xFF500000},  // centre
                                 {283, 133, 0xFF500000},
                                 {110, 100, 0xFF400000},  // left edge
                             }));
}

TEST_F(SpriteTest, FloorSquareLiesBelowTheHorizon) {
    ASSERT_TRUE(writePicture("floor.png", 8, 8, [](int, int) { return 0xFFFFFFu; }));
    Sprite floor("floor.png");
    Zorel::drawFloorQuad(floor.getHandle(), 640, 200, 640, 1024);
    auto p = pt::ReadPixels(platform::kBackBuffer);
    EXPECT_TRUE(PixelIs(p, 640, 600, 0xFFFFFFFF));
    // Row 380 is below the window's middle row, 360, yet still shows background, so the floor has
    // to begin further down.
    EXPECT_TRUE(PixelIs(p, 640, 380, 0xFF000000));
    // A point at depth 0 projects onto the same x and y, so world units there equal screen pixels.
    platform::Vec3 onPlane = Zorel::worldToScreen(100, 360, 0);
    EXPECT_NEAR(onPlane.x, 100, 1e-2);
    EXPECT_NEAR(onPlane.y, 360, 1e-2);
    EXPECT_EQ(Zorel::getWindowCenterX(), 640);
    EXPECT_EQ(Zorel::getWindowCenterY(), 360);
}

TEST_F(SpriteTest, DrawsPassTheirPlacementToTheKit) {
    ASSERT_TRUE(writePicture("draws.png", 8, 4, [](int, int) { return 0xFFFFFFu; }));
    Sprite s("draws.png");
    pt::EnableDrawLog(true);
    // All three draws pass true as their last argument, so the differing mirror values in the log
    // come from the methods themselves.
    s.draw(1, 2, 1.0f, 0.5f, true);
    s.drawRota(3, 4, 2.0f, 0.0f, true);
    s.drawRect(5, 6, 1, 1, 2, 2, 1.0f, 0.0f, true);
    const auto& log = pt::DrawLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].op, "DrawGraphRotatedPivot");
    EXPECT_EQ(log[0].args.back(), 0);  // top-left draws never mirror
    EXPECT_EQ(log[1].op, "DrawGraphRotated");
    EXPECT_EQ(log[1].args[5], 1);  // centred draws mirror left-right
    EXPECT_EQ(log[2].op, "DrawSubGraphRotatedPivot");
    EXPECT_EQ(log[2].args[11], 0);
}

}  // namespace
}  // namespace enginetest
