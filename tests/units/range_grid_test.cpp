/*
 * Computes where units can move, strike and reach, and compares the grids with hand-drawn rows,
 * distance formulas or slower searches. A test lays out the stage, builds units, lists them in
 * scene.units when they should affect one another, and then calls computeRange, which fills the
 * unit's own grid. Cells are indexed [x][y]: 0 is nothing, 1 movement, 2 a strike, 3 skill reach
 * and 101 a jump. scene.units holds raw pointers, so the test's unique_ptrs must outlive each use.
 * Two tests near the end call the RangeFill functions directly on random grids.
 */
#include <deque>
#include <random>

#include "support/local_war_scene.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/range_fill.h"
#include "units/unit_fixture.h"

namespace {

class RangeGridTest : public UnitTest {
protected:
    static constexpr int testChara = 4100;

    void SetUp() override {
        UnitTest::SetUp();
        // This is a reference to the shared record, so it is reset in full before its values are
        // set.
        CharaData& data = getCharaData(testChara);
        data = CharaData();
        data.hp = {100, 0, 0};
        data.mp = {50, 0, 0};
        for (StatGrowth* g : {&data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link}) *g = {10, 0, 0};
        scene.grid.tileCosts[0] = 99;  // off-stage terrain blocks
    }

    // Writes tile 1 inside the given size and leaves all other cells alone. Cells that still have
    // tile 0 block movement, which is what closes the edge of the stage.
    void stage(int width, int height) {
        scene.grid.width = width;
        scene.grid.height = height;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) scene.grid.setTile(x, y, 1);
    }

    // Move points come from the MoveUp total: the character's own move is 0.
    std::unique_ptr<CChara> unit(int x, int y, int move, const char* weapon, int side = 0) {
        auto u = std::make_unique<CChara>(testChara, 1, x, y, side);
        u->weapon = ItemObject(itemIds[weapon], 0, 0, 0, 0, false);
        u->abilityTotals[static_cast<size_t>(abilityIds["MoveUp"])] = move;
        return u;
    }

    // Prints the grid as it looks on the map: y picks the row and x runs along it. 101 becomes J
    // to keep one character per cell.
    static std::vector<std::string> rows(const UnitRangeGrid& grid, int width, int height) {
        std::vector<std::string> out;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += grid[x][y] == 101 ? 'J' : static_cast<char>('0' + grid[x][y]);
            out.push_back(row);
        }
        return out;
    }

    // Counts over the full 48 by 48 grid, so cells outside a smaller stage are included.
    static int count(const UnitRangeGrid& grid, int code) {
        int n = 0;
        for (const auto& column : grid)
            for (uint8_t v : column) n += v == code;
        return n;
    }
};

TEST_F(RangeGridTest, MovementAndStrikesOnSmallStages) {
    stage(5, 5);
    auto sword = unit(2, 2, 2, "Hanyousouken");  // range 1..1
    sword->computeRange(false);
    // The unit at (2, 2) covers distance 2 with movement and distance 3 with strikes. (2, 5) lies
    // below the five rows of the stage but is one step from (2, 4), so it is marked as well.
    EXPECT_EQ(rows(sword->rangeGrid, 6, 6),
              (std::vector<std::string>{"021200", "211120", "111112", "211120", "021200", "002000"}))
        << "strikes spill outside a stage smaller than the grid";

    stage(7, 7);
    auto bow = unit(0, 0, 2, "Joukyusouken");  // range 2..3
    bow->computeRange(false);
    // (3, 0) shows the rule: it is three steps from (1, 1), inside 2..3, but next to (2, 0), so it
    // ends as 0. The farthest strike on the row is at 2 + 3 = 5.
    EXPECT_EQ(rows(bow->rangeGrid, 8, 6),
              (std::vector<std::string>{"11102200", "11022000", "10220000", "02200000", "22000000", "20000000"}))
        << "a cell next to any origin ends as 0 even when it is two steps from another";
}

TEST_F(RangeGridTest, StationaryUnitsAndZeroMovePoints) {
    stage(9, 9);
    auto guard = unit(4, 4, 3, "Hanyousouken", 1);
    // Nomove differs from having no move points: the unit's own cell is left 0, while the unit in
    // the Stone state below has it marked 1. Both still strike the four cells around them.
    guard->aiMode = aiTypeIds["Nomove"];
    guard->computeRange(false);
    EXPECT_EQ(count(guard->rangeGrid, 1), 0) << "not even its own cell";
    EXPECT_EQ(count(guard->rangeGrid, 2), 4) << "it strikes from its own cell";

    auto stone = unit(4, 4, 3, "Hanyousouken");
    stone->addState(stateIds["Stone"], 2, 0, {.ignoreGuards = true, .quiet = true});
    stone->computeRange(false);
    EXPECT_EQ(count(stone->rangeGrid, 1), 1);
    EXPECT_EQ(stone->rangeGrid[4][4], 1);
    EXPECT_EQ(count(stone->rangeGrid, 2), 4);
}

TEST_F(RangeGridTest, OtherSideBlocksOwnSideIsCrossed) {
    stage(9, 1);
    auto walker = unit(0, 0, 4, "Hanyousouken");
    auto friendly = unit(1, 0, 1, "Hanyousouken", 2);
    auto foe = unit(3, 0, 1, "Hanyousouken", 1);
    // Sides 0 and 2 stand together against side 1, so the walker passes the unit at x 1 and is
    // stopped by the one at x 3, which becomes a strike cell. With Through, its 4 points take it
    // to x 4 and the strike lands on x 5.
    scene.units = {walker.get(), friendly.get(), foe.get()};
    walker->computeRange(false);
    EXPECT_EQ(rows(walker->rangeGrid, 6, 1)[0], "111200");
    walker->abilityTotals[static_cast<size_t>(abilityIds["Through"])] = 1;
    walker->computeRange(false);
    EXPECT_EQ(rows(walker->rangeGrid, 6, 1)[0], "111112") << "Through passes the foe";
}

TEST_F(RangeGridTest, WindMakesOneDirectionDearer) {
    stage(11, 1);
    scene.grid.options.insert(mapOptionIds["Storm"]);
    scene.turn = 2;  // even: steps toward smaller x cost one more
    auto walker = unit(5, 0, 3, "Hanyousouken");
    walker->computeRange(false);
    // From x 5 with 3 points, one step left costs 2 and a second would bring it to 4, so movement
    // ends at x 4. To the right three steps of 1 reach x 8. The strikes lie one cell farther, at 3
    // and 9.
    EXPECT_EQ(rows(walker->rangeGrid, 11, 1)[0], "00021111120");
    scene.turn = 3;
    walker->computeRange(false);
    EXPECT_EQ(rows(walker->rangeGrid, 11, 1)[0], "02111112000");
}

TEST_F(RangeGridTest, UnlimitedReachAndTheRadiusFifteenDiamond) {
    stage(48, 48);
    auto caster = unit(20, 20, 1, "Hanyousouken");
    caster->skills = {5};  // reach 99
    caster->computeRange(true);
    EXPECT_EQ(count(caster->rangeGrid, 0), 0);
    EXPECT_EQ(count(caster->rangeGrid, 1), 5);
    EXPECT_EQ(count(caster->rangeGrid, 2), 8);
    // The own cell and its four neighbours are movement, the ring of 8 at distance 2 is struck;
    // those 13 keep their codes and the other 2291 cells get 3.
    EXPECT_EQ(count(caster->rangeGrid, 3), 48 * 48 - 13);

    Zorel::gameServices().setting("no99Range") = 1;
    caster->computeRange(true);
    EXPECT_EQ(count(caster->rangeGrid, 3), 0) << "no99Range leaves such skills out";
    Zorel::gameServices().setting("no99Range") = 0;

    caster->skills = {6};  // reach exactly 15
    caster->computeRange(true);
    for (int x = 0; x < 48; ++x) {
        for (int y = 0; y < 48; ++y) {
            int d = std::abs(x - 20) + std::abs(y - 20);
            // This diamond is centred on the unit itself: the one move point does not widen it to
            // 16. The shorter skill in the next test does add its reach to the movement area.
            EXPECT_EQ(caster->rangeGrid[x][y] != 0, d <= 15) << x << "," << y;
        }
    }
}

TEST_F(RangeGridTest, SkillReachFillsAroundTheMovementArea) {
    stage(20, 20);
    auto caster = unit(10, 10, 1, "Hanyousouken");
    caster->skills = {1};  // scope 1..2: reach 2
    caster->computeRange(true);
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y) {
            int d = std::abs(x - 10) + std::abs(y - 10);
            // Movement covers distance 1, and reach 2 from there gives 3. Distance 2 is within the
            // skill's reach too, but the sword strikes it, and a strike keeps its 2.
            int expected = d <= 1 ? 1 : d == 2 ? 2 : d == 3 ? 3 : 0;
            EXPECT_EQ(caster->rangeGrid[x][y], expected) << x << "," << y;
        }
    }
    caster->addState(stateIds["Seal"], 2, 0, {.ignoreGuards = true, .quiet = true});
    caster->computeRange(true);
    EXPECT_EQ(count(caster->rangeGrid, 3), 0) << "a sealed unit reaches with its weapon only";
}

TEST_F(RangeGridTest, ScenarioWithoutStrikesAndJumpCells) {
    stage(20, 20);
    auto walker = unit(5, 5, 2, "Hanyousouken");
    auto partner = unit(8, 5, 1, "Hanyousouken");
    partner->abilityTotals[static_cast<size_t>(abilityIds["NearFriendMoveToMy"])] = 1;
    scene.units = {walker.get(), partner.get()};
    scene.scenario = 22;
    walker->computeRange(false);
    EXPECT_EQ(count(walker->rangeGrid, 2), 0);
    EXPECT_EQ(walker->rangeGrid[7][5], 101) << "a movement cell becomes a jump cell";
    EXPECT_EQ(walker->rangeGrid[9][5], 101);
    EXPECT_EQ(walker->rangeGrid[8][4], 101);
    EXPECT_EQ(walker->rangeGrid[8][6], 101);
    EXPECT_EQ(walker->rangeGrid[8][5], 0) << "the partner's own cell is not a jump cell";
}

TEST_F(RangeGridTest, MoveToNearFriendOpensJumpCellsAroundEveryUnitWithinFive) {
    stage(20, 20);
    scene.grid.setTile(10, 6, 2);
    scene.grid.tileCosts[2] = 99;  // a wall next to a unit still becomes a jump cell
    auto jumper = unit(5, 5, 1, "Hanyousouken");
    auto foeAtFive = unit(9, 6, 0, "Hanyousouken", 1);
    auto onLeftEdge = unit(0, 5, 0, "Hanyousouken");
    auto atSix = unit(5, 11, 0, "Hanyousouken");
    scene.units = {jumper.get(), foeAtFive.get(), onLeftEdge.get(), atSix.get()};

    jumper->computeRange(false);
    EXPECT_EQ(count(jumper->rangeGrid, 101), 0) << "without the ability";

    // The ability sits on the moving unit and works around a foe too. (9, 6) is 4 + 1 = 5 cells
    // away and gives four jump cells; (0, 5) gives three, as its left neighbour is off the grid.
    // The jumper is in the list as well but opens none around itself.
    jumper->abilityTotals[static_cast<size_t>(abilityIds["MoveToNearFriend"])] = 1;
    jumper->computeRange(false);
    for (GridCell cell : {GridCell{8, 6}, GridCell{9, 5}, GridCell{10, 6}, GridCell{9, 7}, GridCell{0, 4},
                          GridCell{1, 5}, GridCell{0, 6}})
        EXPECT_EQ(jumper->rangeGrid[cell.x][cell.y], 101) << cell.x << ", " << cell.y;
    EXPECT_EQ(count(jumper->rangeGrid, 101), 7) << "nothing around the unit six cells away, nothing off the left edge";
    EXPECT_EQ(jumper->rangeGrid[9][6], 0) << "the unit's own cell stays as it was";
}

TEST_F(RangeGridTest, MoveTowardStopsNextToTheTarget) {
    stage(20, 20);
    auto walker = unit(2, 2, 10, "Hanyousouken");
    auto target = unit(8, 2, 1, "Hanyousouken", 1);
    scene.units = {walker.get(), target.get()};
    GridCell end = walker->moveToward(8, 2, {.stopBeforeOccupied = true, .stopDistance = 1, .instant = false});
    EXPECT_EQ(end, (GridCell{7, 2}));
    EXPECT_EQ(walker->queue.size(), 5u) << "one 6-frame move per step taken";
    walker->finish();
    EXPECT_EQ(walker->tileX(), 7);

    auto runner = unit(0, 0, 3, "Hanyousouken");
    GridCell stop = runner->moveToward(10, 0, {.stopBeforeOccupied = true, .stopDistance = 0, .instant = false});
    EXPECT_EQ(stop, (GridCell{3, 0})) << "never beyond the move points";

    // An instant move is not bound by the 3 move points: the target is 30 steps away. The position
    // holds at once, with no finish() in between.
    GridCell jump = runner->moveToward(15, 15, {.stopBeforeOccupied = false, .stopDistance = 0, .instant = true});
    EXPECT_EQ(jump, (GridCell{15, 15}));
    EXPECT_EQ(runner->tileX(), 15);
}

// Move points above the old byte band (39) fill correctly: the movement
// cells equal a plain breadth-first search with the move points as budget
// and cells of the other side costing 99 more.
TEST_F(RangeGridTest, MovementMatchesABreadthFirstSearchOnRandomStages) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        int width = 10 + static_cast<int>(random() % 39), height = 10 + static_cast<int>(random() % 39);
        width = std::min(width, 48);
        height = std::min(height, 48);
        // Tiles of a larger earlier round would otherwise stay passable beyond the new edge. The
        // reset also replaces the tile costs, so tile 0 is set to block again.
        scene.grid = LocalMap();
        scene.grid.tileCosts[0] = 99;
        stage(width, height);
        for (int i = 0; i < width * height / 6; ++i)
            scene.grid.setTile(static_cast<int>(random() % width), static_cast<int>(random() % height), 0);
        // Every fourth round has 60 points, still below 99, so no walker can pay for a wall or a
        // foe; the others have 0 to 11.
        int move = round % 4 == 0 ? 60 : static_cast<int>(random() % 12);
        int ux = static_cast<int>(random() % width), uy = static_cast<int>(random() % height);
        scene.grid.setTile(ux, uy, 1);
        auto walker = unit(ux, uy, move, "Hanyousouken");
        std::vector<std::unique_ptr<CChara>> others;
        scene.units = {walker.get()};
        for (int i = 0; i < 6; ++i) {
            int ox = static_cast<int>(random() % width), oy = static_cast<int>(random() % height);
            if (ox == ux && oy == uy) continue;
            others.push_back(unit(ox, oy, 1, "Hanyousouken", static_cast<int>(random() % 3)));
            scene.units.push_back(others.back().get());
        }
        walker->computeRange(false);

        std::array<std::array<int, 48>, 48> cost;
        for (auto& c : cost) c.fill(1 << 20);
        std::deque<std::pair<int, int>> queue{{ux, uy}};
        cost[ux][uy] = 0;
        auto stepCost = [&](int x, int y) {
            int c = scene.grid.moveCost(x, y, false, 99, false, false);
            CChara* there = scene.unitAtCell(x, y);
            if (there && there != walker.get() && (there->side == 1) != (walker->side == 1)) c += 99;
            return c;
        };
        // Step costs here are 1 or at least 99, so a breadth-first pass over
        // the cheap cells is the shortest-path search.
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{-1, 0}, {0, -1}, {1, 0}, {0, 1}}}) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= 48 || ny >= 48 || stepCost(nx, ny) != 1) continue;
                if (cost[nx][ny] <= cost[x][y] + 1) continue;
                cost[nx][ny] = cost[x][y] + 1;
                queue.emplace_back(nx, ny);
            }
        }
        for (int x = 0; x < 48; ++x) {
            for (int y = 0; y < 48; ++y) {
                bool reachable = cost[x][y] <= move;
                ASSERT_EQ(walker->rangeGrid[x][y] == 1, reachable) << "round " << round << " cell " << x << "," << y;
                ASSERT_LE(walker->rangeGrid[x][y], 3) << "no garbage codes";
            }
        }
    }
}

// The depth-first reach fill as the game describes it, over every path.
void literalReachVisit(RangeFill::WorkGrid& grid, int x, int y, int r) {
    using namespace RangeFill;
    // r is the number of cells the walk may still mark, this one included. With r 3 the first cell
    // stores 2, its neighbour 1 and the next 0; the call with r 0 ends it.
    if (!onGrid(x, y) || r - 1 < 0) return;
    int value = grid[x][y];
    if (value == 1 || inMoveBand(value)) return;
    // Only values below 1 are overwritten. Higher ones stay, such as an earlier reach mark, but
    // the walk goes on through them.
    if (value < 1) grid[x][y] = static_cast<int16_t>(reachBase + (r - 1));
    for (const auto& offset : neighbourOffsets) {
        int nx = x + offset[0], ny = y + offset[1];
        // A neighbour is entered only if it holds less than this path would bring, which cuts off
        // paths that add nothing; onGrid comes first as it guards the index.
        if (onGrid(nx, ny) && grid[nx][ny] - reachBase < r - 2) literalReachVisit(grid, nx, ny, r - 1);
    }
}

TEST_F(RangeGridTest, ReachFillMarksWhatTheDepthFirstFillMarks) {
    using namespace RangeFill;
    std::mt19937 random(11);
    for (int reach = 1; reach <= 9; ++reach) {
        for (int round = 0; round < 6; ++round) {
            WorkGrid grid;
            ByteGrid occupancy, edge{};
            for (auto& c : grid) c.fill(untouched);
            for (auto& c : occupancy) c.fill(freeCell);
            // A blob of movement cells with edge marks, strikes and minimum-range passes around it.
            int cx = 10 + static_cast<int>(random() % 28), cy = 10 + static_cast<int>(random() % 28);
            for (int x = 0; x < 48; ++x) {
                for (int y = 0; y < 48; ++y) {
                    int d = std::abs(x - cx) + std::abs(y - cy);
                    if (d <= 3 && random() % 5 != 0) {
                        grid[x][y] = static_cast<int16_t>(moveBase + 3 - d);
                        if (d == 3 || random() % 4 == 0) edge[x][y] = 1;
                        if (random() % 9 == 0) occupancy[x][y] = 1;
                    } else if (d <= 6 && random() % 3 == 0) {
                        grid[x][y] = static_cast<int16_t>(random() % 2 ? strikeBase + 1 : minRangePass);
                    }
                }
            }
            WorkGrid literal = grid;
            forEachEdgeNeighbour(occupancy, edge, [&](int x, int y) { literalReachVisit(literal, x, y, reach); });
            reachFill(grid, occupancy, edge, reach);
            // Just the set of reached cells is compared; the step counts inside the marks may
            // differ with the order of visits.
            for (int x = 0; x < 48; ++x)
                for (int y = 0; y < 48; ++y)
                    ASSERT_EQ(grid[x][y] >= reachBase, literal[x][y] >= reachBase)
                        << "reach " << reach << " cell " << x << "," << y;
        }
    }
}

}  // namespace

namespace {

TEST_F(RangeGridTest, StrikeFillWithTheMemoMarksWhatEveryWalkMarks) {
    using namespace RangeFill;
    std::mt19937 random(5);
    // Reduces a work value to its grid code. The highest band is tested first because the first
    // two checks are lower bounds.
    auto category = [](int v) { return v >= reachBase ? 3 : v >= strikeBase ? 2 : inMoveBand(v) ? 1 : 0; };
    for (int range = 1; range <= 6; ++range) {
        for (int minRange = 0; minRange <= std::min(range, 3); ++minRange) {
            for (int round = 0; round < 5; ++round) {
                WorkGrid grid;
                ByteGrid occupancy, edge{};
                for (auto& c : grid) c.fill(untouched);
                for (auto& c : occupancy) c.fill(freeCell);
                int cx = 8 + static_cast<int>(random() % 32), cy = 8 + static_cast<int>(random() % 32);
                for (int x = 0; x < 48; ++x) {
                    for (int y = 0; y < 48; ++y) {
                        int d = std::abs(x - cx) + std::abs(y - cy);
                        if (d <= 3 && random() % 4 != 0) {
                            grid[x][y] = static_cast<int16_t>(moveBase + 3 - d);
                            if (d >= 2 || random() % 3 == 0) edge[x][y] = 1;
                        } else if (random() % 7 == 0) {
                            grid[x][y] = static_cast<int16_t>(reachBase);
                        }
                    }
                }
                WorkGrid literal = grid;
                // One memo serves all origins of a grid and starts empty for the next, since what
                // it holds belongs to the marks of this grid.
                StrikeMemo memo{};
                // Both fills take the same origins in the same order, so a difference can come
                // only from the memo.
                forEachEdgeNeighbour(occupancy, edge, [&](int x, int y) {
                    strikeFill(literal, nullptr, x, y, range, minRange, range);
                    strikeFill(grid, &memo, x, y, range, minRange, range);
                });
                for (int x = 0; x < 48; ++x)
                    for (int y = 0; y < 48; ++y)
                        ASSERT_EQ(category(grid[x][y]), category(literal[x][y]))
                            << "range " << minRange << ".." << range << " cell " << x << "," << y;
            }
        }
    }
}

TEST_F(RangeGridTest, AGivenSkillWithAHugeScopeFinishes) {
    stage(48, 48);
    auto caster = unit(24, 24, 3, "Hanyousouken");
    UnitRangeGrid grid;
    // The given skill supplies the strikes: its cells get code 2, where the same skill in the
    // unit's list gave code 3. Three move points cover 1 + 4 + 8 + 12 = 25 cells, and a range of
    // 50 spans the rest of the grid, so no 0 is left.
    caster->buildRangeGrid(grid, 5, {.includeGivenSkill = true});  // scope 1..50
    EXPECT_EQ(count(grid, 0), 0);
    EXPECT_EQ(count(grid, 1), 25);
    EXPECT_EQ(count(grid, 2), 48 * 48 - 25);
}

}  // namespace
