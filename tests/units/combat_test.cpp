/*
 * Checks the battle rules of CChara: the damage formula term by term, attribute factors,
 * criticals, hit counts, healing, skill choice, MP, reach and movement. Two bare units stand side
 * by side with round stats, and a test writes abilities, states, skill effects or map cells
 * straight into them and then asks for the result. The long tables call resetBaseline before each
 * row, because rows change units, character records and the map and would otherwise leak into each
 * other. Effect lists belong to the skill and not to a unit, so changed ones are remembered in
 * touchedSkills and emptied again.
 */
#include <functional>

#include "database/name_tables.h"
#include "database/skills.h"
#include "engine/game_services.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/unit_codes.h"
#include "units/unit_effects.h"
#include "units/unit_fixture.h"

namespace {

// Two units of a test character with all stats 10 and 100 HP, side by side
// on plain ground; the attacker's ATK and MATK are raised to 60, so a plain
// weapon hit deals 60 - 10 = 50.
class CombatTest : public UnitTest {
protected:
    // Ids apart from the characters the tests look up by name. getCharaData makes a default record
    // for an unknown id, and resetBaseline then fills it.
    static constexpr int attackerChara = 4200;
    static constexpr int targetChara = 4201;

    // The base set-up comes first, so the baseline is laid over whatever it prepares.
    void SetUp() override {
        UnitTest::SetUp();
        resetBaseline();
    }
    // The effect lists are reached through a free function and outlive the fixture object, so a
    // list left filled would change the damage of the next test that uses the skill.
    void TearDown() override {
        for (int skill : touchedSkills) getSkillEffectList(skill).clear();
        UnitTest::TearDown();
    }

    // The two units side by side on plain ground, turn 1, no other units and
    // no skill effects.
    void resetBaseline() {
        // The records are filled before the units are built, because the constructor takes full HP
        // and MP from them. Both growth columns are 0, so a row may change a unit's level without
        // moving its stats.
        for (int chara : {attackerChara, targetChara}) {
            CharaData& data = getCharaData(chara);
            // Replacing the whole record also drops fields an earlier row may have set, before the
            // few needed values are written.
            data = CharaData();
            data.hp = {100, 0, 0};
            data.mp = {50, 0, 0};
            data.move = 4;
            for (StatGrowth* g : {&data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link}) *g = {10, 0, 0};
        }
        getCharaData(attackerChara).atk = {60, 0, 0};
        getCharaData(attackerChara).matk = {60, 0, 0};
        scene.grid = LocalMap();
        // Tile 1 is the plain ground of these tests. Rows that need terrain put another tile
        // number on one cell and give that number its defence, healing or water.
        for (int x = 0; x < 48; ++x)
            for (int y = 0; y < 48; ++y) scene.grid.setTile(x, y, 1);
        for (int skill : touchedSkills) getSkillEffectList(skill).clear();
        touchedSkills.clear();
        // The units are built anew, which discards abilities, states and wounds of the last row.
        // scene.units holds plain pointers, so it is refilled right after, and the extra units are
        // released only once it no longer lists them.
        a = std::make_unique<CChara>(attackerChara, 1, 5, 5, 0);
        t = std::make_unique<CChara>(targetChara, 1, 6, 5, 1);
        scene.units = {a.get(), t.get()};
        others.clear();
        scene.turn = 1;
        scene.lastSkillNo = -1;
        scene.lossCounts = {};
    }
    // Another unit of the target's character on the war list.
    CChara& addUnit(int x, int y, int side, int chara = targetChara) {
        others.push_back(std::make_unique<CChara>(chara, 1, x, y, side));
        scene.units.push_back(others.back().get());
        return *others.back();
    }

    // Writes the finished total directly, with no equipment or skill behind it. A later call
    // replaces the value, and 0 takes the ability off again.
    static void set(CChara& unit, const char* ability, int value) {
        unit.abilityTotals[static_cast<size_t>(abilityIds[ability])] = value;
    }
    // Takes turns before value, while the slot stores value before turns. The slot is written
    // directly, so no guard can refuse the state and turns is not raised by one as addState does.
    // Turns 0 switches the state off.
    static void state(CChara& unit, const char* name, int turns, int value) {
        unit.states[static_cast<size_t>(stateIds[name])] = {value, turns};
    }
    // Replaces the skill's whole list, so a row that needs two effects must pass them in one call.
    // The same skill may be noted twice; clearing an empty list again changes nothing.
    void effects(int skill, std::vector<SkillEffect> list) {
        getSkillEffectList(skill) = std::move(list);
        touchedSkills.push_back(skill);
    }
    static SkillEffect effect(const char* name, int p1 = 0, int p2 = 0) {
        return {skillEffectIds[name], {p1, p2, 0, 0}};
    }
    // The attacker opens the exchange and -1 stands for the normal weapon attack. Counters and
    // multi-attack hits need calcDamage called directly.
    int hit(int skill = -1, bool critical = false) {
        return a->calcDamage(skill, *t, {.initiator = true, .critical = critical});
    }

    std::unique_ptr<CChara> a, t;
    // Owns the units made by addUnit; scene.units only points at them.
    std::vector<std::unique_ptr<CChara>> others;
    std::vector<int> touchedSkills;
};

// Outcomes settled before the ordinary formula is used: immunity, fixed damage and damage by share
// of HP.
TEST_F(CombatTest, EarlyOutcomes) {
    EXPECT_EQ(hit(), 50);
    state(*t, "EnemyFire", 2, 0);
    EXPECT_EQ(hit(1), 0) << "a skill against EnemyFire";
    EXPECT_EQ(hit(), 50) << "the normal attack still hits";
    set(*t, "FixRevDam", 10);
    EXPECT_EQ(hit(1), 10) << "FixRevDam wins over every immunity";
    set(*t, "FixRevDam", 0);
    state(*t, "EnemyFire", 0, 0);

    // Gravity 50 takes half of the HP the target has now, not of its maximum: 80 gives 40. The
    // boss mark halves that to 20, and NoGravity brings it to 0.
    effects(3, {effect("Gravity", 50)});
    t->hp = 80;
    EXPECT_EQ(hit(3), 40);
    state(*t, "SimbolBoss", 3, 0);
    EXPECT_EQ(hit(3), 20);
    set(*t, "NoGravity", 1);
    EXPECT_EQ(hit(3), 0);
}

// One term of the formula per row, each from the plain baseline: a weapon
// hit deals 50, skill 3 (physical, power 5) 55 and skill 2 (fire magic,
// power 20) 70. The expected values follow the formula by hand, in single
// precision where it multiplies.
TEST_F(CombatTest, DamageTermsAgainstTheBaseline) {
    constexpr int normal = -1;
    constexpr int fireMagic = 2;
    constexpr int physical = 3;
    const int normalOverlay = fieldAttributeIds["Normal"];
    const int fireOverlay = fieldAttributeIds["Fire"];
    const int waterOverlay = fieldAttributeIds["Water"];
    const int puddleOverlay = fieldAttributeIds["WaterTerrain"];
    struct Term {
        const char* name;
        // Run after resetBaseline. The lambdas reach the units through the fixture, so they see
        // the freshly built ones and not those of the row before.
        std::function<void()> setUp;
        int skill;
        int expected;
        bool critical = false;
        bool counter = false;      // the attacker strikes back
        bool multiAttack = false;  // the fight scene's multi-attack flag
    };
    // The neighbourhood terms, one power of two each, so the sum names the
    // counts: the attacker (5, 5) and the target (6, 5) count themselves as
    // friends and each other as foes.
    auto nearAttackerTerms = [&] {
        set(*a, "NearNoFriendDamUp", 1);
        set(*a, "NearManyFriendDamUp", 2);
        set(*a, "Near2FriendDamUp", 4);
        set(*a, "NearNoEnemyDamUp", 8);
        set(*a, "NearManyEnemyDamUp", 16);
    };
    // The same scheme counted around the target, where the attacker is the foe. With the bare
    // pair, the no-friend term 2 and the no-enemy term 4 both apply.
    auto nearTargetTerms = [&] {
        set(*t, "NearManyFriendRevDamUp", 1);
        set(*t, "NearNoFriendRevDamUp", 2);
        set(*t, "NearNoEnemyRevDamUp", 4);
        set(*t, "NearManyEnemyRevDamUp", 8);
    };
    const Term terms[] = {
        {"baseline weapon hit", [] {}, normal, 50},
        {"baseline physical skill", [] {}, physical, 55},
        {"baseline fire magic", [] {}, fireMagic, 70},
        // Immunities while a unit of the chara marked in the duskwyn column is on the map.
        {"ExistDuskwynNoDam with a duskwyn 1 unit",
         [&] {
             set(*t, "ExistDuskwynNoDam", 1);
             // The unit stands far from both fighters on purpose: being on the map is enough,
             // whatever the distance.
             addUnit(20, 20, 1, charaIds["Norvi"]);
         },
         normal, 0},
        {"ExistDuskwynNoDam with only a duskwyn 2 unit",
         [&] {
             set(*t, "ExistDuskwynNoDam", 1);
             // Same ability, but this character carries the other mark, so the immunity does not
             // answer and the hit stays 50.
             addUnit(20, 20, 1, charaIds["Hanabi"]);
         },
         normal, 50},
        {"ExistStarNoDam1 with a duskwyn 2 unit",
         [&] {
             set(*t, "ExistStarNoDam1", 1);
             // This unit is on the attacker's side, where the first row used the target's. The
             // side does not matter for the immunity.
             addUnit(20, 20, 0, charaIds["Hanabi"]);
         },
         physical, 0},
        // Early outcomes on both sides of their conditions.
        {"NoSkillDam against a skill", [&] { state(*t, "NoSkillDam", 2, 0); }, physical, 0},
        {"FixDam 12 with a weapon hit", [&] { set(*a, "FixDam", 12); }, normal, 12},
        {"FixDam 12 with a skill", [&] { set(*a, "FixDam", 12); }, physical, 55},
        {"LeastMyHPKill against fewer HP",
         [&] {
             // The attacker has 100 HP and the target 99, so the skill deals exactly the target's
             // 99 HP. The next row leaves both at 100, and an equal number is not enough.
             effects(physical, {effect("LeastMyHPKill")});
             t->hp = 99;
         },
         physical, 99},
        {"LeastMyHPKill against as many HP", [&] { effects(physical, {effect("LeastMyHPKill")}); }, physical, 55},
        {"TerrorKill against a terrified target",
         [&] {
             // The kill is dealt as the target's HP, 100, in place of the usual 55.
             effects(physical, {effect("TerrorKill")});
             state(*t, "Terror", 2, 0);
         },
         physical, 100},
        {"TerrorKill against a calm target", [&] { effects(physical, {effect("TerrorKill")}); }, physical, 55},
        {"DizzyKill against a dizzy target",
         [&] {
             effects(physical, {effect("DizzyKill")});
             state(*t, "Dizzy", 2, 0);
         },
         physical, 100},
        {"DizzyKill against a terrified target",
         [&] {
             // Terror does not stand in for Dizzy, so the damage is the plain 55.
             effects(physical, {effect("DizzyKill")});
             state(*t, "Terror", 2, 0);
         },
         physical, 55},
        {"NoLastSkillDam against the last used skill",
         [&] {
             // Both the state and a matching last skill are needed. The number left in the scene
             // is 3, the skill now used, so nothing gets through.
             state(*t, "NoLastSkillDam", 2, 0);
             scene.lastSkillNo = physical;
         },
         physical, 0},
        {"NoLastSkillDam against another skill",
         [&] {
             // The last skill was number 1, so skill 3 deals its plain 55.
             state(*t, "NoLastSkillDam", 2, 0);
             scene.lastSkillNo = 1;
         },
         physical, 55},
        // Defence percentages: +100 doubles the defence term of 10.
        {"DamMdefPer state 100 on magic", [&] { state(*a, "DamMdefPer", 2, 100); }, fireMagic, 60},
        {"CriDamDefPer 100 on a critical magic hit", [&] { set(*a, "CriDamDefPer", 100); }, fireMagic, 90, true},
        {"CriDamDefPer 100 on a critical weapon hit", [&] { set(*a, "CriDamDefPer", 100); }, normal, 60, true},
        {"NormalDamDefPer 100 on magic", [&] { set(*a, "NormalDamDefPer", 100); }, fireMagic, 70},
        {"NormalDamDefPer 100 on a weapon hit", [&] { set(*a, "NormalDamDefPer", 100); }, normal, 40},
        {"NormalDamDefPer 100 on a physical skill", [&] { set(*a, "NormalDamDefPer", 100); }, physical, 55},
        {"DamDefPer 100 on a weapon hit", [&] { set(*a, "DamDefPer", 100); }, normal, 40},
        {"UseDef makes magic strike DEF 4",
         [&] {
             // The two defences differ on purpose: 60 + 20 - 4 = 76 shows DEF was used, where MDEF
             // 10 would give 70.
             getCharaData(targetChara).def = {4, 0, 0};
             effects(fireMagic, {effect("UseDef")});
         },
         fireMagic, 76},
        {"DamDefPer state 100 on a weapon hit", [&] { state(*a, "DamDefPer", 2, 100); }, normal, 40},
        {"NoWeaponDamDefPer 100 without a weapon", [&] { set(*a, "NoWeaponDamDefPer", 100); }, normal, 40},
        {"NoWeaponDamDefPer 100 with a weapon of value 10",
         [&] {
             // The weapon adds 10 to the attack and switches the defence percentage off: 60 + 10 -
             // 10 = 60. Had the term been doubled, 50 would remain.
             a->weapon = ItemObject(itemIds["Hanyousouken"], 0, 0, 0, 0, false);
             set(*a, "NoWeaponDamDefPer", 100);
         },
         normal, 60},
        // Which stat strikes: DEF 30, MDEF 35 of the attacker; Sasakama on it swaps each pair.
        {"MagicAttack leaves a physical skill against DEF",
         [&] {
             set(*a, "MagicAttack", 1);
             // MDEF 4 would give 61 if the ability reached physical skills, so 55 shows that DEF
             // 10 still counts.
             getCharaData(targetChara).mdef = {4, 0, 0};
         },
         physical, 55},
        {"UseDefAttack effect strikes with DEF 30",
         [&] {
             // DEF 30 replaces ATK 60: 30 + 5 - 10 = 25.
             getCharaData(attackerChara).def = {30, 0, 0};
             effects(physical, {effect("UseDefAttack")});
         },
         physical, 25},
        {"UseDefAttack under Sasakama strikes with ATK 60",
         [&] {
             // The ability asks for DEF and the state swaps DEF for ATK, so ATK 60 strikes after
             // all: 60 - 10 = 50.
             getCharaData(attackerChara).def = {30, 0, 0};
             set(*a, "UseDefAttack", 1);
             state(*a, "Sasakama", 2, 0);
         },
         normal, 50},
        {"Sakasama under Sasakama strikes with MDEF 35",
         [&] {
             // Sakasama alone would turn the weapon hit to MATK. The state swaps that for MDEF, so
             // 35 - 10 = 25.
             getCharaData(attackerChara).mdef = {35, 0, 0};
             set(*a, "Sakasama", 1);
             state(*a, "Sasakama", 2, 0);
         },
         normal, 25},
        {"Sasakama strikes with DEF 30",
         [&] {
             // The state alone trades ATK for DEF: 30 - 10 = 20.
             getCharaData(attackerChara).def = {30, 0, 0};
             state(*a, "Sasakama", 2, 0);
         },
         normal, 20},
        {"UseMdef makes a physical skill strike MDEF 4",
         [&] {
             // Magic defence answers a physical skill: 60 + 5 - 4 = 61.
             getCharaData(targetChara).mdef = {4, 0, 0};
             effects(physical, {effect("UseMdef")});
         },
         physical, 61},
        {"EnemyAtkAttack strikes with the target's ATK 30",
         [&] {
             // The target's ATK takes the place of the attacker's: 30 - 10 = 20.
             // EnemyAtkPlusAttack below keeps both: 60 + 30 - 10 = 80.
             getCharaData(targetChara).atk = {30, 0, 0};
             state(*a, "EnemyAtkAttack", 2, 0);
         },
         normal, 20},
        {"EnemyAtkPlusAttack adds the target's ATK 30",
         [&] {
             getCharaData(targetChara).atk = {30, 0, 0};
             state(*a, "EnemyAtkPlusAttack", 2, 0);
         },
         normal, 80},
        // The first flat terms, each a different power of two: 50 + 1 + 2 + 4 + 8 - 16 - 32.
        {"RevDamUp, DamUp, their states, RevDamDown and DamDown",
         [&] {
             set(*t, "RevDamUp", 1);
             set(*a, "DamUp", 2);
             state(*t, "RevDamUp", 2, 4);
             state(*a, "DamUp", 2, 8);
             state(*t, "RevDamDown", 2, 16);
             state(*a, "DamDown", 2, 32);
         },
         normal, 17},
        {"DefExt -300 leaves the defence percentage at 0", [&] { effects(physical, {effect("DefExt", -300)}); },
         physical, 65},
        // Stats: all four, the least defence, base stats under IgnoreStateUp.
        {"AllStatusDamUp physical: 140 + 5 - 40", [&] { effects(physical, {effect("AllStatusDamUp")}); }, physical,
         105},
        {"AllStatusDamUp magic: 140 + 20 - 40", [&] { effects(fireMagic, {effect("AllStatusDamUp")}); }, fireMagic,
         120},
        {"a DEF bonus of 20 counts in the defence", [&] { set(*t, "DefUp", 20); }, physical, 35},
        {"IgnoreStateUp leaves the DEF bonus out",
         [&] {
             set(*t, "DefUp", 20);
             // The bonus of 20 would make DEF 30 and the damage 35. With the effect only the base
             // DEF of 10 is subtracted, so 55 returns.
             effects(physical, {effect("IgnoreStateUp")});
         },
         physical, 55},
        {"AllStatusDamUp with IgnoreStateUp sums base stats",
         [&] {
             set(*t, "DefUp", 20);
             // Each side sums ATK, DEF, MATK and MDEF. The attacker has 60 + 10 + 60 + 10 = 140
             // and the target 40 without its bonus, so 140 + 5 - 40 = 105; counting the bonus
             // would leave 85.
             effects(physical, {effect("AllStatusDamUp"), effect("IgnoreStateUp")});
         },
         physical, 105},
        {"UseLeastDefMdef strikes MDEF 4 with a weapon",
         [&] {
             // The lower of the two defences is taken whatever the kind of attack: MDEF 4 against
             // a weapon, 60 - 4 = 56. With magic and DEF 4 below it is 80 - 4 = 76.
             getCharaData(targetChara).mdef = {4, 0, 0};
             set(*a, "UseLeastDefMdef", 1);
         },
         normal, 56},
        {"UseLeastDefMdef strikes DEF 4 with magic",
         [&] {
             getCharaData(targetChara).def = {4, 0, 0};
             set(*a, "UseLeastDefMdef", 1);
         },
         fireMagic, 76},
        {"UseLink attacks with the attacker's LINK 30",
         [&] {
             // LINK 30 strikes in place of ATK: 30 + 5 - 10 = 25.
             getCharaData(attackerChara).link = {30, 0, 0};
             effects(physical, {effect("UseLink")});
         },
         physical, 25},
        {"HPDam attacks with the target's 40 HP",
         [&] {
             // The target's current HP is the attack value: 40 + 5 - 10 = 35. At full health it
             // would be 95.
             t->hp = 40;
             effects(physical, {effect("HPDam")});
         },
         physical, 35},
        // Friends' link shares: NearFriendDamUp x LINK / 100.
        {"NearFriendDamUp 50 of an ally within 2 cells", [&] { set(addUnit(5, 7, 0), "NearFriendDamUp", 50); }, normal,
         55},
        {"NearFriendDamUp of an ally 3 cells away", [&] { set(addUnit(5, 8, 0), "NearFriendDamUp", 50); }, normal, 50},
        {"NearFriendDamUp of the attacker itself", [&] { set(*a, "NearFriendDamUp", 50); }, normal, 50},
        {"NearFriendRevDamUp 50 of the target's ally", [&] { set(addUnit(8, 5, 1), "NearFriendRevDamUp", 50); }, normal,
         45},
        // Flat terms on both sides of their conditions; where a pair of
        // abilities answers one condition, the first adds 1 and the second 2.
        {"HPMaxDamUp / HPDecDamUp, attacker at full HP",
         [&] {
             set(*a, "HPMaxDamUp", 1);
             set(*a, "HPDecDamUp", 2);
         },
         normal, 51},
        {"HPMaxDamUp / HPDecDamUp, wounded attacker",
         [&] {
             set(*a, "HPMaxDamUp", 1);
             set(*a, "HPDecDamUp", 2);
             // One missing HP is enough to count as wounded, so the second ability answers and the
             // first falls silent.
             a->hp = 99;
         },
         normal, 52},
        {"HPMaxDamUp / HPDecDamUp, wounded attacker with ForceHPMax",
         [&] {
             set(*a, "HPMaxDamUp", 1);
             set(*a, "HPDecDamUp", 2);
             set(*a, "ForceHPMax", 1);
             // The unit still has 99 HP, but ForceHPMax makes it pass as full and the first
             // ability answers again.
             a->hp = 99;
         },
         normal, 51},
        {"DoDamUp / DoneDamUp, starting the exchange",
         [&] {
             set(*a, "DoDamUp", 1);
             set(*a, "DoneDamUp", 2);
         },
         normal, 51},
        {"DoDamUp / DoneDamUp, on a counter",
         [&] {
             set(*a, "DoDamUp", 1);
             set(*a, "DoneDamUp", 2);
         },
         normal, 52, false, true},
        {"WeakDamUp / StrongDamUp at equal levels",
         [&] {
             set(*a, "WeakDamUp", 1);
             set(*a, "StrongDamUp", 2);
         },
         normal, 50},
        {"WeakDamUp / StrongDamUp against a higher level",
         [&] {
             set(*a, "WeakDamUp", 1);
             set(*a, "StrongDamUp", 2);
             // The weaker side is judged by level alone. The stats do not grow with it, so the
             // whole difference of 1 comes from WeakDamUp.
             t->level = 2;
         },
         normal, 51},
        {"WeakDamUp / StrongDamUp against a lower level",
         [&] {
             set(*a, "WeakDamUp", 1);
             set(*a, "StrongDamUp", 2);
             // Now the attacker is one level above the target and StrongDamUp adds its 2.
             a->level = 2;
         },
         normal, 52},
        {"HigherAtkDamUp / LowerAtkDamUp, ATK 60 against 10",
         [&] {
             set(*a, "HigherAtkDamUp", 1);
             set(*a, "LowerAtkDamUp", 2);
         },
         normal, 51},
        {"HigherAtkDamUp / LowerAtkDamUp, equal ATK 10: 10 - 10",
         [&] {
             // Equal ATK satisfies neither ability, so the result stays 10 - 10 = 0 with nothing
             // added.
             getCharaData(attackerChara).atk = {10, 0, 0};
             set(*a, "HigherAtkDamUp", 1);
             set(*a, "LowerAtkDamUp", 2);
         },
         normal, 0},
        {"HigherAtkDamUp / LowerAtkDamUp against ATK 70",
         [&] {
             // ATK 70 against 60 makes the attacker the lower one, which adds 2. The target's ATK
             // has no other part in this hit.
             getCharaData(targetChara).atk = {70, 0, 0};
             set(*a, "HigherAtkDamUp", 1);
             set(*a, "LowerAtkDamUp", 2);
         },
         normal, 52},
        {"HPMPMaxDamUp 4 at full HP and exactly half MP",
         [&] {
             set(*a, "HPMPMaxDamUp", 4);
             // Of 50 MP, 25 is exactly half and still passes. The next row shows 24 failing.
             a->mp = 25;
         },
         normal, 54},
        {"HPMPMaxDamUp 4 below half MP",
         [&] {
             set(*a, "HPMPMaxDamUp", 4);
             a->mp = 24;
         },
         normal, 50},
        {"HPMPMaxDamUp 4 with full MP, wounded",
         [&] {
             set(*a, "HPMPMaxDamUp", 4);
             // HP must be completely full, unlike MP, for which half is enough.
             a->hp = 99;
         },
         normal, 50},
        {"DeadFriendDamUpEvery 3 with two of the attacker's side lost",
         [&] {
             set(*a, "DeadFriendDamUpEvery", 3);
             // Losses are listed by side, and the attacker's side 0 lost two: 3 x 2 = 6, so 56.
             // The five losses of side 1 do not count.
             scene.lossCounts = {2, 5, 0};
         },
         normal, 56},
        {"SkillDamUp 4 with a skill", [&] { set(*a, "SkillDamUp", 4); }, physical, 59},
        {"SkillDamUp 4 with a weapon hit", [&] { set(*a, "SkillDamUp", 4); }, normal, 50},
        {"DecrementHPDamUp with 30 HP lost",
         [&] {
             // Each missing HP of the attacker adds one point: 55 + 30 = 85.
             effects(physical, {effect("DecrementHPDamUp")});
             a->hp = 70;
         },
         physical, 85},
        {"HPMaxRevDamUp / HPDecRevDamUp, target at full HP",
         [&] {
             set(*t, "HPMaxRevDamUp", 1);
             set(*t, "HPDecRevDamUp", 2);
         },
         normal, 51},
        {"HPMaxRevDamUp / HPDecRevDamUp, wounded target",
         [&] {
             set(*t, "HPMaxRevDamUp", 1);
             set(*t, "HPDecRevDamUp", 2);
             // The target's health decides here, with the same limit as for the attacker: 99 of
             // 100 is wounded.
             t->hp = 99;
         },
         normal, 52},
        {"DoRevDamUp / DoneRevDamUp, starting the exchange",
         [&] {
             set(*t, "DoRevDamUp", 1);
             set(*t, "DoneRevDamUp", 2);
         },
         normal, 52},
        {"DoRevDamUp / DoneRevDamUp, on a counter",
         [&] {
             set(*t, "DoRevDamUp", 1);
             set(*t, "DoneRevDamUp", 2);
         },
         normal, 51, false, true},
        {"terrain DEF 10 under the target with TerrainExt 50",
         [&] {
             // Terrain defence is set per tile number. TerrainExt 50 raises the 10 to 15, which
             // comes off the hit of 50 and leaves 35.
             scene.grid.tileDefence[2] = 10;
             scene.grid.setTile(6, 5, 2);
             set(*t, "TerrainExt", 50);
         },
         normal, 35},
        {"RematchDamUp 1 and RematchRevDamUp 2 in a rematch",
         [&] {
             set(*a, "RematchDamUp", 1);
             set(*t, "RematchRevDamUp", 2);
             // The flag on the attacker answers for both units' abilities, so 1 + 2 is added.
             a->rematch = true;
         },
         normal, 53},
        {"RematchDamUp 1 and RematchRevDamUp 2 without a rematch",
         [&] {
             set(*a, "RematchDamUp", 1);
             set(*t, "RematchRevDamUp", 2);
         },
         normal, 50},
        {"HPMPMaxRevDamUp 4, target at full HP and exactly half MP",
         [&] {
             set(*t, "HPMPMaxRevDamUp", 4);
             // The target's version keeps the same limits: full HP and at least half of its 50 MP.
             t->mp = 25;
         },
         normal, 54},
        {"HPMPMaxRevDamUp 4, target below half MP",
         [&] {
             set(*t, "HPMPMaxRevDamUp", 4);
             t->mp = 24;
         },
         normal, 50},
        {"NoMoveRevDamUp 4, target on its turn-start cell (6, 5)",
         [&] {
             set(*t, "NoMoveRevDamUp", 4);
             // Matches the cell the target stands on, so it counts as not having moved.
             t->turnStartX = 6;
             t->turnStartY = 5;
         },
         normal, 54},
        {"NoMoveRevDamUp 4, target moved from (6, 6)",
         [&] {
             set(*t, "NoMoveRevDamUp", 4);
             // One differing coordinate is enough to count as moved.
             t->turnStartX = 6;
             t->turnStartY = 6;
         },
         normal, 50},
        {"TurnDamUp 2 on turn 3",
         [&] {
             set(*a, "TurnDamUp", 2);
             // The turn number multiplies the ability: 2 x 3 = 6.
             scene.turn = 3;
         },
         normal, 56},
        {"MagicDamUp 4 with magic", [&] { set(*a, "MagicDamUp", 4); }, fireMagic, 74},
        {"MagicDamUp 4 with a weapon hit", [&] { set(*a, "MagicDamUp", 4); }, normal, 50},
        {"KillDamUpEvery with 4 kills: + 8",
         [&] {
             set(*a, "KillDamUpEvery", 1);
             // Kills are kept as the value of a state. Four of them add 2 each, so 50 + 8 = 58.
             state(*a, "KillCount", 99, 4);
         },
         normal, 58},
        {"KillDamUpEvery with 15 kills: + 20 at most",
         [&] {
             set(*a, "KillDamUpEvery", 1);
             // Fifteen kills would add 30, but the term stops at 20.
             state(*a, "KillCount", 99, 15);
         },
         normal, 70},
        {"TerrainDamUp / NoTerrainDamUp, attacker on a healing cell",
         [&] {
             // A tile that heals counts as terrain. The attacker's own cell decides, so
             // TerrainDamUp adds 1.
             scene.grid.tileHeal[3] = 5;
             scene.grid.setTile(5, 5, 3);
             set(*a, "TerrainDamUp", 1);
             set(*a, "NoTerrainDamUp", 2);
         },
         normal, 51},
        {"TerrainDamUp / NoTerrainDamUp on plain ground, the target on a healing cell",
         [&] {
             // The healing cell is now under the target, which does not matter to the attacker's
             // abilities, so the plain-ground one adds 2.
             scene.grid.tileHeal[3] = 5;
             scene.grid.setTile(6, 5, 3);
             set(*a, "TerrainDamUp", 1);
             set(*a, "NoTerrainDamUp", 2);
         },
         normal, 52},
        {"TerrainRevDamUp / NoTerrainRevDamUp, target in a Sanctuary",
         [&] {
             // An overlay counts as terrain too, even though the tile below is plain.
             scene.grid.setOverlay(6, 5, fieldAttributeIds["Sanctuary"], 2);
             set(*t, "TerrainRevDamUp", 1);
             set(*t, "NoTerrainRevDamUp", 2);
         },
         normal, 51},
        {"TerrainRevDamUp / NoTerrainRevDamUp, target on plain ground",
         [&] {
             set(*t, "TerrainRevDamUp", 1);
             set(*t, "NoTerrainRevDamUp", 2);
         },
         normal, 52},
        {"AbleRevDamUp / NoRevDamUp, the target can strike back (NearRev)",
         [&] {
             set(*t, "NearRev", 1);
             set(*a, "AbleRevDamUp", 1);
             set(*a, "NoRevDamUp", 2);
         },
         normal, 51},
        {"AbleRevDamUp / NoRevDamUp, the target cannot (NoMyRev)",
         [&] {
             set(*t, "NoMyRev", 1);
             set(*a, "AbleRevDamUp", 1);
             set(*a, "NoRevDamUp", 2);
         },
         normal, 52},
        {"NearFriendDamUp of an enemy within 2 cells", [&] { set(addUnit(5, 7, 1), "NearFriendDamUp", 50); }, normal,
         50},
        {"NearFriendRevDamUp of the target itself", [&] { set(*t, "NearFriendRevDamUp", 50); }, normal, 50},
        {"NearFriendDamUp effect with one ally within 2 cells: x 1.2",
         [&] {
             // The attacker counts itself beside the one ally, and each of the two brings a tenth:
             // 55 x 1.2 = 66.
             effects(physical, {effect("NearFriendDamUp")});
             addUnit(5, 7, 0);
         },
         physical, 66},
        // Friends and foes near each unit.
        {"near the attacker: 1 friend, 1 foe", nearAttackerTerms, normal, 50 + 1 + 8},
        {"near the attacker: 2 friends",
         [&] {
             nearAttackerTerms();
             // Two cells away is still near. With the attacker itself that makes two friends, so
             // the no-friend term gives way to the two-friend term 4.
             addUnit(5, 7, 0);
         },
         normal, 50 + 4 + 8},
        {"near the attacker: 3 friends",
         [&] {
             nearAttackerTerms();
             // Three friends fall between the terms: too many for "2", too few for "many", so only
             // the foe term 8 is left.
             for (auto [x, y] : {std::pair{5, 7}, {4, 5}}) addUnit(x, y, 0);
         },
         normal, 50 + 8},
        {"near the attacker: 4 friends",
         [&] {
             nearAttackerTerms();
             for (auto [x, y] : {std::pair{5, 7}, {4, 5}, {5, 4}}) addUnit(x, y, 0);
         },
         normal, 50 + 2 + 8},
        {"near the attacker: 4 friends under ForceNoFriend",
         [&] {
             // ForceNoFriend makes the unit count as alone however many allies surround it, so the
             // term 1 returns and the "many" term 2 is not paid.
             nearAttackerTerms();
             set(*a, "ForceNoFriend", 1);
             for (auto [x, y] : {std::pair{5, 7}, {4, 5}, {5, 4}}) addUnit(x, y, 0);
         },
         normal, 50 + 1 + 8},
        {"near the attacker: no foe, the target 3 cells away",
         [&] {
             nearAttackerTerms();
             // Moves the target to cell 8, three away. With no foe near at all, NearNoEnemyDamUp
             // does not pay; it pays with exactly one.
             t->x = 8 * 64 + 32;
         },
         normal, 50 + 1},
        {"near the attacker: 2 foes, one of the third side",
         [&] {
             nearAttackerTerms();
             // Side 2 counts as a foe of side 0. Two foes are more than the no-enemy term accepts
             // and fewer than the "many" term needs.
             addUnit(4, 5, 2);
         },
         normal, 50 + 1},
        {"near the attacker: 3 foes",
         [&] {
             nearAttackerTerms();
             // With the target this makes three foes, enough for the term 16.
             for (auto [x, y] : {std::pair{4, 5}, {5, 3}}) addUnit(x, y, 1);
         },
         normal, 50 + 1 + 16},
        {"near the target: 1 friend, 1 foe", nearTargetTerms, normal, 50 + 2 + 4},
        {"near the target: 3 friends, a fourth 3 cells away",
         [&] {
             nearTargetTerms();
             // (8, 5) and (7, 6) are two cells from the target and (9, 5) is three. The target has
             // three friends with itself, so neither friend term pays.
             for (auto [x, y] : {std::pair{8, 5}, {7, 6}, {9, 5}}) addUnit(x, y, 1);
         },
         normal, 50 + 4},
        {"near the target: 4 friends",
         [&] {
             nearTargetTerms();
             // All three are two cells away at most, and with the target itself they make the four
             // the "many" term needs.
             for (auto [x, y] : {std::pair{8, 5}, {7, 6}, {6, 7}}) addUnit(x, y, 1);
         },
         normal, 50 + 1 + 4},
        {"near the target: 4 friends under ForceNoFriend",
         [&] {
             nearTargetTerms();
             set(*t, "ForceNoFriend", 1);
             for (auto [x, y] : {std::pair{8, 5}, {7, 6}, {6, 7}}) addUnit(x, y, 1);
         },
         normal, 50 + 2 + 4},
        {"near the target: 2 foes",
         [&] {
             nearTargetTerms();
             // The second foe ends the target's no-enemy term, and the third in the next row
             // starts the "many" term.
             addUnit(7, 6, 0);
         },
         normal, 50 + 2},
        {"near the target: 3 foes, one of the third side",
         [&] {
             nearTargetTerms();
             addUnit(7, 6, 0);
             // A unit of side 2 is a foe of side 1 as well, so the target has three.
             addUnit(8, 5, 2);
         },
         normal, 50 + 2 + 8},
        {"AreaCrash with a Sanctuary under the attacker",
         [&] {
             // The overlay under the attacker is enough to give x 1.5: 55 becomes 82.5, and the
             // fraction is dropped.
             scene.grid.setOverlay(5, 5, fieldAttributeIds["Sanctuary"], 2);
             effects(physical, {effect("AreaCrash")});
         },
         physical, 82},
        {"AreaCrash on bare ground", [&] { effects(physical, {effect("AreaCrash")}); }, physical, 55},
        {"MyAttriSkillDamUp 4, fire magic of a Fire attacker",
         [&] {
             // The value of the Attri state is the attribute's number, 1 for Fire. It matches the
             // attribute of skill 2, so the 4 is added.
             state(*a, "Attri", 2, 1);
             set(*a, "MyAttriSkillDamUp", 4);
         },
         fireMagic, 74},
        {"MyAttriSkillDamUp 4 with a weapon hit", [&] { set(*a, "MyAttriSkillDamUp", 4); }, normal, 50},
        {"NearRevDamUp 1 / FarRevDamUp 2 next to the target",
         [&] {
             set(*t, "NearRevDamUp", 1);
             set(*t, "FarRevDamUp", 2);
         },
         normal, 51},
        {"NearRevDamUp 1 / FarRevDamUp 2 two cells from the target",
         [&] {
             set(*t, "NearRevDamUp", 1);
             set(*t, "FarRevDamUp", 2);
             // Moves the target to cell 7. At a distance of two the "far" ability answers in place
             // of the "near" one.
             t->x = 7 * 64 + 32;
         },
         normal, 52},
        {"IsBurnDamUp 4 while burning",
         [&] {
             set(*a, "IsBurnDamUp", 4);
             state(*a, "Burn", 2, 0);
         },
         normal, 54},
        {"IsBurnDamUp 4 while poisoned",
         [&] {
             set(*a, "IsBurnDamUp", 4);
             // Another ailment does not stand in for Burn. Venom instead cuts the attacker's
             // damage to 0.7: 50 becomes 35.
             state(*a, "Venom", 2, 0);
         },
         normal, 35},
        {"AtkDamUp adds ATK 60 / 2", [&] { effects(physical, {effect("AtkDamUp")}); }, physical, 85},
        {"MatkDamUp adds MATK 40 / 2",
         [&] {
             // MATK is lowered from 60 so that the added half, 20, cannot be taken for half of
             // ATK, which would be 30.
             getCharaData(attackerChara).matk = {40, 0, 0};
             effects(physical, {effect("MatkDamUp")});
         },
         physical, 75},
        {"EnemyAtkDamUp adds the target's ATK 30 / 2",
         [&] {
             // Half of the target's 30 is added to the usual 55. Its baseline ATK of 10 would give
             // only 60.
             getCharaData(targetChara).atk = {30, 0, 0};
             effects(physical, {effect("EnemyAtkDamUp")});
         },
         physical, 70},
        {"EnemyMatkDamUp adds the target's MATK 30 / 2",
         [&] {
             getCharaData(targetChara).matk = {30, 0, 0};
             effects(physical, {effect("EnemyMatkDamUp")});
         },
         physical, 70},
        {"AllMPDam adds the 20 MP left",
         [&] {
             // The MP the attacker still has are added one for one: 55 + 20 = 75.
             effects(physical, {effect("AllMPDam")});
             a->mp = 20;
         },
         physical, 75},
        {"NoFireRevDamExt 20 on a hit of no attribute", [&] { set(*t, "NoFireRevDamExt", 20); }, normal, 60},
        {"NoFireRevDamExt 20 on a Fire hit",
         [&] {
             set(*t, "NoFireRevDamExt", 20);
             // A Fire attribute makes the weapon hit a Fire hit, which this ability leaves alone.
             state(*a, "Attri", 2, 1);
         },
         normal, 50},
        {"AttriDamUp, attacker of no attribute", [&] { effects(physical, {effect("AttriDamUp")}); }, physical, 55},
        {"AttriDamUp, Fire attacker",
         [&] {
             // Having an attribute gives x 1.5, so 82.5 is cut to 82. The target has none, so no
             // advantage mixes in.
             effects(physical, {effect("AttriDamUp")});
             state(*a, "Attri", 2, 1);
         },
         physical, 82},
        {"ToBossDamExt 20 against a boss",
         [&] {
             state(*t, "SimbolBoss", 2, 0);
             set(*a, "ToBossDamExt", 20);
         },
         normal, 60},
        {"ToBossDamExt 20 of a boss against a plain unit",
         [&] {
             // The mark is on the wrong unit: the ability looks at the target, so the boss itself
             // gains nothing.
             state(*a, "SimbolBoss", 2, 0);
             set(*a, "ToBossDamExt", 20);
         },
         normal, 50},
        // Factors of states and abilities on the side, kind and health they ask for.
        {"DamExtOnce 20 on the attacker", [&] { state(*a, "DamExtOnce", 2, 20); }, normal, 60},
        {"DamExtOnce 20 on the target", [&] { state(*t, "DamExtOnce", 2, 20); }, normal, 50},
        {"RevDamExtOnceDown -20 on the target", [&] { state(*t, "RevDamExtOnceDown", 2, -20); }, normal, 40},
        {"RevDamExtOnce 20 on the target", [&] { state(*t, "RevDamExtOnce", 2, 20); }, normal, 60},
        {"MagicExt 20 on the target, magic", [&] { state(*t, "MagicExt", 2, 20); }, fireMagic, 84},
        {"MagicExt 20 on the target, weapon hit", [&] { state(*t, "MagicExt", 2, 20); }, normal, 50},
        {"PhysicExt 20 on the target, weapon hit", [&] { state(*t, "PhysicExt", 2, 20); }, normal, 60},
        {"PhysicExt 20 on the target, magic", [&] { state(*t, "PhysicExt", 2, 20); }, fireMagic, 70},
        {"RevDamExt 20 and the target's MyRevDamExt 100 on a counter",
         [&] {
             set(*a, "RevDamExt", 20);
             set(*t, "MyRevDamExt", 100);
         },
         normal, 120, false, true},
        {"RevDamExt 20 and the target's MyRevDamExt 100 starting the exchange",
         [&] {
             set(*a, "RevDamExt", 20);
             set(*t, "MyRevDamExt", 100);
         },
         normal, 50},
        {"MagicDamExt 20 / PhysicDamExt 100, magic",
         [&] {
             set(*t, "MagicDamExt", 20);
             set(*t, "PhysicDamExt", 100);
         },
         fireMagic, 84},
        {"MagicDamExt 20 / PhysicDamExt 100, weapon hit",
         [&] {
             set(*t, "MagicDamExt", 20);
             set(*t, "PhysicDamExt", 100);
         },
         normal, 100},
        {"MagicToDamExt 20, magic", [&] { set(*a, "MagicToDamExt", 20); }, fireMagic, 84},
        {"MagicToDamExt 20, weapon hit", [&] { set(*a, "MagicToDamExt", 20); }, normal, 50},
        {"HalfMagicDamExt 20 / HalfPhysicDamExt 100, target at exactly half HP, weapon hit",
         [&] {
             set(*t, "HalfMagicDamExt", 20);
             set(*t, "HalfPhysicDamExt", 100);
             // Exactly half counts as low health. Two different sizes tell the abilities apart:
             // the physical one doubles 50 to 100, the magic one gives 70 x 1.2 = 84 in the next
             // row.
             t->hp = 50;
         },
         normal, 100},
        {"HalfMagicDamExt 20 / HalfPhysicDamExt 100, target at exactly half HP, magic",
         [&] {
             set(*t, "HalfMagicDamExt", 20);
             set(*t, "HalfPhysicDamExt", 100);
             t->hp = 50;
         },
         fireMagic, 84},
        {"HalfMagicDamExt 20 / HalfPhysicDamExt 100, target above half HP",
         [&] {
             set(*t, "HalfMagicDamExt", 20);
             set(*t, "HalfPhysicDamExt", 100);
             // One HP above half, and neither of the two answers.
             t->hp = 51;
         },
         normal, 50},
        {"PhysicDamExtMP with 50 MP, weapon hit", [&] { set(*t, "PhysicDamExtMP", 1); }, normal, 75},
        {"PhysicDamExtMP with 50 MP, magic", [&] { set(*t, "PhysicDamExtMP", 1); }, fireMagic, 70},
        {"MyAttriSkillDamExt 20, fire magic of a Fire attacker",
         [&] {
             set(*a, "MyAttriSkillDamExt", 20);
             // Skill and attacker are both Fire, so 70 x 1.2 = 84. The next row shows that having
             // no attribute on both sides is not a match.
             state(*a, "Attri", 2, 1);
         },
         fireMagic, 84},
        {"MyAttriSkillDamExt 20, a skill of no attribute from an attacker of none",
         [&] { set(*a, "MyAttriSkillDamExt", 20); }, physical, 55},
        {"DizzyUp while dizzy",
         [&] {
             // Dizzy on the attacker doubles the skill: 55 x 2 = 110.
             effects(physical, {effect("DizzyUp")});
             state(*a, "Dizzy", 2, 0);
         },
         physical, 110},
        {"DizzyUp without Dizzy", [&] { effects(physical, {effect("DizzyUp")}); }, physical, 55},
        {"StateUp with Burn and Freeze",
         [&] {
             // Each ailment multiplies by 1.1: 55 x 1.1 x 1.1 = 66.55, cut to 66.
             effects(physical, {effect("StateUp")});
             for (const char* ailment : {"Burn", "Freeze"}) state(*a, ailment, 2, 0);
         },
         physical, 66},
        {"KeySkillDamExt 20 with a Key skill",
         [&] {
             // The Key effect in its list is what makes a skill a Key skill; without it the next
             // row stays at 55.
             effects(physical, {effect("Key")});
             set(*a, "KeySkillDamExt", 20);
         },
         physical, 66},
        {"KeySkillDamExt 20 with another skill", [&] { set(*a, "KeySkillDamExt", 20); }, physical, 55},
        {"AllRevDamExt 20 of the target", [&] { set(*t, "AllRevDamExt", 20); }, normal, 60},
        {"AllRevDamExt 20 of the attacker", [&] { set(*a, "AllRevDamExt", 20); }, normal, 50},
        {"Spiral ability with a skill", [&] { set(*a, "Spiral", 1); }, physical, 55},
        {"SkillRevDamExt 20 against a skill", [&] { set(*t, "SkillRevDamExt", 20); }, physical, 66},
        {"SkillRevDamExt 20 against a weapon hit", [&] { set(*t, "SkillRevDamExt", 20); }, normal, 50},
        {"VenomKill against a healthy target", [&] { effects(physical, {effect("VenomKill")}); }, physical, 55},
        {"FriendHit 0 on side 0",
         [&] {
             // A parameter of 0 leaves the damage whole and does not wipe it out, although the
             // target is now on the attacker's side.
             effects(physical, {effect("FriendHit", 0)});
             t->side = 0;
         },
         physical, 55},
        {"Linkattack (a weapon-like hit of power 0) against NoCa -50", [&] { set(*t, "NoCa", -50); }, 1000, 25},
        {"Linkattack with CouplingAttackDamExt 20", [&] { set(*a, "CouplingAttackDamExt", 20); }, 1000, 60},
        {"NoKill against exactly 50 HP",
         [&] {
             set(*a, "NoKill", 1);
             // The hit of 50 would take the last HP, so it is lowered to 49 and one HP remains.
             t->hp = 50;
         },
         normal, 49},
        {"Least 40 with KeySkillLeastUp 60 on a Key skill: 60 - 5 = 5 lifted to 60",
         [&] {
             // DEF 60 presses the skill down to 5. The ability raises the floor from 40 to 60; the
             // two are not added up to 100.
             getCharaData(targetChara).def = {60, 0, 0};
             effects(physical, {effect("Least", 40), effect("Key")});
             set(*a, "KeySkillLeastUp", 60);
         },
         physical, 60},
        {"Least 40 with KeySkillLeastUp 60 on another skill",
         [&] {
             // The skill has no Key effect, so the ability is ignored and the skill's own floor of
             // 40 holds.
             getCharaData(targetChara).def = {60, 0, 0};
             effects(physical, {effect("Least", 40)});
             set(*a, "KeySkillLeastUp", 60);
         },
         physical, 40},
        {"NearFriendDamUp effect under ForceNoFriend with two allies: x 1.1",
         [&] {
             // With both allies ignored the attacker counts only itself: 55 x 1.1 = 60.5, cut to
             // 60.
             effects(physical, {effect("NearFriendDamUp")});
             set(*a, "ForceNoFriend", 1);
             for (auto [x, y] : {std::pair{5, 7}, {4, 5}}) addUnit(x, y, 0);
         },
         physical, 60},
        {"EmotionDamExt at emotion 100: x 1.5",
         [&] {
             // Full emotion gives x 1.5: 82.5, cut to 82.
             effects(physical, {effect("EmotionDamExt")});
             a->emotion = 100;
         },
         physical, 82},
        {"NoEquipDamUp without weapon or armour", [&] { effects(physical, {effect("NoEquipDamUp")}); }, physical, 82},
        {"NoEquipDamUp with an armour",
         [&] {
             // One armour piece is enough to lose the factor, even with the hand still empty.
             effects(physical, {effect("NoEquipDamUp")});
             a->armor = ItemObject(itemIds["Bandana"], 0, 0, 0, 0, false);
         },
         physical, 55},
        // Surrounded by allies.
        {"CrossFriendDamUp with side 0 on all four sides",
         [&] {
             // The target is moved down to (6, 8), because an ally has to stand on its cell (6, 5)
             // to close the ring around the attacker.
             t->y = 8 * 64 + 32;
             set(*a, "CrossFriendDamUp", 7);
             for (auto [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) addUnit(x, y, 0);
         },
         normal, 57},
        {"CrossFriendDamUp with a side 2 unit on one side",
         [&] {
             t->y = 8 * 64 + 32;
             set(*a, "CrossFriendDamUp", 7);
             for (auto [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}}) addUnit(x, y, 0);
             // The fourth cell is occupied, but by side 2. That side does not count as an ally of
             // side 0 here, so nothing is added.
             addUnit(5, 6, 2);
         },
         normal, 50},
        {"IsStateDamUp under Seal",
         [&] {
             set(*a, "IsStateDamUp", 6);
             state(*a, "Seal", 2, 0);
         },
         normal, 56},
        {"IsStateDamUp without an ailment", [&] { set(*a, "IsStateDamUp", 6); }, normal, 50},
        // Flying targets.
        {"ToFlyDamExt 20 against a flyer",
         [&] {
             state(*t, "SimbolFly", 2, 0);
             set(*a, "ToFlyDamExt", 20);
         },
         normal, 60},
        {"ToFlyDamExt 20 against a flyer that lost its flight",
         [&] {
             // The flying mark is still there, but LostSimbolFly on the target cancels it.
             state(*t, "SimbolFly", 2, 0);
             set(*t, "LostSimbolFly", 1);
             set(*a, "ToFlyDamExt", 20);
         },
         normal, 50},
        {"ToFlyNormalDamExt 20, weapon hit",
         [&] {
             state(*t, "SimbolFly", 2, 0);
             set(*a, "ToFlyNormalDamExt", 20);
         },
         normal, 60},
        {"ToFlyNormalDamExt 20, skill",
         [&] {
             // The "normal" version answers weapon hits only, so the skill keeps its 55.
             state(*t, "SimbolFly", 2, 0);
             set(*a, "ToFlyNormalDamExt", 20);
         },
         physical, 55},
        {"ToFlyExt 20 against a flyer",
         [&] {
             state(*t, "SimbolFly", 2, 0);
             effects(physical, {effect("ToFlyExt", 20)});
         },
         physical, 66},
        {"ToFlyExt 20 against a walker", [&] { effects(physical, {effect("ToFlyExt", 20)}); }, physical, 55},
        // Repeats.
        {"RepeatDam with RepeatDamAllMax",
         [&] {
             // RepeatDamAllMax gives the highest factor, x 2, without any repeat having been
             // counted.
             effects(physical, {effect("RepeatDam")});
             set(*a, "RepeatDamAllMax", 1);
         },
         physical, 110},
        {"RepeatDam at repeat 1",
         [&] {
             // One repeat gives x 1.3: 71.5, cut to 71. Two repeats give x 2 in the next row, the
             // same as the maximum above.
             effects(physical, {effect("RepeatDam")});
             state(*a, "RepeatDam", 2, 1);
         },
         physical, 71},
        {"RepeatDam at repeat 2",
         [&] {
             effects(physical, {effect("RepeatDam")});
             state(*a, "RepeatDam", 2, 2);
         },
         physical, 110},
        {"RepeatDam without a repeat", [&] { effects(physical, {effect("RepeatDam")}); }, physical, 55},
        // The attacker's cell boosts its own attribute.
        {"Normal overlay under a weapon hit", [&] { scene.grid.setOverlay(5, 5, normalOverlay, 2); }, normal, 75},
        {"spent Normal overlay", [&] { scene.grid.setOverlay(5, 5, normalOverlay, 0); }, normal, 50},
        {"Fire overlay under a weapon hit", [&] { scene.grid.setOverlay(5, 5, fireOverlay, 2); }, normal, 50},
        {"Fire overlay under fire magic", [&] { scene.grid.setOverlay(5, 5, fireOverlay, 2); }, fireMagic, 105},
        // The target's health.
        {"MaxHPDamExt 20 on a target at full HP", [&] { effects(physical, {effect("MaxHPDamExt", 20)}); }, physical,
         66},
        {"MaxHPDamExt 20 with MaxHPDamExtUp 30",
         [&] {
             // The two percentages are added before multiplying: 20 + 30 gives x 1.5, so 82.5 is
             // cut to 82.
             effects(physical, {effect("MaxHPDamExt", 20)});
             set(*a, "MaxHPDamExtUp", 30);
         },
         physical, 82},
        {"MaxHPDamExt 20 on a wounded target",
         [&] {
             // At 50 of 100 HP the target is not full, so this effect is silent and its
             // counterpart DecHPDamExt below gives 66.
             effects(physical, {effect("MaxHPDamExt", 20)});
             t->hp = 50;
         },
         physical, 55},
        {"DecHPDamExt 20 on a wounded target",
         [&] {
             effects(physical, {effect("DecHPDamExt", 20)});
             t->hp = 50;
         },
         physical, 66},
        {"DecHPDamExt 20 on a target at full HP", [&] { effects(physical, {effect("DecHPDamExt", 20)}); }, physical,
         55},
        // Water near the units, and a water overlay under the target.
        {"NearWaterDamUp 5 with a water tile 2 cells away",
         [&] {
             // Water is a property of the tile number. One such cell at (5, 7), two steps from the
             // attacker, is enough for the flat 5.
             scene.grid.tileWater[2] = true;
             scene.grid.setTile(5, 7, 2);
             set(*a, "NearWaterDamUp", 5);
         },
         normal, 55},
        {"NearWaterDamUp 5 with no water near", [&] { set(*a, "NearWaterDamUp", 5); }, normal, 50},
        {"NearWaterDamUp effect with a blocked river cell and a puddle",
         [&] {
             // Two cells count, a blocked river cell and a puddle whose count is 0. Together they
             // lift the 55 to 77.
             scene.grid.riverBlocked[static_cast<size_t>(LocalMap::index(4, 5))] = true;
             scene.grid.setOverlay(5, 3, puddleOverlay, 0);
             effects(physical, {effect("NearWaterDamUp")});
         },
         physical, 77},
        {"NearWaterRevDamUp 5 with water 2 cells from the target",
         [&] {
             scene.grid.tileWater[2] = true;
             scene.grid.setTile(8, 5, 2);
             set(*t, "NearWaterRevDamUp", 5);
         },
         normal, 55},
        {"NearWaterRevDamUp 5 with water 3 cells from the target",
         [&] {
             // (9, 5) is three steps from the target, one too far.
             scene.grid.tileWater[2] = true;
             scene.grid.setTile(9, 5, 2);
             set(*t, "NearWaterRevDamUp", 5);
         },
         normal, 50},
        {"Water overlay under the target", [&] { scene.grid.setOverlay(6, 5, waterOverlay, 0); }, normal, 45},
        {"Water overlay under the target, flying attacker",
         [&] {
             // A Water overlay works even with a count of 0, unlike the spent Normal overlay
             // above. It takes a tenth off the hit, but not from a flying attacker.
             scene.grid.setOverlay(6, 5, waterOverlay, 0);
             state(*a, "SimbolFly", 2, 0);
         },
         normal, 50},
        // Ailments on the attacker: x 1.1 each.
        {"StateUp with Seal, Terror and Stone",
         [&] {
             // The factors multiply and do not add: 55 x 1.331 = 73.2 gives 73, where x 1.3 would
             // give 71.
             effects(physical, {effect("StateUp")});
             for (const char* ailment : {"Seal", "Terror", "Stone"}) state(*a, ailment, 2, 0);
         },
         physical, 73},
        // Hitting one's own side group.
        {"FriendHit 50 on side 0",
         [&] {
             // The target joins the attacker's side, so the 50 is applied as a percentage: 27.5,
             // cut to 27.
             effects(physical, {effect("FriendHit", 50)});
             t->side = 0;
         },
         physical, 27},
        {"FriendHit 50 from side 0 on side 2",
         [&] {
             // Sides 0 and 2 form one group for this effect, although a unit of side 2 counted as
             // a foe in the neighbourhood rows.
             effects(physical, {effect("FriendHit", 50)});
             t->side = 2;
         },
         physical, 27},
        {"FriendHit 50 on the other side group", [&] { effects(physical, {effect("FriendHit", 50)}); }, physical, 55},
        // Damage tiles under the target.
        {"Damext1", [&] { scene.grid.setTile(6, 5, 58); }, normal, 0},
        {"Damext2", [&] { scene.grid.setTile(6, 5, 59); }, normal, 25},
        {"Damext3", [&] { scene.grid.setTile(6, 5, 60); }, normal, 75},
        {"Damext4", [&] { scene.grid.setTile(6, 5, 61); }, normal, 100},
        {"Damext5", [&] { scene.grid.setTile(6, 5, 62); }, normal, 150},
        {"Damext tile under the attacker", [&] { scene.grid.setTile(5, 5, 62); }, normal, 50},
        // Critical hits.
        {"critical", [] {}, normal, 75, true},
        {"critical with CriDamExt 20", [&] { set(*a, "CriDamExt", 20); }, normal, 90, true},
        {"critical under the CriDamExt state 20", [&] { state(*a, "CriDamExt", 2, 20); }, normal, 90, true},
        // 1.8 then x 1.2, each rounded to single precision: 2.1599998, so 107.99999.
        {"critical with both CriDamExt 20",
         [&] {
             set(*a, "CriDamExt", 20);
             state(*a, "CriDamExt", 2, 20);
         },
         normal, 107, true},
        {"critical against RevCriDamExt -50", [&] { set(*t, "RevCriDamExt", -50); }, normal, 37, true},
        {"CriDamExt without a critical", [&] { set(*a, "CriDamExt", 20); }, normal, 50},
        // Who strikes with which stat.
        {"NoUnweakAttriDamExt 30 makes a neutral hit an advantage: defPct 80",
         [&] { set(*t, "NoUnweakAttriDamExt", 30); }, normal, 52},
        {"BabelDamage against a target at exactly half HP: a fifth of max HP",
         [&] {
             set(*a, "BabelDamage", 7);
             // Exactly half HP still gets the fifth of the maximum, 100 / 5 = 20. One HP less and
             // the ability's own value, 7, is dealt.
             t->hp = 50;
         },
         normal, 20},
        {"BabelDamage against a target below half HP",
         [&] {
             set(*a, "BabelDamage", 7);
             t->hp = 49;
         },
         normal, 7},
        {"a magic weapon hit: MATK + weapon value 10 against MDEF 4",
         [&] {
             // MDEF 4 shows which defence was used: 60 + 10 - 4 = 66, where DEF would leave 60.
             a->weapon = ItemObject(itemIds["Hanyousouken"], 0, 0, 0, 0, false);
             set(*a, "MagicAttack", 1);
             getCharaData(targetChara).mdef = {4, 0, 0};
         },
         normal, 66},
        {"Sakasama with Sasakama turns magic to DEF 10",
         [&] {
             set(*a, "Sakasama", 1);
             // The attack value becomes DEF 10, and the skill's power still counts: 10 + 20 - 10 =
             // 20.
             state(*a, "Sasakama", 2, 0);
         },
         fireMagic, 20},
        {"Sakasama turns a weapon hit to MATK 40",
         [&] {
             // MATK 40 differs from ATK 60, so the 30 can only come from MATK: 40 - 10.
             getCharaData(attackerChara).matk = {40, 0, 0};
             set(*a, "Sakasama", 1);
         },
         normal, 30},
        {"UseDefAttack strikes with DEF 30",
         [&] {
             getCharaData(attackerChara).def = {30, 0, 0};
             set(*a, "UseDefAttack", 1);
         },
         normal, 20},
        {"StatusChange: the target's ATK 30 against the attacker's DEF 10",
         [&] {
             // The units' parts are exchanged: the target's ATK 30 meets a DEF of 10.
             getCharaData(targetChara).atk = {30, 0, 0};
             state(*a, "StatusChange", 2, 0);
         },
         normal, 20},
        {"UseEnemyAtk: the target's ATK 30 against its own DEF 10, not the attacker's 20",
         [&] {
             getCharaData(targetChara).atk = {30, 0, 0};
             // The attacker's DEF is raised to 20 to tell the two apart: 30 + 5 - 10 = 25 uses the
             // target's own DEF, and the attacker's would leave 15.
             getCharaData(attackerChara).def = {20, 0, 0};
             effects(physical, {effect("UseEnemyAtk")});
         },
         physical, 25},
        {"UseLeastDefMdef effect, DEF not below MDEF: + ATK / 2",
         [&] { effects(physical, {effect("UseLeastDefMdef")}); }, physical, 85},
        {"UseLeastDefMdef effect, DEF 4 below MDEF: + MATK 40 / 2",
         [&] {
             // DEF 4 is below MDEF 10, so it is the defence and half of MATK is added: 60 + 5 - 4
             // + 20 = 81. The row above adds half of ATK instead: 55 + 30 = 85.
             effects(physical, {effect("UseLeastDefMdef")});
             getCharaData(targetChara).def = {4, 0, 0};
             getCharaData(attackerChara).matk = {40, 0, 0};
         },
         physical, 81},
        // Counts of states and units.
        {"StateNumRevDamUp 3 with two states on the attacker, one in its last turn",
         [&] {
             set(*t, "StateNumRevDamUp", 3);
             // A state in its last turn still counts, and so does one whose value is 0: two states
             // x 3 = 6.
             state(*a, "Seal", 1, 0);
             state(*a, "AtkDown", 99, 0);
         },
         normal, 56},
        {"FatalFriendCountDamUp 4 with an ally at 25 % HP",
         [&] {
             set(*a, "FatalFriendCountDamUp", 4);
             // A quarter of the maximum is the limit: the ally with 25 HP counts and the one with
             // 26 does not. Distance plays no part.
             addUnit(20, 20, 0).hp = 25;
             addUnit(22, 20, 0).hp = 26;
         },
         normal, 54},
        {"FatalFriendCountDamUp 4 with the attacker itself at 25 % HP",
         [&] {
             set(*a, "FatalFriendCountDamUp", 4);
             // The attacker does not count itself here, unlike in the neighbourhood counts.
             a->hp = 25;
         },
         normal, 50},
        {"NearManyFriendRevDamUp 5 with four of the target's side within 2",
         [&] {
             set(*t, "NearManyFriendRevDamUp", 5);
             // The three allies and the target itself make the four that the ability needs.
             for (auto [x, y] : {std::pair{7, 5}, {8, 5}, {6, 7}}) addUnit(x, y, 1);
         },
         normal, 55},
        // The attacker's attribute power, hit counts and counters.
        {"AttriPower on the attacker's own attribute", [&] { state(*a, "AttriPower", 2, 0); }, normal, 65},
        {"AttriPower on another attribute", [&] { state(*a, "AttriPower", 2, 1); }, normal, 25},
        {"AttackNum with a second parameter of 40", [&] { effects(physical, {effect("AttackNum", 3, 40)}); }, physical,
         22},
        {"a multi-attack hit is halved", [] {}, normal, 25, false, false, true},
        {"a multi-attack hit with NoMultiAttackDecExt", [&] { set(*a, "NoMultiAttackDecExt", 1); }, normal, 50, false,
         false, true},
        {"a multi-attack hit with SplitDamage 2: split, not halved", [&] { set(*a, "SplitDamage", 2); }, normal, 25,
         false, false, true},
        {"RevDamExt 20 on a counter", [&] { effects(physical, {effect("RevDamExt", 20)}); }, physical, 66, false, true},
        {"RevDamExt 20 when starting the exchange", [&] { effects(physical, {effect("RevDamExt", 20)}); }, physical,
         55},
    };
    // EXPECT keeps the loop going after a mismatch, and the row's name in the message tells which
    // one differs.
    for (const Term& term : terms) {
        // Must come before setUp: it rebuilds the units and empties the effect lists, and would
        // otherwise wipe out the row's own changes.
        resetBaseline();
        term.setUp();
        // A counter is expressed as not being the initiator, so the two flags cannot contradict
        // each other.
        EXPECT_EQ(
            a->calcDamage(term.skill, *t,
                          {.initiator = !term.counter, .critical = term.critical, .multiAttack = term.multiAttack}),
            term.expected)
            << term.name;
    }
}

// The cells within two steps form a diamond of 1 + 4 + 8 = 13. Corner (0, 0) keeps 6 of them, and
// (47, 46), with one row left below it, keeps 4 + 3 + 1 = 8.
TEST_F(CombatTest, WaterCellsWithinTwoSteps) {
    scene.grid.tileWater[1] = true;  // every plain cell is water
    EXPECT_EQ(countWaterCellsNear(scene.grid, 10, 10), 13);
    EXPECT_EQ(countWaterCellsNear(scene.grid, 0, 0), 6) << "cells outside the grid are not counted";
    EXPECT_EQ(countWaterCellsNear(scene.grid, 47, 46), 8);
    scene.grid.tileWater[1] = false;
    EXPECT_EQ(countWaterCellsNear(scene.grid, 10, 10), 0);
    // Two of the three that count are blocked river cells, (12, 10) and (11, 11), and the third is
    // the puddle at (10, 9). Cell (13, 10) is three steps away.
    scene.grid.riverBlocked[static_cast<size_t>(LocalMap::index(12, 10))] = true;
    scene.grid.setOverlay(10, 9, fieldAttributeIds["WaterTerrain"], 0);
    scene.grid.setOverlay(10, 11, fieldAttributeIds["Water"], 3);
    scene.grid.riverBlocked[static_cast<size_t>(LocalMap::index(11, 11))] = true;
    scene.grid.riverBlocked[static_cast<size_t>(LocalMap::index(13, 10))] = true;
    EXPECT_EQ(countWaterCellsNear(scene.grid, 10, 10), 3)
        << "a blocked river cell and a puddle count; a Water overlay and cells 3 steps away do not";
}

// The affinity is not a factor on the damage. Being strong cuts the target's defence to 80
// percent, so 10 becomes 8 and the hit 52, where x 1.5 would give 75. Magic gains nothing, and a
// weak hit loses nothing.
TEST_F(CombatTest, AttributeAdvantageLowersDefenceForPhysicalHitsOnly) {
    set(*a, "AttriFire", 1);
    set(*t, "AttriGround", 1);
    EXPECT_GT(a->attributeAffinity(-1, *t), 1.0f);
    EXPECT_EQ(hit(), 60 - 8) << "defPct 80";
    // Fire magic: MATK 60 + power 20 - MDEF 10, no change.
    EXPECT_EQ(hit(2), 70);
    set(*t, "AttriGround", 0);
    set(*t, "AttriWater", 1);
    EXPECT_FLOAT_EQ(a->attributeAffinity(-1, *t), 0.5f);
    EXPECT_EQ(hit(), 50);
}

// Every attacking attribute against every target attribute (None 0, Fire 1,
// Water 2, Wind 3, Ground 4, Poison 5, Light 6, Dark 7): 0.5 where the
// attacker is weak, 1.5 where it is strong, 1.0 elsewhere.
TEST_F(CombatTest, AttributeTableOfEveryPair) {
    //                                None Fire Water Wind Ground Poison Light Dark
    static constexpr int weakAgainst[8] = {-1, 2, 3, 4, 1, 7, 5, 6};
    // Both lists are indexed by the attacking attribute. The -1 for None equals no defending
    // number, so that whole row expects 1.0.
    static constexpr int strongAgainst[8] = {-1, 4, 1, 2, 3, 6, 7, 5};
    for (int attacking = 0; attacking <= 7; ++attacking) {
        for (int defending = 0; defending <= 7; ++defending) {
            // None is written with 0 turns, which leaves the state switched off, so the unit has
            // no attribute at all.
            state(*a, "Attri", attacking == 0 ? 0 : 2, attacking);
            state(*t, "Attri", defending == 0 ? 0 : 2, defending);
            const float expected = defending == weakAgainst[attacking]     ? 0.5f
                                   : defending == strongAgainst[attacking] ? 1.5f
                                                                           : 1.0f;
            EXPECT_FLOAT_EQ(a->attributeAffinity(-1, *t), expected) << attacking << " against " << defending;
        }
    }
}

// What changes the attacking attribute or the factor, each from a Fire
// attacker against a Ground target (strong, 1.5) or a Water target (weak, 0.5).
TEST_F(CombatTest, AttributeAffinityModifiers) {
    constexpr int fire = 1, water = 2, ground = 4;
    constexpr int fireMagic = 2;
    struct Case {
        const char* name;
        int targetAttribute;
        std::function<void()> setUp;
        int skill;
        float expected;
    };
    const Case cases[] = {
        {"strong", ground, [] {}, -1, 1.5f},
        {"weak", water, [] {}, -1, 0.5f},
        {"AttackAttriNone", ground, [&] { set(*a, "AttackAttriNone", 1); }, -1, 1.0f},
        {"AttackAttriFire turns a Water attacker to Fire, over AttackAttriNone", ground,
         [&] {
             // The row takes away both ordinary sources of Fire: the attacker is Water and the
             // other ability asks for no attribute. AttackAttriFire still decides, so Ground is
             // hit with 1.5.
             state(*a, "Attri", 2, water);
             set(*a, "AttackAttriNone", 1);
             set(*a, "AttackAttriFire", 1);
         },
         -1, 1.5f},
        {"a Water attacker against Ground", ground, [&] { state(*a, "Attri", 2, water); }, -1, 1.0f},
        {"a fire skill of a Water attacker", ground, [&] { state(*a, "Attri", 2, water); }, fireMagic, 1.5f},
        {"AttriReverse makes strong weak", ground, [&] { set(*a, "AttriReverse", 1); }, -1, 0.5f},
        {"AttriReverse makes weak strong", water, [&] { set(*a, "AttriReverse", 1); }, -1, 1.5f},
        {"NoUnweakAttriDamExt 30 on a weak hit", water, [&] { set(*t, "NoUnweakAttriDamExt", 30); }, -1, 1.3f},
        {"NoUnweakAttriDamExt 30 on a strong hit", ground, [&] { set(*t, "NoUnweakAttriDamExt", 30); }, -1, 1.5f},
        {"NoBadAttri on a weak hit", water, [&] { set(*a, "NoBadAttri", 1); }, -1, 1.0f},
        {"IgnoreAttri on a weak hit", water, [&] { effects(fireMagic, {effect("IgnoreAttri")}); }, fireMagic, 1.0f},
        {"AttriExt 10 on a weak hit", water, [&] { set(*a, "AttriExt", 10); }, -1, 0.4f},
        {"AttriExt 10 and WeakAttriDamExt 20 on a strong hit", ground,
         [&] {
             set(*a, "AttriExt", 10);
             set(*t, "WeakAttriDamExt", 20);
         },
         -1, 1.2f * 1.6f},
    };
    for (const Case& c : cases) {
        // The order matters: the reset clears everything, then both attributes are set, and only
        // then setUp runs, because some rows replace the attacker's Fire with Water.
        resetBaseline();
        state(*a, "Attri", 2, fire);
        state(*t, "Attri", 2, c.targetAttribute);
        c.setUp();
        // In the last row AttriExt 10 widens the strong factor from 1.5 to 1.6, and
        // WeakAttriDamExt 20 multiplies it by 1.2. On a weak hit the same AttriExt lowers 0.5 to
        // 0.4.
        EXPECT_FLOAT_EQ(a->attributeAffinity(c.skill, *t), c.expected) << c.name;
    }
}

// The attribute factors of each attribute, from a weapon hit of 50: the
// attacker's factor on the target's attribute, the target's and the
// attacker's factors on the attacking attribute, and on no attribute.
TEST_F(CombatTest, AttributeFactorsOfEachAttribute) {
    // The position in the list is the attribute's number in the Attri state, and the word is also
    // part of the ability names, so one loop covers seven attributes. The order must therefore
    // stay as it is.
    const char* const names[8] = {"None", "Fire", "Water", "Wind", "Ground", "Poison", "Light", "Dark"};
    for (int k = 1; k <= 7; ++k) {
        const std::string name = names[k];
        resetBaseline();
        state(*t, "Attri", 2, k);
        set(*a, ("To" + name + "DamExt").c_str(), 20);
        EXPECT_EQ(hit(), 60) << "To" << name << "DamExt against " << name;

        resetBaseline();
        // Only the attacker has an attribute here, so no advantage mixes in. The two factors
        // multiply: 50 x 1.2 x 2 = 120.
        state(*a, "Attri", 2, k);
        set(*t, ("Rev" + name + "DamExt").c_str(), 20);
        set(*a, (name + "DamExt").c_str(), 100);
        EXPECT_EQ(hit(), 120) << "Rev" << name << "DamExt and " << name << "DamExt on a " << name << " hit";
    }
    // Neither unit has an attribute after the reset, which is the case this ability asks for: 50 x
    // 1.2 = 60.
    resetBaseline();
    set(*t, "RevNoneDamExt", 20);
    EXPECT_EQ(hit(), 60) << "RevNoneDamExt on a hit of no attribute";
}

// Each floor blocks one kind of attack per turn. On turn 2 tile 49 stops the weapon and tile 50
// the magic; on turn 3 they change places. An attack that is let through keeps its plain 50 or 70.
TEST_F(CombatTest, ColouredFloorsByTurn) {
    struct Case {
        int tile, turn, skill, expected;
    };
    const Case cases[] = {
        {49, 2, -1, 0}, {49, 3, -1, 50}, {49, 3, 2, 0},  {49, 2, 2, 70},
        {50, 2, 2, 0},  {50, 3, 2, 70},  {50, 3, -1, 0}, {50, 2, -1, 50},
    };
    for (const Case& c : cases) {
        // The floor lies under the attacker, not under the target.
        scene.grid.setTile(5, 5, c.tile);
        scene.turn = c.turn;
        EXPECT_EQ(hit(c.skill), c.expected) << "tile " << c.tile << " turn " << c.turn << " skill " << c.skill;
    }
}

// Defence feeds the damage instead of lowering it: the results match 60 x defence / 50, so 75
// gives 90 and 10 gives 12. A target without defence takes nothing.
TEST_F(CombatTest, SpiralScalesByTheDefenceTerm) {
    set(*a, "Spiral", 1);
    const std::pair<int, int> cases[] = {{50, 60}, {75, 90}, {0, 0}, {10, 12}};
    for (auto [defence, expected] : cases) {
        getCharaData(targetChara).def = {defence, 0, 0};
        EXPECT_EQ(hit(), expected) << "defence " << defence;
    }
}

// Walks through the last steps in their order: truncation, critical factor, NoKill, LimitDam, and
// at the end the skill's own floor.
TEST_F(CombatTest, FinalStageOrder) {
    getCharaData(attackerChara).atk = {57, 0, 0};
    state(*a, "Venom", 2, 0);  // × 0.7: 47 → 32.9
    EXPECT_EQ(hit(), 32);
    // 32.9 is cut to 32 first and then 32 x 1.5 = 48. Multiplying before the cut would give 49.
    EXPECT_EQ(hit(-1, true), 48) << "the critical factor applies after truncation";

    getCharaData(attackerChara).atk = {60, 0, 0};
    state(*a, "Venom", 0, 0);
    effects(3, {effect("Least", 40)});
    // With 30 HP left the plain hit of 50 would kill, so each later limit shows up as a smaller
    // number.
    t->hp = 30;
    set(*a, "NoKill", 1);
    EXPECT_EQ(hit(), 29) << "NoKill leaves 1 HP";
    set(*t, "LimitDam", 20);
    EXPECT_EQ(hit(), 20) << "LimitDam caps after NoKill";
    // The floor of 40 overrides both the cap of 20 and NoKill, although the target has only 30 HP.
    EXPECT_EQ(hit(3), 40) << "the Least floor is applied last";

    // The kill deals the maximum of 100 HP, not the 30 left, and LimitDam, still set to 20, does
    // not hold it back.
    effects(1, {effect("VenomKill")});
    state(*t, "Venom", 2, 0);
    EXPECT_EQ(hit(1), t->maxHp());
}

// Stats and levels far beyond the game's own (a stage may set any level)
// still give the damage their difference makes: ATK and DEF of a billion
// differ by 50, and the level terms saturate instead of wrapping.
TEST_F(CombatTest, FarStatsAndLevelsStillGiveTheirDifference) {
    // Near a billion, single-precision values lie 64 apart, so a difference of 50 survives only if
    // the stats are subtracted as integers.
    getCharaData(attackerChara).atk = {1000000000, 0, 0};
    getCharaData(targetChara).def = {1000000000 - 50, 0, 0};
    EXPECT_EQ(hit(), 50);
    set(*a, "AllExt", 300);  // the common bonus: three billion, held
    set(*t, "AllExt", 300);
    // Both sides are raised equally. Only the sign is checked: a total that wrapped around could
    // turn the damage negative.
    EXPECT_GE(hit(), 0);

    set(*a, "AllExt", 0);
    set(*t, "AllExt", 0);
    getCharaData(attackerChara).atk = {60, 0, 0};
    getCharaData(targetChara).def = {10, 0, 0};
    effects(3, {effect("HigherLvDamUp")});
    // The levels are the two ends of the int range, so their difference, about 4.29 billion, does
    // not fit in an int. The lower one is written as a subtraction because its digits alone are
    // too large for an int literal.
    a->level = 2147483647;
    t->level = -2147483647 - 1;
    EXPECT_GT(hit(3), 1000000000);
    // With the levels exchanged the attacker is far below the target, and the term adds nothing
    // and does not become a huge bonus.
    std::swap(a->level, t->level);
    EXPECT_EQ(hit(3), 0);
}

// The scene's target count is used although no fight is running. Both results match a factor of
// 0.8 + 0.2 for each target: three give 1.4 and none gives 0.8, so 55 falls to 44.
TEST_F(CombatTest, FightTargetCountIsReadEvenForForecasts) {
    effects(3, {effect("InRangeManyEnemyDamExt")});
    scene.fightTargets = 3;
    EXPECT_EQ(hit(3), static_cast<int>(55 * 1.4f));
    scene.fightTargets = 0;
    EXPECT_EQ(hit(3), 44);
}

// StateNumDamUp counts the states on the target, one point each. A counter state and a slot
// written by its bare index, 191, with value 0 both count: 50 + 2 = 52.
TEST_F(CombatTest, StateCountCoversEverySlot) {
    set(*a, "StateNumDamUp", 1);
    state(*t, "DrugCount", 99, 1);
    t->states[191] = {0, 3};
    EXPECT_EQ(hit(), 52);
}

// Emotion 100 makes the hit critical, 99 does not, and NoRevCri on the target refuses it even
// then.
TEST_F(CombatTest, CriticalsAndHitCounts) {
    a->emotion = 99;
    EXPECT_FALSE(a->isCritical(-1, *t));
    a->emotion = 100;
    EXPECT_TRUE(a->isCritical(-1, *t));
    set(*t, "NoRevCri", 1);
    EXPECT_FALSE(a->isCritical(-1, *t));

    // MultiGuard reduces a split attack from 3 hits to 1, but AttackCount still adds its extra
    // hit, so 2 are left.
    EXPECT_EQ(a->attackCount(-1, t.get(), true), 1);
    set(*a, "SplitDamage", 3);
    EXPECT_EQ(a->attackCount(-1, t.get(), true), 3);
    set(*t, "MultiGuard", 1);
    EXPECT_EQ(a->attackCount(-1, t.get(), true), 1);
    set(*a, "AttackCount", 1);
    EXPECT_EQ(a->attackCount(-1, t.get(), true), 2);
    set(*a, "AttackCount", 0);

    effects(3, {effect("AttackNum", 3, 100)});
    // MultiGuard is still on the target, yet the skill keeps the three hits its AttackNum effect
    // names.
    EXPECT_EQ(a->attackCount(3, t.get(), true), 3);
    effects(1, {effect("AttackNum", 1, 100)});
    EXPECT_EQ(a->attackCount(1, t.get(), true), 1);
    // The count can be asked without a target, so the pointer has to be tested before the target's
    // abilities are read.
    EXPECT_EQ(a->attackCount(1, nullptr, true), 1);
}

// Healing is the skill's 30 plus a quarter of MATK: 30 + 15 = 45. With MATK 900 it would be 255
// and is capped at 99, and a large negative HealUp stops at 0 instead of doing harm. NoHeal on the
// target gives 0 as well.
TEST_F(CombatTest, HealAmountIsCapped) {
    EXPECT_EQ(a->healAmount(4, *t), 30 + 60 / 4);
    getCharaData(attackerChara).matk = {900, 0, 0};
    EXPECT_EQ(a->healAmount(4, *t), 99);
    getCharaData(attackerChara).matk = {10, 0, 0};
    set(*a, "HealUp", -200);
    EXPECT_EQ(a->healAmount(4, *t), 0);
    set(*a, "HealUp", 0);
    state(*t, "NoHeal", 2, 0);
    EXPECT_EQ(a->healAmount(4, *t), 0);
}

// From 30 HP a hit of 50 leaves 1 when it may not kill and 0 when it may. With DamOverflow the 20
// beyond zero come off a fresh maximum: 100 - 20 = 80.
TEST_F(CombatTest, TakingDamage) {
    struct Case {
        bool lethal;
        bool overflow;
        int expected;
    };
    for (const Case& c : {Case{false, false, 1}, Case{true, false, 0}, Case{true, true, 80}}) {
        t->hp = 30;
        set(*t, "DamOverflow", c.overflow ? 1 : 0);
        // The return value is the real change in HP, not the damage asked for: with 1 HP left it
        // is -29, and for the overflow +50.
        int change = t->takeDamage(50, {.lethal = c.lethal});
        EXPECT_EQ(t->hp, c.expected);
        EXPECT_EQ(change, c.expected - 30);
        EXPECT_EQ(t->gaugeDelta, change);
        EXPECT_TRUE(t->alerted);
    }
    set(*t, "HPUp", -200);  // max HP below 1
    t->hp = 5;
    t->takeDamage(50, {.lethal = true, .quiet = true});
    EXPECT_EQ(t->hp, 0) << "an overflow with no maximum to add ends at 0";
    set(*t, "HPUp", 0);
    set(*t, "DamOverflow", 0);

    t->hp = 100;
    // Under DamDeath a single point of damage takes all 100 HP.
    state(*t, "DamDeath", 2, 0);
    t->takeDamage(1, {.lethal = true, .quiet = true});
    EXPECT_EQ(t->hp, 0);
}

// Freezing uses up the unit's turn by setting done. Breaking the ice has to clear both the state
// and done, or the freed unit would still be unable to act.
TEST_F(CombatTest, FreezeBreaksOnAHit) {
    t->addState(stateIds["Freeze"], 2, 0, {.ignoreGuards = true, .quiet = true});
    EXPECT_TRUE(t->done);
    t->takeDamage(5, {.quiet = true});
    EXPECT_EQ(t->stateTurns(stateIds["Freeze"]), 0);
    EXPECT_FALSE(t->done);
}

// Each unit's Divortion state holds the character id of the other. The damage is handed over once
// and not sent back, or two units bound to each other would pass it on forever.
TEST_F(CombatTest, DivortionRedirectsOnceEvenBetweenTwoBoundUnits) {
    // A lambda that captures nothing can reach the counter only if it is static. It keeps its
    // value between runs, so it is set back to 0 each time.
    static int kirie = 0;
    kirie = 0;
    setUnitEffectStarter([](const Zorel::String& name, int, int, int, int) { kirie += name == "Kirie"; });
    state(*a, "Divortion", 3, targetChara);
    state(*t, "Divortion", 3, attackerChara);
    a->hp = 100;
    t->hp = 100;
    a->takeDamage(30, {.quiet = true});
    EXPECT_EQ(a->hp, 100);
    EXPECT_EQ(t->hp, 70) << "the partner takes it directly";
    EXPECT_EQ(kirie, 1);

    set(*t, "DivortionDamUp", 50);  // LINK 10: 30 - 5
    a->takeDamage(30, {.quiet = true});
    EXPECT_EQ(t->hp, 45);
    // The starter is not part of the fixture, so it is taken out again and later tests do not call
    // this lambda.
    setUnitEffectStarter(nullptr);
}

// The healed unit passes a share on to its own side within two cells. The ally at (5, 7) gains 4,
// the one at (5, 9) is four cells away, and the adjacent enemy gets nothing.
TEST_F(CombatTest, SplashHealing) {
    auto ally = std::make_unique<CChara>(targetChara, 1, 5, 7, 0);
    auto far = std::make_unique<CChara>(targetChara, 1, 5, 9, 0);
    scene.units.push_back(ally.get());
    scene.units.push_back(far.get());
    getCharaData(attackerChara).link = {50, 0, 0};
    set(*a, "RevSplashHeal", 40);
    ally->hp = 50;
    far->hp = 50;
    t->hp = 50;
    a->hp = 10;
    a->heal(20);
    EXPECT_EQ(a->hp, 30);
    EXPECT_EQ(ally->hp, 54);
    EXPECT_EQ(far->hp, 50) << "beyond two cells";
    EXPECT_EQ(t->hp, 50) << "the other side group";
    EXPECT_EQ(a->mapMotionKind, 3);

    a->mp = 45;
    // Only 5 of the 20 MP fit below the maximum of 50, and the gauge shows those 5. Spending more
    // than is left stops at 0.
    a->changeMp(20);
    EXPECT_EQ(a->mp, 50);
    EXPECT_EQ(a->gaugeDelta, 5);
    a->spendMp(70);
    EXPECT_EQ(a->mp, 0);
}

// Skill 3 needs level 10, and skill 4 is offered only while variable 16 is not 0; 1 and 2 both
// allow it.
TEST_F(CombatTest, UsableSkillsFollowLevelCouplesAndTiles) {
    a->skills = {1, 3, 4};
    a->level = 9;
    EXPECT_EQ(a->usableSkills(), (std::vector<int>{1})) << "lv 10 skill and couple skill left out";
    // The unit on side 1 has the same level 9 but keeps skill 3.
    t->skills = {1, 3};
    t->level = 9;
    EXPECT_EQ(t->usableSkills(), (std::vector<int>{1, 3})) << "enemies ignore the level";
    a->level = 10;
    for (auto [variable, expected] :
         std::array<std::pair<int, std::vector<int>>, 3>{{{0, {1, 3}}, {1, {1, 3, 4}}, {2, {1, 3, 4}}}}) {
        Zorel::gameServices().var(16) = variable;
        EXPECT_EQ(a->usableSkills(), expected) << "variable 16 = " << variable;
    }
    // Standing on tile 57 adds skill 1120 after the unit's own skills, although it is not in the
    // unit's list.
    scene.grid.setTile(5, 5, 57);
    EXPECT_EQ(a->usableSkills().back(), 1120);
}

// The two percentages multiply: 10 x 1.5 x 0.5 = 7.5, cut to 7. Adding them up would leave the
// cost at 10.
TEST_F(CombatTest, MpCostsAndUse) {
    set(*a, "UseMPExt", 50);
    set(*a, "UseFireMPExt", -50);
    EXPECT_EQ(a->skillMpCost(2), 7);
    // One MP short fails and the exact cost is enough.
    a->mp = 6;
    EXPECT_FALSE(a->canUseSkill(2));
    a->mp = 7;
    EXPECT_TRUE(a->canUseSkill(2));
    EXPECT_FALSE(a->canUseSkill(7)) << "a use-limited skill without uses";
    // A use-limited skill needs an entry in this list; with MP still at 7 the entry is the only
    // thing that changes.
    a->limitedSkillUses.push_back({7, 1});
    EXPECT_TRUE(a->canUseSkill(7));
    state(*a, "Seal", 2, 0);
    EXPECT_FALSE(a->canUseSkill(1));
    // Seal stops skills but not the normal attack.
    EXPECT_TRUE(a->canUseSkill(-1));
}

// A puddle two cells away raises the cost from 10 to 15. At the end the puddle is still there, so
// the return to 10 comes from the ability alone.
TEST_F(CombatTest, WaterNearbyRaisesTheMpCostWithNearWaterUseMPExt) {
    set(*a, "NearWaterUseMPExt", 50);
    EXPECT_EQ(a->skillMpCost(2), 10) << "no water within two cells";
    scene.grid.setOverlay(5, 7, fieldAttributeIds["WaterTerrain"], 0);
    EXPECT_EQ(a->skillMpCost(2), 15);
    set(*a, "NearWaterUseMPExt", 0);
    EXPECT_EQ(a->skillMpCost(2), 10);
}

// The target at (6, 5) holds a bow that reaches two to three cells, and the attacker is one cell
// away. NearRev or LongWeaponAllRev alone is enough to counter at that distance.
TEST_F(CombatTest, CounterReach) {
    t->weapon = ItemObject(itemIds["Joukyusouken"], 0, 0, 0, 0, false);  // bow 2..3
    EXPECT_FALSE(t->canReachTile(5, 5, true, -1)) << "a bow cannot counter an adjacent attacker";
    set(*t, "NearRev", 1);
    EXPECT_TRUE(t->canReachTile(5, 5, true, -1));
    set(*t, "NearRev", 0);
    set(*t, "LongWeaponAllRev", 1);
    EXPECT_TRUE(t->canReachTile(5, 5, true, -1));
    set(*t, "NearRev", 1);
    set(*t, "NoNearRev", 2);
    // NoNearRev 2 shuts out attackers within two cells and wins over both abilities that allow
    // close counters. From (3, 5), three cells away, the bow can answer again.
    EXPECT_FALSE(t->canReachTile(5, 5, true, -1));
    EXPECT_FALSE(t->canReachTile(4, 5, true, -1));
    EXPECT_TRUE(t->canReachTile(3, 5, true, -1));
    EXPECT_FALSE(t->canReachTile(5, 5, false, -1)) << "outside a counter the bow's own range counts";

    set(*t, "NoNearRev", 0);
    // Terror removes the weapon and the skills from the choices, and entry 1001 alone is left.
    state(*t, "Terror", 2, 0);
    EXPECT_EQ(t->counterSkillsAgainst(*a), (std::vector<int>{1001}));
}

// The candidates come as the weapon, then the unit's skills in their order, then 1001. That order
// decides ties, so changing it would change which counter an enemy picks.
TEST_F(CombatTest, CounterChoiceTakesTheStrongestAndTheLaterOnATie) {
    a->skills = {1, 3};
    t->weapon = ItemObject(itemIds["Hanyousouken"], 0, 0, 0, 0, false);
    t->skills = {1, 3};
    EXPECT_EQ(t->counterSkillsAgainst(*a), (std::vector<int>{-1, 1, 3, 1001}));
    t->chooseCounterSkill(*a);
    EXPECT_EQ(t->counterSkill, 1);
    // The amount is worked out before the list is replaced, so skill 3 now deals exactly what
    // skill 1 does.
    effects(3, {effect("Fix", t->calcDamage(1, *a))});
    t->chooseCounterSkill(*a);
    EXPECT_EQ(t->counterSkill, 3) << "a tie goes to the later candidate";
    // A unit of side 0 keeps the -1 it was built with, because no choice is made for it.
    a->chooseCounterSkill(*t);
    EXPECT_EQ(a->counterSkill, -1) << "the player chooses for party units";
}

// The skill number of a couple counter is 1002 plus the partner's character id. Only the value 1
// offers it, whereas usableSkills also accepts 2. The partner stands next to the unit with full
// emotion.
TEST_F(CombatTest, CoupleCountersNeedVariable16AtOne) {
    auto partner = std::make_unique<CChara>(charaIds["Hyakka"], 1, 5, 6, 0);
    partner->emotion = 100;
    scene.units.push_back(partner.get());
    for (auto [variable, offered] : std::array<std::pair<int, bool>, 3>{{{0, false}, {1, true}, {2, false}}}) {
        Zorel::gameServices().var(16) = variable;
        std::vector<int> list = a->counterSkillsAgainst(*t);
        bool found = std::find(list.begin(), list.end(), 1002 + charaIds["Hyakka"]) != list.end();
        EXPECT_EQ(found, offered) << "variable 16 = " << variable;
        EXPECT_EQ(list.back(), 1001);
    }
}

// Sayuri's bonus is 3 + 4 from her partner's ability and state plus 1 from AllCoupleUp of the
// stranger two cells away, 8 in each of the six places. The stranger's CoupleRelativeUp of 50 is
// ignored because he is not her partner.
TEST_F(CombatTest, PartnerBonusFromNearbyPartnersEachFrame) {
    auto sayuri = std::make_unique<CChara>(charaIds["Sayuri"], 1, 10, 10, 0);  // partner: Hyakka
    auto hyakka = std::make_unique<CChara>(charaIds["Hyakka"], 1, 10, 11, 0);
    auto stranger = std::make_unique<CChara>(charaIds["Norvi"], 1, 12, 10, 0);
    scene.units = {sayuri.get(), hyakka.get(), stranger.get()};
    set(*hyakka, "CoupleRelativeUp", 3);
    state(*hyakka, "CoupleUp", 2, 4);
    set(*stranger, "AllCoupleUp", 1);
    set(*stranger, "CoupleRelativeUp", 50);
    sayuri->update();
    EXPECT_TRUE(sayuri->adjacentAlly);
    EXPECT_EQ(sayuri->coupleBonus, (std::array<int, 6>{8, 8, 8, 8, 8, 8}));
    EXPECT_EQ(sayuri->coupleExtra, 8);
    EXPECT_EQ(sayuri->coupleLevel, 0);
    // Three cells is out of reach, so the partner's 7 vanish and the 1 from the stranger stays.
    // The stranger is two cells away, too far to count as adjacent.
    hyakka->y = 13 * 64 + 32;
    sayuri->update();
    EXPECT_EQ(sayuri->coupleBonus[0], 1) << "a partner three cells away adds nothing";
    EXPECT_FALSE(sayuri->adjacentAlly);
    stranger->update();
    EXPECT_EQ(stranger->coupleBonus[0], 0) << "a unit without partners gets nothing";
}

// A range area is drawn around the unit's own cell (5, 5), a scope area around the fixed centre
// (24, 24). A marked cell holds 2, an unmarked one 0.
TEST_F(CombatTest, AreasAttributesAndCutins) {
    UnitRangeGrid grid;
    a->weapon = ItemObject(itemIds["Joukyusouken"], 0, 0, 0, 0, false);  // bow 2..3
    a->buildSkillRangeArea(grid, -1);
    EXPECT_EQ(grid[5][3], 2);
    EXPECT_EQ(grid[5][4], 0);
    // Only the near limit moves: the bow now reaches from one cell, while its far limit stays 3.
    state(*a, "NormalScopeUp", 2, 0);
    a->buildSkillRangeArea(grid, -1);
    EXPECT_EQ(grid[5][4], 2) << "NormalScopeUp aims at 1..3";
    EXPECT_EQ(a->weaponMaxRange(), 3);
    a->buildSkillScopeArea(grid, -1);
    // A weapon's scope is the single centre cell, so the neighbour stays empty.
    EXPECT_EQ(grid[24][24], 2);
    EXPECT_EQ(grid[24][25], 0);
    effects(8, {effect("Key")});
    set(*a, "KeySkillRange", 2);
    // The Key effect lets KeySkillRange count, so the scope reaches 1 + 2 = 3 cells: 27 is marked
    // and 28 is not.
    a->buildSkillScopeArea(grid, 8);  // rangemax 1 + 2
    EXPECT_EQ(grid[24][27], 2);
    EXPECT_EQ(grid[24][28], 0);

    struct Case {
        const char* ability;
        const char* state;
        int expected;
    };
    // A state wins over an ability: AttriDark gives way to the Attri state's own value 5, to
    // Freeze as Water and to Stone as Ground.
    const Case cases[] = {{nullptr, nullptr, 0},
                          {"AttriWind", nullptr, 3},
                          {"AttriDark", "Attri", 5},
                          {"AttriDark", "Freeze", 2},
                          {nullptr, "Stone", 4}};
    for (const Case& c : cases) {
        CChara unit(targetChara, 1, 0, 0, 1);
        if (c.ability) set(unit, c.ability, 1);
        // The value 5 matters to the Attri state alone; Freeze and Stone bring a fixed attribute
        // whatever value they hold.
        if (c.state) state(unit, c.state, 2, 5);
        EXPECT_EQ(unit.attribute(), c.expected) << (c.ability ? c.ability : "") << " " << (c.state ? c.state : "");
    }

    CChara sayuri(charaIds["Sayuri"], 1, 0, 0, 0);
    EXPECT_EQ(sayuri.cutinName(0), "sayuri_c");
    // The variable that gives this character her other voice also selects the second cut-in
    // picture.
    Zorel::gameServices().var(110) = 1;
    EXPECT_EQ(sayuri.cutinName(0), "sayuri_c2");
}

TEST_F(CombatTest, SlidesAndWarps) {
    // The slide waits in the queue as one move of 30 frames; finish completes it at once, without
    // any update.
    a->slideToTile(8, 5);
    EXPECT_EQ(a->queue.size(), 1u);
    EXPECT_EQ(a->queue[0].frames, 30);
    a->finish();
    EXPECT_EQ(a->tileX(), 8);
    a->warpToTile(10, 10, 60);
    EXPECT_EQ(a->warpTimer, 60);
    // A warp only starts its timer here. The unit changes cell halfway through the frames, so it
    // still stands on column 8.
    EXPECT_EQ(a->tileX(), 8);
    // Skip mode bypasses both the queue and the timer: the unit is on its new cell when the call
    // returns, with no warp left running.
    scene.skipMode = true;
    a->slideToTile(2, 5);
    EXPECT_EQ(a->tileX(), 2) << "skip mode moves at once";
    a->warpToTile(12, 12, 60);
    EXPECT_EQ(a->warpTimer, 0);
    EXPECT_EQ(a->tileX(), 12);
}

}  // namespace
