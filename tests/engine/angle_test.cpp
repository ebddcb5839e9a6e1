/*
 * Pins down the engine's angle helpers and its diamond-shaped cell walk by calling them with fixed
 * inputs, with no state shared between tests.
 */
#include "engine/angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

using Cells = std::vector<std::pair<int, int>>;

TEST(AngleTest, DegreesAndDirections) {
    EXPECT_FLOAT_EQ(Zorel::degToRad(180), 3.1415927f);
    EXPECT_FLOAT_EQ(Zorel::degToRad(90), 1.5707964f);
    EXPECT_FLOAT_EQ(Zorel::angleDeg(0, 0, 1, 1), 45);
    EXPECT_FLOAT_EQ(Zorel::angleDeg(0, 0, -1, 0), 180);
    EXPECT_FLOAT_EQ(Zorel::angleDeg(5, 5, 5, 9), 90);  // towards +y
    EXPECT_FLOAT_EQ(Zorel::angleDeg(0, 0, 0, -2), -90);
    EXPECT_NEAR(Zorel::cosDeg(60, 10), 5, 1e-5f);
    EXPECT_NEAR(Zorel::sinDeg(90, 10), 10, 1e-5f);
    // The second argument is a radius. The comparison uses an absolute tolerance because a float
    // cosine of 90 degrees need not be exactly 0.
    EXPECT_NEAR(Zorel::cosDeg(90, 10), 0, 1e-5f);
}

// Inputs more than one turn away matter: -721 % 360 is -1 in C++, which still needs 360 added to
// give 359.
TEST(AngleTest, NormalizeAngle) {
    struct Case {
        int degrees;
        int expected;
    } cases[] = {{-30, 330}, {720, 0}, {359, 359}, {360, 0}, {-360, 0}, {-721, 359}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Zorel::normalizeAngle(c.degrees), c.expected) << c.degrees;
}

TEST(AngleTest, DiamondCellsGoRingByRingInTheirOrder) {
    EXPECT_EQ(Zorel::diamondCells(0, 0, 1), (Cells{{0, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 0}}));
    EXPECT_EQ(
        Zorel::diamondCells(5, 7, 2),
        (Cells{
            {5, 7}, {6, 7}, {5, 6}, {5, 8}, {4, 7}, {6, 8}, {6, 6}, {4, 8}, {4, 6}, {7, 7}, {5, 5}, {5, 9}, {3, 7}}));
    EXPECT_EQ(Zorel::diamondCells(3, 4, 0), (Cells{{3, 4}}));
    EXPECT_EQ(Zorel::diamondCells(3, 4, -2), (Cells{{3, 4}}));
}

TEST(AngleTest, DiamondCellsCoverEachDistanceOnce) {
    const int n = 6;
    Cells cells = Zorel::diamondCells(0, 0, n);
    // Ring d holds 4 * d cells, so n = 6 gives 1 + 2 * 6 * 7 = 85. With no duplicates and no
    // distance above n, that count leaves no gap.
    ASSERT_EQ(cells.size(), 1u + 2u * n * (n + 1));
    std::set<std::pair<int, int>> unique(cells.begin(), cells.end());
    EXPECT_EQ(unique.size(), cells.size());
    int previousDistance = 0;
    for (auto [x, y] : cells) {
        int distance = std::abs(x) + std::abs(y);
        EXPECT_LE(distance, n);
        EXPECT_GE(distance, previousDistance);
        previousDistance = distance;
    }
}

}  // namespace
