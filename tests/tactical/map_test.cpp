/*
 * Pins the answers CMap gives about single cells: terrain id, name, healing, defence, step and
 * movement cost, overlays and map options. The tests write terrain ids straight into the grid and
 * set the war turn or game variables that some terrain depends on. They then ask the query
 * methods, which work from the effective terrain and not the stored id. Expected numbers come from
 * the terrain table of the test data, where a cost is the table's move value plus one.
 */
#include "tactical/map.h"

#include <gtest/gtest.h>

#include "platform/testing_files.h"
#include "tactical/stage_fixture.h"

namespace {

class MapTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // The stage starts as large as the grid, so the size limits nothing until a test shrinks
        // it.
        map.width = map.height = gridSize;
    }
    // The id goes in unsigned and unchecked, which lets tests store ids the terrain table does not
    // have. The broken flags and overlays of the cell stay as they were.
    void setTile(int x, int y, std::uint32_t tile) { map.tileIds[cellIndex(x, y)] = tile; }
    void setWarTurn(int turn) { war.turn = turn; }

    // GoogleTest builds a new fixture object for each test, so tiles, overlays and options set in
    // one test do not reach the next.
    CMap map;
};

TEST_F(MapTest, OffTheGridReadsTerrainZero) {
    // With terrain 1 in each cell, a 0 can only come from the bounds check and not from a
    // neighbouring cell reached through a wrong index.
    for (int x = 0; x < gridSize; ++x)
        for (int y = 0; y < gridSize; ++y) setTile(x, y, 1);
    EXPECT_EQ(map.tileAt(-1, 5), 0);
    EXPECT_EQ(map.tileAt(48, 0), 0);
    EXPECT_EQ(map.tileAt(5, -1), 0);
    EXPECT_EQ(map.tileAt(0, 48), 0);
    // Coordinates run from 0 to 47, so 47 still reads the stored tile while 48 above is already
    // outside.
    EXPECT_EQ(map.tileAt(47, 47), 1);
    EXPECT_EQ(map.cellName(-1, 0), "なし");
    EXPECT_EQ(map.healAt(48, 48), 0);
}

TEST_F(MapTest, CooledMagmaReadsAsMagmaOnlyOnItsMapOnceTheVariableIsSet) {
    setTile(3, 3, TerrainId::Magma2);
    struct Case {
        int mapNo;
        int var118;
        std::uint32_t tile;
    };
    // Both conditions must hold: map 31 and variable 118 equal to exactly 1. A value of 2 does not
    // count as set, and on map 30 the variable has no effect.
    for (Case c : {Case{31, 1, TerrainId::Magma}, Case{31, 2, TerrainId::Magma2}, Case{31, 0, TerrainId::Magma2},
                   Case{30, 1, TerrainId::Magma2}}) {
        map.mapNo = c.mapNo;
        game.vars[118] = c.var118;
        EXPECT_EQ(map.tileAt(3, 3), static_cast<int>(c.tile)) << "map " << c.mapNo << ", variable " << c.var118;
        // Healing, name and step cost must go through the same substitution as tileAt. A query
        // that read tileIds directly would still answer for Magma2 in the first case.
        EXPECT_EQ(map.healAt(3, 3), terrainTable()[c.tile].heal);
        EXPECT_EQ(map.cellName(3, 3), terrainTable()[c.tile].name);
        EXPECT_EQ(map.stepCost(3, 3), terrainTable()[c.tile].move + 1);
    }
}

TEST_F(MapTest, BreakingTerrain) {
    setTile(1, 1, 1);  // breakable
    setTile(2, 1, 3);  // not breakable
    // With false as the last argument the terrain's own breakable property decides, so tile 1
    // breaks and tile 3 stays.
    map.breakTile(1, 1, false);
    map.breakTile(2, 1, false);
    // Breaking leaves two marks, the replaced terrain id and the broken flag, and both have to
    // change together.
    EXPECT_EQ(map.tileIds[cellIndex(1, 1)], TerrainId::Areti);
    EXPECT_TRUE(map.broken[cellIndex(1, 1)]);
    EXPECT_EQ(map.tileAt(2, 1), 3);
    EXPECT_FALSE(map.broken[cellIndex(2, 1)]);
    // True forces the break, even on terrain that refused it a moment ago.
    map.breakTile(2, 1, true);
    EXPECT_EQ(map.tileIds[cellIndex(2, 1)], TerrainId::Areti);
    EXPECT_TRUE(map.broken[cellIndex(2, 1)]);
    // No expectation follows; the call only has to return without touching memory outside the
    // grid.
    map.breakTile(-1, 0, true);  // off the grid: nothing to break
}

// With the River option, river k + 1 is open on turns k + 1, k + 4, ...; a
// closed river is named and priced like deep water.
TEST_F(MapTest, RiversRotateWithTheTurn) {
    setTile(0, 0, 36);
    setTile(1, 0, 37);
    setTile(2, 0, 38);
    EXPECT_FALSE(map.isRotatingBlocked(0, 0)) << "without the option rivers never close";
    // The options array is indexed by the enum's number, so the test can switch one on without
    // loading a map row.
    map.options[static_cast<int>(MapOption::River)] = true;
    for (int turn = 1; turn <= 6; ++turn) {
        setWarTurn(turn);
        // The open river has index (turn - 1) % 3. On turn 5 that is 4 % 3 = 1, so x = 1 is open
        // while 0 and 2 are closed.
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(map.isRotatingBlocked(x, 0), x != (turn - 1) % 3) << "turn " << turn << ", river " << x + 1;
    }
    setWarTurn(5);
    EXPECT_FALSE(map.isRotatingBlocked(1, 0)) << "River2 open on turn 5";
    EXPECT_EQ(map.cellName(1, 0), "川");
    EXPECT_EQ(map.stepCost(1, 0), 2);
    for (int x : {0, 2}) {
        EXPECT_EQ(map.cellName(x, 0), "深い水");
        EXPECT_EQ(map.stepCost(x, 0), 99);
        // The mover's deep-water cost of 2 is passed in but does not apply: a closed river still
        // costs 99.
        EXPECT_EQ(map.moveCost(x, 0, false, 2, false, false), 99);
        EXPECT_EQ(map.moveCost(x, 0, true, 2, false, false), 1) << "flyers ignore rivers";
    }
}

TEST_F(MapTest, MoveCosts) {
    setTile(0, 0, 1);                    // move 0
    setTile(1, 0, 2);                    // move 1
    setTile(2, 0, 3);                    // move 2
    setTile(3, 0, 4);                    // move 4
    setTile(4, 0, TerrainId::Nonemizu);  // move 98, flymove 2
    setTile(5, 0, TerrainId::Baria);     // move 98, flymove 98
    // One call of moveCost with the variable that controls the barrier. The usual result is move +
    // 1, so a move value of 2 gives 3. Nonemizu hands a walker's deepWater argument back
    // unchanged, and Baria costs 1 instead of 99 while variable 108 is 2.
    struct Case {
        int x;
        bool flying;
        int deepWater;
        bool noTerrain;
        int variable108;
        int cost;
    };
    // clang-format off
    const Case cases[] = {
        {0, false, 99, false, 0, 1}, {1, false, 99, false, 0, 2}, {2, false, 99, false, 0, 3},
        {3, false, 99, false, 0, 5},
        {1, false, 99, true, 0, 1}, {2, false, 99, true, 0, 1},     // cheap terrain costs 1 without terrain
        {3, false, 99, true, 0, 5},                                  // from 4 up the full cost stays
        {4, false, 99, false, 0, 99}, {4, false, 2, false, 0, 2},   // deep water is the mover's own cost
        {4, false, 2, true, 0, 2},
        {4, true, 99, false, 0, 3},                                  // a flyer pays flymove + 1
        {2, true, 99, false, 0, 2},
        {5, false, 99, false, 0, 99}, {5, false, 99, false, 1, 99},
        {5, false, 99, false, 2, 1}, {5, true, 99, false, 2, 1},    // the barrier is down
        {5, true, 99, false, 0, 99},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The variable is set for each row, because a 2 left from an earlier row would keep the
        // barrier down for the next.
        game.vars[108] = c.variable108;
        EXPECT_EQ(map.moveCost(c.x, 0, c.flying, c.deepWater, c.noTerrain, false), c.cost)
            << "cell " << c.x << " flying " << c.flying << " deep water " << c.deepWater << " noTerrain " << c.noTerrain
            << " variable 108 " << c.variable108;
    }
    // stepCost takes no mover, yet it follows the barrier variable just as moveCost does.
    game.vars[108] = 2;
    EXPECT_EQ(map.stepCost(5, 0), 1);
    game.vars[108] = 0;
    EXPECT_EQ(map.stepCost(5, 0), 99);
    EXPECT_EQ(map.stepCost(4, 0), 99) << "the step cost knows no deep-water ability";
}

TEST_F(MapTest, WallThroughPaysOneInsideTheStageSize) {
    // The size of 10 x 6 makes (9, 5) the last cell inside. (10, 0) and (0, 6) are still on the 48
    // x 48 grid but past the stage, so walking through walls stops there.
    map.width = 10;
    map.height = 6;
    setTile(3, 3, TerrainId::Baria);
    EXPECT_EQ(map.moveCost(3, 3, false, 99, false, true), 1);
    EXPECT_EQ(map.moveCost(9, 5, false, 99, false, true), 1);
    EXPECT_EQ(map.moveCost(10, 0, false, 99, false, true), 99);
    EXPECT_EQ(map.moveCost(0, 6, false, 99, false, true), 99);
    EXPECT_EQ(map.moveCost(-1, 0, false, 99, false, true), 99);
}

TEST_F(MapTest, FormationsLayOverlaysOnADiamond) {
    setTile(1, 1, 1);
    map.placeFormation(1, 1, 2);
    int written = 0;
    for (int x = 0; x < gridSize; ++x)
        for (int y = 0; y < gridSize; ++y) {
            int i = cellIndex(x, y);
            // The diamond holds the cells at most two steps away, counted as horizontal plus
            // vertical distance.
            bool inside = std::abs(x - 1) + std::abs(y - 1) <= 2;
            EXPECT_EQ(map.overlayKinds[i], inside ? 2 : noOverlay) << x << "," << y;
            EXPECT_EQ(map.overlayTurnCounts[i], inside ? 3 : 0);
            // Adds 1 for each cell of the diamond that lies on the grid. A full diamond has 1 + 4
            // + 8 = 13 cells; around (1, 1) it loses (-1, 1) and (1, -1), which leaves 11.
            written += inside;
        }
    EXPECT_EQ(written, 11) << "the two cells with a coordinate of -1 are skipped";
    EXPECT_EQ(map.cellName(1, 1), "火強化");
    // The opposite corner checks the upper bound: cells past 47 must be skipped too.
    map.placeFormation(47, 47, 12);
    EXPECT_EQ(map.cellName(47, 47), "移動不能");
}

TEST_F(MapTest, OverlaysCountOnlyWhileTheyHaveTurnsLeft) {
    setTile(4, 4, 10);  // heals 10
    int i = cellIndex(4, 4);
    // Kind 0 is a real overlay, so here it is the turn count of 0 that switches it off and lets
    // the terrain show through.
    map.overlayKinds[i] = 0;  // Sanctuary
    map.overlayTurnCounts[i] = 0;
    EXPECT_EQ(map.healAt(4, 4), 10);
    EXPECT_EQ(map.cellName(4, 4), "回復");
    map.overlayTurnCounts[i] = 1;
    // The sanctuary's 5 replaces the terrain's 10; the two are not added to 15.
    EXPECT_EQ(map.healAt(4, 4), 5);
    EXPECT_EQ(map.cellName(4, 4), "聖域");
    // Another live kind replaces the name but leaves the terrain's healing in force.
    map.overlayKinds[i] = 11;
    EXPECT_EQ(map.healAt(4, 4), 10) << "only a sanctuary heals";
    EXPECT_EQ(map.cellName(4, 4), "炎上");
    map.overlayKinds[i] = 13;
    EXPECT_EQ(map.cellName(4, 4), "") << "a kind without a name";
    // A negative kind must give an empty name instead of indexing before the start of the name
    // list. The terrain's name does not come back, since the overlay still has a turn left.
    map.overlayKinds[i] = -5;
    EXPECT_EQ(map.cellName(4, 4), "");
}

TEST_F(MapTest, DefenceGoalAndStrayIds) {
    setTile(0, 0, 1);
    setTile(1, 0, TerrainId::Toutatu);
    // The largest 32-bit value is what the stage loader stores for an empty cell. Together with
    // 300 it covers ids that have no row in the terrain table.
    setTile(2, 0, 4294967295u);
    setTile(3, 0, 300);
    EXPECT_EQ(map.defenceAt(0, 0), 10);
    setTile(4, 0, 4);
    EXPECT_TRUE(map.isWaterTerrain(4, 0));
    EXPECT_FALSE(map.isWaterTerrain(0, 0));
    EXPECT_TRUE(map.isGoalCell(1, 0));
    EXPECT_FALSE(map.isGoalCell(0, 0));
    // Stored id and effective terrain are checked separately: the lookups fall back to row 0
    // without rewriting the grid.
    for (int x : {2, 3}) {
        EXPECT_EQ(map.tileIds[cellIndex(x, 0)], x == 2 ? 4294967295u : 300u) << "the id stays as loaded";
        EXPECT_EQ(map.cellName(x, 0), terrainTable()[0].name) << "but reads terrain 0";
        EXPECT_EQ(map.stepCost(x, 0), terrainTable()[0].move + 1);
        EXPECT_EQ(map.defenceAt(x, 0), terrainTable()[0].def);
    }
}

// The talk commands address cells in a rectangle centred in the grid.
TEST_F(MapTest, InsideMapIsTheCentredRectangle) {
    map.width = 20;
    map.height = 15;
    // Integer division cuts the half: (48 - 20) / 2 = 14, and (48 - 15) / 2 = 16.5 becomes 16.
    map.offsetX = (gridSize - 20) / 2;
    map.offsetY = (gridSize - 15) / 2;
    EXPECT_EQ(map.getOffsetX(), 14);
    EXPECT_EQ(map.getOffsetY(), 16);
    for (int x = 0; x < gridSize; ++x) EXPECT_EQ(map.isInsideMap(x, 20), x >= 14 && x <= 33) << x;
    // The 15 rows run from 17 to 31, one later than the cut offset of 16 suggests, so the
    // rectangle must not be rebuilt as offsetY plus height. The fixed 20 lies inside both ranges,
    // which leaves the other coordinate to decide.
    for (int y = 0; y < gridSize; ++y) EXPECT_EQ(map.isInsideMap(20, y), y >= 17 && y <= 31) << y;
}

TEST_F(MapTest, OptionsComeFromTheMapRow) {
    struct Case {
        int mapNo;
        std::vector<MapOption> set;
        int boxes;
    };
    const Case cases[] = {
        {11, {MapOption::River, MapOption::Final}, 0},
        {10, {}, 0},
        {12, {MapOption::SealAwake, MapOption::River}, 0},  // a leading "|" names the empty option
        {13, {MapOption::River}, 1},                        // an unknown name sets nothing
    };
    // The same map object goes through the rows, so River and Final from map 11 must be gone again
    // after map 10.
    for (const Case& c : cases) {
        platform::testing::ClearMessageBoxLog();
        StageFixture::logOf([&] { map.loadOptions(c.mapNo); });
        EXPECT_EQ(map.mapNo, c.mapNo);
        // Checks each id from 0 through Final, so an option that is set without being listed fails
        // as well.
        for (int id = 0; id <= static_cast<int>(MapOption::Final); ++id) {
            bool expected = std::find(c.set.begin(), c.set.end(), MapOption(id)) != c.set.end();
            EXPECT_EQ(map.hasOption(MapOption(id)), expected) << "map " << c.mapNo << " option " << id;
        }
        auto boxes = platform::testing::MessageBoxLog();
        // The assertion ends the test on a wrong count, before the first box is read.
        ASSERT_EQ(boxes.size(), size_t(c.boxes));
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, "不正なマップオプション");
            EXPECT_EQ(boxes[0].caption, "致命的なエラー");
        }
    }
}

TEST_F(MapTest, OptionsWithoutAMapNumberKeepTheMap) {
    map.loadOptions(35);
    // A map number of 0 leaves map 35 current, so the options of that map must still hold
    // afterwards.
    map.loadOptions(0);
    EXPECT_EQ(map.mapNo, 35);
    EXPECT_TRUE(map.hasOption(MapOption::Night));
    EXPECT_TRUE(map.hasOption(MapOption::Fog));
    EXPECT_FALSE(map.hasOption(MapOption::River));
}

}  // namespace
