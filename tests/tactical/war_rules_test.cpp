#include "tactical/war_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ScreenToCell, TruncatesTowardZero) {
    struct Case {
        int cameraX, cameraY, screenX, screenY;
        GridCell expected;
    };
    const Case cases[] = {
        {640, 360, 100, 100, {1, 1}}, {500, 300, 100, 100, {0, 0}},  // -40 / 64 reads 0, not -1
        {640, 360, 0, 0, {0, 0}},     {640, 360, 63, 64, {0, 1}},
        {0, 0, 0, 0, {-10, -5}},      {1000, 2000, 1279, 719, {(1279 + 1000 - 640) / 64, (719 + 2000 - 360) / 64}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WarRules::screenToCell(c.cameraX, c.cameraY, c.screenX, c.screenY), c.expected)
            << c.cameraX << "," << c.cameraY << " " << c.screenX << "," << c.screenY;
}

bool everyCellFree(int, int) { return true; }

// Row r of the wind is 47 - y - offsetY; with offset 0 row r is y = 47 - r.
TEST(TyphoonPush, OnlyTheWindRowsMove) {
    for (int r = 0; r <= 47; ++r) {
        auto targets = WarRules::typhoonPush({{20, 47 - r}}, 0, everyCellFree);
        bool right = (r >= 7 && r <= 9) || (r >= 17 && r <= 19);
        bool left = (r >= 1 && r <= 3) || (r >= 11 && r <= 13);
        ASSERT_EQ(targets.size(), 1u);
        if (right)
            EXPECT_EQ(targets[0], (GridCell{25, 47 - r})) << "row " << r;
        else if (left)
            EXPECT_EQ(targets[0], (GridCell{15, 47 - r})) << "row " << r;
        else
            EXPECT_FALSE(targets[0].has_value()) << "row " << r;
    }
}

TEST(TyphoonPush, TheMapOffsetShiftsTheRows) {
    // With offset 10 cell y 30 is row 7: pushed right.
    auto targets = WarRules::typhoonPush({{0, 30}}, 10, everyCellFree);
    EXPECT_EQ(targets[0], (GridCell{5, 30}));
}

TEST(TyphoonPush, UnitsNearTheEdgeStay) {
    // Row 8 (y 39) pushes right, row 2 (y 45) pushes left.
    auto targets = WarRules::typhoonPush({{43, 39}, {42, 39}, {4, 45}, {5, 45}}, 0, everyCellFree);
    EXPECT_FALSE(targets[0].has_value());
    EXPECT_EQ(targets[1], (GridCell{47, 39}));
    EXPECT_FALSE(targets[2].has_value());
    EXPECT_EQ(targets[3], (GridCell{0, 45}));
}

TEST(TyphoonPush, BlockedCellsAreSkippedAndNoTwoUnitsShareACell) {
    // Row 8: units on 10 and 11; columns 15 and 17 are blocked, 16 is free.
    std::set<int> blocked = {15, 17};
    auto isFree = [&](int x, int) { return !blocked.contains(x) && x != 10 && x != 11; };
    auto targets = WarRules::typhoonPush({{10, 39}, {11, 39}, {12, 39}}, 0, isFree);
    EXPECT_EQ(targets[0], (GridCell{16, 39}));
    EXPECT_EQ(targets[1], (GridCell{18, 39}));  // 16 is claimed, 17 blocked
    EXPECT_EQ(targets[2], (GridCell{19, 39}));
}

TEST(TyphoonPush, AVacatedCellCanBeTakenInTheSameTurnStart) {
    // Row 2 pushes left: the unit on 13 takes the cell 8 that a unit of the
    // same row, pushed before it, has just left.
    auto isFree = [](int x, int y) {
        if (y == 45) return x != 8 && x != 13 && x != 3;  // row 2: 8 and 13 hold units, 3 is a wall
        return true;
    };
    auto targets = WarRules::typhoonPush({{8, 45}, {13, 45}}, 0, isFree);
    EXPECT_EQ(targets[0], (GridCell{2, 45}));  // 3 is a wall
    EXPECT_EQ(targets[1], (GridCell{8, 45}));  // vacated by the first
}

TEST(CouplePartner, WheelStaysInsideTheList) {
    struct Case {
        int count, pos, wheel, expected;
    };
    const Case cases[] = {
        {0, -1, 0, -1}, {0, -1, 1, -1}, {0, -1, -1, -1},  // no candidates
        {3, -1, 0, 0},                                    // a new pick starts at the first
        {3, 1, 0, 1},                                     // no wheel keeps it
        {3, 0, 1, 1},   {3, 2, 1, 0},                     // up steps on and wraps to the first
        {3, 1, -1, 0},  {3, 0, -1, 2},                    // down steps back and wraps to the last
        {3, -1, 1, 0},  {3, -1, -1, 2},                   // partner gone: up the first, down the last
        {1, 0, 1, 0},   {1, 0, -1, 0},  {1, -1, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WarRules::pickCouplePartner(c.count, c.pos, c.wheel), c.expected)
            << c.count << " " << c.pos << " " << c.wheel;
}

}  // namespace
