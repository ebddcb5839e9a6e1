// The skill's own effect codes at the end of a hit.
#include <gtest/gtest.h>

#include <memory>

#include "support/local_war_scene.h"
#include "battle/skill.h"
#include "battle_fixture.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

// A war scene whose spawns place real units.
struct SpawningScene : LocalWarScene {
    CChara* spawnUnit(int charaId, int x, int y, SpawnPlacement placement, int level, int side,
                      const ItemObject& weapon, const ItemObject& armour,
                      const std::vector<ItemObject>& awake) override {
        LocalWarScene::spawnUnit(charaId, x, y, placement, level, side, weapon, armour, awake);
        spawned.push_back(std::make_unique<CChara>(charaId, level, x, y, side));
        units.push_back(spawned.back().get());
        return spawned.back().get();
    }
    std::vector<std::unique_ptr<CChara>> spawned;
};

// Skill 20 is a Support skill without entries of its own; each test gives
// it the effects it needs.
constexpr int testSkill = 20;

class SkillEffectTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        setWarScene(&spawning);
        spawning.skipMode = true;
    }
    void TearDown() override {
        skillEffectRecords[testSkill].clear();
        BattleTest::TearDown();
    }
    CChara& unit(int chara, int x, int y, int side) {
        units.push_back(std::make_unique<CChara>(chara, 10, x, y, side));
        spawning.units.push_back(units.back().get());
        return *units.back();
    }
    int hit(CChara& a, CChara& t, SkillEffectList effects) {
        skillEffectRecords[testSkill] = std::move(effects);
        return CSkill::resolveHit(&a, &t, testSkill, {.quick = true});
    }
    static int code(const char* name) { return skillEffectIds[name]; }

    SpawningScene spawning;
    std::vector<std::unique_ptr<CChara>> units;
};

TEST_F(SkillEffectTest, LaterOverlayCodeWinsAndRemovalClearsOnlyTheAimedCellAtRangeZero) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    spawning.aimed = {0, 0};
    hit(a, t, {{code("AreaWater"), {}}, {code("AreaFire"), {}}});
    EXPECT_EQ(spawning.grid.overlayKind(0, 0), 3);
    EXPECT_EQ(spawning.grid.overlayKind(2, 0), 3);
    EXPECT_EQ(spawning.grid.overlayTurns(1, 1), 3);
    EXPECT_EQ(spawning.grid.overlayKind(2, 1), -1);  // distance 3
    hit(a, t, {{code("AreaRemove"), {}}});           // rangemax 0
    EXPECT_EQ(spawning.grid.overlayKind(0, 0), -1);
    EXPECT_EQ(spawning.grid.overlayKind(1, 0), 3);
}

TEST_F(SkillEffectTest, RepeatDamCycles) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    int id = stateIds["RepeatDam"];
    hit(a, t, {{code("RepeatDam"), {}}});
    EXPECT_EQ(a.stateValue(id), 1);
    hit(a, t, {{code("RepeatDam"), {}}});
    EXPECT_EQ(a.stateValue(id), 2);
    hit(a, t, {{code("RepeatDam"), {}}});
    EXPECT_EQ(a.stateTurns(id), 0);
}

TEST_F(SkillEffectTest, ChangeSwapsUnitsOfOneSide) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 9, 7, 0);
    hit(a, t, {{code("Change"), {}}});
    EXPECT_EQ((GridCell{a.tileX(), a.tileY()}), (GridCell{9, 7}));
    EXPECT_EQ((GridCell{t.tileX(), t.tileY()}), (GridCell{5, 5}));
}

TEST_F(SkillEffectTest, RemoveEquipOnAnEnemyFillsTheBags) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    ASSERT_FALSE(t.weapon.isEmpty());
    int weapon = t.weapon.itemId;
    int armour = t.armor.itemId;
    hit(a, t, {{code("RemoveEquip"), {}}});
    ASSERT_EQ(party.bags[0].size(), 1u);
    EXPECT_EQ(party.bags[0][0].itemId, weapon);
    EXPECT_EQ(party.bags[1].size(), armour == -1 ? 0u : 1u);
    EXPECT_TRUE(t.weapon.isEmpty());
    EXPECT_TRUE(t.armor.isEmpty());
}

TEST_F(SkillEffectTest, SummonCountsEverySide) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    int summoned = getCharaId(summonKeys[3]);
    unit(summoned, 20, 20, 1);  // an enemy of that character already stands
    spawning.aimed = {10, 10};
    hit(a, t, {{code("Summon"), {3, 2, 0, 0}}});
    ASSERT_EQ(spawning.spawns.size(), 1u);
    EXPECT_EQ(spawning.spawns[0].side, 0);
    EXPECT_TRUE(spawning.spawned[0]->summoned);
    spawning.aimed = {12, 12};
    hit(a, t, {{code("Summon"), {3, 2, 0, 0}}});
    EXPECT_EQ(spawning.spawns.size(), 1u);  // two on the map now
    hit(a, t, {{code("Summon"), {9, 5, 0, 0}}});
    EXPECT_EQ(spawning.spawns.size(), 1u);  // p1 outside the table
}

TEST_F(SkillEffectTest, FreeCellSearchOrderAndLimit) {
    std::vector<GridCell> tried;
    auto record = [&tried](int x, int y) {
        tried.push_back({x, y});
        return false;
    };
    EXPECT_EQ(findCellAround(10, 10, record), (GridCell{-1, -1}));
    ASSERT_GE(tried.size(), 9u);
    std::vector<GridCell> first(tried.begin(), tried.begin() + 9);
    EXPECT_EQ(first, (std::vector<GridCell>{
                         {11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}, {9, 9}, {10, 9}, {11, 9}, {12, 10}}));
    // Off-grid candidates are never offered; the corner reaches distance 47 only.
    tried.clear();
    findCellAround(0, 0, record);
    EXPECT_EQ(tried.back(), (GridCell{0, 47}));  // (0, +47) is the last on-grid direction at distance 47
    EXPECT_EQ(findCellAround(0, 0, [](int x, int y) { return x == 47 && y == 47; }), (GridCell{47, 47}));
}

TEST_F(SkillEffectTest, RandomItemTableKeepsItemZero) {
    EXPECT_EQ(std::count(randomItemTable.begin(), randomItemTable.end(), 0), 5);
    EXPECT_EQ(randomItemTable[10], 8015);
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    hit(a, t, {{code("GetRandomItem"), {}}});
}

TEST_F(SkillEffectTest, HpEffectsIgnoreMaxHp) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    hit(a, t, {{code("MyHP"), {a.maxHp() + 50, 0, 0, 0}}});
    EXPECT_EQ(a.hp, a.maxHp() + 50);
    int aHp = a.hp;
    t.setHp(3);
    hit(a, t, {{code("HPChange"), {}}});
    EXPECT_EQ(t.hp, aHp);
    EXPECT_EQ(a.hp, 3);
}

}  // namespace
