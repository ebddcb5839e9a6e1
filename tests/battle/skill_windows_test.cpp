// Skill areas, lists, icons and the detail window's layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/skill.h"
#include "battle_fixture.h"
#include "database/name_tables.h"

namespace {

// Adds nothing to BattleTest. The literal ids below (42, 43 and so on) are rows of the fixture's
// tables, so a change to those rows changes the expected values.
class SkillWindowTest : public BattleTest {};

TEST_F(SkillWindowTest, RingAroundTheCornerStaysInsideTheGrid) {
    RangeGrid grid;
    // 7 is neither the cleared value 0 nor the mark 2, so a cell left uncleared would show.
    for (auto& column : grid) column.fill(7);
    CSkill::fillRangeGrid(grid, 1, 1, 0, 0);
    int marked = 0;
    for (int x = 0; x < rangeGridSize; ++x)
        for (int y = 0; y < rangeGridSize; ++y) marked += grid[x][y] == 2;
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(grid[1][0], 2);
    EXPECT_EQ(grid[0][1], 2);
    EXPECT_EQ(grid[5][5], 0);  // cleared first
    // The grid still holds the two marks of the first call, so all zeros proves that a call which
    // marks nothing clears old marks too.
    CSkill::fillRangeGrid(grid, 3, 2, 10, 10);
    EXPECT_TRUE(std::all_of(grid.begin(), grid.end(), [](const auto& c) {
        return std::all_of(c.begin(), c.end(), [](uint8_t v) { return v == 0; });
    }));
}

TEST_F(SkillWindowTest, UsableSkillsByUserInTableOrderWithoutEquipSkills) {
    std::vector<int> norvi = CSkill::usableSkills(charaIds["Norvi"]);
    // Sorted, so the check is on which ids come back and not on their order.
    std::sort(norvi.begin(), norvi.end());
    EXPECT_EQ(norvi, (std::vector<int>{42, 43}));  // 46 is an Equip skill
    // "None" is a character name too, and the normal attack has two names
    std::vector<int> none = CSkill::usableSkills(-1);
    EXPECT_EQ(std::count(none.begin(), none.end(), -1), 2);
    EXPECT_EQ(getSkillUser(42), charaIds["Norvi"]);
}

TEST_F(SkillWindowTest, IconCellIsShiftedForCoupleSkills) {
    // A couple skill's icon moves 5 cells on: 6 becomes 11, which is past the last cell 9 and
    // gives -1.
    EXPECT_EQ(CSkill::iconIndex(42), 2);
    EXPECT_EQ(CSkill::iconIndex(43), 7);
    EXPECT_EQ(CSkill::iconIndex(4), -1);  // icon 6 of a couple skill: 11
    EXPECT_EQ(CSkill::iconIndex(7), 9);   // the last cell
    EXPECT_EQ(CSkill::iconIndex(8), -1);  // icon 10: past the cells
}

TEST_F(SkillWindowTest, HeightFromLineCounts) {
    // The four results fit 116, plus 23 for each line of either count, plus 20 when the flag is
    // set: 116 + 2 * 23 = 162, and 116 + 2 * 23 + 20 = 182.
    EXPECT_EQ(CSkill::detailWindowHeightFor(1, 1, false), 162);
    EXPECT_EQ(CSkill::detailWindowHeightFor(0, 0, false), 116);
    EXPECT_EQ(CSkill::detailWindowHeightFor(0, 0, true), 136);
    EXPECT_EQ(CSkill::detailWindowHeightFor(2, 0, true), 182);
}

// Matches the exact position and gives nullptr if no text is there. The result points into the
// vector passed in, so with a temporary vector it must be used within the same expression.
const DetailText* textAt(const std::vector<DetailText>& texts, int x, int y) {
    for (const DetailText& text : texts)
        if (text.x == x && text.y == y) return &text;
    return nullptr;
}

TEST_F(SkillWindowTest, ScopeAndRangeValues) {
    struct Case {
        int skill;
        const char* scope;
        const char* range;
    } cases[] = {
        {44, "∞", "1"},                                   // scopemax 99, rangemax 0
        {1, "1", "1"},                                    // scope 1-2 shown in three pieces
        {3, "1", "1"},   {5, "1", "50"}, {17, "1", "∞"},  // rangemax 99 is the whole map
        {18, "1", "99"},
    };
    for (const Case& c : cases) {
        std::vector<DetailText> texts = CSkill::detailWindowTexts(c.skill, nullptr, 100, 200);
        SCOPED_TRACE(c.skill);
        // Screen positions: the window's corner (100, 200) plus (124, 81) for the scope and (208,
        // 81) for the range.
        ASSERT_TRUE(textAt(texts, 224, 281));
        EXPECT_EQ(textAt(texts, 224, 281)->text, c.scope);
        EXPECT_EQ(textAt(texts, 308, 281)->text, c.range);
    }
    std::vector<DetailText> split = CSkill::detailWindowTexts(1, nullptr, 100, 200);
    ASSERT_TRUE(textAt(split, 237, 281) && textAt(split, 246, 281));
    EXPECT_EQ(textAt(split, 237, 281)->text, "-");
    EXPECT_EQ(textAt(split, 246, 281)->text, "2");
}

TEST_F(SkillWindowTest, PartnerRowAndLabels) {
    std::vector<DetailText> texts = CSkill::detailWindowTexts(43, nullptr, 0, 0);
    ASSERT_TRUE(textAt(texts, 12, 101) && textAt(texts, 124, 101));
    EXPECT_EQ(textAt(texts, 124, 101)->text, "ヒャッカ");
    EXPECT_EQ(textAt(texts, 124, 101)->limit, 144);
    EXPECT_TRUE(textAt(texts, 12, 128));  // the description moves down
    EXPECT_EQ(textAt(texts, 124, 61)->text, "敵");
    EXPECT_EQ(textAt(texts, 52, 81)->text, "10");
    EXPECT_EQ(textAt(CSkill::detailWindowTexts(44, nullptr, 0, 0), 52, 81)->text, "--");  // Support
    EXPECT_FALSE(textAt(CSkill::detailWindowTexts(42, nullptr, 0, 0), 12, 101));
}

}  // namespace
