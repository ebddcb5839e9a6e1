/*
 * Checks the engine's colours, input queries, clickable areas and drawing helpers against values
 * worked out by hand. Input tests write key and mouse state straight into a FakeGameServices
 * object, which the engine reads for as long as that object lives, so it has to be created before
 * the first query. Drawing tests go through the platform kit instead and look either at its draw
 * log, for order, blend and arguments, or at pixels read back from the back buffer.
 */
#include "engine/color.h"

#include <gtest/gtest.h>

#include <numbers>

#include "engine/push_object.h"
#include "fake_game_services.h"
#include "support/headless_kit.h"
#include "platform/input.h"

namespace enginetest {

using testsupport::PixelsAre;

namespace {

namespace pt = platform::testing;

TEST(ColorTest, RgbPacksForTheKitAndKeepsFloatAndByteComponents) {
    // The packed value holds red in the highest byte: 12, 34 and 56 are 0x0C, 0x22 and 0x38,
    // giving 0x0C2238.
    Zorel::RGB c(12, 34, 56);
    EXPECT_EQ(c.colour, 0x0C2238);
    EXPECT_EQ(c.g, 34);
    EXPECT_FLOAT_EQ(c.rgba.b, float(56 / 255.0));
    EXPECT_FLOAT_EQ(c.rgba.a, 1.0f);
    // 0x80 is 128, and 128 / 255 is about 0.50196, so mid grey is slightly above one half.
    EXPECT_NEAR(Zorel::Gray.rgba.r, 0.50196, 1e-5);
    EXPECT_EQ(Zorel::Gray.colour, 0x808080);
    EXPECT_EQ(Zorel::Magenta.colour, 0xFF00FF);
    Zorel::Color copy = Zorel::Cyan;
    EXPECT_EQ(copy.b, 255);
    EXPECT_EQ(copy.r, 0);
}

TEST(InputTest, KeysAndButtonsArePushedOnlyInTheirFirstFrame) {
    Zorel::FakeGameServices services;
    auto& in = services.input();
    in.keyState[platform::key::Return] = true;
    in.keyState[platform::key::Escape] = true;
    // Escape is down in both frames and Return only in the current one. Mode 0 therefore accepts
    // Return alone, while mode 1 accepts both.
    in.prevKeyState[platform::key::Escape] = true;
    in.mouseButtons[1] = true;
    struct Case {
        int key, mode;
        bool expected;
    };
    // Mode 2 gives false even for a freshly pressed key, and the key codes 300 and -1 must read as
    // not pressed.
    const Case keys[] = {{platform::key::Return, 0, true},
                         {platform::key::Return, 1, true},
                         {platform::key::Escape, 0, false},
                         {platform::key::Escape, 1, true},
                         {platform::key::Return, 2, false},
                         {platform::key::Space, 1, false},
                         {300, 1, false},
                         {-1, 0, false}};
    for (const Case& c : keys) EXPECT_EQ(Zorel::checkKey(c.key, c.mode), c.expected) << c.key << "/" << c.mode;
    EXPECT_TRUE(Zorel::checkMouse(1, 0));
    EXPECT_FALSE(Zorel::checkMouse(0, 1));
    EXPECT_FALSE(Zorel::checkMouse(1, 2));
    EXPECT_FALSE(Zorel::checkMouse(3, 1));
    EXPECT_EQ(Zorel::getWindowWidth(), 1280);
    EXPECT_EQ(Zorel::getWindowHeight(), 720);
}

TEST(PushRectTest, LeftAndTopEdgesAreOutsideRightAndBottomInside) {
    Zorel::FakeGameServices services;
    struct Case {
        int w, mouseX;
        bool expected;
    };
    // The range is open on the left and closed on the right. Width 10 around 100 takes columns 96
    // to 105; width 11 takes 96 to 106, so an odd width puts its extra column on the right and the
    // area still spans exactly w columns.
    const Case cases[] = {{10, 95, false}, {10, 96, true}, {10, 105, true}, {10, 106, false},
                          {11, 95, false}, {11, 96, true}, {11, 106, true}, {11, 107, false}};
    for (const Case& c : cases) {
        Zorel::PushRect area(100, 50, c.w, 4);
        services.input().mouseX = c.mouseX;
        // The mouse stays on the vertical centre here, so only the x coordinate can decide the
        // result.
        services.input().mouseY = 50;
        EXPECT_EQ(area.isHover(), c.expected) << "w " << c.w << " x " << c.mouseX;
    }
    Zorel::PushRect area(100, 50, 10, 4);
    services.input().mouseX = 100;
    // The same rule holds vertically: height 4 around 50 takes rows 49 to 52.
    for (auto [y, expected] : {std::pair{48, false}, {49, true}, {52, true}, {53, false}}) {
        services.input().mouseY = y;
        EXPECT_EQ(area.isHover(), expected) << y;
    }
}

TEST(PushDiamondTest, InsideOnlyWhenTheSumIsBelowTheRadius) {
    Zorel::FakeGameServices services;
    Zorel::PushDiamond diamond(0, 0, 10);
    EXPECT_EQ(diamond.shape, 2);
    struct Case {
        int x, y;
        bool expected;
    };
    // The absolute distances are added: 3 + 6 = 9 is inside radius 10, while 4 + 6 = 10 and 0 + 10
    // = 10 lie on the edge and count as outside. The negative pair shows that the sign does not
    // matter.
    for (const Case& c :
         {Case{3, 6, true}, Case{4, 6, false}, Case{-3, -6, true}, Case{0, -10, false}, Case{0, 0, true}}) {
        services.input().mouseX = c.x;
        services.input().mouseY = c.y;
        EXPECT_EQ(diamond.isHover(), c.expected) << c.x << "," << c.y;
    }
}

TEST(PushObjectTest, ClicksNeedAFreshPressAndAnEnabledArea) {
    Zorel::FakeGameServices services;
    auto& in = services.input();
    Zorel::PushRect area(100, 100, 20, 20);
    in.mouseX = in.mouseY = 100;
    in.mouseButtons[0] = true;
    EXPECT_TRUE(area.isClicked());
    // Asking for a click also refreshes the hover flag, without a separate isHover call.
    EXPECT_TRUE(area.hovered);
    in.prevMouseButtons[0] = true;  // still held next frame
    EXPECT_FALSE(area.isClicked());

    // The press is made fresh again, so the disabled flag is the only thing left that can refuse
    // the click.
    in.prevMouseButtons[0] = false;
    area.hovered = false;
    area.disabled = true;
    EXPECT_FALSE(area.isClicked());
    EXPECT_FALSE(area.hovered);  // untouched while disabled
}

TEST(PushObjectTest, MovingHandsTheDrawCallbackOver) {
    Zorel::PushRect source(1, 2, 3, 4);
    int calls = 0;
    source.drawCallback = [&](Zorel::Sprite*, Zorel::Sprite*, int, int, bool) { ++calls; };
    Zorel::PushRect target = std::move(source);
    // The move has to empty the source's callback, while the target takes it over together with
    // the position and size.
    EXPECT_FALSE(source.drawCallback);
    ASSERT_TRUE(target.drawCallback);
    EXPECT_EQ(target.w, 3);
    EXPECT_EQ(target.y, 2);
}

// Gives the drawing tests their own suite on top of the shared headless setup.
class PushDrawTest : public testsupport::HeadlessKit {};

TEST_F(PushDrawTest, HoverGlowDrawsTwiceThenRestoresTheBlend) {
    ASSERT_TRUE(writePicture("push.png", 8, 8, [](int, int) { return 0x808080u; }));
    Zorel::Sprite picture("push.png");
    Zorel::PushRect area(50, 50, 8, 8);
    area.image = &picture;
    area.blendKind = 1;
    area.hovered = true;
    area.scale = 1.5f;
    pt::EnableDrawLog(true);
    platform::SetBlendMode(17, 200);
    area.draw(90.0f);
    // This must stay a live reference: after ClearDrawLog below, the same name is used to read the
    // entries of the second draw.
    const auto& log = pt::DrawLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].op, "DrawGraphRotated");
    EXPECT_EQ(log[0].blend, 17);
    EXPECT_EQ(log[0].args[2], 1.5);
    EXPECT_NEAR(log[0].args[3], std::numbers::pi / 2, 1e-6);  // degrees become radians
    // The glow is a second draw over the normal one, with its own blend mode and half of the
    // starting parameter: 200 becomes 100.
    EXPECT_EQ(log[1].blend, 18);
    EXPECT_EQ(log[1].param, 100);
    // The blend set before the draw has to come back unchanged, or whatever is drawn next would
    // inherit the glow's settings.
    int mode = 0, param = 0;
    platform::GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, 17);
    EXPECT_EQ(param, 200);

    pt::ClearDrawLog();
    // Starting from mode 0 takes another path: the draw uses mode 17 with 30 / 2 = 15, and the
    // blend left behind is 17 with 255 rather than the 0 and 30 set here.
    platform::SetBlendMode(0, 30);  // "engine default" afterwards
    area.hovered = false;
    area.blendKind = 2;
    area.draw(0.0f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].blend, 17);
    EXPECT_EQ(log[0].param, 15);
    platform::GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, 17);
    EXPECT_EQ(param, 255);
}

TEST_F(PushDrawTest, DisabledAndCallbackAreasDrawTheirOwnWay) {
    ASSERT_TRUE(writePicture("push_off.png", 4, 4, [](int, int) { return 0x404040u; }));
    // Both sprites come from the same file, so only their handles tell which of them was drawn.
    Zorel::Sprite normal("push_off.png"), off("push_off.png");
    Zorel::PushDiamond area(20, 20, 5);
    area.image = &normal;
    area.disabledImage = &off;
    area.disabled = true;
    area.scale = 3.0f;
    pt::EnableDrawLog(true);
    area.draw(0.0f);
    ASSERT_EQ(pt::DrawLog().size(), 1u);
    EXPECT_EQ(pt::DrawLog()[0].image, off.getHandle());
    // A disabled area is drawn at scale 1, although its scale is set to 3.
    EXPECT_EQ(pt::DrawLog()[0].args[2], 1.0);

    bool called = false;
    // The callback gets the normal image and the area's centre even while the area is disabled.
    area.drawCallback = [&](Zorel::Sprite* image, Zorel::Sprite*, int x, int, bool) {
        called = image == &normal && x == 20;
    };
    area.draw(0.0f);
    EXPECT_TRUE(called);
    // Still one entry: the callback replaces the area's own drawing instead of adding to it.
    EXPECT_EQ(pt::DrawLog().size(), 1u);

    Zorel::Box(0, 0, 4, 4).draw(Zorel::Red, true);
    Zorel::drawLine(0, 10, 10, 10, Zorel::Green, 1, false);
    Zorel::drawBox(10, 0, 14, 4, Zorel::Blue, true, true);
    // Each probe lies well inside its shape, so the result does not depend on how edges are
    // rounded. Pixels read back as alpha, red, green, blue from the highest byte down.
    auto p = pt::ReadPixels(platform::kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {2, 2, 0xFFFF0000},
                                 {5, 10, 0xFF00FF00},
                                 {12, 2, 0xFF0000FF},
                             }));
}

// A rectangle's area is drawn filled around its centre, the halves of an
// odd size truncated; a diamond's is never drawn; an anti-aliased line
// covers its middle in full and fades at its edge.
TEST_F(PushDrawTest, AreasAndSmoothLinesDrawTheirPixels) {
    // A black background lets every pixel that must stay untouched be compared with 0xFF000000.
    fill(0, 0, 0);
    // 6 / 2 = 3 and 5 / 2 = 2, so the fill covers x from 17 to 22 and y from 18 to 21, with 23 and
    // 22 as the excluded ends.
    Zorel::PushRect(20, 20, 6, 5).drawArea(Zorel::Red);
    Zorel::PushDiamond(40, 20, 6).drawArea(Zorel::Red);
    Zorel::drawLine(0, 40, 30, 40, Zorel::Green, 4, true);
    auto p = pt::ReadPixels(platform::kBackBuffer);
    EXPECT_TRUE(PixelsAre(p, {
                                 {17, 18, 0xFFFF0000},  // x - w/2, y - h/2
                                 {22, 21, 0xFFFF0000},
                                 {16, 20, 0xFF000000},
                                 {20, 17, 0xFF000000},
                                 {23, 20, 0xFF000000},  // x + w/2 is the end
                                 {20, 22, 0xFF000000},  // y + h/2 with 5 / 2 = 2
                                 {40, 20, 0xFF000000},  // the diamond left nothing
                                 {36, 20, 0xFF000000},
                                 {15, 39, 0xFF00FF00},
                                 {15, 40, 0xFF00FF00},
                                 {15, 45, 0xFF000000},
                             }));
    // Smoothed: some pixel along the line's long edge is partly covered.
    bool blended = false;
    for (int y = 36; y <= 44; ++y) {
        // The shift binds tighter than the mask, so this takes the green byte of the pixel.
        const uint32_t green = p.at(15, y) >> 8 & 255;
        blended = blended || (green > 0 && green < 255);
    }
    EXPECT_TRUE(blended);
}

}  // namespace
}  // namespace enginetest
