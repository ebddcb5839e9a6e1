// The war map's map pass: cell marks, shown ranges, the distance ruler, fog,
// units, markers and the weather of the map options, read from the draw log
// and from pixels.
#include <gtest/gtest.h>

#include <utility>

#include "engine/color.h"
#include "platform/input.h"
#include "support/headless_kit.h"
#include "tactical/map.h"
#include "tactical/war_draw_fixture.h"
#include "tactical/war_draw_parts.h"
#include "units/battler.h"

namespace {

using platform::testing::DrawLog;
using platform::testing::DrawRecord;
using testsupport::PixelsAre;

// Positions are compared with WarDraw's own cell centres, so the checks by cell hold wherever
// openStage leaves the camera.
class WarMapDrawTest : public WarDrawTest {
protected:
    void setCell(WarGrid48& grid, int x, int y, int value) {
        // The war grids are indexed by column first, [x][y].
        grid[static_cast<size_t>(x)][static_cast<size_t>(y)] = static_cast<uint8_t>(value);
    }
    // The draws of a picture centred on cell (x, y).
    std::vector<DrawRecord> atCell(const std::vector<DrawRecord>& log, const Zorel::Sprite& picture, int x, int y) {
        std::vector<DrawRecord> found;
        for (const DrawRecord& r : drawsOf(log, picture))
            if (r.args[0] == WarDraw::cellCentreX(*war, x) && r.args[1] == WarDraw::cellCentreY(*war, y))
                found.push_back(r);
        return found;
    }
    void pointMouseAt(int x, int y) {
        game.input().mouseX = WarDraw::cellCentreX(*war, x);
        game.input().mouseY = WarDraw::cellCentreY(*war, y);
    }
};

TEST_F(WarMapDrawTest, FillCellCoversTheCellOnTheScreen) {
    platform::SelectDrawTarget(platform::kBackBuffer);
    platform::SetBlendMode(0, 255);
    // A black screen gives the pixels beside the cell a known value.
    platform::DrawRect(0, 0, 1280, 720, platform::GetColor(0, 0, 0), 1);
    platform::SetBlendMode(17, 255);
    war->fillCell(0, 0, Zorel::RGB(255, 0, 0));
    platform::testing::Image image = platform::testing::ReadPixels(platform::kBackBuffer);
    // The fill covers pixels 0 to 63 in both directions; 64 already belongs to the next cell.
    EXPECT_TRUE(PixelsAre(
        image,
        {{0, 0, 0xFFFF0000}, {63, 63, 0xFFFF0000}, {64, 64, 0xFF000000}, {64, 0, 0xFF000000}, {0, 64, 0xFF000000}}));
}

TEST_F(WarMapDrawTest, NightDarkensTheMapByMultiplying) {
    platform::SelectDrawTarget(platform::kBackBuffer);
    drawFrame();
    // The daylight pixel has to be read before the second frame is drawn over it.
    uint32_t day = platform::testing::ReadPixels(platform::kBackBuffer).at(300, 300);
    war->grid().options[static_cast<int>(MapOption::Night)] = true;
    drawFrame();
    uint32_t night = platform::testing::ReadPixels(platform::kBackBuffer).at(300, 300);
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255); };
    EXPECT_LT(channel(night, 16), channel(day, 16) * 3 / 4) << "red falls most";
    EXPECT_LT(channel(night, 8), channel(day, 8));
    // The floor picture is 0x6A8A5A, with more red than blue, so blue ahead of red at night must
    // come from the shade.
    EXPECT_GT(channel(night, 0), channel(night, 16)) << "the blue tint stays";
    // The shade is the frame's last rectangle, laid over what was drawn before it.
    DrawRecord shade = opsOf(DrawLog(), "DrawRect").back();
    EXPECT_EQ(shade.blend, 11);
    EXPECT_EQ(shade.param, 128);
}

// A mark takes four frames for each step of distance from the unit. Three steps need 12 frames, so
// opacity rises by 128 / 12 = 10 a frame: at m = 6 it is 60 with a scale of 0.5, at m = 12 it is
// 120, and from 13 on the full 128. Two steps need 8 frames, at 16 a frame. The unit's own cell
// has no distance and shows in full at once.
TEST_F(WarMapDrawTest, MarksGrowOutFromTheHoveredUnit) {
    CChara* unit = addDressedUnit(0, 2, 2, 0);
    war->activeUnit = unit;
    setCell(war->targetGrid, 2, 2, 1);
    setCell(war->targetGrid, 5, 2, 1);    // three steps away
    setCell(war->targetGrid, 2, 4, 2);    // two steps away, attack reach
    war->setPhase(WarPhase::PlayerIdle);  // steady pulse of 128
    war->frameCount = 100;
    for (int m = 0; m <= 14; ++m) {
        // m is the number of frames since the hover began; moving the start back keeps frameCount,
        // and with it the shading picture, fixed.
        war->hoverStartFrame = war->frameCount - m;
        std::vector<DrawRecord> log = drawFrame();
        std::vector<DrawRecord> own = atCell(log, war->moveCellMark, 2, 2);
        ASSERT_EQ(own.size(), 1u) << "m " << m;
        EXPECT_EQ(own[0].param, 128) << "the unit's own cell at once, m " << m;
        EXPECT_DOUBLE_EQ(own[0].args[2], 1.0);
        DrawRecord far = atCell(log, war->moveCellMark, 5, 2).at(0);
        EXPECT_EQ(far.param, m <= 12 ? 10 * m : 128) << "m " << m;
        EXPECT_NEAR(far.args[2], std::min(1.0, m / 12.0), 1e-6) << "m " << m;
        DrawRecord attack = atCell(log, war->attackCellMark, 2, 4).at(0);
        EXPECT_EQ(attack.param, m <= 8 ? 16 * m : 128) << "m " << m;
    }
    // The shading piece runs through its 64 pictures with the frame counter.
    std::vector<DrawRecord> log = drawFrame();
    // 100 % 64 picks picture 36. The mark is fully grown here, since m is still 14, and the shade
    // lies at a quarter of its 128.
    EXPECT_EQ(atCell(log, war->cellShades[100 % 64], 5, 2).at(0).param, 32);
}

// The index into cellFrames adds up the sides that have no marked neighbour: 1 right, 2 below, 4
// left, 8 above. A lone cell gets 15. Cell (31, 31) has a neighbour on its left and gets 15 - 4 =
// 11. The borders of the grid do not count as open sides, so (0, 0) gets 1 + 2.
TEST_F(WarMapDrawTest, ShownRangesGetFramesOnTheirOuterEdgesOnly) {
    openStage(48, 48);                        // a stage as large as the grid
    setCell(war->shownRangeGrid, 20, 20, 1);  // alone
    setCell(war->shownRangeGrid, 0, 0, 2);    // in the corner of the grid
    // An L of three cells, its inner corner between (30, 31) and (31, 30).
    setCell(war->shownRangeGrid, 30, 30, 1);
    setCell(war->shownRangeGrid, 30, 31, 1);
    setCell(war->shownRangeGrid, 31, 31, 1);
    std::vector<DrawRecord> log = drawFrame();
    EXPECT_EQ(atCell(log, war->cellFrames[15], 20, 20).size(), 1u);
    for (const Zorel::Sprite& piece : war->cellFramesNarrow) EXPECT_TRUE(atCell(log, piece, 20, 20).empty());
    EXPECT_EQ(atCell(log, war->cellFrames[1 + 2], 0, 0).size(), 1u) << "no edge on the border sides";
    EXPECT_EQ(atCell(log, war->cellFrames[1 + 4 + 8], 30, 30).size(), 1u);
    EXPECT_EQ(atCell(log, war->cellFrames[2 + 4], 30, 31).size(), 1u) << "edges below and to the left";
    // Cell (30, 31) has marked neighbours above and to the right, but (31, 30) between them is
    // unmarked. An edge frame cannot show that notch, so a narrow corner piece is added.
    EXPECT_EQ(atCell(log, war->cellFramesNarrow[8], 30, 31).size(), 1u) << "the inner corner up and right";
    // Counted over the whole frame, to show that the other marked cells get no corner piece.
    int corners = 0;
    for (const Zorel::Sprite& piece : war->cellFramesNarrow) corners += static_cast<int>(drawsOf(log, piece).size());
    EXPECT_EQ(corners, 1);
    EXPECT_EQ(atCell(log, war->cellFrames[15 - 4], 31, 31).size(), 1u);
    std::vector<DrawRecord> fills = opsOf(log, "DrawRect");
    // One fill for each marked cell: the lone one, the one in the corner and three in the L.
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_EQ(fills[0].param, 64);
    EXPECT_EQ(fills[0].args[4], 0xFF0000);
}

TEST_F(WarMapDrawTest, HeldNumberKeyNumbersTheCellsAroundTheMouse) {
    openStage(48, 48);
    // Comes after openStage because the mouse position is worked out from the camera as it stands
    // now.
    pointMouseAt(20, 20);
    game.input().keyState[platform::key::Num3] = true;
    game.input().keyState[platform::key::Num0] = true;  // the last in 1 .. 9, 0: ten steps
    std::vector<DrawRecord> log = drawFrame();
    int numbered = 0;
    for (int d = 1; d <= 10; ++d) {
        std::vector<DrawRecord> cells = drawsOf(log, war->distanceNumbers[static_cast<size_t>(d - 1)]);
        // Distance is counted in steps along rows and columns, so ring d has 4 * d cells. From
        // (20, 20) ten steps reach 10 to 30, inside the stage, so no ring is cut and the sum is 4
        // * 55 = 220.
        EXPECT_EQ(cells.size(), static_cast<size_t>(4 * d)) << "distance " << d;
        numbered += static_cast<int>(cells.size());
    }
    EXPECT_EQ(numbered, 220) << "nothing on the mouse cell";

    // Key 3 is still down and now sets the reach: ring 3 keeps its 12 cells and ring 4, at index
    // 3, is gone.
    game.input().keyState[platform::key::Num0] = false;
    log = drawFrame();
    EXPECT_TRUE(drawsOf(log, war->distanceNumbers[3]).empty());
    EXPECT_EQ(drawsOf(log, war->distanceNumbers[2]).size(), 12u);
}

// A range may reach past the stage (the grid is 48 x 48, this stage 20 x 12):
// no mark, frame, area cell, ruler number or cursor lands beyond its cells.
TEST_F(WarMapDrawTest, NothingIsDrawnOnCellsBeyondTheStage) {
    CChara* unit = addDressedUnit(0, 3, 11, 0);
    war->activeUnit = unit;
    war->setPhase(WarPhase::PlayerIdle);
    war->frameCount = 100;
    // A hundred frames of hovering, so the marks are fully grown and a missing one is not just one
    // that has yet to appear.
    war->hoverStartFrame = 0;
    setCell(war->targetGrid, 3, 11, 1);
    setCell(war->targetGrid, 3, 12, 2);  // below the last row
    setCell(war->targetGrid, 20, 5, 1);  // right of the last column
    setCell(war->targetGrid, 19, 11, 2);
    setCell(war->shownRangeGrid, 19, 11, 1);
    setCell(war->shownRangeGrid, 19, 12, 1);
    setCell(war->shownRangeGrid, 20, 11, 2);
    // The pattern's centre (24, 24) falls on the mouse cell. With the mouse on (19, 11) the three
    // entries land on (19, 11), (20, 11) and (19, 12), and the stage ends at column 19 and row 11.
    for (auto [i, j] : {std::pair{24, 24}, {25, 24}, {24, 25}}) setCell(war->scopePattern, i, j, 2);
    pointMouseAt(19, 11);
    game.input().keyState[platform::key::Num2] = true;
    std::vector<DrawRecord> log = drawFrame();
    game.input().keyState[platform::key::Num2] = false;

    EXPECT_EQ(atCell(log, war->moveCellMark, 3, 11).size(), 1u);
    EXPECT_TRUE(atCell(log, war->attackCellMark, 3, 12).empty());
    EXPECT_TRUE(atCell(log, war->moveCellMark, 20, 5).empty());
    int red = 0, magenta = 0;
    for (const DrawRecord& r : opsOf(log, "DrawRect")) {
        red += r.args[4] == 0xFF0000 ? 1 : 0;
        magenta += r.args[4] == 0xFF00FF ? 1 : 0;
    }
    EXPECT_EQ(red, 1) << "the shown range's one cell on the stage";
    EXPECT_EQ(magenta, 1) << "the aimed area's one cell on the stage";
    // The stage's edge is no edge of the shown range: frames left and above only.
    EXPECT_EQ(atCell(log, war->cellFrames[4 + 8], 19, 11).size(), 1u);
    // The ruler numbers the stage's cells within two steps of the mouse cell.
    EXPECT_EQ(drawsOf(log, war->distanceNumbers[0]).size(), 2u);
    // In the stage's last corner the two-step ring is down to (17, 11), (18, 10) and (19, 9), and
    // the one-step ring to (18, 11) and (19, 10).
    EXPECT_EQ(drawsOf(log, war->distanceNumbers[1]).size(), 3u);
    EXPECT_EQ(drawsOf(log, war->cursorImage).size(), 1u);

    // The cursor only over the stage's cells, also just left of its first
    // column, where the cell number of the mouse rounds to 0.
    struct Mouse {
        int x, y;
        size_t cursors;
    };
    // The stage's top left corner on the screen: half a cell back from the centre of cell (0, 0).
    const int left = WarDraw::cellCentreX(*war, 0) - 32, top = WarDraw::cellCentreY(*war, 0) - 32;
    // The last two points lie 5 pixels past the far edges, in column 20 and row 12, the first ones
    // that the stage does not have.
    for (const Mouse m : {Mouse{left + 5, top + 5, 1}, Mouse{left - 10, top + 100, 0}, Mouse{left + 100, top - 10, 0},
                          Mouse{left + 64 * 20 + 5, top + 100, 0}, Mouse{left + 100, top + 64 * 12 + 5, 0}}) {
        game.input().mouseX = m.x;
        game.input().mouseY = m.y;
        EXPECT_EQ(drawsOf(drawFrame(), war->cursorImage).size(), m.cursors) << m.x << ", " << m.y;
    }
}

TEST_F(WarMapDrawTest, DarkHidesUnitsOnFoggedCellsAndShadesThem) {
    CChara* seen = addDressedUnit(0, 2, 2, 0);
    CChara* hidden = addDressedUnit(100, 6, 3, 1);
    war->grid().options[static_cast<int>(MapOption::Dark)] = true;
    // Everything is put in sight first, so that the one fogged cell is the only cause of what goes
    // missing.
    for (auto& column : war->visionGrid) column.fill(1);
    setCell(war->visionGrid, 6, 3, 0);
    std::vector<DrawRecord> log = drawFrame();
    // Both units wear the actor's first cell; only the one in sight is drawn.
    ASSERT_EQ(hidden->battler->frames[0].getHandle(), seen->walkFrames[0].getHandle());
    std::vector<DrawRecord> bodies = drawsOf(log, seen->walkFrames[0]);
    // Both units share this picture, so a single record means a single unit drawn; its x then
    // tells which one.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].args[0], seen->screenX(0));
    std::vector<DrawRecord> shades = opsOf(log, "DrawRect");
    // One black rectangle for the one fogged cell, placed by its top left corner and not by its
    // centre.
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_EQ(shades[0].param, 192);
    EXPECT_EQ(shades[0].args[0], 6 * 64);
    EXPECT_EQ(shades[0].args[1], 3 * 64);
    EXPECT_EQ(shades[0].args[4], 0);
}

TEST_F(WarMapDrawTest, UnitsAreDrawnTopToBottomInListOrderWithinARow) {
    CChara* low = addDressedUnit(0, 1, 5, 0);
    CChara* a = addDressedUnit(100, 3, 2, 1);
    CChara* b = addDressedUnit(101, 4, 2, 1);
    std::vector<int> xs;
    // The three units share one picture, so a single query returns them all in drawing order. low
    // is first on the list but stands in row 5, and comes after a and b in row 2.
    for (const DrawRecord& r : drawsOf(drawFrame(), low->walkFrames[0])) xs.push_back(static_cast<int>(r.args[0]));
    EXPECT_EQ(xs, (std::vector<int>{a->screenX(0), b->screenX(0), low->screenX(0)}));
}

TEST_F(WarMapDrawTest, TargetMarkersGrowAndTheirArrowsFadeIn) {
    // The third number drives the growth. Arrow opacity is 8 times that number: 10 gives 80, and
    // 32 gives 256, cut to 255. Each marker has four arrows, so arrows[4] is the first of the
    // second marker.
    war->targetMarkers = {{3, 3, 10}, {6, 4, 32}};
    std::vector<DrawRecord> log = drawFrame();
    std::vector<DrawRecord> rings = atCell(log, war->targetCircles[0], 3, 3);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_DOUBLE_EQ(rings[0].args[2], 0.5);
    EXPECT_EQ(rings[0].blend, 18);
    std::vector<DrawRecord> arrows = drawsOf(log, war->targetCircles[2]);
    ASSERT_EQ(arrows.size(), 8u);
    EXPECT_EQ(arrows[0].param, 80);
    EXPECT_EQ(arrows[4].param, 255);
    EXPECT_EQ(arrows[4].blend, 18);
}

TEST_F(WarMapDrawTest, CloudTilesCoverOnlyTheScreen) {
    war->grid().options[static_cast<int>(MapOption::Cloud)] = true;
    war->camera.x = 0;
    war->camera.y = 0;
    war->frameCount = 0;
    // The layers are drawn here without drawFrame(), so the log has to be cleared by hand.
    platform::testing::ClearDrawLog();
    WarDraw::drawOptionLayers(*war);
    std::vector<std::pair<int, int>> tiles;
    for (const DrawRecord& r : drawsOf(DrawLog(), war->cloudShadow)) {
        tiles.push_back({static_cast<int>(r.args[0]), static_cast<int>(r.args[1])});
        EXPECT_DOUBLE_EQ(r.args[4], 2.0);
        EXPECT_EQ(r.param, 80);
    }
    // An 800 x 600 picture at scale 2 makes tiles of 1600 x 1200. With the camera at (0, 0) the
    // view reaches 640 to each side and 360 up and down, so it touches the four tiles that meet at
    // that point and no others.
    EXPECT_EQ(tiles, (std::vector<std::pair<int, int>>{{-1600, -1200}, {-1600, 0}, {0, -1200}, {0, 0}}));
}

TEST_F(WarMapDrawTest, WindStripsDriftInTheThreeDimensionalView) {
    war->grid().options[static_cast<int>(MapOption::Typhoon)] = true;
    EXPECT_EQ(opsOf(drawFrame(), "DrawTexturedTriangles").size(), 12u);
}

TEST_F(WarMapDrawTest, PartnerLinkRunsFromThePartnerToTheTarget) {
    CChara* partner = addDressedUnit(0, 2, 2, 0);
    CChara* target = addDressedUnit(100, 5, 2, 1);
    war->couplePartner = partner;
    war->targetUnit = target;
    war->frameCount = 25;  // half way
    std::vector<DrawRecord> log = drawFrame();
    DrawRecord line = opsOf(log, "DrawLineSegmentAA").at(0);
    EXPECT_EQ(line.args[0], partner->screenX(0));
    EXPECT_EQ(line.args[2], target->screenX(0));
    EXPECT_EQ(line.args[5], 4);
    DrawRecord dot = opsOf(log, "DrawCircleSmooth").at(0);
    // The dot is at the mean of the two ends, with half a pixel allowed for rounding.
    EXPECT_NEAR(dot.args[0], (partner->screenX(0) + target->screenX(0)) / 2.0, 0.5);
    EXPECT_EQ(dot.args[2], 8);
}

TEST_F(WarMapDrawTest, OpeningDrawsTheMapIntoTheFullSizeTarget) {
    war->setPhase(WarPhase::Opening);
    war->phaseTimer = 200;
    std::vector<DrawRecord> log = drawFrame();
    // at(0) throws when nothing was found, so a missing draw fails the test instead of reading
    // past the end.
    DrawRecord floor = drawsOf(log, war->grid().stageImages[0]).at(0);
    EXPECT_EQ(floor.target, war->renderTargets[0].getHandle());
    // The panel and the turn plate must stay out of the picture that the opening blurs.
    EXPECT_TRUE(drawsOf(log, war->terrainPanel).empty());
    EXPECT_TRUE(drawsOf(log, war->turnPlate).empty());
    // The card then shows the blurred target on the screen.
    DrawRecord shown = drawsOf(log, war->renderTargets[0]).at(0);
    EXPECT_EQ(shown.target, platform::kBackBuffer);
}

}  // namespace

namespace {

// Reads the screen as it is at the time of the call, so a value to compare with has to be taken
// before the next frame is drawn.
uint32_t pixelAt(int x, int y) { return platform::testing::ReadPixels(platform::kBackBuffer).at(x, y); }
// A shift of 16 gives red, 8 green and 0 blue.
int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255); }

}  // namespace

// Storm snow fades with its age and is drawn at its own scale; Hell tints
// the whole screen red by multiplying; Flare adds its fog; Aura lays its
// picture four times, offset by one random point, at a pulsing opacity.
TEST_F(WarMapDrawTest, WeatherLayersOfTheMapOptions) {
    platform::SelectDrawTarget(platform::kBackBuffer);
    drawFrame();
    // The plain frame is the reference for Hell and Flare below. Each option is switched off again
    // after its checks, so that the layers do not add up.
    const uint32_t day = pixelAt(700, 500);

    CMap& map = war->grid();
    map.options[static_cast<int>(MapOption::Storm)] = true;
    war->stormParticles[3] = {.x = 300, .y = 200, .age = 0, .active = true, .angle = 0, .speed = 0, .scale = 2};
    war->stormParticles[9] = {.x = 900, .y = 400, .age = 10, .active = true, .angle = 0, .speed = 0, .scale = 0.5f};
    // An inactive slot, which must leave no record: two draws are expected from three particles,
    // in slot order.
    war->stormParticles[12] = {.x = 500, .y = 500, .age = 0, .active = false, .angle = 0, .speed = 0, .scale = 1};
    std::vector<DrawRecord> snow = drawsOf(drawFrame(), war->snowImage);
    ASSERT_EQ(snow.size(), 2u);
    EXPECT_EQ(snow[1].args[0], 900);
    EXPECT_EQ(snow[1].args[1], 400);
    EXPECT_DOUBLE_EQ(snow[1].args[2], 0.5);
    EXPECT_EQ(snow[0].param, 255);
    // A flake loses 2 of opacity for each frame of age: 255 - 2 * 10 = 235.
    EXPECT_EQ(snow[1].param, 235);
    EXPECT_TRUE(testsupport::PixelIs(platform::testing::ReadPixels(platform::kBackBuffer), 300, 200, 0xFFFFFFFF));
    map.options[static_cast<int>(MapOption::Storm)] = false;

    map.options[static_cast<int>(MapOption::Hell)] = true;
    std::vector<DrawRecord> log = drawFrame();
    const uint32_t hell = pixelAt(700, 500);
    // The tint 0xA00000 has no green or blue, so multiplying by it pulls those two down further
    // than red.
    EXPECT_LT(channel(hell, 8), channel(day, 8) * 3 / 4) << "green falls";
    EXPECT_LT(channel(hell, 0), channel(day, 0) * 3 / 4) << "blue falls";
    EXPECT_GT(channel(hell, 16), channel(hell, 8)) << "red stays ahead";
    DrawRecord tint = opsOf(log, "DrawRect").back();
    EXPECT_EQ(tint.blend, 11);
    EXPECT_EQ(tint.param, 128);
    EXPECT_EQ(tint.args[4], 0xA00000);
    map.options[static_cast<int>(MapOption::Hell)] = false;

    map.options[static_cast<int>(MapOption::Flare)] = true;
    log = drawFrame();
    ASSERT_EQ(drawsOf(log, war->lightFog).size(), 1u);
    EXPECT_EQ(drawsOf(log, war->lightFog)[0].blend, 18);
    const uint32_t flare = pixelAt(700, 500);
    // The fog picture is 0x404040 and is added to the screen: the floor's green goes from 0x8A to
    // about 0xCA.
    for (int shift : {16, 8, 0}) EXPECT_NEAR(channel(flare, shift), channel(day, shift) + 0x40, 2) << shift;
    map.options[static_cast<int>(MapOption::Flare)] = false;

    map.options[static_cast<int>(MapOption::Aura)] = true;
    war->frameCount = 45;  // sin 90 degrees: 128 + 127
    std::vector<DrawRecord> aura = drawsOf(drawFrame(), war->auraLayer);
    ASSERT_EQ(aura.size(), 4u);
    EXPECT_EQ(aura[0].param, 255);
    // The offset is random, so only its range and the distances between the four pictures can be
    // checked. From any point in that range two columns 1280 apart and two rows 720 apart cover
    // the screen: with -500 and -200 they reach from -500 to 2060 and from -200 to 1240.
    EXPECT_LE(aura[0].args[0], 0);
    EXPECT_GE(aura[0].args[0], -1280);
    EXPECT_LE(aura[0].args[1], 0);
    EXPECT_GE(aura[0].args[1], -720);
    EXPECT_EQ(aura[1].args[1] - aura[0].args[1], 720);
    EXPECT_EQ(aura[2].args[0] - aura[0].args[0], 1280);
    EXPECT_EQ(aura[3].args[0] - aura[0].args[0], 1280);
    EXPECT_EQ(aura[3].args[1] - aura[0].args[1], 720);
    war->frameCount = 0;
    EXPECT_EQ(drawsOf(drawFrame(), war->auraLayer)[0].param, 127);
}

// While a unit is selected, enemies carrying a favourite-marked awakening
// item show a bubble above their frame, popping up over five frames.
TEST_F(WarMapDrawTest, WarningBubblesPopUpOverFlaggedEnemiesWhileAUnitIsSelected) {
    addDressedUnit(0, 2, 2, 0)->favouriteAwakeEquipped = true;  // a party unit shows none
    CChara* flagged = addDressedUnit(100, 5, 2, 1);
    addDressedUnit(100, 7, 2, 1);
    flagged->favouriteAwakeEquipped = true;
    // The flag alone is not enough; the same scene is drawn again below with a unit selected.
    EXPECT_TRUE(drawsOf(drawFrame(), war->warningBubble).empty()) << "not while no unit is selected";
    war->setPhase(WarPhase::UnitSelected);
    struct Case {
        int framesSince;
        double scale;
    };
    for (Case c : {Case{0, 0.0}, Case{2, 0.4}, Case{5, 1.0}, Case{40, 1.0}}) {
        // Growth counts from the frame in which the phase began and takes five frames: 2 / 5 =
        // 0.4, and from 5 on the scale stays at 1. Exactly one bubble is expected, though a party
        // unit is flagged too and a second enemy is not.
        war->frameCount = war->phaseFrame + c.framesSince;
        std::vector<DrawRecord> bubbles = drawsOf(drawFrame(), war->warningBubble);
        ASSERT_EQ(bubbles.size(), 1u);
        EXPECT_NEAR(bubbles[0].args[2], c.scale, 1e-6) << c.framesSince;
        EXPECT_EQ(bubbles[0].args[0], 5 * 64 + 32);
        EXPECT_EQ(bubbles[0].args[1], 2 * 64 + 32 - 16 - 40) << "over the 96-pixel frame";
    }
}

// A cell in skill reach is filled magenta at half the mark's opacity.
TEST_F(WarMapDrawTest, SkillReachCellsAreFilledMagenta) {
    // The value 3 means skill reach, beside 1 for movement and 2 for attack.
    setCell(war->targetGrid, 4, 4, 3);
    platform::SelectDrawTarget(platform::kBackBuffer);
    std::vector<DrawRecord> fills;
    for (const DrawRecord& r : opsOf(drawFrame(), "DrawRect"))
        if (r.args[4] == 0xFF00FF) fills.push_back(r);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args[0], 4 * 64);
    EXPECT_EQ(fills[0].args[1], 4 * 64);
    EXPECT_EQ(fills[0].param, 64);
    // Compared with the cell to the right, over the same plain floor: magenta raises red and blue
    // and lowers green.
    const uint32_t cell = pixelAt(4 * 64 + 20, 4 * 64 + 20);
    const uint32_t beside = pixelAt(5 * 64 + 20, 4 * 64 + 20);
    EXPECT_GT(channel(cell, 16), channel(beside, 16));
    EXPECT_LT(channel(cell, 8), channel(beside, 8));
    EXPECT_GT(channel(cell, 0), channel(beside, 0));
}
