#include "tactical/path_search.h"

#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "tactical/stage_fixture.h"
#include "units/chara.h"

namespace {

constexpr std::uint32_t wall = TerrainId::Baria;  // costs 99
constexpr std::uint32_t plain = 0;                // costs 1

// A grid of walls with the open cells drawn in: '.' plain, '2' and '3' the
// terrain of those step costs, anything else a wall; row strings top down.
class PathSearchTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        map.width = map.height = gridSize;
        map.tileIds.fill(wall);
    }
    void draw(std::initializer_list<const char*> rows) {
        int y = 0;
        for (const char* row : rows) {
            for (int x = 0; row[x]; ++x) {
                char c = row[x];
                map.tileIds[cellIndex(x, y)] = c == '.' ? plain : c == '2' ? 2 : c == '3' ? 3 : wall;
            }
            ++y;
        }
    }
    std::vector<GridCell> search(int startX, int startY, int goalX, int goalY) {
        PathQuery query;
        query.startX = startX;
        query.startY = startY;
        query.goalX = goalX;
        query.goalY = goalY;
        query.moverIsAlly = moverIsAlly;
        query.passThrough = passThrough;
        query.wallThrough = wallThrough;
        return searchPath(map, query, occupancy);
    }
    void place(int x, int y, int side) { occupancy.side[cellIndex(x, y)] = static_cast<std::int8_t>(side); }

    CMap map;
    PathOccupancy occupancy;
    bool moverIsAlly = true;
    bool passThrough = false;
    bool wallThrough = false;
};

using Route = std::vector<GridCell>;

TEST_F(PathSearchTest, StartAtTheGoalGoesNowhere) {
    draw({"..."});
    EXPECT_TRUE(search(1, 0, 1, 0).empty());
    EXPECT_TRUE(search(-1, 0, 1, 0).empty()) << "a start off the grid";
}

TEST_F(PathSearchTest, ACorridorIsWalkedCellByCell) {
    draw({"......"});
    EXPECT_EQ(search(0, 0, 5, 0), (Route{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    EXPECT_EQ(search(5, 0, 2, 0), (Route{{4, 0}, {3, 0}, {2, 0}}));
}

// From (1, 1) to (2, 2) the cells below and to the right tie on f and g;
// below is opened first (up, left, down, right) and wins.
TEST_F(PathSearchTest, OnAFullTieTheEarlierCellWins) {
    draw({"....", "....", "....", "...."});
    EXPECT_EQ(search(1, 1, 2, 2), (Route{{1, 2}, {2, 2}}));
    EXPECT_EQ(search(2, 2, 1, 1), (Route{{2, 1}, {1, 1}})) << "up before left";
}

TEST_F(PathSearchTest, AHostileUnitInACorridorStopsTheSearch) {
    draw({"......"});
    place(3, 0, 1);
    EXPECT_EQ(search(0, 0, 5, 0), (Route{{1, 0}, {2, 0}})) << "the route to the last cell expanded";
    passThrough = true;
    EXPECT_EQ(search(0, 0, 5, 0).size(), 5u) << "passThrough walks through";
    passThrough = false;
    moverIsAlly = false;
    EXPECT_EQ(search(0, 0, 5, 0).size(), 5u) << "an enemy mover passes its own side";
    place(3, 0, 2);
    EXPECT_EQ(search(0, 0, 5, 0), (Route{{1, 0}, {2, 0}})) << "the third side blocks enemies";
    moverIsAlly = true;
    place(3, 0, 0);
    EXPECT_EQ(search(0, 0, 5, 0).size(), 5u) << "allies do not block allies";
}

TEST_F(PathSearchTest, AnOccupiedGoalIsReachedButItsOccupiedNeighboursAreAvoided) {
    draw({"......"});
    place(5, 0, 1);  // a hostile unit on the goal: no penalty on the goal itself
    occupancy.goalHeld = true;
    EXPECT_EQ(search(0, 0, 5, 0).size(), 5u);
    place(4, 0, 0);  // an ally next to the occupied goal costs 100 more
    EXPECT_EQ(search(0, 0, 5, 0), (Route{{1, 0}, {2, 0}, {3, 0}}));
    occupancy.goalHeld = false;
    EXPECT_EQ(search(0, 0, 5, 0).size(), 5u) << "with nobody on the goal the ally is no obstacle";
}

// The goal is first reached from above at a cost of 7; the route through the
// column to the right (6) is found later and does not replace it.
TEST_F(PathSearchTest, ACellKeepsTheCostOfItsFirstReach) {
    draw({"..", "2.", "..", "3.", ".."});
    EXPECT_EQ(search(0, 0, 0, 4), (Route{{0, 1}, {0, 2}, {0, 3}, {0, 4}}));
}

TEST_F(PathSearchTest, WallThroughIgnoresTerrain) {
    draw({"."});
    wallThrough = true;
    EXPECT_EQ(search(0, 0, 3, 0), (Route{{1, 0}, {2, 0}, {3, 0}}));
    Route around = search(0, 0, 47, 47);
    EXPECT_EQ(around.size(), 94u);
    EXPECT_EQ(around.back(), (GridCell{47, 47}));
}

TEST_F(PathSearchTest, AnUnreachableGoalGivesTheRouteToTheLastCellExpanded) {
    draw({"...#."});
    Route route = search(0, 0, 4, 0);
    EXPECT_EQ(route, (Route{{1, 0}, {2, 0}}));
    EXPECT_EQ(search(0, 0, -1, -1), route) << "a goal off the grid is never reached";
}

// Through the grid: the war scene's units in list order, each at its cell.
TEST_F(PathSearchTest, TheGridAsksTheWarSceneWhoStandsWhere) {
    draw({"......"});
    int sayuri = charaIds["Sayuri"];
    CChara ally(sayuri, 1, 3, 0, 0), enemy(sayuri, 1, 3, 0, 1), onGoal(sayuri, 1, 5, 0, 1), byGoal(sayuri, 1, 4, 0, 0);
    auto route = [&](bool moverIsAlly) {
        return map.findPath(0, 0, 5, 0, moverIsAlly, false, false, 99, false, false);
    };
    EXPECT_EQ(route(true).size(), 5u);
    war.units = {&enemy, &ally};
    EXPECT_EQ(route(true), (Route{{1, 0}, {2, 0}})) << "the enemy listed first holds the cell";
    war.units = {&ally, &enemy};
    EXPECT_EQ(route(true).size(), 5u) << "the ally listed first holds it";
    EXPECT_EQ(route(false), (Route{{1, 0}, {2, 0}})) << "and blocks an enemy mover";
    war.units = {&onGoal};
    EXPECT_EQ(route(true).size(), 5u) << "a hostile unit on the goal costs nothing extra";
    war.units = {&onGoal, &byGoal};
    EXPECT_EQ(route(true), (Route{{1, 0}, {2, 0}, {3, 0}})) << "next to an occupied goal even an ally is avoided";
}

}  // namespace
