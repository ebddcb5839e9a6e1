/*
 * Checks how units enter a running battle: directly, from script arguments, from a map's spawn
 * records, in reserve groups and by bringing back a fallen member. These ways share the rule that
 * a taken cell places nothing unless a search is asked for, which then takes the nearest free cell
 * in a fixed order. A successful spawn becomes war->lastSpawned, and the setters that follow
 * adjust that unit, so the order of spawn and setter calls matters. The tests run on an open
 * square grid and block cells with units or barrier tiles.
 */
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "tactical/war_fixture.h"
#include "units/unit_codes.h"

namespace {

constexpr int student1 = 100;
constexpr int student2 = 101;
constexpr int hyakka = 1;
constexpr int barrier = 48;  // step cost 99

class WarSpawnTest : public WarTest {
protected:
    void SetUp() override {
        WarTest::SetUp();
        openStage(gridSize, gridSize);
    }

    // Places student1 for side 1 with empty items; search decides what happens when the cell is
    // taken.
    CChara* reinforce(int x, int y, bool search) {
        return war->spawnUnit(student1, x, y, {.search = search}, 0, 1, ItemObject(), ItemObject(), {});
    }

    static GridCell cellOf(const CChara* unit) { return {unit->tileX(), unit->tileY()}; }

    // The reference lasts only until the list grows, so finish the settings of one record before
    // adding the next, or go back to it by index.
    SpawnRecord& addRecord(int charaId, int x, int y, int level) {
        war->grid().spawnRecords.emplace_back(charaId, x, y, level);
        return war->grid().spawnRecords.back();
    }
};

TEST_F(WarSpawnTest, FreeCellSearchTriesEightCellsPerDistanceInOrder) {
    addUnit(student2, 5, 5, 1);
    war->grid().tileIds[cellIndex(4, 6)] = barrier;
    // East first, then clockwise with y growing downwards. (4, 6) is missing because of the
    // barrier. Distance 2 again tries just eight cells, so (7, 7) follows (7, 5) and (7, 6) is
    // passed over. Each spawned unit stays and blocks its cell for the next search.
    const std::vector<GridCell> expected = {{6, 5}, {6, 6}, {5, 6}, {4, 5}, {4, 4}, {5, 4},
                                            {6, 4}, {7, 5}, {7, 7}, {5, 7}, {3, 7}, {3, 5}};
    for (const GridCell& cell : expected) {
        CChara* unit = reinforce(5, 5, true);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(cellOf(unit), cell) << "expected (" << cell.x << ", " << cell.y << ")";
    }
}

TEST_F(WarSpawnTest, WithoutSearchAnOccupiedCellPlacesNothing) {
    addUnit(student2, 5, 5, 1);
    EXPECT_EQ(reinforce(5, 5, false), nullptr);
    EXPECT_EQ(war->unitCount(), 1);
    CChara* onFreeCell = reinforce(8, 8, false);
    ASSERT_NE(onFreeCell, nullptr);
    EXPECT_EQ(cellOf(onFreeCell), (GridCell{8, 8}));
    // The values a reinforcement gets when the caller sets nothing else.
    EXPECT_TRUE(onFreeCell->guest);
    EXPECT_EQ(onFreeCell->sight, 99);
    EXPECT_EQ(war->lastSpawned, onFreeCell);
}

TEST_F(WarSpawnTest, AFullGridGivesNullAfterTheLastDistance) {
    for (auto& tile : war->grid().tileIds) tile = barrier;
    addUnit(student2, 0, 0, 1);
    // (-1, -1) is the answer for no free cell; spawnUnit turns it into null and lists nothing.
    EXPECT_EQ(war->findFreeCellAround(0, 0), (GridCell{-1, -1}));
    EXPECT_EQ(reinforce(0, 0, true), nullptr);
    EXPECT_EQ(war->unitCount(), 1);
    // A far corner is found at the last distance tried.
    war->grid().tileIds[cellIndex(47, 47)] = 1;
    EXPECT_EQ(war->findFreeCellAround(0, 0), (GridCell{47, 47}));
}

TEST_F(WarSpawnTest, ScriptArgumentsPickAPieceByTurn) {
    struct Case {
        int turn;
        int x;
    };
    // The piece is the turn modulo the number of pieces: 4 % 3 = 1 picks 7, 6 % 3 = 0 picks 3 and
    // 5 % 3 = 2 picks 9. Arguments without a bar are the same on every turn.
    for (Case c : {Case{4, 7}, Case{6, 3}, Case{5, 9}}) {
        war->turn = c.turn;
        CChara* unit = war->spawnFromScript({"Student1", "2", "3|7|9", "4", "Enemy"}, false);
        ASSERT_NE(unit, nullptr) << "turn " << c.turn;
        EXPECT_EQ(unit->tileX(), c.x) << "turn " << c.turn;
        EXPECT_EQ(unit->tileY(), 4);
        EXPECT_EQ(unit->side, 1);
        EXPECT_EQ(unit->level, 2);
        EXPECT_EQ(unit->charaId, student1);
    }
}

TEST_F(WarSpawnTest, ScriptSideWordsAndItems) {
    CChara* player = war->spawnFromScript({"Student1", "1", "1", "1", "Player"}, false);
    // The sixth argument names the weapon and may be left out, as in the call above.
    CChara* third = war->spawnFromScript({"Student1", "1", "2", "1", "Npc", "Hyakkahalberd"}, false);
    ASSERT_TRUE(player && third);
    EXPECT_EQ(player->side, 0);
    EXPECT_EQ(third->side, 2);
    EXPECT_EQ(third->weapon.itemId, itemIds["Hyakkahalberd"]);
    EXPECT_EQ(player->weapon.itemId, itemIds["Sayurisouken"]) << "no weapon argument keeps the default";
}

TEST_F(WarSpawnTest, DefaultLevelBringsThePartyMemberAsItIs) {
    CChara* member = addMember(hyakka, 0, 0, false);
    // Raised first, so that a unit built afresh or put back to its starting level would differ
    // from the values kept below.
    member->levelUp(6);
    const int level = member->level;
    const int weapon = member->weapon.itemId;
    CChara* unit = war->spawnFromScript({"Hyakka", "Default", "6", "7", "Player"}, false);
    // The very same object, not a copy: "Default" places the party's own unit, so what happens to
    // it in battle stays with the member.
    EXPECT_EQ(unit, member);
    EXPECT_EQ(member->level, level);
    EXPECT_EQ(member->weapon.itemId, weapon);
    EXPECT_EQ(cellOf(member), (GridCell{6, 7}));
    ASSERT_EQ(war->unitCount(), 1);
    EXPECT_EQ(war->lastSpawned, member);
}

// A party member already on the map is not listed a second time. It moves to
// the cell the reinforcement names and is the unit that the commands after
// it adjust, not the unit placed before it.
TEST_F(WarSpawnTest, APartyMemberAlreadyOnTheMapMovesAndTakesTheCommandsThatFollow) {
    CChara* member = addMember(hyakka, 2, 2);
    // Fills the range for (2, 2) before the move. Without it the check below could not show that
    // an old range is replaced.
    member->computeRange(true);
    CChara* enemy = reinforce(5, 5, false);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(war->spawnFromScript({"Hyakka", "Default", "9", "9", "Player"}, false), member);
    EXPECT_EQ(war->unitCount(), 2);
    EXPECT_EQ(cellOf(member), (GridCell{9, 9}));
    EXPECT_EQ(war->lastSpawned, member);
    war->setSpawnedUnitActiveTurn(4);
    EXPECT_EQ(member->activeTurn, 4);
    EXPECT_EQ(enemy->activeTurn, 0);
    // Its reach starts from the cell it was moved to.
    UnitRangeGrid reach{};
    member->copyRangeGrid(reach);
    EXPECT_EQ(reach[9][9], 1);
    EXPECT_EQ(reach[2][2], 0);

    struct Case {
        const char* x;
        bool search;
        CChara* expected;
        GridCell cell;
    };
    // The rows build on each other, each starting from where the last one left the member. The x
    // text serves for both coordinates, so "5" means (5, 5), the enemy's cell, and the search goes
    // one cell east to (6, 5).
    const Case cases[] = {
        {"9", false, member, {9, 9}},   // named on its own cell: it stays there
        {"5", false, nullptr, {9, 9}},  // another unit's cell: nothing, as for any unit
        {"5", true, member, {6, 5}},    // forced: the first free cell beside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << (c.search ? " forced" : ""));
        // Set to the enemy before each call, so the result shows whether the call took over: a
        // failed placement must leave it alone.
        war->lastSpawned = enemy;
        EXPECT_EQ(war->spawnFromScript({"Hyakka", "Default", c.x, c.x, "Player"}, c.search), c.expected);
        EXPECT_EQ(war->lastSpawned, c.expected ? member : enemy);
        EXPECT_EQ(cellOf(member), c.cell);
        EXPECT_EQ(war->unitCount(), 2);
    }
}

TEST_F(WarSpawnTest, TooFewScriptArgumentsAreReportedAndPlaceNothing) {
    CChara* unit = nullptr;
    // Five arguments are the least; the side is missing here. Asking for a search does not help.
    std::string log = StageFixture::logOf([&] { unit = war->spawnFromScript({"Student1", "1", "3", "4"}, true); });
    EXPECT_EQ(unit, nullptr);
    EXPECT_EQ(war->unitCount(), 0);
    EXPECT_NE(log.find("[Error]"), std::string::npos);
}

TEST_F(WarSpawnTest, SpawnRecordsTakeTheirSettings) {
    // Set before spawning, because a record with level 0 takes the map's base level, here 4, while
    // the boss keeps its own 9.
    war->mapId = 40;  // baselv 4
    SpawnRecord& plain = addRecord(student1, 3, 3, 0);
    plain.state = 0;  // named, but no turns
    plain.stateTurn = 0;
    plain.uid = "guard";
    plain.aiType = 7;
    plain.sight = 5;
    // The npc flag puts the unit on side 2; the boss record without it lands on side 1.
    plain.npc = true;
    SpawnRecord& boss = addRecord(student2, 4, 3, 9);
    boss.boss = true;

    CChara* first = war->spawnPlacedUnit(0, false);
    CChara* second = war->spawnPlacedUnit(1, false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->level, 4);
    EXPECT_EQ(first->side, 2);
    EXPECT_EQ(first->uid, "guard");
    EXPECT_EQ(first->aiMode, 7);
    EXPECT_EQ(first->sight, 5);
    EXPECT_EQ(first->stateTurns(0), 0);
    EXPECT_EQ(second->level, 9);
    EXPECT_EQ(second->side, 1);
    EXPECT_TRUE(second->boss);
    // The boss flag also gives the unit this state, with 99 turns and value 25.
    const int simbolBoss = stateIds["SimbolBoss"];
    EXPECT_EQ(second->stateTurns(simbolBoss), 99);
    EXPECT_EQ(second->stateValue(simbolBoss), 25);
    EXPECT_EQ(war->spawnPlacedUnit(0, false), nullptr) << "its cell is taken now";
}

TEST_F(WarSpawnTest, ReserveGroupsWaitAndCanBePlacedTwice) {
    // Three records, but only the first is both held in reserve and named wave1. The second is no
    // reserve and the third belongs to another group, so one unit is expected.
    addRecord(student1, 3, 3, 2).reserve = true;
    addRecord(student1, 4, 4, 2);
    SpawnRecord& other = addRecord(student2, 5, 5, 2);
    other.reserve = true;
    other.uid = "wave2";
    war->grid().spawnRecords[0].uid = "wave1";

    war->spawnReserveGroup("wave1", false);
    ASSERT_EQ(war->unitCount(), 1);
    EXPECT_EQ(cellOf(war->unitAt(0)), (GridCell{3, 3}));
    EXPECT_EQ(war->lastSpawned, war->unitAt(0));

    war->spawnReserveGroup("wave1", false);
    EXPECT_EQ(war->unitCount(), 1) << "without search the taken cell stops it";
    // A group that places nothing clears lastSpawned, so later setters touch no unit. A failed
    // spawnFromScript leaves it as it was.
    EXPECT_EQ(war->lastSpawned, nullptr);
    war->spawnReserveGroup("wave1", true);
    ASSERT_EQ(war->unitCount(), 2);
    // The record is not used up by the first placing. Its cell (3, 3) is taken, so the search
    // gives the one to the east.
    EXPECT_EQ(cellOf(war->unitAt(1)), (GridCell{4, 3}));
}

TEST_F(WarSpawnTest, SettersActOnTheLastSpawnedUnit) {
    war->setSpawnedUnitAi(3);  // nothing spawned yet: nothing happens
    CChara* unit = reinforce(1, 1, false);
    // Set to true so that clearing it below is visible.
    unit->alerted = true;
    war->setSpawnedUnitAi(3);
    war->clearSpawnedUnitSight();
    war->clearSpawnedUnitAware();
    war->setSpawnedUnitActiveTurn(4);
    EXPECT_EQ(unit->aiMode, 3);
    EXPECT_EQ(unit->sight, 0);
    EXPECT_FALSE(unit->alerted);
    EXPECT_EQ(unit->activeTurn, 4);
}

TEST_F(WarSpawnTest, TheFallenMemberComesBackOnTheAimedCellOnce) {
    CChara* member = addMember(hyakka, 2, 2);
    // Notes the id and cell but leaves the unit listed, which is why the first revival finds it
    // still on the map.
    war->recordFallenUnit(member);
    EXPECT_EQ(war->fallenCharaId(), hyakka);
    EXPECT_EQ(war->fallenCell, (std::array<int, 2>{2, 2}));

    war->reviveFallenUnit();
    EXPECT_EQ(war->unitCount(), 1) << "still on the map: nothing happens";

    // Empties the list of pointers without destroying the units, so member can be used again.
    war->units.clear();
    // The revival uses this cell and not the recorded (2, 2), where the unit fell.
    war->attackCell = {6, 3};
    war->reviveFallenUnit();
    ASSERT_EQ(war->unitCount(), 1);
    EXPECT_EQ(war->unitAt(0), member);
    EXPECT_EQ(cellOf(member), (GridCell{6, 3}));
    // Since the record is kept, it is the unit's presence on the map that stops a second revival.
    EXPECT_EQ(war->fallenCharaId(), hyakka) << "the record stays";
}

}  // namespace
