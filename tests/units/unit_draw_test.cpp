// The unit's map sprite, its gauges and the shared interface pictures, read
// through the kit's draw log on fixed frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "database/name_tables.h"
#include "database/database.h"
#include "engine/image_cache.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "platform/window.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "units/unit_draw_fixture.h"

namespace {

using platform::testing::DrawLog;
using platform::testing::DrawRecord;

// The expected sizes and slots follow from the placeholder pictures the fixture writes, so a
// change to that table must be matched here.
TEST_F(UnitDrawTest, SharedImagesFillTheirSlotsAndLeaveTheGapsEmpty) {
    EXPECT_GT(CChara::gaugeImages[1].getHandle(), 1);
    EXPECT_EQ(CChara::smallGaugeImages[0].width, 67);
    // attri.png holds eight icons; slots 8..23 stay empty.
    EXPECT_GT(CChara::attributeIcons[7].getHandle(), 1);
    EXPECT_TRUE(CChara::attributeIcons[8].empty());
    // state2.png fills the medium block from slot 128; 64..127 stay empty.
    EXPECT_EQ(CChara::stateIcons[128].width, 36);
    // state2.png is 288 pixels square, so 36-pixel icons give 8 x 8 = 64 of them and slot 128 + 63
    // = 191 is the last.
    EXPECT_GT(CChara::stateIcons[191].getHandle(), 1);
    EXPECT_TRUE(CChara::stateIcons[64].empty());
    EXPECT_EQ(CChara::turnIcons[8].width, 24) << "turnicon/9.png";
    EXPECT_EQ(CChara::screenCanvas.width, 1280);
    EXPECT_EQ(CChara::screenCanvas.height, 720);
    // The last of the seven ailment sheets: 480 / 96 = 5 cells across and 3 rows make 15, so index
    // 14 is its final cell.
    EXPECT_EQ(CChara::ailmentImages[6][14].width, 96);
    // A sheet that is not there leaves slots that draw nothing.
    EXPECT_LE(CChara::faceImages[100].getHandle(), 1);
}

// With hp already at 60 and a change of -40, the gauge starts from 60 + 40 = 100. It slides while
// the timer runs from 60 to 30, then rests on the new value until the timer reaches 0. At 45 half
// of the slide is left: 60 + 40 x 15 / 30 = 80.
TEST_F(UnitDrawTest, GaugeSlidesFromTheOldValueToTheNewOneAndStays) {
    CChara unit(0, 50, 3, 2, 0);
    dress(unit);
    int max = unit.maxHp();
    // The slide starts at 100, and a smaller maximum would clamp the fill and spoil the expected
    // widths.
    ASSERT_GE(max, 100);
    unit.hp = 60;
    unit.gaugeKind = 0;
    unit.gaugeDelta = -40;
    struct Case {
        int timer;
        int shown;  // -1: no gauge
    };
    for (Case c : {Case{60, 100}, Case{45, 80}, Case{30, 60}, Case{1, 60}, Case{0, -1}}) {
        unit.gaugeTimer = c.timer;
        std::vector<DrawRecord> log = drawUnit(unit);
        std::vector<DrawRecord> fills = drawsOf(log, CChara::smallGaugeImages[1]);
        if (c.shown < 0) {
            EXPECT_TRUE(fills.empty()) << "timer " << c.timer;
            continue;
        }
        ASSERT_EQ(fills.size(), 1u) << "timer " << c.timer;
        // Same float steps and truncation as the drawn width: a full bar is 65 + 1 = 66 pixels,
        // and with a maximum of 200 a value of 100 would give 33.5, cut to 33.
        int width = static_cast<int>(static_cast<float>(c.shown) / static_cast<float>(max) * 65.0f + 1.0f);
        EXPECT_EQ(fills[0].args[4], width) << "timer " << c.timer;
        EXPECT_EQ(fills[0].args[5], 5);
        // Top-left 32 pixels left of and 40 below the unit's screen position.
        EXPECT_EQ(fills[0].args[0], unit.screenX(0) - 32);
        EXPECT_EQ(fills[0].args[1], unit.screenY(0) + 40);
    }
}

TEST_F(UnitDrawTest, GaugeFillIsClampedAndAnEmptyMaximumShowsTheFrameOnly) {
    CChara unit(0, 0, 0, 0, 0);
    dress(unit);
    struct Case {
        int value, max, kind;
        bool small;
        int fillWidth;  // -1: no fill
    };
    // The filled share is held between 0 and 1, then scaled and cut to whole pixels. So 150/100
    // gives the full 65 + 1 = 66, -20/100 still leaves 1 pixel, and half gives 75.5 cut to 75 on
    // the large gauge and 33.5 cut to 33 on the small one. A maximum of zero or less draws no fill
    // at all.
    const Case cases[] = {
        {0, 0, 1, false, -1},     // MP has no lower limit: max MP 0
        {5, -3, 1, false, -1},    //
        {150, 100, 0, true, 66},  // above the maximum
        {-20, 100, 0, true, 1},   // below zero
        {50, 100, 0, false, 75},  // large: 0.5 x 149 + 1
        {50, 100, 1, true, 33},
    };
    for (const Case& c : cases) {
        platform::testing::ClearDrawLog();
        unit.drawGauge(10, 20, c.value, c.max, c.kind, c.small);
        const Zorel::Sprite* images = c.small ? CChara::smallGaugeImages.data() : CChara::gaugeImages.data();
        const Zorel::Sprite& frame = images[0];
        // Slot 0 is the frame, so the fill for a kind sits one slot further on: kind 0 in slot 1,
        // kind 1 in slot 2.
        const Zorel::Sprite& fill = images[c.kind + 1];
        std::vector<DrawRecord> log = DrawLog();
        EXPECT_EQ(drawsOf(log, frame).size(), 1u) << c.value << "/" << c.max;
        std::vector<DrawRecord> fills = drawsOf(log, fill);
        if (c.fillWidth < 0) {
            EXPECT_TRUE(fills.empty()) << c.value << "/" << c.max;
        } else {
            ASSERT_EQ(fills.size(), 1u) << c.value << "/" << c.max;
            EXPECT_EQ(fills[0].args[4], c.fillWidth) << c.value << "/" << c.max;
        }
    }
    platform::testing::ClearDrawLog();
    // Both calls go into one log, which must stay empty: neither may draw even a frame.
    unit.drawGauge(0, 0, 10, 10, 2, true);
    unit.drawGauge(0, 0, 10, 10, 3, false);
    EXPECT_TRUE(DrawLog().empty()) << "no small emotion gauge, nothing for kind 3";
}

TEST_F(UnitDrawTest, EmotionGaugePulsesAtOneHundredOnly) {
    CChara unit(0, 0, 0, 0, 0);
    dress(unit);
    // Five frames standing for 30 degrees means 6 degrees a frame; the expected strength is 64 +
    // 128 = 192.
    unit.frameCounter = 5;  // sin 30 degrees: 0.5 x 128 + 128
    // Draws the large gauge of kind 2 and returns only the heart records with blend 18, leaving
    // out the ordinary draws of the same picture.
    auto additive = [&](int value) {
        platform::testing::ClearDrawLog();
        unit.drawGauge(0, 0, value, 100, 2, false);
        std::vector<DrawRecord> heart = drawsOf(DrawLog(), CChara::gaugeImages[3]);
        std::vector<DrawRecord> pulses;
        for (const DrawRecord& r : heart)
            if (r.blend == 18) pulses.push_back(r);
        return pulses;
    };
    std::vector<DrawRecord> pulses = additive(100);
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_EQ(pulses[0].param, 192);
    EXPECT_TRUE(additive(99).empty());

    // The lambda leaves its last draw in the log, which would add to the count below.
    platform::testing::ClearDrawLog();
    unit.drawGauge(0, 0, 40, 100, 2, false);
    std::vector<DrawRecord> heart = drawsOf(DrawLog(), CChara::gaugeImages[3]);
    // Below 100 there are just two draws, in this order: the shadow, then the coloured part.
    ASSERT_EQ(heart.size(), 2u);
    EXPECT_EQ(heart[0].tint[0], 0) << "the shadow is drawn black";
    EXPECT_EQ(heart[0].param, 128);
    // The bottom 40 rows, at y + 60.
    EXPECT_EQ(heart[1].op, "DrawSubGraphRotatedPivot");
    // The picture is 100 rows high and the value 40, so the top 100 - 40 = 60 rows are skipped.
    // The target moves down by the same 60, which keeps the fill resting on the bottom of the
    // shadow.
    EXPECT_EQ(heart[1].args[1], 60);
    EXPECT_EQ(heart[1].args[3], 60);
    EXPECT_EQ(heart[1].args[5], 40);
}

// The offset is a triangle over the timer: 0 at 32, 2 at 31, the peak of 32 at 16, 30 at 15 and 2
// at 1. The 33rd draw finds the sprite back at rest.
TEST_F(UnitDrawTest, HopMovesTheSpriteOutAndBackOverThirtyTwoFrames) {
    CChara unit(0, 0, 5, 5, 0);
    dress(unit);
    // Taken before the motion begins, as the fixed point the offsets are measured from; a positive
    // offset means the sprite is drawn further left.
    int restX = unit.screenX(0);
    unit.setMapMotion(1, 2);
    std::vector<int> offsets;
    for (int frame = 0; frame <= 32; ++frame) {
        std::vector<DrawRecord> body = drawsOf(drawUnit(unit), unit.walkFrames[0]);
        ASSERT_FALSE(body.empty()) << "frame " << frame;
        offsets.push_back(restX - static_cast<int>(body[0].args[0]));
        // Updating after the draw lets the first pass see the full timer of 32.
        unit.update();
    }
    std::vector<int> expected;
    for (int t = 32; t >= 1; --t) expected.push_back(t < 16 ? 2 * t : 64 - 2 * t);
    expected.push_back(0);
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(unit.mapMotionKind, 0);
}

// The digit for n turns is in slot n - 1, so 3 turns show slot 2. Ten turns have no picture, and
// the loop makes sure no other digit takes its place.
TEST_F(UnitDrawTest, CountdownDigitShowsOnlyForOneToNineTurns) {
    CChara unit(0, 0, 1, 1, 1);
    dress(unit);
    int bomb = stateIds["EnemyBomb"];
    unit.states[static_cast<size_t>(bomb)].turns = 3;
    EXPECT_EQ(drawsOf(drawUnit(unit), CChara::turnIcons[2]).size(), 1u);
    unit.states[static_cast<size_t>(bomb)].turns = 10;
    std::vector<DrawRecord> log = drawUnit(unit);
    for (const Zorel::Sprite& digit : CChara::turnIcons) EXPECT_TRUE(drawsOf(log, digit).empty());
}

TEST_F(UnitDrawTest, DeadUnitIsGoneOnceItsBlinkEndsButItsGaugeFinishes) {
    CChara unit(0, 0, 2, 2, 1);
    dress(unit);
    unit.hp = 0;
    unit.gaugeKind = 0;
    unit.gaugeDelta = -10;
    unit.gaugeTimer = 40;
    unit.setMapMotion(4, 0);
    // Blinking: shown on frames where (timer / 2) is even.
    EXPECT_EQ(drawsOf(drawUnit(unit), unit.walkFrames[0]).size(), 1u);
    // 31 / 2 is 15 in whole numbers, which is odd, so this is a hidden frame.
    unit.mapMotionTimer = 31;
    EXPECT_TRUE(drawsOf(drawUnit(unit), unit.walkFrames[0]).empty());
    // Ends the blink by hand. With hp at 0 the body is no longer drawn, while the gauge timer of
    // 40 still has to run out.
    unit.mapMotionKind = 0;
    unit.mapMotionTimer = 0;
    std::vector<DrawRecord> log = drawUnit(unit);
    EXPECT_TRUE(drawsOf(log, unit.walkFrames[0]).empty());
    EXPECT_EQ(drawsOf(log, CChara::smallGaugeImages[1]).size(), 1u);
}

// Each effect is cleared before the next one is set, so that no tint or fade carries over into a
// later check.
TEST_F(UnitDrawTest, TintsAndFadesOfDoneFrozenWarpingAndFlashingUnits) {
    CChara unit(0, 0, 2, 2, 0);
    dress(unit);
    const Zorel::Sprite& body = unit.walkFrames[0];

    unit.done = true;
    // at(0) throws when the body was not drawn, which fails the test instead of reading past an
    // empty list.
    DrawRecord grey = drawsOf(drawUnit(unit), body).at(0);
    EXPECT_EQ(grey.tint[0], 128);
    EXPECT_EQ(grey.tint[2], 128);
    unit.done = false;

    unit.states[static_cast<size_t>(UnitCodes::states().freeze)].turns = 2;
    std::vector<DrawRecord> log = drawUnit(unit);
    DrawRecord frozen = drawsOf(log, body).at(0);
    EXPECT_EQ(frozen.tint[1], 192);
    EXPECT_EQ(frozen.tint[2], 255);
    // The freeze animation hangs 16 pixels lower, untinted.
    DrawRecord ice = drawsOf(log, CChara::ailmentImages[2][0]).at(0);
    EXPECT_EQ(ice.args[1], unit.screenY(0) + 16);
    EXPECT_EQ(ice.tint[0], 255);
    unit.states[static_cast<size_t>(UnitCodes::states().freeze)].turns = 0;

    // Two points of the warp fade, one early and one late in the countdown; the opacity is read
    // from the record's param.
    for (auto [timer, opacity] : {std::pair{45, 120}, std::pair{10, 160}}) {
        unit.warpTimer = timer;
        EXPECT_EQ(drawsOf(drawUnit(unit), body).at(0).param, opacity) << "warp " << timer;
    }
    unit.warpTimer = 0;

    unit.setMapMotion(3, 0);
    // Set after setMapMotion, which starts the timer itself and would overwrite the value.
    unit.mapMotionTimer = 20;
    std::vector<DrawRecord> flash = drawsOf(drawUnit(unit), body);
    // The flash is a second draw of the same frame on top of the normal one, so the order of the
    // two records matters.
    ASSERT_EQ(flash.size(), 2u);
    EXPECT_EQ(flash[1].blend, 18);
    EXPECT_EQ(flash[1].param, 192);
}

TEST_F(UnitDrawTest, GlidingUnitShowsItsGlideFrameMirroredWhenGoingRight) {
    CChara unit(0, 0, 2, 2, 0);
    dress(unit);
    // Column 2 has its centre at 2 x 64 + 32 = 160, so 224 is the centre of the next column to the
    // right.
    unit.addMoveText("x:224", 16, nullptr);
    unit.update();
    DrawRecord glide = drawsOf(drawUnit(unit), unit.moveSprite).at(0);
    EXPECT_EQ(glide.args[5], 1) << "mirrored";
    // Cuts the glide short; the update after it settles the unit, so the next draw uses a walking
    // frame again.
    unit.finish();
    unit.update();
    DrawRecord arrived = drawsOf(drawUnit(unit), unit.walkFrames[0]).at(0);
    EXPECT_EQ(arrived.args[5], 1) << "keeps the mirrored look on arrival";
}

TEST_F(UnitDrawTest, PetrifiedUnitTurnsToStoneFromTheFeetUp) {
    CChara unit(0, 0, 2, 2, 0);
    dress(unit);
    unit.states[static_cast<size_t>(UnitCodes::states().stone)].turns = 3;
    std::vector<DrawRecord> log = drawUnit(unit);
    std::vector<DrawRecord> pieces;
    for (const DrawRecord& r : log)
        if (r.op == "DrawSubGraphRotated") pieces.push_back(r);
    ASSERT_EQ(pieces.size(), 2u);
    int x = unit.screenX(0), y = unit.screenY(0);
    // Top: rows 0..46 of the 64 x 96 frame centred 25 up; bottom: rows 46..96 of the grey copy.
    EXPECT_EQ(pieces[0].image, unit.walkFrames[0].getHandle());
    EXPECT_EQ(pieces[0].args[1], y - 25);
    EXPECT_EQ(pieces[0].args[5], 46);
    EXPECT_NE(pieces[1].image, unit.walkFrames[0].getHandle());
    EXPECT_EQ(pieces[1].args[0], x);
    // Pieces are placed by their centres. The top one, 46 rows high, spans y - 48 to y - 2; the
    // bottom one, 50 rows high, is centred at y + 23 and spans y - 2 to y + 48. They meet without
    // a gap or an overlap.
    EXPECT_EQ(pieces[1].args[1], y + 48 - 25);
    EXPECT_EQ(pieces[1].args[3], 46);
    EXPECT_EQ(pieces[1].args[5], 50);
    platform::testing::Image grey = platform::testing::ReadPixels(static_cast<platform::Handle>(pieces[1].image));
    ASSERT_GT(grey.width, 0);
    // Row 80 lies in the stone part, rows 46 to 96. The actor colour 0x40C0A0 has unequal red and
    // blue, so equal values here show that the colour was removed.
    uint32_t p = grey.at(10, 80);
    EXPECT_EQ((p >> 16) & 255, p & 255) << "the copy is grey";
    // The copy is kept for the next frame.
    std::vector<DrawRecord> again = drawUnit(unit);
    int reused = 0;
    // Adds one for each record with the same handle; a copy built anew under another handle would
    // leave the count at 0.
    for (const DrawRecord& r : again) reused += r.image == pieces[1].image;
    EXPECT_EQ(reused, 1);
}

// Both opacities are 8 times the frames left: 27 x 8 = 216 for the pop-up and 10 x 8 = 80 for the
// flash. With gaugeKind 2 the gauge timer drives an icon, taken from the block that starts at slot
// 256.
TEST_F(UnitDrawTest, StatePopUpAndIconFlashFadeWithTheirTimers) {
    CChara unit(0, 0, 2, 2, 0);
    dress(unit);
    unit.iconPopTimer = 27;
    unit.iconPopIndex = 3;
    unit.gaugeKind = 2;
    unit.gaugeIcon = 5;
    unit.gaugeTimer = 10;
    std::vector<DrawRecord> log = drawUnit(unit);
    DrawRecord pop = drawsOf(log, CChara::stateIcons[3]).at(0);
    EXPECT_EQ(pop.param, 216);
    // 27 / 270 + 0.222 comes to 0.322; the tolerance allows for float rounding.
    EXPECT_NEAR(pop.args[2], 27.0 / 270 + 0.222, 1e-5);
    DrawRecord flash = drawsOf(log, CChara::stateIcons[256 + 5]).at(0);
    EXPECT_EQ(flash.param, 80);
    EXPECT_EQ(flash.args[0], unit.screenX(0)) << "on the unit's place on the screen";
}

TEST_F(UnitDrawTest, ScreenPositionFollowsTheCameraAndStandsTallFramesOnTheirCell) {
    CChara unit(0, 0, 3, 4, 0);
    dress(unit);
    scene.camX = 100;
    scene.camY = 50;
    // 3 * 64 + 32 + 640 - 100; the 96-pixel frame stands 16 pixels higher.
    EXPECT_EQ(unit.screenX(0), 764);
    // The 16 is half of what the frame has over its cell, (96 - 64) / 2, which puts the feet on
    // the cell's lower edge. The sum is 587.
    EXPECT_EQ(unit.screenY(5), 4 * 64 + 32 + 360 - 50 + 5 - 16);
    platform::testing::ResizeWindow(640, 360);
    EXPECT_EQ(unit.screenX(0), 764) << "the logical screen, whatever the window";
}

// The battler has cells 0 to 31. In the first row 40, -1 and the glide number 32 fall outside, yet
// the bad walking entries keep their places as empty frames, so the count stays 3. In the second
// row 31 is the last valid cell.
TEST_F(UnitDrawTest, WalkAndGlideNumbersOutsideTheBattlersCellsGiveEmptyFrames) {
    CChara unit(0, 0, 0, 0, 0);
    dress(unit);
    CChara other(1, 0, 0, 0, 0);
    dress(other);
    writeText("data/db/walk.csv", "no,name,walk,movemotion\n0,A,40|2|-1,32\n1,B,0|1|2|3|4|5|6|7|8|9,31\n");
    gameDatabase().chara.load("data/db/walk.csv");
    // Loads the frames again, since dress picked them from the table that was in place before.
    unit.loadWalkFrames();
    other.loadWalkFrames();
    // Puts the usual table back before the checks; the units keep the frames they have already
    // picked.
    gameDatabase().chara.load("data/db/chara.csv");

    EXPECT_EQ(unit.walkFrameCount, 3);
    EXPECT_TRUE(unit.walkFrames[0].empty());
    EXPECT_EQ(unit.walkFrames[1].getHandle(), unit.battler->frames[2].getHandle());
    EXPECT_TRUE(unit.walkFrames[2].empty());
    EXPECT_TRUE(unit.moveSprite.empty());
    EXPECT_EQ(other.walkFrameCount, 8) << "a longer list keeps its first eight";
    EXPECT_EQ(other.moveSprite.getHandle(), other.battler->frames[31].getHandle());

    // Without walking frames the battler's first cell stands in; a done
    // unit without them is invisible.
    EXPECT_EQ(drawsOf(drawUnit(unit), unit.battler->frames[0]).size(), 1u);
    // Walking frame 0 is still empty here, so only the done flag separates this draw from the one
    // above.
    unit.done = true;
    for (const DrawRecord& r : drawUnit(unit)) EXPECT_NE(r.image, unit.battler->frames[0].getHandle());
}

}  // namespace
