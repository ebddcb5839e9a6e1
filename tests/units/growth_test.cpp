/*
 * Checks how experience, levels, growth points and personal items of a CChara drive one another.
 * addExp turns each 100 points into a level-up, and a level-up clamps the level to 1..50, converts
 * growth points into stat bonuses and may hand out the personal item bound to the new level.
 * Because one call can set off all of these, the tests pick start levels and bag contents that
 * isolate one effect, and read the unit and the shared awakening bag 2 afterwards.
 */
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/unit_fixture.h"

namespace {

using GrowthTest = UnitTest;

int item(const char* name) { return itemIds[name]; }

std::vector<int> idsOf(const std::vector<ItemObject>& items) {
    std::vector<int> ids;
    for (const ItemObject& i : items) ids.push_back(i.itemId);
    return ids;
}

TEST_F(GrowthTest, ExperienceRaisesLevels) {
    struct Case {
        int level, exp, gain, expectedLevel, expectedExp;
    };
    // 90 + 30 = 120 gives one level and leaves 20; 250 gives two and leaves 50. On reaching level
    // 50 the remainder is dropped, so the third case ends at 0 instead of 20.
    const Case cases[] = {
        {10, 90, 30, 11, 20},
        {10, 0, 250, 12, 50},
        {49, 90, 30, 50, 0},
        {10, 0, 99, 10, 99},
    };
    for (const Case& c : cases) {
        CChara unit(charaIds["Hyakka"], c.level, 0, 0, 0);
        unit.exp = c.exp;
        unit.addExp(c.gain);
        EXPECT_EQ(unit.level, c.expectedLevel) << c.level << "/" << c.exp << " + " << c.gain;
        EXPECT_EQ(unit.exp, c.expectedExp) << c.level << "/" << c.exp << " + " << c.gain;
    }
}

TEST_F(GrowthTest, LevelUpClampsAndConvertsGrowthOncePerCall) {
    CChara unit(charaIds["Hyakka"], 10, 0, 0, 0);
    unit.levelUp(-60);
    EXPECT_EQ(unit.level, 1);
    // 1 + 70 = 71 is cut to 50. Reached through levelUp, the cap leaves exp at 100, whereas addExp
    // ends at 0.
    unit.levelUp(70);
    EXPECT_EQ(unit.level, 50);
    EXPECT_EQ(unit.exp, 100);

    unit.addGrowthPoints(static_cast<int>(Stat::Atk), 250);
    unit.addGrowthPoints(static_cast<int>(Stat::Hp), 99);
    // The unit is already at 50, yet the call still converts. It takes 100 points per stat once,
    // whatever the number of levels: 250 becomes 150, and 99 is too little.
    unit.levelUp(3);
    EXPECT_EQ(unit.statBonus[static_cast<size_t>(Stat::Atk)], 1);
    EXPECT_EQ(unit.growthPoints[static_cast<size_t>(Stat::Atk)], 150);
    EXPECT_EQ(unit.statBonus[static_cast<size_t>(Stat::Hp)], 0);
    unit.levelUp(1);
    EXPECT_EQ(unit.growthPoints[static_cast<size_t>(Stat::Atk)], 50);
    EXPECT_EQ(unit.statBonus[static_cast<size_t>(Stat::Atk)], 2);

    CChara twice(charaIds["Hyakka"], 10, 0, 0, 0);
    twice.addGrowthPoints(static_cast<int>(Stat::Luk), 200);
    // 250 experience means two separate level-ups, so 100 points are converted twice.
    twice.addExp(250);
    EXPECT_EQ(twice.growthPoints[static_cast<size_t>(Stat::Luk)], 0) << "two level-ups, two conversions";
}

TEST_F(GrowthTest, LevelChangeLeavesHpAlone) {
    CChara unit(charaIds["Sayuri"], 10, 0, 0, 0);
    int hp = unit.hp;
    unit.levelUp(5);
    EXPECT_EQ(unit.hp, hp);
    EXPECT_GT(unit.maxHp(), hp);
}

// Sayuri's personal items: Sayuri1 (lv 1), Sayuri2a (lv 20, over sayuri1),
// Sayuri2b (lv 30, over None), Sayuri2c (lv 50, over Sayuri2b).
TEST_F(GrowthTest, PersonalItemReplacesItsPredecessorInPlace) {
    CChara sayuri(charaIds["Sayuri"], 19, 0, 0, 0);
    ASSERT_EQ(sayuri.awakeSlots.at(3, 0).itemId, item("Sayuri1"));
    sayuri.awakeSlots.at(3, 0).enchant[0] = 5;
    sayuri.levelUp(1);
    EXPECT_EQ(sayuri.awakeSlots.at(3, 0).itemId, item("Sayuri2a"));
    EXPECT_EQ(sayuri.awakeSlots.at(3, 0).enchant[0], 0) << "the new item has no enchantments";
    EXPECT_TRUE(party.bags[2].empty()) << "a replacement in the slots gives the party nothing";
}

TEST_F(GrowthTest, PersonalItemIsSkippedWhenItsLevelIsJumpedOver) {
    CChara sayuri(charaIds["Sayuri"], 19, 0, 0, 0);
    // From 19 straight to 21: only the level arrived at is compared, so the item for level 20 is
    // never handed out.
    sayuri.levelUp(2);
    EXPECT_EQ(sayuri.awakeSlots.at(3, 0).itemId, item("Sayuri1"));
    EXPECT_TRUE(party.bags[2].empty());
}

TEST_F(GrowthTest, PersonalItemTakesItsPredecessorFromTheBagOrIsSimplyAdded) {
    CChara sayuri(charaIds["Sayuri"], 19, 0, 0, 0);
    // With the slot empty, the predecessor is looked for in the bag. One of the two copies is
    // removed and the new item goes to the end.
    sayuri.awakeSlots.at(3, 0) = ItemObject();
    party.bags[2] = {ItemObject(item("Atk1"), 0, 0, 0, 0, false), ItemObject(item("Sayuri1"), 0, 0, 0, 0, false),
                     ItemObject(item("Sayuri1"), 0, 0, 0, 0, false)};
    sayuri.levelUp(1);
    EXPECT_EQ(idsOf(party.bags[2]), (std::vector<int>{item("Atk1"), item("Sayuri1"), item("Sayuri2a")}));

    // 20 + 10 lands exactly on 30. Nothing is taken away, so the bag grows from three items to
    // four.
    sayuri.levelUp(10);  // level 30: Sayuri2b has no predecessor
    EXPECT_EQ(party.bags[2].back().itemId, item("Sayuri2b"));
    EXPECT_EQ(party.bags[2].size(), 4u);
}

TEST_F(GrowthTest, AtLevelFiftyMoreExperienceHandsOutNoCopies) {
    CChara sayuri(charaIds["Sayuri"], 49, 0, 0, 0);
    // Sayuri2b is neither worn nor in the bag, so Sayuri2c is added without replacing anything.
    sayuri.addExp(100);
    EXPECT_EQ(sayuri.level, 50);
    EXPECT_EQ(idsOf(party.bags[2]), (std::vector<int>{item("Sayuri2c")}));
    sayuri.addGrowthPoints(static_cast<int>(Stat::Def), 100);
    sayuri.addExp(300);
    EXPECT_EQ(party.bags[2].size(), 1u);
    EXPECT_EQ(sayuri.statBonus[static_cast<size_t>(Stat::Def)], 1) << "the growth conversion still runs";
    EXPECT_EQ(sayuri.exp, 0);
}

}  // namespace
