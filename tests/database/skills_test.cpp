/*
 * Checks how skill numbers turn into values, effect lists and 48 by 48 range grids. Most tests
 * look a number up by name in the id maps and pass it to a getter, which reads the loaded skill
 * table at call time, so a database reload shows up at once. Effect lists come from a separate
 * shared record map that a test fills and empties itself. The grid tests fill a grid, then count
 * the cells holding 2 to verify its shape.
 */
#include "database/skills.h"

#include <gtest/gtest.h>

#include "database/database.h"
#include "database/database_fixture.h"
#include "database/items.h"
#include "database/name_tables.h"

namespace {

class SkillTest : public testing::Test {
protected:
    // Runs before each test body, so the id maps and tables can be read from the first line. The
    // plain grid test further down does without this fixture because filling a grid takes only
    // numbers.
    void SetUp() override { DatabaseFixture::loadGameDatabase(); }
};

// Counts the cells equal to 2, the mark for a cell in range. Other values add nothing, so a caller
// that must rule out leftovers has to check for them itself.
int markedCells(const RangeGrid& grid) {
    int count = 0;
    for (const auto& column : grid)
        for (uint8_t cell : column) count += cell == 2;
    return count;
}

TEST_F(SkillTest, GettersReadTheCellsOfTheSkillsRow) {
    int firesword = skillIds["Firesword"];
    EXPECT_EQ(getSkillName(firesword), "ファイアソード");
    EXPECT_EQ(getSkillType(firesword), skillKindIds["Magic"]);
    EXPECT_EQ(getSkillTarget(firesword), skillTargetIds["Enemy"]);
    EXPECT_EQ(getSkillAttribute(firesword), attributeIds["Fire"]);
    EXPECT_EQ(getSkillPower(firesword), 150);
    EXPECT_EQ(getSkillLevel(firesword), 5);
    EXPECT_EQ(getSkillScopeMin(firesword), 1);
    EXPECT_EQ(getSkillScopeMax(firesword), 1);
    EXPECT_EQ(getSkillRangeMax(firesword), 1);
    EXPECT_TRUE(getSkillMove(firesword));
    EXPECT_EQ(getSkillEffectName(firesword), "firesword");
    EXPECT_EQ(getSkillMotion(firesword), "slash2");
    EXPECT_EQ(getSkillVoice(firesword), "skill2");
    EXPECT_EQ(getSkillVoice2(firesword), "");
    EXPECT_EQ(getSkillVoiceGap(firesword), 5);

    EXPECT_TRUE(getSkillMove(skillIds["Bladerush"])) << "move is tested for non-zero: 2 counts";
    EXPECT_FALSE(getSkillMove(skillIds["Clearlance"]));
    EXPECT_EQ(getSkillName(skillIds["Kyrie"]), "クリアランス") << "a skill without a row reads the first data row";
}

TEST_F(SkillTest, UseCountedSkillsHaveANegativeMpCost) {
    EXPECT_TRUE(isSkillUseCounted(skillIds["Firesword"]));      // -1
    EXPECT_FALSE(isSkillUseCounted(skillIds["Iyasinonegai"]));  // 0
    EXPECT_FALSE(isSkillUseCounted(skillIds["Bladerush"]));     // empty
    // An empty cell converts to 0, which is why Bladerush counts as an ordinary cost rather than a
    // use-counted one.
    EXPECT_EQ(getSkillMp(skillIds["Bladerush"]), 0);
}

TEST_F(SkillTest, CouplePartners) {
    EXPECT_FALSE(skillHasCouple(skillIds["Clearlance"]));
    EXPECT_TRUE(getSkillCouplePartners(skillIds["Clearlance"]).empty());
    EXPECT_EQ(getSkillCouplePartners(skillIds["Iyasinonegai"]), std::vector<int>{charaIds["Hyakka"]});
    EXPECT_TRUE(skillHasCouple(skillIds["Aurablade"]));
    // The list keeps one entry for the unknown name, so the skill still counts as having a couple.
    EXPECT_EQ(getSkillCouplePartners(skillIds["Aurablade"]), std::vector<int>{0}) << "an unknown partner reads 0";
    EXPECT_FALSE(charaIds.contains("Nobody"));
}

TEST_F(SkillTest, ReloadShowsEditedSkillsAtOnceWhileTheItemRecordsStay) {
    std::string edited = DatabaseFixture::sourceTable("skill.csv");
    // The search text is 22 characters long and so is its replacement, so only the power changes.
    // If the row were reworded, find would return npos and replace would throw.
    edited.replace(edited.find(",Magic,Enemy,Fire,150,"), 22, ",Magic,Enemy,Fire,999,");
    std::string items = DatabaseFixture::sourceTable("item.csv");
    // The long pattern picks out the row, but only its first four characters, ",12,", are
    // replaced.
    items.replace(items.find(",12,None,1,2,0,0,"), 4, ",77,");
    {
        DatabaseFixture::ScopedTable skill("skill.csv", edited);
        DatabaseFixture::ScopedTable item("item.csv", items);
        // Must run inside the block, while both edited tables are in scope.
        gameDatabase().load("");
    }
    EXPECT_EQ(getSkillPower(skillIds["Firesword"]), 999);
    EXPECT_EQ(gameDatabase().item.get(itemIds["Sayurisouken"], "value"), "77");
    // The raw item table already reads 77 here, while the converted record still holds the 12 from
    // before the reload.
    EXPECT_EQ(itemData(itemIds["Sayurisouken"]).value, 12);
    gameDatabase().load("");
    EXPECT_EQ(getSkillPower(skillIds["Firesword"]), 150);
}

TEST_F(SkillTest, EffectListsComeFromTheSkillRecords) {
    skillEffectRecords()[2] = {{skillEffectIds["AttriFire"], {0, 0, 0, 0}}, {skillEffectIds["Absorb"], {50, 0, 0, 0}}};
    EXPECT_EQ(getSkillEffectList(2).size(), 2u);
    EXPECT_TRUE(skillHasEffect(2, skillEffectIds["Absorb"]));
    EXPECT_FALSE(skillHasEffect(2, skillEffectIds["Cure"]));

    // Erased first, so that finding 777 afterwards proves the lookup itself created the record.
    skillEffectRecords().erase(777);
    EXPECT_FALSE(skillHasEffect(777, skillEffectIds["Absorb"]));
    EXPECT_TRUE(skillEffectRecords().contains(777)) << "the lookup leaves an empty record behind";
    EXPECT_TRUE(getSkillEffectList(777).empty());
    // The records are shared by the whole process, so the entries made here must go before other
    // tests run.
    skillEffectRecords().clear();
}

// Distance is the sum of the column and row offsets, so a full ring at distance d has 4d cells:
// 2..3 gives 8 + 12 = 20, and 0..2 gives 1 + 4 + 8 = 13. Corners lose the cells that fall outside.
TEST(RangeGridTest, MarksCellsByDistanceInsideTheGrid) {
    struct Case {
        int min, max, x, y;
        int marked;
    };
    const Case cases[] = {
        {0, 0, 5, 7, 1},     // the cell itself
        {1, 1, 0, 0, 2},     // (1, 0) and (0, 1); nothing wraps
        {2, 3, 24, 24, 20},  // 8 + 12
        {1, 1, 47, 47, 2},  {0, 2, 10, 10, 13},
        {3, 1, 10, 10, 0},  // max below min
        {0, -2, 10, 10, 0}, {0, 2147483647, 0, 0, 48 * 48},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.min << ".." << test.max << " at " << test.x << "," << test.y);
        RangeGrid grid;
        // Filled with 7, a value the function doesn't write, so a cell it skipped fails the 0-or-2
        // check below.
        for (auto& column : grid) column.fill(7);
        fillRangeGrid(grid, test.min, test.max, test.x, test.y);
        EXPECT_EQ(markedCells(grid), test.marked);
        for (const auto& column : grid)
            for (uint8_t cell : column) EXPECT_TRUE(cell == 0 || cell == 2);
    }
    RangeGrid grid;
    fillRangeGrid(grid, 1, 1, 0, 0);
    EXPECT_EQ(grid[1][0], 2);
    EXPECT_EQ(grid[0][1], 2);
    fillRangeGrid(grid, 0, 0, 5, 7);
    EXPECT_EQ(grid[5][7], 2);
}

TEST_F(SkillTest, SkillGridsTakeTheirBoundsFromTheRowOnlyForMinusOne) {
    // One grid serves every call without being cleared between them; the counts hold only because
    // each call rewrites all its cells.
    RangeGrid grid;
    int aurablade = skillIds["Aurablade"];  // scope 1..1, range 2..3
    // The range grid is centred on (24, 24), so (26, 24) at distance 2 is marked and (25, 24) at
    // distance 1 is not.
    makeSkillRangeGrid(aurablade, grid, -1, -1);
    EXPECT_EQ(markedCells(grid), 20);
    EXPECT_EQ(grid[26][24], 2);
    EXPECT_EQ(grid[25][24], 0);

    makeSkillScopeGrid(aurablade, 3, 4, grid, -1, -1);
    EXPECT_EQ(markedCells(grid), 4);
    EXPECT_EQ(grid[3][5], 2);

    makeSkillScopeGrid(aurablade, 3, 4, grid, 0, -1);
    EXPECT_EQ(markedCells(grid), 5) << "0 is a bound of its own";
    // Only -1 is replaced from the row: the minimum becomes 1 while the maximum stays -2, leaving
    // an empty interval.
    makeSkillScopeGrid(aurablade, 3, 4, grid, -1, -2);
    EXPECT_EQ(markedCells(grid), 0);
    makeSkillRangeGrid(aurablade, grid, 0, 0);
    EXPECT_EQ(grid[24][24], 2);
    EXPECT_EQ(markedCells(grid), 1);
}

}  // namespace
