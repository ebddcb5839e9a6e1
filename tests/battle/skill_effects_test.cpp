// The skill's own effect codes at the end of a hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "support/local_war_scene.h"
#include "battle/skill.h"
#include "battle_fixture.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "units/unit_effects.h"

namespace {

// A war scene whose spawns place real units.
struct SpawningScene : LocalWarScene {
    CChara* spawnUnit(int charaId, int x, int y, SpawnPlacement placement, int level, int side,
                      const ItemObject& weapon, const ItemObject& armour,
                      const std::vector<ItemObject>& awake) override {
        LocalWarScene::spawnUnit(charaId, x, y, placement, level, side, weapon, armour, awake);
        spawnWeapons.push_back(weapon);
        spawnArmours.push_back(armour);
        spawned.push_back(std::make_unique<CChara>(charaId, level, x, y, side));
        units.push_back(spawned.back().get());
        return spawned.back().get();
    }
    std::vector<std::unique_ptr<CChara>> spawned;
    std::vector<ItemObject> spawnWeapons;
    std::vector<ItemObject> spawnArmours;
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
        skillEffectRecords()[testSkill].clear();
        BattleTest::TearDown();
    }
    CChara& unit(int chara, int x, int y, int side) {
        units.push_back(std::make_unique<CChara>(chara, 10, x, y, side));
        spawning.units.push_back(units.back().get());
        return *units.back();
    }
    int hit(CChara& a, CChara& t, SkillEffectList effects) {
        skillEffectRecords()[testSkill] = std::move(effects);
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
    hit(a, t, {{code("AreaBurn"), {}}, {code("AreaWaterTerrain"), {}}});
    EXPECT_EQ(spawning.grid.overlayKind(0, 0), 9);  // WaterTerrain comes after Burn
    hit(a, t, {{code("AreaWater"), {}}});
    hit(a, t, {{code("AreaRemove"), {}}});  // rangemax 0
    EXPECT_EQ(spawning.grid.overlayKind(0, 0), -1);
    EXPECT_EQ(spawning.grid.overlayKind(1, 0), 3);
}

TEST_F(SkillEffectTest, RepeatDamCycles) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    int id = stateIds["RepeatDam"];
    a.turnStartPending = false;
    hit(a, t, {{code("RepeatDam"), {}}});
    EXPECT_EQ(a.stateValue(id), 1);
    EXPECT_EQ(a.stateTurns(id), 2);
    a.states[static_cast<size_t>(id)].turns = 1;  // running on its last turn
    hit(a, t, {{code("RepeatDam"), {}}});
    EXPECT_EQ(a.stateValue(id), 2);
    EXPECT_EQ(a.stateTurns(id), 2);
    hit(a, t, {{code("RepeatDam"), {}}});
    EXPECT_EQ(a.stateTurns(id), 0);
}

TEST_F(SkillEffectTest, ChangeSwapsUnitsOfOneSide) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 9, 7, 0);
    hit(a, t, {{code("Change"), {}}});
    EXPECT_EQ((GridCell{a.tileX(), a.tileY()}), (GridCell{9, 7}));
    EXPECT_EQ((GridCell{t.tileX(), t.tileY()}), (GridCell{5, 5}));
    // Outside skip mode both warps take 60 frames.
    spawning.skipMode = false;
    hit(a, t, {{code("Change"), {}}});
    EXPECT_EQ(a.warpTimer, 60);
    EXPECT_EQ(t.warpTimer, 60);
    EXPECT_EQ((GridCell{a.warpTargetX, a.warpTargetY}), (GridCell{5, 5}));
    EXPECT_EQ((GridCell{t.warpTargetX, t.warpTargetY}), (GridCell{9, 7}));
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
    tried.clear();
    findCellAround(47, 47, record);
    EXPECT_TRUE(std::all_of(tried.begin(), tried.end(), [](GridCell c) { return c.x <= 47 && c.y <= 47; }));
    EXPECT_EQ(findCellAround(0, 0, [](int x, int y) { return x == 47 && y == 47; }), (GridCell{47, 47}));
}

// The draw takes one of all sixteen entries, the entries of 0 included, and
// the party announces what it obtains.
TEST_F(SkillEffectTest, RandomItemTableKeepsItemZero) {
    EXPECT_EQ(std::count(randomItemTable.begin(), randomItemTable.end(), 0), 5);
    EXPECT_EQ(randomItemTable[10], 8015);
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    std::set<int> drawn;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        party.bags = {};
        party.notices = 0;
        skillRandom().seed(seed);
        Zorel::RandomGen next(seed);
        hit(a, t, {{code("GetRandomItem"), {}}});
        int item = randomItemTable[static_cast<size_t>(next.next(0, 15))];
        drawn.insert(item);
        std::vector<int> obtained;
        for (const auto& bag : party.bags)
            for (const ItemObject& o : bag) obtained.push_back(o.itemId);
        EXPECT_EQ(obtained, std::vector<int>{item});
        EXPECT_EQ(party.notices, 1);
    }
    EXPECT_GT(drawn.size(), 4u);
}

// Two codes of one skill act in the fixed order of the steps, whatever the
// order of the skill's record.
TEST_F(SkillEffectTest, CodesOfOneSkillActInTheStepOrder) {
    struct Case {
        const char* name;
        SkillEffectList effects;
        std::function<void(CChara& a, CChara& t)> arrange;
        std::function<void(const CChara& a, const CChara& t)> check;
    };
    const char* ailments[] = {"Venom", "Burn", "Stone", "Freeze", "Terror", "Seal"};
    const Case cases[] = {
        {"the random ailment, then Cure",
         {{code("Cure"), {}}, {code("RandomState"), {}}},
         nullptr,
         [&ailments](const CChara&, const CChara& t) {
             for (const char* state : ailments) EXPECT_EQ(t.stateTurns(stateIds[state]), 0) << state;
         }},
        {"MPDam, then MPHeal on a target at full MP",
         {{code("MPHeal"), {10, 0, 0, 0}}, {code("MPDam"), {10, 0, 0, 0}}},
         [](CChara&, CChara& t) { t.setMp(t.maxMp()); },
         [](const CChara&, const CChara& t) { EXPECT_EQ(t.mp, t.maxMp()); }},
        {"MyHP, then HPChange",
         {{code("HPChange"), {}}, {code("MyHP"), {7, 0, 0, 0}}},
         [](CChara& a, CChara& t) {
             a.setHp(100);
             t.setHp(40);
         },
         [](const CChara& a, const CChara& t) {
             EXPECT_EQ(a.hp, 40);
             EXPECT_EQ(t.hp, 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        units.clear();
        spawning.units.clear();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        a.turnStartPending = false;
        t.turnStartPending = false;
        ASSERT_GT(t.maxMp(), 10);
        if (c.arrange) c.arrange(a, t);
        hit(a, t, c.effects);
        c.check(a, t);
    }
}

// A unit that aims a pulling code at itself stays where it stands.
TEST_F(SkillEffectTest, APullOnTheUserItselfMovesNobody) {
    for (const char* pull : {"TargetToMy", "TargetToMyForce"}) {
        SCOPED_TRACE(pull);
        units.clear();
        spawning.units.clear();
        CChara& a = unit(0, 5, 5, 0);
        hit(a, a, {{code(pull), {0, 0, 0, 0}}});
        a.finish();
        EXPECT_EQ((GridCell{a.tileX(), a.tileY()}), (GridCell{5, 5}));
    }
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

namespace {

// One effect code of a table: how the units are arranged and what the hit
// must have changed. The attacker (character 0) stands on (5, 5) on side 0,
// the target (character 1) on (9, 9) on the case's side, the aimed cell is
// (20, 20).
struct EffectCase {
    std::string code;
    std::array<int, 4> params;
    int targetSide;
    std::function<void(CChara& a, CChara& t, SpawningScene& scene)> arrange;
    std::function<void(const CChara& a, const CChara& t, const SpawningScene& scene, int result)> check;
    int skill = testSkill;
    bool quick = true;
};

std::vector<std::string> startedUnitEffects;

int turnsOf(const CChara& u, const char* state) { return u.stateTurns(stateIds[state]); }
int valueOf(const CChara& u, const char* state) { return u.stateValue(stateIds[state]); }
GridCell cellOf(const CChara& u) { return {u.tileX(), u.tileY()}; }
void setAbility(CChara& u, const char* name, int value) {
    u.abilityTotals[static_cast<size_t>(abilityIds[name])] = value;
}

class EffectCodeTest : public SkillEffectTest {
protected:
    void SetUp() override {
        SkillEffectTest::SetUp();
        startedUnitEffects.clear();
        setUnitEffectStarter(
            [](const Zorel::String& name, int, int, int, int) { startedUnitEffects.push_back(name.c_str()); });
    }
    void TearDown() override {
        setUnitEffectStarter(nullptr);
        skillEffectRecords()[attackSkill].clear();
        SkillEffectTest::TearDown();
    }
    // Each case on fresh units and a fresh map.
    void run(const std::vector<EffectCase>& cases) {
        for (const EffectCase& c : cases) {
            SCOPED_TRACE(c.code);
            spawning.units.clear();
            spawning.spawns.clear();
            spawning.spawned.clear();
            spawning.spawnWeapons.clear();
            spawning.spawnArmours.clear();
            spawning.grid = LocalMap();
            spawning.breakable.clear();
            spawning.brokenCells.clear();
            spawning.aimed = {20, 20};
            startedUnitEffects.clear();
            units.clear();
            CChara& a = unit(0, 5, 5, 0);
            CChara& t = unit(1, 9, 9, c.targetSide);
            a.turnStartPending = false;  // states last their own turns
            t.turnStartPending = false;
            if (c.arrange) c.arrange(a, t, spawning);
            ASSERT_NE(code(c.code.c_str()), 0);
            skillEffectRecords()[c.skill] = {
                {code(c.code.c_str()), {c.params[0], c.params[1], c.params[2], c.params[3]}}};
            int result = CSkill::resolveHit(&a, &t, c.skill, {.quick = c.quick});
            skillEffectRecords()[c.skill].clear();
            a.finish();
            t.finish();
            c.check(a, t, spawning, result);
        }
    }

    // An Attack skill without entries of its own: its hits have a result.
    static constexpr int attackSkill = 3;
};

using Units = CChara;
using Scene = SpawningScene;

TEST_F(EffectCodeTest, StatesOnTheTarget) {
    auto guarded = [](Units&, Units& t, Scene&) { setAbility(t, "StateGuard", 1); };
    auto attribute = [](Units&, Units& t, Scene&) { t.addState(stateIds["Attri"], 3, 2); };
    std::vector<EffectCase> cases = {
        {"ForceVenom", {}, 1, guarded, [](auto&, auto& t, auto&, int) { EXPECT_EQ(turnsOf(t, "Venom"), 3); }},
        {"ForceDizzy", {}, 1, guarded, [](auto&, auto& t, auto&, int) { EXPECT_EQ(turnsOf(t, "Dizzy"), 2); }},
        {"ForceSeal", {}, 1, guarded, [](auto&, auto& t, auto&, int) { EXPECT_EQ(turnsOf(t, "Seal"), 2); }},
        {"RemoveAttri", {}, 1, attribute, [](auto&, auto& t, auto&, int) { EXPECT_EQ(turnsOf(t, "Attri"), 0); }},
        {"ResurrectReset",
         {},
         0,
         [](Units&, Units& t, Scene&) { t.resurrectUsed = true; },
         [](auto&, auto& t, auto&, int) { EXPECT_FALSE(t.resurrectUsed); }},
        // 2 at full HP, 7 at half.
        {"HPPerAtkUp", {}, 0, nullptr, [](auto&, auto& t, auto&, int) { EXPECT_EQ(valueOf(t, "AtkUp"), 2); }},
        {"HPPerAtkUp",
         {},
         0,
         [](Units&, Units& t, Scene&) { t.setHp(t.maxHp() / 2); },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(valueOf(t, "AtkUp"), 7);
             EXPECT_EQ(turnsOf(t, "AtkUp"), 3);
         }},
        {"Temptation",
         {},
         1,
         [](Units& a, Units&, Scene&) { a.charaId = 2; },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(turnsOf(t, "TargetFix"), 2);
             EXPECT_EQ(valueOf(t, "TargetFix"), 2);  // the attacker's character
         }},
        {"NoTemptation",
         {},
         1,
         [](Units& a, Units&, Scene&) { a.charaId = 2; },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(turnsOf(t, "NoTarget"), 2);
             EXPECT_EQ(valueOf(t, "NoTarget"), 2);
         }},
        {"Divortion",
         {},
         1,
         [](Units& a, Units&, Scene&) { a.charaId = 2; },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(turnsOf(t, "Divortion"), 2);
             EXPECT_EQ(valueOf(t, "Divortion"), 2);
         }},
        // The bio text names the state, its turns and its value.
        {"BioUp",
         {},
         0,
         nullptr,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(turnsOf(t, "AtkUp"), 2);
             EXPECT_EQ(valueOf(t, "AtkUp"), 7);
         }},
        // No bio text: AllUp for 3 turns with value 1.
        {"BioUp",
         {},
         0,
         [](Units&, Units& t, Scene&) { t.charaId = 0; },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(turnsOf(t, "AllUp"), 3);
             EXPECT_EQ(valueOf(t, "AllUp"), 1);
             EXPECT_EQ(turnsOf(t, "AtkUp"), 0);
         }},
        // An unknown name is state 0; no value field means 0.
        {"BioUp",
         {},
         0,
         [](Units&, Units& t, Scene&) { t.charaId = 2; },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(turnsOf(t, "Venom"), 4);
             EXPECT_EQ(valueOf(t, "Venom"), 0);
         }},
    };
    const char* attributes[] = {"AttriFire",   "AttriWater", "AttriWind", "AttriGround",
                                "AttriPoison", "AttriLight", "AttriDark"};
    for (int n = 1; n <= 7; ++n)
        cases.push_back({attributes[n - 1], {}, 1, nullptr, [n](auto&, auto& t, auto&, int) {
                             EXPECT_EQ(turnsOf(t, "Attri"), 3);
                             EXPECT_EQ(valueOf(t, "Attri"), n);
                         }});
    run(cases);
}

// Each draw picks the entry the generator's next value gives: one of the
// seven attributes, one of the six ailments.
TEST_F(EffectCodeTest, RandomEffectsDrawFromTheirTables) {
    const char* ailments[] = {"Venom", "Burn", "Stone", "Freeze", "Terror", "Seal"};
    skillRandom().seed(83);
    uint32_t drawn = 0;
    auto draw = [&drawn](Units&, Units&, Scene&) {
        Zorel::RandomGen next = skillRandom();
        drawn = next.step();
    };
    std::set<int> attributesSeen;
    std::set<std::string> statesSeen;
    std::vector<EffectCase> cases;
    for (int i = 0; i < 40; ++i) {
        cases.push_back({"AttriRandom", {}, 1, draw, [&](auto&, auto& t, auto&, int) {
                             EXPECT_EQ(valueOf(t, "Attri"), 1 + static_cast<int>(drawn % 7));
                             attributesSeen.insert(valueOf(t, "Attri"));
                         }});
        cases.push_back({"RandomState", {}, 1, draw, [&](auto&, auto& t, auto&, int) {
                             const char* expected = ailments[drawn % 6];
                             for (const char* state : ailments)
                                 EXPECT_EQ(turnsOf(t, state) != 0, state == expected) << state;
                             statesSeen.insert(expected);
                         }});
    }
    run(cases);
    EXPECT_EQ(attributesSeen.size(), 7u);
    EXPECT_EQ(statesSeen.size(), 6u);
}

TEST_F(EffectCodeTest, StatesOnTheAttacker) {
    auto running = [](const char* state) {
        return [state](Units& a, Units&, Scene&) { a.addState(stateIds[state], 1, 3); };
    };
    std::vector<EffectCase> cases = {
        // p1 turns, p2 plus what a running state holds.
        {"ChainAtkUp",
         {4, 5},
         1,
         nullptr,
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(turnsOf(a, "AtkUp"), 4);
             EXPECT_EQ(valueOf(a, "AtkUp"), 5);
         }},
        {"ChainAtkUp",
         {4, 5},
         1,
         running("AtkUp"),
         [](auto& a, auto&, auto&, int) { EXPECT_EQ(valueOf(a, "AtkUp"), 8); }},
        {"ChainAtkUp",
         {4, 5},
         1,
         [](Units& a, Units&, Scene&) { a.addState(stateIds["AtkUp"], 0, 3); },  // ended
         [](auto& a, auto&, auto&, int) { EXPECT_EQ(valueOf(a, "AtkUp"), 5); }},
        {"ChainMatkUp",
         {2, 6},
         1,
         running("MatkUp"),
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(turnsOf(a, "MatkUp"), 2);
             EXPECT_EQ(valueOf(a, "MatkUp"), 9);
         }},
        // Turn 4 of the war map: value 5 for two turns.
        {"AllUpTurn",
         {},
         1,
         [](Units&, Units&, Scene& scene) { scene.turn = 4; },
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(turnsOf(a, "AllUp"), 2);
             EXPECT_EQ(valueOf(a, "AllUp"), 5);
         }},
        {"StatusCopy",
         {},
         1,
         nullptr,
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(a.copiedUnit, &t);
             EXPECT_EQ(turnsOf(a, "StatusCopy"), 3);
         }},
        // RepeatDam: a running state of value 0 starts the cycle again, a
        // value outside it is left alone.
        {"RepeatDam",
         {},
         1,
         [](Units& a, Units&, Scene&) { a.addState(stateIds["RepeatDam"], 3, 0); },
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(valueOf(a, "RepeatDam"), 1);
             EXPECT_EQ(turnsOf(a, "RepeatDam"), 2);
         }},
        {"RepeatDam",
         {},
         1,
         [](Units& a, Units&, Scene&) { a.addState(stateIds["RepeatDam"], 3, 5); },
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(valueOf(a, "RepeatDam"), 5);
             EXPECT_EQ(turnsOf(a, "RepeatDam"), 3);
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, HpAndMp) {
    auto mp = [](int aMp, int tMp) {
        return [aMp, tMp](Units& a, Units& t, Scene&) {
            a.setMp(aMp);
            t.setMp(tMp);
        };
    };
    std::vector<EffectCase> cases = {
        {"AllMPDam",
         {},
         1,
         mp(10, 10),
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(a.mp, 0);
             EXPECT_EQ(t.mp, 10);
         }},
        {"MPDam", {5}, 1, mp(0, 12), [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.mp, 7); }},
        {"MPDam", {5}, 1, mp(0, 3), [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.mp, 0); }},
        {"MPHeal", {5}, 0, mp(0, 2), [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.mp, 7); }},
        {"MPHeal",
         {5},
         0,
         [](Units&, Units& t, Scene&) { t.setMp(t.maxMp() - 2); },
         [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.mp, t.maxMp()); }},
        // T loses what it has, A gains half of that.
        {"MPDrain",
         {8, 50},
         1,
         mp(0, 5),
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(t.mp, 0);
             EXPECT_EQ(a.mp, 2);
         }},
        {"MPDrain",
         {8, 50},
         1,
         mp(0, 20),
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(t.mp, 12);
             EXPECT_EQ(a.mp, 4);
         }},
        {"DecMyHP", {7}, 1, nullptr, [](auto& a, auto&, auto&, int) { EXPECT_EQ(a.hp, a.maxHp() - 7); }},
        {"DecMyHP",
         {7},
         1,
         [](Units& a, Units&, Scene&) { a.setHp(5); },
         [](auto& a, auto&, auto&, int) { EXPECT_EQ(a.hp, 0); }},  // lethal
        // The hit's result feeds these.
        {"AbsorbMP",
         {},
         1,
         mp(0, 0),
         [](auto& a, auto&, auto&, int result) {
             ASSERT_GT(result, 0);
             EXPECT_EQ(a.mp, std::min(result / 10, a.maxMp()));
         },
         attackSkill},
        {"Absorb",
         {50},
         1,
         [](Units& a, Units&, Scene&) { a.setHp(1); },
         [](auto& a, auto&, auto&, int result) {
             ASSERT_GT(result, 0);
             EXPECT_EQ(a.hp, std::min(1 + result / 2, a.maxHp()));
         },
         attackSkill},
        {"ReturnDamage",
         {50},
         1,
         nullptr,
         [](auto& a, auto&, auto&, int result) {
             ASSERT_GT(result, 0);
             EXPECT_EQ(a.hp, a.maxHp() - result / 2);
         },
         attackSkill},
        {"ReturnDamage",
         {50},
         1,
         [](Units& a, Units&, Scene&) { a.setHp(1); },
         [](auto& a, auto&, auto&, int result) {
             ASSERT_GE(result, 2);
             EXPECT_EQ(a.hp, 0);  // lethal
         },
         attackSkill},
    };
    run(cases);
}

TEST_F(EffectCodeTest, KeyHelpsOnlyPlayerTargets) {
    auto keyAbilities = [](Units& a, Units& t, Scene&) {
        setAbility(a, "KeySkillHeal", 7);
        setAbility(a, "KeySkillTargetStateDamUp", 4);
        t.setHp(1);
    };
    std::vector<EffectCase> cases = {
        {"Key",
         {},
         0,
         keyAbilities,
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(t.hp, 8);
             EXPECT_EQ(valueOf(a, "DamUp"), 4);
             EXPECT_EQ(turnsOf(a, "DamUp"), 3);
         }},
        {"Key",
         {},
         2,
         keyAbilities,
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(t.hp, 1);
             EXPECT_EQ(turnsOf(a, "DamUp"), 0);
         }},
        {"Key",
         {},
         1,
         keyAbilities,
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(t.hp, 1);
             EXPECT_EQ(turnsOf(a, "DamUp"), 0);
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, ReactLetsTheTargetActAgain) {
    std::vector<EffectCase> cases = {
        {"React",
         {},
         0,
         [](Units&, Units& t, Scene&) {
             t.done = true;
             t.extraAction = true;
             t.attacked = true;
             t.rangeGrid = {};
         },
         [](auto&, auto& t, auto&, int) {
             EXPECT_FALSE(t.done);
             EXPECT_FALSE(t.extraAction);
             EXPECT_FALSE(t.attacked);
             int reachable = 0;
             for (const auto& column : t.rangeGrid)
                 for (auto cell : column) reachable += cell != 0;
             EXPECT_GT(reachable, 0);
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, EquipmentBreaks) {
    auto armoured = [](Units& a, Units& t, Scene&) {
        ASSERT_FALSE(a.armor.isEmpty());
        t.armor = a.armor;
    };
    std::vector<EffectCase> cases = {
        {"BreakWeapon",
         {},
         1,
         nullptr,
         [](auto& a, auto& t, auto&, int) {
             EXPECT_TRUE(t.weapon.isEmpty());
             EXPECT_FALSE(a.weapon.isEmpty());
             EXPECT_EQ(startedUnitEffects, std::vector<std::string>{"Crash"});
         },
         testSkill,
         false},
        {"BreakWeapon",
         {},
         1,
         [](Units&, Units& t, Scene&) { setAbility(t, "ProtectWeapon", 1); },
         [](auto&, auto& t, auto&, int) {
             EXPECT_FALSE(t.weapon.isEmpty());
             EXPECT_EQ(startedUnitEffects, std::vector<std::string>{"Crash"});
         },
         testSkill,
         false},
        {"BreakWeapon",
         {},
         1,
         nullptr,
         [](auto&, auto& t, auto&, int) {
             EXPECT_TRUE(t.weapon.isEmpty());
             EXPECT_TRUE(startedUnitEffects.empty());  // quick display
         }},
        {"BreakArmor",
         {},
         1,
         armoured,
         [](auto&, auto& t, auto&, int) {
             EXPECT_TRUE(t.armor.isEmpty());
             EXPECT_FALSE(t.weapon.isEmpty());
             EXPECT_EQ(startedUnitEffects, std::vector<std::string>{"Crash"});
         },
         testSkill,
         false},
        {"RemoveWeapon",
         {},
         1,
         nullptr,
         [this](auto& a, auto& t, auto&, int) {
             EXPECT_TRUE(a.weapon.isEmpty());
             EXPECT_FALSE(t.weapon.isEmpty());
             EXPECT_EQ(party.bags[0].size(), 1u);  // a player unit's weapon goes to the bag
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, OverlaysAroundTheAimedCell) {
    struct Kind {
        const char* code;
        int kind;
    } kinds[] = {{"AreaWind", 4}, {"AreaGround", 5}, {"AreaPoison", 6}, {"AreaLight", 7},
                 {"AreaDark", 8}, {"AreaVenom", 10}, {"AreaBurn", 11},  {"AreaWaterTerrain", 9}};
    std::vector<EffectCase> cases;
    for (const Kind& k : kinds)
        cases.push_back({k.code, {}, 1, nullptr, [k](auto&, auto&, auto& scene, int) {
                             // Every cell within two of (20, 20), none beyond.
                             for (int dx = -3; dx <= 3; ++dx)
                                 for (int dy = -3; dy <= 3; ++dy) {
                                     bool near = std::abs(dx) + std::abs(dy) <= 2;
                                     SCOPED_TRACE(testing::Message() << dx << ", " << dy);
                                     EXPECT_EQ(scene.grid.overlayKind(20 + dx, 20 + dy), near ? k.kind : -1);
                                     EXPECT_EQ(scene.grid.overlayTurns(20 + dx, 20 + dy), near ? 3 : 0);
                                 }
                         }});
    // At the grid's corner the cells off the grid are skipped.
    cases.push_back({"AreaDark",
                     {},
                     1,
                     [](Units&, Units&, Scene& scene) {
                         scene.aimed = {47, 0};
                     },
                     [](auto&, auto&, auto& scene, int) {
                         EXPECT_EQ(scene.grid.overlayKind(47, 0), 8);
                         EXPECT_EQ(scene.grid.overlayKind(45, 0), 8);
                         EXPECT_EQ(scene.grid.overlayKind(47, 2), 8);
                     }});
    // AreaCrash clears the aimed cell and the attacker's own cell.
    cases.push_back({"AreaCrash",
                     {},
                     1,
                     [](Units&, Units&, Scene& scene) {
                         scene.grid.setOverlay(20, 20, 3, 3);
                         scene.grid.setOverlay(21, 20, 3, 3);
                         scene.grid.setOverlay(5, 5, 2, 3);
                     },
                     [](auto&, auto&, auto& scene, int) {
                         EXPECT_EQ(scene.grid.overlayKind(20, 20), -1);
                         EXPECT_EQ(scene.grid.overlayKind(5, 5), -1);
                         EXPECT_EQ(scene.grid.overlayTurns(5, 5), 0);
                         EXPECT_EQ(scene.grid.overlayKind(21, 20), 3);  // rangemax 0
                     }});
    run(cases);
}

TEST_F(EffectCodeTest, AreaPowerOnOverlays) {
    auto overlay = [](int kind) {
        return [kind](Units&, Units&, Scene& scene) { scene.grid.setOverlay(9, 9, kind, 3); };
    };
    std::vector<EffectCase> cases = {
        {"AreaPower",
         {},
         1,
         overlay(2),
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(valueOf(t, "AllDown"), 3);
             EXPECT_EQ(turnsOf(t, "AllUp"), 0);
         }},
        {"AreaPower",
         {},
         0,
         overlay(1),
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(valueOf(t, "AllUp"), 3);
             EXPECT_EQ(turnsOf(t, "AllDown"), 0);
         }},
        {"AreaPower",
         {},
         2,
         overlay(3),
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(valueOf(t, "AllUp"), 3);
             EXPECT_EQ(turnsOf(t, "AllDown"), 0);
         }},
        {"AreaPower",
         {},
         2,
         overlay(0),
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(turnsOf(t, "AllUp"), 0);
             EXPECT_EQ(turnsOf(t, "AllDown"), 0);
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, TerrainBreaksWithinThreeOfTheAimedCell) {
    std::vector<EffectCase> cases = {
        {"TerrainBreak",
         {},
         1,
         [](Units&, Units&, Scene& scene) {
             scene.breakable = {5};
             scene.grid.setTile(20, 23, 5);  // distance 3
             scene.grid.setTile(18, 19, 5);  // distance 3
             scene.grid.setTile(20, 24, 5);  // distance 4
             scene.grid.setTile(21, 20, 4);  // does not break
         },
         [](auto&, auto&, auto& scene, int) {
             EXPECT_EQ(scene.grid.tileAt(20, 23), 6);
             EXPECT_EQ(scene.grid.tileAt(18, 19), 6);
             EXPECT_EQ(scene.grid.tileAt(20, 24), 5);
             EXPECT_EQ(scene.grid.tileAt(21, 20), 4);
             EXPECT_EQ(scene.brokenCells, (std::set<int>{LocalMap::index(20, 23), LocalMap::index(18, 19)}));
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, SummonsAndRevivals) {
    std::vector<EffectCase> cases = {
        // The called units carry the caller's weapon but no armour.
        {"SummonEnemy",
         {},
         1,
         [](Units& a, Units&, Scene&) { a.armor = ItemObject(8001, 0, 0, 0, 0, false); },
         [](auto& a, auto&, auto& scene, int) {
             ASSERT_EQ(scene.spawns.size(), 2u);
             for (size_t i = 0; i < 2; ++i) {
                 EXPECT_EQ(scene.spawns[i].charaId, a.charaId);
                 EXPECT_EQ(scene.spawns[i].side, 1);
                 EXPECT_EQ(scene.spawns[i].level, a.level);
                 EXPECT_EQ((GridCell{scene.spawns[i].x, scene.spawns[i].y}), (GridCell{9, 9}));
                 EXPECT_TRUE(scene.spawns[i].search);
                 EXPECT_EQ(scene.spawnWeapons[i].itemId, a.weapon.itemId);
                 EXPECT_TRUE(scene.spawnArmours[i].isEmpty());
             }
         }},
        {"Resurrect", {}, 0, nullptr, [](auto&, auto&, auto& scene, int) { EXPECT_EQ(scene.revivals, 1); }},
    };
    spawning.revivals = 0;
    run(cases);
}

TEST_F(EffectCodeTest, ForcedMoves) {
    auto blockNextToAttacker = [](Units&, Units&, Scene& scene) {
        scene.grid.tileCosts[7] = 99;
        scene.grid.setTile(6, 5, 7);
    };
    auto unmovable = [](Units&, Units& t, Scene&) { setAbility(t, "NoForceMove", 1); };
    std::vector<EffectCase> cases = {
        // The first free cell around A: +x first, then clockwise.
        {"TargetToMy",
         {0},
         1,
         nullptr,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 5}));
         }},
        {"TargetToMy",
         {1},
         1,
         blockNextToAttacker,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 6}));
         }},
        {"TargetToMy",
         {0},
         1,
         unmovable,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{9, 9}));
         }},
        // Terrain does not matter, standing units do.
        {"TargetToMyForce",
         {0},
         1,
         blockNextToAttacker,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 5}));
         }},
        {"TargetToMyForce",
         {0},
         1,
         [this](Units&, Units&, Scene&) { unit(2, 6, 5, 1); },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 6}));
         }},
        {"TargetToMyForce",
         {1},
         1,
         unmovable,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{9, 9}));
         }},
        // p1 0 slides, 1 warps (a warp keeps its goal).
        {"MyToTarget",
         {0},
         1,
         nullptr,
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{10, 9}));
             EXPECT_EQ((GridCell{a.warpTargetX, a.warpTargetY}), (GridCell{0, 0}));
         }},
        {"MyToTarget",
         {1},
         1,
         unmovable,
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{10, 9}));
             EXPECT_EQ((GridCell{a.warpTargetX, a.warpTargetY}), (GridCell{10, 9}));
         }},
        // No free cell anywhere: nobody moves.
        {"TargetToMy",
         {0},
         1,
         [](Units&, Units&, Scene& scene) {
             scene.grid.tileCosts[7] = 99;
             for (int x = 0; x < WarGrid::size; ++x)
                 for (int y = 0; y < WarGrid::size; ++y) scene.grid.setTile(x, y, 7);
         },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{9, 9}));
         }},
        // A stage of 10 x 10 lies on cells 0..9 from the grid's corner:
        // beside A on its right edge only the cells of the stage count.
        {"TargetToMyForce",
         {0},
         1,
         [](Units& a, Units& t, Scene& scene) {
             scene.grid.width = 10;
             scene.grid.height = 10;
             a.warpToTile(9, 3, 0);
             t.warpToTile(5, 5, 0);
         },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{9, 4}));
         }},
        {"Warp",
         {},
         1,
         nullptr,
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{20, 20}));
         }},
        {"Move",
         {},
         1,
         nullptr,
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{20, 20}));
         }},
        {"Warp",
         {},
         1,
         [](Units&, Units& t, Scene&) { t.warpToTile(20, 20, 0); },
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{5, 5}));
         }},
        {"Move",
         {},
         1,
         [](Units&, Units&, Scene& scene) {
             scene.aimed = {6, 5};
         },
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{6, 5}));
         }},
        // Back: one step away from T; T to the right of A means a step left.
        {"Back",
         {},
         1,
         [](Units&, Units& t, Scene&) { t.warpToTile(6, 5, 0); },
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{4, 5}));
         }},
        {"Back",
         {},
         1,
         [](Units&, Units& t, Scene& scene) {
             t.warpToTile(5, 4, 0);  // above A: the step goes down
             scene.grid.tileCosts[7] = 99;
             scene.grid.setTile(5, 6, 7);
         },
         [](auto& a, auto&, auto&, int) {
             EXPECT_EQ(cellOf(a), (GridCell{5, 5}));
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, PushAndChangeRespectNoForceMove) {
    auto nextToAttacker = [](Units&, Units& t, Scene&) { t.warpToTile(6, 5, 0); };
    auto unmovableNext = [](Units&, Units& t, Scene&) {
        t.warpToTile(6, 5, 0);
        setAbility(t, "NoForceMove", 1);
    };
    auto pushAttack = [](Units& a, Units& t, Scene&) {
        t.warpToTile(6, 5, 0);
        setAbility(a, "PushAttack", 1);
    };
    std::vector<EffectCase> cases = {
        // One step on, in the direction from A to T.
        {"Push",
         {},
         1,
         nextToAttacker,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{7, 5}));
         }},
        {"Push",
         {},
         1,
         [](Units&, Units& t, Scene&) { t.warpToTile(5, 4, 0); },  // above A: pushed up
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{5, 3}));
         }},
        {"Push",
         {},
         1,
         unmovableNext,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 5}));
         }},
        {"Push",
         {},
         1,
         [this](Units&, Units& t, Scene&) {
             t.warpToTile(6, 5, 0);
             unit(2, 7, 5, 1);
         },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 5}));  // the cell beyond is taken
         }},
        // PushAttack pushes with the normal attack only.
        {"Cure",
         {},
         1,
         pushAttack,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{7, 5}));
         },
         -1},
        {"Cure",
         {},
         1,
         pushAttack,
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 5}));
         }},
        {"Change",
         {},
         1,
         unmovableNext,
         [](auto& a, auto& t, auto&, int) {
             EXPECT_EQ(cellOf(t), (GridCell{6, 5}));
             EXPECT_EQ(cellOf(a), (GridCell{5, 5}));
         }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, AilmentKillsOnlyWhileTheAilmentRuns) {
    auto ailing = [](const char* state) {
        return [state](Units&, Units& t, Scene&) { t.addState(stateIds[state], 2, 0); };
    };
    std::vector<EffectCase> cases = {
        {"TerrorKill", {}, 1, ailing("Terror"), [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.hp, 0); }},
        {"DizzyKill", {}, 1, ailing("Dizzy"), [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.hp, 0); }},
        {"BurnKill", {}, 1, ailing("Burn"), [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.hp, 0); }},
        {"TerrorKill", {}, 1, ailing("Dizzy"), [](auto&, auto& t, auto&, int) { EXPECT_EQ(t.hp, t.maxHp()); }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, ASummonedUnitGetsTheCallersPowerUp) {
    std::vector<EffectCase> cases = {
        {"Summon",
         {3, 2, 0, 0},
         1,
         [](Units& a, Units&, Scene&) { setAbility(a, "KeySkillCallPowerUP", 6); },
         [](auto&, auto&, auto& scene, int) {
             ASSERT_EQ(scene.spawned.size(), 1u);
             const CChara& summoned = *scene.spawned[0];
             EXPECT_TRUE(scene.spawns[0].search);
             EXPECT_EQ(turnsOf(summoned, "AllUp"), 99);
             EXPECT_EQ(valueOf(summoned, "AllUp"), 6);
             EXPECT_TRUE(summoned.summoned);
             EXPECT_EQ(cellOf(summoned), (GridCell{20, 20}));
         }},
        // A taken aimed cell places nothing.
        {"Summon",
         {3, 2, 0, 0},
         1,
         [](Units&, Units& t, Scene&) { t.warpToTile(20, 20, 0); },
         [](auto&, auto&, auto& scene, int) { EXPECT_TRUE(scene.spawns.empty()); }},
    };
    run(cases);
}

TEST_F(EffectCodeTest, CureTerrainAroundTheTargetAndEmotion) {
    std::vector<EffectCase> cases = {
        {"Cure",
         {},
         0,
         [](Units&, Units& t, Scene&) { t.addState(stateIds["Venom"], 3, 10); },
         [](auto&, auto& t, auto&, int) { EXPECT_EQ(turnsOf(t, "Venom"), 0); }},
        {"NearTerrainBreak",
         {},
         1,
         [](Units&, Units&, Scene& scene) {
             scene.breakable = {5};
             scene.grid.setTile(9, 12, 5);  // distance 3 from T
             scene.grid.setTile(9, 13, 5);  // distance 4
         },
         [](auto&, auto&, auto& scene, int) {
             EXPECT_EQ(scene.grid.tileAt(9, 12), 6);
             EXPECT_EQ(scene.grid.tileAt(9, 13), 5);
         }},
        {"EmotionUp",
         {},
         0,
         [](Units&, Units& t, Scene&) { t.setEmotion(20); },
         [](auto&, auto& t, auto&, int) {
             EXPECT_EQ(t.emotion, 70);
             EXPECT_EQ(startedUnitEffects, std::vector<std::string>{"EmotionUP"});
         }},
    };
    run(cases);
}

// Skill 45 gives Venom to its target and Burn to its user.
TEST_F(EffectCodeTest, StateEntriesIgnoreTheTargetsGuardOnlyWithIgnoreStateGuard) {
    constexpr int venomMist = 45;
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        units.clear();
        spawning.units.clear();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        setAbility(a, "StateGuard", 1);
        setAbility(t, "StateGuard", 1);
        if (ignore) setAbility(a, "IgnoreStateGuard", 1);
        CSkill::resolveHit(&a, &t, venomMist, {.quick = true});
        EXPECT_EQ(turnsOf(t, "Venom") != 0, ignore);
        EXPECT_EQ(turnsOf(a, "Burn"), 0) << "the user's own guard holds";
    }
    units.clear();
    spawning.units.clear();
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    CSkill::resolveHit(&a, &t, venomMist, {.quick = true});
    EXPECT_NE(turnsOf(t, "Venom"), 0);
    EXPECT_NE(turnsOf(a, "Burn"), 0);
    EXPECT_EQ(turnsOf(a, "Venom"), 0);
}

}  // namespace
