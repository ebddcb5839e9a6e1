// One hit of a fight: damage, healing, sounds and the abilities' reactions.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "battle/skill.h"
#include "battle_fixture.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "units/unit_effects.h"

namespace {

// Effects and voices share one list, so a test sees their order as well; a numbered sound becomes
// text such as "se15", a voice is kept by its category.
struct SoundRecorder : SkillSounds {
    void playSe(int n) override { played.push_back("se" + std::to_string(n)); }
    void playVoice(int, const Zorel::String& category) override { played.push_back(category); }
    std::vector<std::string> played;
};

// Lives outside the fixture so that the starter, a lambda without captures, can reach it. It
// therefore outlasts a test and is cleared in SetUp and before each reaction case.
std::vector<std::string> startedEffects;

// Calls CSkill::resolveHit() directly on two units, with no fight scene around it. What the hit
// does shows in the units, in the sounds and in startedEffects.
class ResolveHitTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        scene.skipMode = true;
        setSkillSounds(&sounds);
        startedEffects.clear();
        setUnitEffectStarter([](const Zorel::String& name, int, int, int, int) { startedEffects.push_back(name); });
    }
    // Both hooks are global, and the sounds hook points at a member of this fixture, so they are
    // removed before the base class takes down the scene.
    void TearDown() override {
        setSkillSounds(nullptr);
        setUnitEffectStarter(nullptr);
        BattleTest::TearDown();
    }
    // Registers the unit in the scene, where the reactions that reach neighbours look for units.
    // Its HP stay as the constructor leaves them.
    CChara& unit(int chara, int x, int y, int side) {
        units.push_back(std::make_unique<CChara>(chara, 30, x, y, side));
        scene.units.push_back(units.back().get());
        return *units.back();
    }
    // Sets the total directly, and a value of 0 switches the ability off again for a later case.
    static void setAbility(CChara& u, const char* name, int value) {
        u.abilityTotals[static_cast<size_t>(abilityIds[name])] = value;
    }
    // The normal attack's damage of a against t.
    static int hitOf(CChara& a, CChara& t) { return a.calcDamage(-1, t, {.initiator = true}); }

    SoundRecorder sounds;
    std::vector<std::unique_ptr<CChara>> units;
};

TEST_F(ResolveHitTest, GutsKeepsOneHpOnlyAboveItsShare) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    // A maximum of whole hundreds puts the shares on exact HP values: a
    // negative decrease raises it to the next hundred.
    t.addState(stateIds["MaxHPDec"], 99, t.maxHp() % 100 - 100);
    // For example, a maximum of 168 gets a decrease of 68 - 100 = -32 and becomes 200.
    ASSERT_EQ(t.maxHp() % 100, 0);
    int dmg = hitOf(a, t);
    int share = t.maxHp() / 10;  // 10 %
    // The hit has to be strong enough to kill at the share, otherwise the unit would survive
    // without Guts and the cases would show nothing.
    ASSERT_GE(dmg, share) << dmg;
    struct Case {
        int guts, hp, after;
    } cases[] = {
        {10, share, 1}, {10, share - 1, 0}, {10, dmg, 1},  // a hit of exactly the HP left is held too
        {1, 2, 1},      {1, 1, 0},                         // 2 HP at least, and 2 is 1 % of a maximum of 200 or less
    };
    // The cases with Guts 1 rely on this: 1 % of 200 is 2, so 2 HP just reach the share and are
    // held.
    ASSERT_LE(t.maxHp(), 200);
    for (const Case& c : cases) {
        setAbility(t, "Guts", c.guts);
        t.setHp(c.hp);
        SCOPED_TRACE(testing::Message() << "Guts " << c.guts << " at " << c.hp);
        // The returned damage is the HP really lost, not the computed hit: a target held at 1 from
        // 20 HP returns 19, and one killed from 19 HP returns 19 too.
        EXPECT_EQ(CSkill::resolveHit(&a, &t, -1, {.quick = true}), c.hp - c.after);
        EXPECT_EQ(t.hp, c.after);
    }
}

// The smallest HP whose share of maxHp reaches the threshold.
int firstHpAtShare(int maxHp, float share) {
    // Counting up with the same kind of float division finds the boundary with its rounding
    // included: with a maximum of 200 and a share of 0.33 it stops at 66.
    int hp = 0;
    while (static_cast<float>(hp) / static_cast<float>(maxHp) < share) ++hp;
    return hp;
}

TEST_F(ResolveHitTest, DamageVoiceByHpLeft) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    // Taken before the maximum is raised; the checks of the HP left hold only while the changed
    // maximum does not alter the damage.
    int dmg = hitOf(a, t);
    // A maximum of whole hundreds puts the thresholds on exact HP values: a
    // negative decrease raises it to the next hundred.
    t.addState(stateIds["MaxHPDec"], 99, t.maxHp() % 100 - 100);
    int maxHp = t.maxHp();
    ASSERT_EQ(maxHp % 100, 0);
    int third = firstHpAtShare(maxHp, 0.33f);
    int twoThirds = firstHpAtShare(maxHp, 0.66f);
    // Makes sure that float rounding has not moved the boundaries by a point, which would shift
    // the cases below.
    ASSERT_EQ(third, maxHp / 100 * 33);
    ASSERT_EQ(twoThirds, maxHp / 100 * 66);
    // The highest case starts at twoThirds + dmg, and that must fit under the maximum so the hit
    // ends exactly on the intended HP.
    ASSERT_LE(twoThirds + dmg, maxHp);
    // With a maximum of 200, 65 HP left give damage3, 66 to 131 give damage2, 132 gives damage1,
    // and a fallen target is silent.
    struct Case {
        int left;
        const char* voice;
    } cases[] = {
        {third - 1, "damage3"}, {third, "damage2"}, {twoThirds - 1, "damage2"}, {twoThirds, "damage1"}, {0, nullptr}};
    for (const Case& c : cases) {
        // Adding the damage beforehand makes the hit land on exactly c.left.
        t.setHp(c.left + dmg);
        sounds.played.clear();
        CSkill::resolveHit(&a, &t, -1);
        SCOPED_TRACE(c.left);
        EXPECT_EQ(t.hp, c.left);
        if (c.voice)
            EXPECT_EQ(sounds.played, std::vector<std::string>{c.voice});
        else
            EXPECT_TRUE(sounds.played.empty());
    }
    t.setHp(maxHp);
    sounds.played.clear();
    // A quick hit plays a numbered sound in place of the voice, 15 for a critical and 1 for a
    // plain hit.
    CSkill::resolveHit(&a, &t, -1, {.critical = true, .quick = true});
    EXPECT_EQ(sounds.played, std::vector<std::string>{"se15"});
    sounds.played.clear();
    CSkill::resolveHit(&a, &t, -1, {.quick = true});
    EXPECT_EQ(sounds.played, std::vector<std::string>{"se1"});
}

// NoOverDam at 1 cancels a hit of 1 or more. PhysicCounter at 100 would send the whole damage
// back, so the attacker's unchanged HP show that a cancelled hit leaves nothing to return.
TEST_F(ResolveHitTest, NullifiedDamageStillGivesWeaponStates) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    setAbility(t, "NoOverDam", 1);
    setAbility(t, "PhysicCounter", 100);
    setAbility(a, "StateVenom", 1);
    int aHp = a.hp;
    EXPECT_EQ(CSkill::resolveHit(&a, &t, -1), 0);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(a.hp, aHp);
    // The poison arrives even with no damage done. The check asks for a running state, not for a
    // certain length.
    EXPECT_NE(t.stateTurns(stateIds["Venom"]), 0);
}

TEST_F(ResolveHitTest, HealReturnsMinusTheHpGained) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 0);
    int amount = a.healAmount(40, t);
    ASSERT_GT(amount, 0);
    // Leaves one HP more room than the heal needs, so the full amount is gained and no cap plays a
    // part.
    t.setHp(t.maxHp() - amount - 1);
    EXPECT_EQ(CSkill::resolveHit(&a, &t, 40, {.quick = true}), -amount);
    // With one HP missing the result is -1, however large the computed heal is.
    t.setHp(t.maxHp() - 1);
    EXPECT_EQ(CSkill::resolveHit(&a, &t, 40, {.quick = true}), -1);  // capped
    EXPECT_EQ(CSkill::resolveHit(&a, &t, 20, {.quick = true}), 0);   // Support
}

// Each ability's share is cut to a whole number before the sum: a damage of 19 returns 1 + 3 = 4,
// while 30 % in one go would give 5.
TEST_F(ResolveHitTest, RetaliationLinesAddUpExceptOnAnswersAndAssists) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    setAbility(t, "PhysicCounter", 10);
    setAbility(t, "AllCounter", 20);
    int dmg = hitOf(a, t);
    struct Case {
        bool counter, assist, noCounter;
        int taken;
    } cases[] = {
        {false, false, false, dmg * 10 / 100 + dmg * 20 / 100},
        {true, false, false, 0},
        {false, true, false, 0},
        {false, false, true, 0},
    };
    for (const Case& c : cases) {
        // Both units start each case at full HP, because the cases share them and the previous hit
        // has hurt them.
        a.setHp(a.maxHp());
        t.setHp(t.maxHp());
        setAbility(a, "NoCounter", c.noCounter ? 1 : 0);
        // An answering hit is computed without the initiator flag, so the damage is worked out
        // anew for each case.
        int dealt = a.calcDamage(-1, t, {.initiator = !c.counter});
        CSkill::resolveHit(&a, &t, -1, {.counter = c.counter, .assistHit = c.assist, .quick = true});
        SCOPED_TRACE(c.taken);
        EXPECT_EQ(a.maxHp() - a.hp, c.counter ? dealt * 0 + c.taken : c.taken);
    }
}

TEST_F(ResolveHitTest, NeighbourDebuffsReachTheTargetButNeighbourDamageDoesNot) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    CChara& next = unit(2, 7, 5, 1);
    setAbility(a, "NearStateAllDown", 4);
    setAbility(a, "NearDam", 50);
    int nextHp = next.hp;
    int tHp = t.hp;
    // The neighbour stands at (7, 5), next to the target. If the target were struck by NearDam
    // too, it would lose more than the returned value.
    int dealt = CSkill::resolveHit(&a, &t, -1, {.quick = true});
    EXPECT_EQ(t.hp, tHp - dealt);  // no second helping for the target
    EXPECT_LT(next.hp, nextHp);
    EXPECT_NE(t.stateTurns(stateIds["AllDown"]), 0);
    EXPECT_NE(next.stateTurns(stateIds["AllDown"]), 0);
}

TEST_F(ResolveHitTest, SelfDestructionExceptInTheAnswer) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    setAbility(a, "Surcide", 1);
    // The answer comes first, because the second hit leaves the attacker at 0 HP and nothing could
    // be tried after it.
    CSkill::resolveHit(&a, &t, -1, {.counter = true, .quick = true});
    EXPECT_GT(a.hp, 0);
    CSkill::resolveHit(&a, &t, -1, {.quick = true});
    EXPECT_EQ(a.hp, 0);
}

TEST_F(ResolveHitTest, CrashPlaysEvenWhenTheWeaponIsProtected) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    setAbility(a, "CriBreakWeapon", 1);
    setAbility(t, "ProtectWeapon", 1);
    // The hit is critical, as the ability requires, and not quick, since quick hits start no
    // effect.
    CSkill::resolveHit(&a, &t, -1, {.critical = true});
    EXPECT_EQ(startedEffects, std::vector<std::string>{"Crash"});
}

// Looks a state up by its table name; 0 turns means the state is not running.
int turnsOf(const CChara& u, const char* state) { return u.stateTurns(stateIds[state]); }
int valueOf(const CChara& u, const char* state) { return u.stateValue(stateIds[state]); }

// The reactions of both units' abilities and states to a hit. A (character 1,
// side 0) stands on (5, 5), T (character 0) on (6, 5) on the case's side;
// each case gives `hits` hits of its skill.
struct ReactionCase {
    const char* name;
    // May be null for a case that needs no preparation.
    std::function<void(CChara& a, CChara& t)> arrange;
    // Receives the sum of the values returned by all hits of the case; healing makes it negative.
    std::function<void(const CChara& a, const CChara& t, int dealt)> check;
    // The cases fill the fields from here by position: skill, hits, target side, critical, quick.
    // So "-1, 1, 1, true, false" is one shown critical normal attack on a foe.
    int skill = -1;
    int hits = 1;
    // 0 puts T on A's side, as the heal, support and friend cases need.
    int targetSide = 1;
    bool critical = false;
    // Cases are quick unless they say otherwise, and a quick hit starts no effects; those that
    // expect "Crash" or "Kirie" must set this to false.
    bool quick = true;
};

// Runs tables of cases, each with its own pair of units: arrange prepares them, the hits are
// resolved, and check looks at the outcome.
class HitReactionTest : public ResolveHitTest {
protected:
    void TearDown() override {
        // The records are global and the tables are loaded once per process, so codes written for
        // skill 3 would stay for the tests that follow. Doing it here also covers a test that
        // stops early.
        skillEffectRecords()[3].clear();
        ResolveHitTest::TearDown();
    }
    void run(const std::vector<ReactionCase>& cases) {
        for (const ReactionCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The scene lets go of its pointers before the units behind them are destroyed. Units
            // that a case adds in arrange disappear here as well.
            scene.units.clear();
            units.clear();
            startedEffects.clear();
            CChara& a = unit(1, 5, 5, 0);
            CChara& t = unit(0, 6, 5, c.targetSide);
            a.turnStartPending = false;  // states last their own turns
            t.turnStartPending = false;
            // An ASSERT that fails inside arrange leaves that function only; the hits and the
            // check still run.
            if (c.arrange) c.arrange(a, t);
            int dealt = 0;
            for (int i = 0; i < c.hits; ++i)
                dealt += CSkill::resolveHit(&a, &t, c.skill, {.critical = c.critical, .quick = c.quick});
            c.check(a, t, dealt);
        }
    }
};

TEST_F(HitReactionTest, StatesGivenAndStackedByAbilities) {
    constexpr int fireMagic = 2;
    constexpr int lightAttack = 1;
    constexpr int keySkill = 41;
    run({
        {"AbsorbAttri takes the target's attribute",
         [](CChara& a, CChara& t) {
             setAbility(a, "AbsorbAttri", 1);
             // The state is added with turns first and value second, here 3 turns of attribute 3;
             // both are expected on the attacker.
             t.addState(stateIds["Attri"], 3, 3);
         },
         [](const CChara& a, const CChara&, int) {
             EXPECT_EQ(valueOf(a, "Attri"), 3);
             EXPECT_EQ(turnsOf(a, "Attri"), 3);
         }},
        {"AbsorbAttri without an attribute", [](CChara& a, CChara&) { setAbility(a, "AbsorbAttri", 1); },
         [](const CChara& a, const CChara& t, int) {
             // Confirms the starting point: without an attribute on the target there is nothing to
             // take.
             ASSERT_EQ(t.attribute(), 0);
             EXPECT_EQ(turnsOf(a, "Attri"), 0);
         }},
        {"MyStateAllDownEvery adds up", [](CChara& a, CChara&) { setAbility(a, "MyStateAllDownEvery", 2); },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(valueOf(a, "AllDown"), 4); }, -1, 2},
        {"StateDamUpEvery, RevStateDamUpEvery, RevStateRevDamUpEvery add up",
         [](CChara& a, CChara& t) {
             // Two hits double each value, 3 to 6, 2 to 4 and 5 to 10, while the turns stay at 3
             // instead of adding up.
             setAbility(a, "StateDamUpEvery", 3);
             setAbility(t, "RevStateDamUpEvery", 2);
             setAbility(t, "RevStateRevDamUpEvery", 5);
         },
         [](const CChara& a, const CChara& t, int) {
             EXPECT_EQ(valueOf(a, "DamUp"), 6);
             EXPECT_EQ(valueOf(t, "DamUp"), 4);
             EXPECT_EQ(valueOf(t, "RevDamUp"), 10);
             EXPECT_EQ(turnsOf(t, "RevDamUp"), 3);
         },
         -1, 2},
        {"FireAttackStateDefDown with a fire skill",
         [](CChara& a, CChara&) { setAbility(a, "FireAttackStateDefDown", 4); },
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(valueOf(t, "DefDown"), 4); }, fireMagic},
        {"FireAttackStateDefDown with a light skill",
         [](CChara& a, CChara&) { setAbility(a, "FireAttackStateDefDown", 4); },
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(turnsOf(t, "DefDown"), 0); }, lightAttack},
        {"FireAttackStateDefDown, normal attack of a fire unit",
         [](CChara& a, CChara&) {
             setAbility(a, "FireAttackStateDefDown", 4);
             // A normal attack has no attribute of its own in this case, so the unit's running
             // attribute 1 makes it a fire attack.
             a.addState(stateIds["Attri"], 3, 1);
         },
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(valueOf(t, "DefDown"), 4); }},
        {"FireAttackStateDefDown with AttackAttriFire",
         [](CChara& a, CChara&) {
             // The same light skill that gave nothing above now counts as fire through
             // AttackAttriFire.
             setAbility(a, "FireAttackStateDefDown", 4);
             setAbility(a, "AttackAttriFire", 1);
         },
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(valueOf(t, "DefDown"), 4); }, lightAttack},
        {"MaxHPDecDamage", [](CChara& a, CChara&) { setAbility(a, "MaxHPDecDamage", 1); },
         [](const CChara&, const CChara& t, int dealt) {
             // With 0 damage the next check would pass even if the state were missing.
             ASSERT_GT(dealt, 0);
             EXPECT_EQ(valueOf(t, "MaxHPDec"), dealt);
         }},
        {"Key abilities",
         [](CChara& a, CChara&) {
             // The three go to different units: AllUp to the attacker, DefDown and MoveUp to the
             // target. For AllUp the ability value 3 shows up as both turns and value.
             setAbility(a, "KeySkillStateAllUp", 3);
             setAbility(a, "KeySkillStateDefDown", 4);
             setAbility(a, "KeySkillStateMoveUp", 1);
         },
         [](const CChara& a, const CChara& t, int) {
             EXPECT_EQ(turnsOf(a, "AllUp"), 3);
             EXPECT_EQ(valueOf(a, "AllUp"), 3);
             EXPECT_EQ(valueOf(t, "DefDown"), 4);
             EXPECT_EQ(valueOf(t, "MoveUp"), 1);
         },
         keySkill},
        {"Key abilities need the Key code", [](CChara& a, CChara&) { setAbility(a, "KeySkillStateAllUp", 3); },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(turnsOf(a, "AllUp"), 0); }, lightAttack},
    });
}

TEST_F(HitReactionTest, OneShotStatesEndWithTheHit) {
    // Two turns are given on purpose: if the states are gone after one hit, the hit used them up
    // and not the passing of turns.
    auto shielded = [](CChara&, CChara& t) {
        t.addState(stateIds["RevDamExtOnceDown"], 2, 50);
        t.addState(stateIds["RevDamExtOnce"], 2, 50);
    };
    // Shared by the shown and the quick case, because the states must end in both; only the effect
    // differs.
    auto ended = [](const CChara&, const CChara& t, int) {
        EXPECT_EQ(turnsOf(t, "RevDamExtOnceDown"), 0);
        EXPECT_EQ(turnsOf(t, "RevDamExtOnce"), 0);
    };
    run({
        {"shown", shielded,
         [ended](const CChara& a, const CChara& t, int dealt) {
             ended(a, t, dealt);
             // Two states end, yet exactly one effect is started.
             EXPECT_EQ(startedEffects, std::vector<std::string>{"Kirie"});
         },
         -1, 1, 1, false, false},
        {"quick", shielded,
         [ended](const CChara& a, const CChara& t, int dealt) {
             ended(a, t, dealt);
             EXPECT_TRUE(startedEffects.empty());
         }},
        {"DamExtOnce of the attacker", [](CChara& a, CChara&) { a.addState(stateIds["DamExtOnce"], 2, 30); },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(turnsOf(a, "DamExtOnce"), 0); }},
        {"DamExtOnce of the attacker, magic", [](CChara& a, CChara&) { a.addState(stateIds["DamExtOnce"], 2, 30); },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(turnsOf(a, "DamExtOnce"), 0); }, 2},
        {"DamExtOnce of the attacker, heal", [](CChara& a, CChara&) { a.addState(stateIds["DamExtOnce"], 2, 30); },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(turnsOf(a, "DamExtOnce"), 2); }, 40, 1, 0},
    });
}

// The equipment breaks in quick display too, but "Crash" is started only when the hit is shown.
// Each case also checks that the piece it should not touch is still there.
TEST_F(HitReactionTest, EquipmentBreaksOnACriticalHit) {
    run({
        {"CriBreakArmor", [](CChara& a, CChara&) { setAbility(a, "CriBreakArmor", 1); },
         [](const CChara&, const CChara& t, int) {
             EXPECT_TRUE(t.armor.isEmpty());
             EXPECT_FALSE(t.weapon.isEmpty());
             EXPECT_EQ(startedEffects, std::vector<std::string>{"Crash"});
         },
         -1, 1, 1, true, false},
        {"CriBreakArmor, quick", [](CChara& a, CChara&) { setAbility(a, "CriBreakArmor", 1); },
         [](const CChara&, const CChara& t, int) {
             EXPECT_TRUE(t.armor.isEmpty());
             EXPECT_TRUE(startedEffects.empty());
         },
         -1, 1, 1, true, true},
        {"CriBreakArmor without a critical", [](CChara& a, CChara&) { setAbility(a, "CriBreakArmor", 1); },
         [](const CChara&, const CChara& t, int) { EXPECT_FALSE(t.armor.isEmpty()); }},
        {"CriBreakWeapon", [](CChara& a, CChara&) { setAbility(a, "CriBreakWeapon", 1); },
         [](const CChara& a, const CChara& t, int) {
             EXPECT_TRUE(t.weapon.isEmpty());
             EXPECT_FALSE(a.weapon.isEmpty());
         },
         -1, 1, 1, true},
        // NormalAttackBreak costs the attacker its own weapon, on a normal attack only.
        {"NormalAttackBreak", [](CChara& a, CChara&) { setAbility(a, "NormalAttackBreak", 1); },
         [](const CChara& a, const CChara& t, int) {
             // Here it is A's weapon that goes, the reverse of CriBreakWeapon, and T keeps its
             // own.
             EXPECT_TRUE(a.weapon.isEmpty());
             EXPECT_FALSE(t.weapon.isEmpty());
         }},
        {"NormalAttackBreak, skill", [](CChara& a, CChara&) { setAbility(a, "NormalAttackBreak", 1); },
         [](const CChara& a, const CChara&, int) { EXPECT_FALSE(a.weapon.isEmpty()); }, 3},
    });
}

TEST_F(HitReactionTest, MpAndInstantDeath) {
    // KillLeastHP 50 against a target left `above` HP over half its maximum.
    auto killLeastHp = [](int above) {
        // The value is captured by copy, as the inner function runs long after the outer call has
        // returned.
        return [above](CChara& a, CChara& t) {
            setAbility(a, "KillLeastHP", 50);
            t.addState(stateIds["MaxHPDec"], 99, t.maxHp() % 100 - 100);
            ASSERT_EQ(t.maxHp() % 100, 0);
            // Adding the coming damage makes the hit end at half the maximum plus above. With a
            // maximum of 200, 100 HP left are 50 % and T dies; 101 are over the share and T lives.
            t.setHp(t.maxHp() / 2 + above + a.calcDamage(-1, t, {.initiator = true}));
        };
    };
    run({
        {"DecRevPhysicMPExt takes MP by the damage",
         [](CChara&, CChara& t) {
             setAbility(t, "DecRevPhysicMPExt", 50);
             // Large enough that the loss, half the damage rounded down, is not cut short at 0.
             t.setMp(1000);
         },
         [](const CChara&, const CChara& t, int dealt) { EXPECT_EQ(t.mp, 1000 - dealt / 2); }},
        {"DecRevPhysicMPExt ignores magic",
         [](CChara&, CChara& t) {
             setAbility(t, "DecRevPhysicMPExt", 50);
             t.setMp(1000);
         },
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(t.mp, 1000); }, 2},
        {"FriendSelfDamMyMPHeal on a friend",
         [](CChara&, CChara& t) {
             setAbility(t, "FriendSelfDamMyMPHeal", 3);
             // Starts empty so the whole gain is visible; the expected value allows for a unit
             // whose maximum MP is below 3.
             t.setMp(0);
         },
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(t.mp, std::min(3, t.maxMp())); }, -1, 1, 0},
        {"FriendSelfDamMyMPHeal on a foe",
         [](CChara&, CChara& t) {
             setAbility(t, "FriendSelfDamMyMPHeal", 3);
             t.setMp(0);
         },
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(t.mp, 0); }},
        // A maximum of whole hundreds puts half of it on an exact HP value.
        {"KillLeastHP at its share", killLeastHp(0), [](const CChara&, const CChara& t, int) { EXPECT_EQ(t.hp, 0); }},
        {"KillLeastHP above its share", killLeastHp(1),
         [](const CChara&, const CChara& t, int) { EXPECT_EQ(t.hp, t.maxHp() / 2 + 1); }},
    });
}

TEST_F(HitReactionTest, OnceGutsUsesUpTheSlotsThatHoldIt) {
    run({{"OnceGuts",
          [](CChara& a, CChara& t) {
              setAbility(t, "Guts", 10);
              setAbility(t, "OnceGuts", 1);
              // The slot list below is built on a count of 3, which makes index 3 the first slot
              // out of range.
              ASSERT_EQ(t.awakeSlotCount(3), 3);
              for (int i : {0, 2, 3})  // slot 3 lies beyond the unit's count
                  t.awakeSlots.at(3, i).effects = {ItemEffect{.code = abilityIds["OnceGuts"], .value = 1}};
              int dmg = a.calcDamage(-1, t, {.initiator = true});
              // The tenth is rounded up so it really reaches 10 %: a maximum of 168 gives 17,
              // since 16 would fall short.
              int share = (t.maxHp() + 9) / 10;
              ASSERT_GE(dmg, share);
              t.setHp(share);
          },
          [](const CChara&, const CChara& t, int) {
              EXPECT_EQ(t.hp, 1);
              // Slots 0 and 2 hold the ability and are used up. Slot 1 does not hold it, and slot
              // 3 is left alone although it does.
              EXPECT_EQ((std::array{t.slotUsedUp[3][0], t.slotUsedUp[3][1], t.slotUsedUp[3][2], t.slotUsedUp[3][3]}),
                        (std::array{true, false, true, false}));
          }}});
}

TEST_F(HitReactionTest, GravityReachesOpposedNeighboursOnly) {
    // Filled in arrange and read in check. Each case has to set those it uses, because run()
    // destroys the units of the case before.
    CChara* plain = nullptr;
    CChara* boss = nullptr;
    CChara* immune = nullptr;
    CChara* friendly = nullptr;
    run({{"NearGravityAttack",
          [&](CChara& a, CChara&) {
              setAbility(a, "NearGravityAttack", 10);
              plain = &unit(2, 7, 5, 1);
              // At half HP the two readings differ: 10 % of a maximum of 168 is 16, of the current
              // 84 only 8.
              plain->setHp(plain->maxHp() / 2);  // the share is of the maximum
              boss = &unit(2, 6, 6, 1);
              boss->addState(stateIds["SimbolBoss"], 5, 0);
              immune = &unit(2, 6, 4, 1);
              setAbility(*immune, "NoGravity", 1);
              // Despite the name it is on T's side, so distance alone spares it: (5, 6) is two
              // steps from (6, 5).
              friendly = &unit(2, 5, 6, 1);  // not next to T
          },
          [&](const CChara&, const CChara&, int) {
              EXPECT_EQ(plain->maxHp() / 2 - plain->hp, plain->maxHp() * 10 / 100);
              // A unit with SimbolBoss takes half the share, cut to a whole number at the end: 168
              // gives 16.8, halved 8.4, so 8 HP.
              EXPECT_EQ(boss->maxHp() - boss->hp, static_cast<int>(boss->maxHp() * 10 / 100.0 * 0.5));
              EXPECT_EQ(immune->hp, immune->maxHp());
              EXPECT_EQ(friendly->hp, friendly->maxHp());
          }},
         {"NearGravityAttack on a fallen neighbour",
          [&](CChara& a, CChara&) {
              setAbility(a, "NearGravityAttack", 10);
              plain = &unit(2, 7, 5, 1);
              plain->setHp(0);
          },
          [&](const CChara&, const CChara&, int) { EXPECT_EQ(plain->hp, 0); }}});
}

TEST_F(HitReactionTest, DamageStepCodesAndUnreachableRetaliation) {
    constexpr int attackSkill = 3;
    // Replaces the codes of skill 3 for the whole test, so all cases using that skill carry both;
    // TearDown empties the record again.
    skillEffectRecords()[attackSkill] = {{skillEffectIds["AbsorbAttri"], {}}, {skillEffectIds["MHPDam"], {}}};
    run({
        {"AbsorbAttri code", [](CChara&, CChara& t) { t.addState(stateIds["Attri"], 3, 5); },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(valueOf(a, "Attri"), 5); }, attackSkill},
        {"AbsorbAttri code without an attribute", nullptr,
         [](const CChara& a, const CChara& t, int) {
             ASSERT_EQ(t.attribute(), 0);
             EXPECT_EQ(turnsOf(a, "Attri"), 0);
         },
         attackSkill},
        {"MHPDam code", nullptr,
         [](const CChara&, const CChara& t, int dealt) {
             // Guards against a hit of 0, which would match a state that was never given.
             ASSERT_GT(dealt, 0);
             EXPECT_EQ(valueOf(t, "MaxHPDec"), dealt);
         },
         attackSkill},
        // NoAttackCounter answers only a striker its weapon cannot reach.
        {"NoAttackCounter out of reach",
         [](CChara& a, CChara& t) {
             setAbility(t, "NoAttackCounter", 50);
             // Moves A five cells away from T along the row, out of reach of T's weapon.
             a.warpToTile(1, 5, 0);
         },
         [](const CChara& a, const CChara&, int dealt) {
             ASSERT_GT(dealt, 0);
             EXPECT_EQ(a.maxHp() - a.hp, dealt / 2);
         }},
        {"NoAttackCounter in reach", [](CChara&, CChara& t) { setAbility(t, "NoAttackCounter", 50); },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(a.hp, a.maxHp()); }},
    });
}

// The tables of states the abilities give: debuffs to the target for three
// turns, the target's curses and debuffs back at the attacker, the support
// buffs of a Heal or Support skill for one turn.
TEST_F(HitReactionTest, StateTablesOfTheAbilities) {
    // Pairs an ability with the state it should give, so one loop can turn each table into cases.
    struct Given {
        const char* ability;
        const char* state;
    };
    static constexpr Given debuffs[] = {
        {"StateAllDown", "AllDown"},   {"StateAtkDown", "AtkDown"},   {"StateDefDown", "DefDown"},
        {"StateMatkDown", "MatkDown"}, {"StateMdefDown", "MdefDown"}, {"StateLukDown", "LukDown"},
        {"StateLinkDown", "LinkDown"},
    };
    static constexpr Given curses[] = {
        {"RevVenom", "Venom"}, {"RevBurn", "Burn"},     {"RevDizzy", "Dizzy"}, {"RevTerror", "Terror"},
        {"RevStone", "Stone"}, {"RevFreeze", "Freeze"}, {"RevSeal", "Seal"},
    };
    static constexpr Given revDebuffs[] = {
        {"RevStateAtkDown", "AtkDown"},   {"RevStateDefDown", "DefDown"}, {"RevStateMatkDown", "MatkDown"},
        {"RevStateMdefDown", "MdefDown"}, {"RevStateLukDown", "LukDown"}, {"RevStateLinkDown", "LinkDown"},
        {"RevStateAllDown", "AllDown"},
    };
    static constexpr Given supports[] = {
        {"SupportAtk", "AtkUp"},   {"SupportDef", "DefUp"}, {"SupportMatk", "MatkUp"},
        {"SupportMdef", "MdefUp"}, {"SupportLuk", "LukUp"}, {"SupportLink", "LinkUp"},
    };
    constexpr int attackSkill = 3;
    constexpr int supportSkill = 20;
    std::vector<ReactionCase> cases;
    // Gives the value 7 to either unit. Checks that expect 7 therefore prove that the ability's
    // value became the state's value.
    auto owned = [](bool byTarget, const char* ability) {
        return [byTarget, ability](CChara& a, CChara& t) { setAbility(byTarget ? t : a, ability, 7); };
    };
    for (const Given& g : debuffs)
        cases.push_back({g.ability, owned(false, g.ability),
                         [g](const CChara&, const CChara& t, int) {
                             EXPECT_EQ(turnsOf(t, g.state), 3);
                             EXPECT_EQ(valueOf(t, g.state), 7);
                         },
                         attackSkill});
    // Curses land on the attacker. Just their presence is checked, as their length is not tied to
    // the 7.
    for (const Given& g : curses)
        cases.push_back({g.ability, owned(true, g.ability),
                         [g](const CChara& a, const CChara&, int) { EXPECT_NE(turnsOf(a, g.state), 0); }, attackSkill});
    for (const Given& g : revDebuffs)
        cases.push_back({g.ability, owned(true, g.ability),
                         [g](const CChara& a, const CChara&, int) { EXPECT_EQ(valueOf(a, g.state), 7); }, attackSkill});
    // The support skill is cast on a unit of A's own side, and the buff is looked for on the
    // caster.
    for (const Given& g : supports)
        cases.push_back({g.ability, owned(false, g.ability),
                         [g](const CChara& a, const CChara&, int) {
                             EXPECT_EQ(turnsOf(a, g.state), 1);
                             EXPECT_EQ(valueOf(a, g.state), 7);
                         },
                         supportSkill, 1, 0});
    // Curses need a living target and an attacker without NoCurse.
    auto cursing = [](int targetHp, bool noCurse) {
        // A targetHp of 0 means the target's HP are left as they are, not that it starts fallen.
        return [targetHp, noCurse](CChara& a, CChara& t) {
            setAbility(t, "RevVenom", 1);
            setAbility(t, "RevDecHP", 5);
            setAbility(a, "NoCurse", noCurse ? 1 : 0);
            if (targetHp > 0) t.setHp(targetHp);
        };
    };
    cases.push_back({"curses of a fallen target", cursing(1, false), [](const CChara& a, const CChara& t, int) {
                         // One HP before the hit makes sure T falls; then neither the poison nor
                         // the loss of 5 HP reaches A.
                         ASSERT_EQ(t.hp, 0);
                         EXPECT_EQ(turnsOf(a, "Venom"), 0);
                         EXPECT_EQ(a.hp, a.maxHp());
                     }});
    cases.push_back({"curses against NoCurse", cursing(0, true), [](const CChara& a, const CChara&, int) {
                         EXPECT_EQ(turnsOf(a, "Venom"), 0);
                         EXPECT_EQ(a.hp, a.maxHp());
                     }});
    // The target's answers in emotion, HP and MP, and the attacker's drain of them.
    cases.push_back({"RevEP, RevDecHP, RevDecMP",
                     [](CChara& a, CChara& t) {
                         setAbility(t, "RevEP", 30);
                         setAbility(t, "RevDecHP", 5);
                         setAbility(t, "RevDecMP", 4);
                         t.setEmotion(80);
                         a.setMp(10);
                     },
                     [](const CChara& a, const CChara& t, int) {
                         // 80 + 30 would be 110, so the rise stops at 100.
                         EXPECT_EQ(t.emotion, 100);
                         EXPECT_EQ(a.maxHp() - a.hp, 5);
                         EXPECT_EQ(a.mp, 6);
                     }});
    cases.push_back({"RevDecHP at 1 HP",
                     [](CChara& a, CChara& t) {
                         setAbility(t, "RevDecHP", 5);
                         // The loss of 5 is larger than what A has, and A is left with its last
                         // HP.
                         a.setHp(1);
                     },
                     [](const CChara& a, const CChara&, int) { EXPECT_EQ(a.hp, 1); }});
    cases.push_back({"DecEPAttack, DecMPAttack",
                     [](CChara& a, CChara& t) {
                         setAbility(a, "DecEPAttack", 30);
                         setAbility(a, "DecMPAttack", 4);
                         t.setEmotion(20);
                         t.setMp(10);
                         a.setMp(10);
                     },
                     [](const CChara& a, const CChara& t, int) {
                         // 20 - 30 stops at 0 instead of turning negative.
                         EXPECT_EQ(t.emotion, 0);
                         EXPECT_EQ(t.mp, 6);
                         // The 4 MP taken from T are lost and not handed to A.
                         EXPECT_EQ(a.mp, 10);
                     }});
    cases.push_back({"NearGravityState", owned(false, "NearGravityState"),
                     [](const CChara&, const CChara& t, int) { EXPECT_EQ(turnsOf(t, "NextTurnNearGravity"), 1); }});
    cases.push_back({"DamNoDamState", [](CChara&, CChara& t) { setAbility(t, "DamNoDamState", 6); },
                     [](const CChara&, const CChara& t, int) {
                         // The ability's 6 becomes the value of the state, which lasts one turn.
                         EXPECT_EQ(turnsOf(t, "RevDamDown"), 1);
                         EXPECT_EQ(valueOf(t, "RevDamDown"), 6);
                     }});
    run(cases);
}

// A heal: ReturnHeal gives the healer a share of the amount, NoHeal blocks
// it unless the skill has ForceHeal; only Attack and Magic hits count as
// the attacker's hits and as the war map's last fight skill.
TEST_F(HitReactionTest, HealsAndTheHitRecord) {
    static constexpr int healSkill = 40;
    // Both start at 1 HP so that neither the heal nor the healer's share meets the maximum at
    // once.
    auto hurt = [](CChara& a, CChara& t) {
        a.setHp(1);
        t.setHp(1);
    };
    auto noHeal = [](CChara&, CChara& t) {
        t.setHp(1);
        t.addState(stateIds["NoHeal"], 2, 0);
    };
    // Builds a check from the expected number of hits and the skill number the scene should
    // remember.
    auto recorded = [this](int hits, int skill) {
        return [this, hits, skill](const CChara& a, const CChara&, int) {
            EXPECT_EQ(a.hitCount, hits);
            EXPECT_EQ(scene.lastSkillNo, skill);
        };
    };
    run({
        {"ReturnHeal",
         [hurt](CChara& a, CChara& t) {
             hurt(a, t);
             setAbility(a, "ReturnHeal", 50);
         },
         [](const CChara& a, const CChara& t, int dealt) {
             // At least 2 HP have to be healed, or the healer's half would round down to 0 and
             // prove nothing.
             ASSERT_LT(dealt, -1);
             // The result of a heal is negative, so subtracting it adds the gain to the 1 HP T
             // started with.
             EXPECT_EQ(t.hp, 1 - dealt);
             EXPECT_EQ(a.hp, 1 + a.healAmount(healSkill, t) / 2);
         },
         healSkill, 1, 0},
        {"NoHeal", noHeal,
         [](const CChara&, const CChara& t, int dealt) {
             EXPECT_EQ(dealt, 0);
             EXPECT_EQ(t.hp, 1);
         },
         healSkill, 1, 0},
        {"NoHeal against ForceHeal",
         [noHeal](CChara& a, CChara& t) {
             noHeal(a, t);
             // Written while the case is prepared, so the plain NoHeal case before it has run
             // without the code.
             skillEffectRecords()[healSkill] = {{skillEffectIds["ForceHeal"], {}}};
         },
         [](const CChara&, const CChara& t, int dealt) {
             // The base TearDown empties the record of skill 3 only, so this one is emptied here,
             // ahead of an ASSERT that could leave the function early.
             skillEffectRecords()[healSkill].clear();
             ASSERT_LT(dealt, 0);
             EXPECT_EQ(t.hp, 1 - dealt);
         },
         healSkill, 1, 0},
        {"hits of a skill", nullptr, recorded(2, 3), 3, 2},
        {"hits of a magic skill", nullptr, recorded(1, 2), 2},
        {"a heal", [this](CChara&, CChara&) { scene.lastSkillNo = -1; }, recorded(0, -1), healSkill, 1, 0},
    });
}

// The states a normal attack carries: any weapon for the weapon states, a
// weapon whose least range is 1 for the close-weapon states.
TEST_F(HitReactionTest, WeaponStatesOfTheNormalAttack) {
    struct Carried {
        const char* ability;
        const char* state;
    };
    static constexpr Carried weaponStates[] = {
        {"StateVenom", "Venom"}, {"StateBurn", "Burn"},   {"StateSeal", "Seal"},     {"StateTerror", "Terror"},
        {"StateDizzy", "Dizzy"}, {"StateStone", "Stone"}, {"StateFreeze", "Freeze"}, {"StateFatalvenom", "Fatalvenom"},
    };
    static constexpr Carried closeStates[] = {
        {"Only1StateVenom", "Venom"},   {"Only1StateBurn", "Burn"},   {"Only1StateSeal", "Seal"},
        {"Only1StateTerror", "Terror"}, {"Only1StateDizzy", "Dizzy"}, {"Only1StateStone", "Stone"},
        {"Only1StateFreeze", "Freeze"},
    };
    constexpr int bow = 4;  // least range 2; the attacker's halberd has 1
    // The ASSERT checks the range from the tables; with a least range of 1 the bow cases would
    // test nothing.
    auto withBow = [](CChara& a) {
        a.weapon = ItemObject(bow, 0, 0, 0, 0, false);
        ASSERT_EQ(a.weaponMinRange(), 2);
    };
    std::vector<ReactionCase> cases;
    // These run with the bow to show that a greater least range does not stop the general weapon
    // states.
    for (const Carried& c : weaponStates)
        cases.push_back({c.ability,
                         [c, withBow](CChara& a, CChara&) {
                             withBow(a);
                             setAbility(a, c.ability, 1);
                         },
                         [c](const CChara&, const CChara& t, int) { EXPECT_NE(turnsOf(t, c.state), 0); }});
    // Each close state gets three cases: A's own weapon gives it, the bow does not, and the bow
    // under NormalScopeUp still does not.
    for (const Carried& c : closeStates) {
        cases.push_back({c.ability, [c](CChara& a, CChara&) { setAbility(a, c.ability, 1); },
                         [c](const CChara& a, const CChara& t, int) {
                             ASSERT_EQ(a.weaponMinRange(), 1);
                             EXPECT_NE(turnsOf(t, c.state), 0);
                         }});
        cases.push_back({c.ability,
                         [c, withBow](CChara& a, CChara&) {
                             withBow(a);
                             setAbility(a, c.ability, 1);
                         },
                         [c](const CChara&, const CChara& t, int) { EXPECT_EQ(turnsOf(t, c.state), 0) << "bow"; }});
        // NormalScopeUp lets the bow strike next to its user, yet the bow
        // stays a weapon of least range 2.
        cases.push_back({c.ability,
                         [c, withBow](CChara& a, CChara&) {
                             withBow(a);
                             a.addState(State::NormalScopeUp, 3, 0, {.ignoreGuards = true, .quiet = true});
                             // The unit's least range is now 1, the same as with the halberd. That
                             // the state still fails to appear shows that the hit goes by the
                             // weapon and not by this value.
                             ASSERT_EQ(a.weaponMinRange(), 1);
                             setAbility(a, c.ability, 1);
                         },
                         [c](const CChara&, const CChara& t, int) {
                             EXPECT_EQ(turnsOf(t, c.state), 0) << "bow under NormalScopeUp";
                         }});
    }
    // IgnoreStateGuardRemelon passes the target's guard, except a boss's.
    auto guarded = [](bool remelon, bool boss) {
        return [remelon, boss](CChara& a, CChara& t) {
            setAbility(a, "Only1StateVenom", 1);
            setAbility(a, "IgnoreStateGuardRemelon", remelon ? 1 : 0);
            // StateGuard is on T in all three cases; they differ in the attacker's ability and in
            // whether T is a boss.
            setAbility(t, "StateGuard", 1);
            t.boss = boss;
        };
    };
    auto venom = [](bool given) {
        // Compares "is poisoned" with the expected answer, so one function serves both outcomes.
        return [given](const CChara&, const CChara& t, int) { EXPECT_EQ(turnsOf(t, "Venom") != 0, given); };
    };
    cases.push_back({"guarded", guarded(false, false), venom(false)});
    cases.push_back({"IgnoreStateGuardRemelon", guarded(true, false), venom(true)});
    cases.push_back({"IgnoreStateGuardRemelon on a boss", guarded(true, true), venom(false)});
    run(cases);
}

// NearDam and CriNearDam strike the opposed units within two cells of the
// target with a share of the damage, never the target itself;
// NearStateAllDown reaches the same units and the target.
TEST_F(HitReactionTest, NeighbourDamageSparesTheTarget) {
    CChara* next = nullptr;    // opposed, one cell from T
    CChara* twoOff = nullptr;  // opposed, two cells from T
    CChara* beyond = nullptr;  // opposed, three cells from T
    CChara* ally = nullptr;    // on A's side, next to T
    CChara* fallen = nullptr;  // opposed at 0 HP, two cells from T
    int dmg = 0;
    // The ability and the critical flag are copied into the returned function, while the units and
    // dmg are shared by reference with the checks below.
    auto around = [&](const char* ability, bool critical) {
        return [&, ability, critical](CChara& a, CChara& t) {
            setAbility(a, ability, 50);
            // Computed with the same critical flag as the hit itself, so both start from the same
            // damage.
            dmg = a.calcDamage(-1, t, {.initiator = true, .critical = critical});
            next = &unit(2, 7, 5, 1);
            twoOff = &unit(2, 6, 7, 1);
            beyond = &unit(2, 9, 5, 1);
            ally = &unit(2, 6, 4, 0);
            // At (5, 6) it is within two cells of T, so only its 0 HP keep it out.
            fallen = &unit(2, 5, 6, 1);
            fallen->setHp(0);
            // As with A and T in run(), the flag is cleared so the three turns of a new state can
            // be read back unchanged.
            for (CChara* u : {next, twoOff, beyond, ally, fallen}) u->turnStartPending = false;
        };
    };
    auto lost = [](const CChara* u) { return u->maxHp() - u->hp; };
    auto struck = [&](bool neighbours) {
        return [&, neighbours](const CChara&, const CChara& t, int dealt) {
            // With a damage of 1 the half would be 0, and struck neighbours would look like spared
            // ones.
            ASSERT_GT(dmg, 1);
            EXPECT_EQ(dealt, dmg);
            EXPECT_EQ(lost(&t), dmg) << "the target is not struck again";
            // Half of the damage, rounded down: a hit of 31 costs a neighbour 15 HP.
            EXPECT_EQ(lost(next), neighbours ? dmg / 2 : 0);
            EXPECT_EQ(lost(twoOff), neighbours ? dmg / 2 : 0);
            EXPECT_EQ(lost(beyond), 0);
            EXPECT_EQ(lost(ally), 0);
            EXPECT_EQ(fallen->hp, 0);
        };
    };
    // Returns turns and value together, so one comparison covers both; 50 is the value that
    // around() gives the ability.
    auto allDown = [](const CChara* u) { return std::pair{turnsOf(*u, "AllDown"), valueOf(*u, "AllDown")}; };
    run({
        {"NearDam", around("NearDam", false), struck(true)},
        {"CriNearDam, critical", around("CriNearDam", true), struck(true), -1, 1, 1, true},
        {"CriNearDam, not critical", around("CriNearDam", false), struck(false)},
        {"NearStateAllDown", around("NearStateAllDown", false),
         [&](const CChara&, const CChara& t, int) {
             EXPECT_EQ(allDown(&t), std::pair(3, 50));
             EXPECT_EQ(allDown(next), std::pair(3, 50));
             EXPECT_EQ(allDown(twoOff), std::pair(3, 50));
             EXPECT_EQ(turnsOf(*beyond, "AllDown"), 0);
             EXPECT_EQ(turnsOf(*ally, "AllDown"), 0);
             EXPECT_EQ(turnsOf(*fallen, "AllDown"), 0);
         }},
    });
}

// Each attribute counter answers a hit of its own attribute only; the
// AllCounter state answers every hit while it runs.
TEST_F(HitReactionTest, RetaliationByAttributeAndState) {
    struct Counter {
        const char* ability;
        int skill;  // an Attack or Magic skill of that attribute
    };
    static constexpr Counter counters[] = {{"FireCounter", 2},    {"WaterCounter", 12},  {"WindCounter", 13},
                                           {"GroundCounter", 14}, {"PoisonCounter", 15}, {"LightCounter", 1},
                                           {"DarkCounter", 16}};
    constexpr size_t count = std::size(counters);
    std::vector<ReactionCase> cases;
    for (size_t i = 0; i < count; ++i) {
        const char* ability = counters[i].ability;
        auto arrange = [ability](CChara&, CChara& t) { setAbility(t, ability, 50); };
        // The attribute's own skill has to draw half the damage back.
        cases.push_back({ability, arrange,
                         [](const CChara& a, const CChara&, int dealt) {
                             ASSERT_GT(dealt, 1);
                             EXPECT_EQ(a.maxHp() - a.hp, dealt / 2);
                         },
                         counters[i].skill});
        cases.push_back({ability, arrange,
                         [](const CChara& a, const CChara&, int dealt) {
                             ASSERT_GT(dealt, 0);
                             EXPECT_EQ(a.hp, a.maxHp()) << "another attribute";
                         },
                         counters[(i + 1) % count].skill});
    }
    // 0 turns stand for a state that has run out, with the value of 30 still in place.
    auto allCounter = [](int turns) {
        return [turns](CChara&, CChara& t) { t.addState(stateIds["AllCounter"], turns, 30); };
    };
    cases.push_back({"AllCounter state", allCounter(2), [](const CChara& a, const CChara&, int dealt) {
                         // From 4 upwards 30 % is at least one whole HP, so the expected loss
                         // cannot be 0.
                         ASSERT_GT(dealt, 3);
                         EXPECT_EQ(a.maxHp() - a.hp, dealt * 30 / 100);
                     }});
    cases.push_back({"AllCounter state ended", allCounter(0),
                     [](const CChara& a, const CChara&, int) { EXPECT_EQ(a.hp, a.maxHp()); }});
    cases.push_back({"a fallen target does not answer",
                     [](CChara&, CChara& t) {
                         setAbility(t, "AllCounter", 50);
                         // One HP makes the hit fatal, and the 50 % that would otherwise come back
                         // is not dealt.
                         t.setHp(1);
                     },
                     [](const CChara& a, const CChara& t, int) {
                         ASSERT_EQ(t.hp, 0);
                         EXPECT_EQ(a.hp, a.maxHp());
                     }});
    run(cases);
}

// NoOverDam cancels a hit whose damage reaches its value; the attacker's
// drain takes no more than the HP the target had.
TEST_F(HitReactionTest, DamageCapsAndDrain) {
    // Set while a case is prepared and read by its check, since the limit is built from the damage
    // of that very pair of units.
    int dmg = 0;
    auto noOverDam = [&](int above) {
        return [&, above](CChara& a, CChara& t) {
            dmg = a.calcDamage(-1, t, {.initiator = true});
            // With above at 0 the limit equals the damage and the hit is cancelled; at 1 the limit
            // is one higher and the hit goes through in full.
            setAbility(t, "NoOverDam", dmg + above);
        };
    };
    // One helper for both sources of drain, the Absorb state and the AbsorbHP ability; a targetHp
    // of 0 leaves the target's HP alone.
    auto drain = [](bool state, int percent, int targetHp) {
        return [state, percent, targetHp](CChara& a, CChara& t) {
            if (state)
                a.addState(stateIds["Absorb"], 3, percent);
            else
                setAbility(a, "AbsorbHP", percent);
            // At 1 HP the attacker has room to gain, and the gain is simply its HP minus 1.
            a.setHp(1);
            if (targetHp > 0) t.setHp(targetHp);
        };
    };
    // For a gain above 0 the target must also have fallen: a hit on 5 HP at 100 % gives back 5, so
    // A ends at 6. A gain of 0 is the skill case, where nothing is drained.
    auto healedBy = [](int gain) {
        return [gain](const CChara& a, const CChara& t, int) {
            if (gain > 0) {
                EXPECT_EQ(t.hp, 0);
            }
            EXPECT_EQ(a.hp, 1 + gain);
        };
    };
    run({
        {"NoOverDam at the damage", noOverDam(0),
         [&](const CChara&, const CChara& t, int dealt) {
             ASSERT_GT(dmg, 0);
             EXPECT_EQ(dealt, 0);
             EXPECT_EQ(t.hp, t.maxHp());
         }},
        {"NoOverDam above the damage", noOverDam(1),
         [&](const CChara&, const CChara& t, int dealt) {
             EXPECT_EQ(dealt, dmg);
             EXPECT_EQ(t.maxHp() - t.hp, dmg);
         }},
        {"AbsorbHP of a hit the target survives", drain(false, 50, 0),
         [](const CChara& a, const CChara&, int dealt) {
             ASSERT_GT(dealt, 1);
             EXPECT_EQ(a.hp, 1 + dealt / 2);
         }},
        {"AbsorbHP takes at most the target's HP", drain(false, 100, 5), healedBy(5)},
        {"Absorb state of a hit the target survives", drain(true, 50, 0),
         [](const CChara& a, const CChara&, int dealt) {
             ASSERT_GT(dealt, 1);
             EXPECT_EQ(a.hp, 1 + dealt / 2);
         }},
        {"Absorb state takes at most the target's HP", drain(true, 100, 5), healedBy(5)},
        {"AbsorbHP, skill", drain(false, 100, 0), healedBy(0), 3},
        // ReturnDamage costs the attacker a share of the damage, never its last HP.
        {"ReturnDamage", [](CChara& a, CChara&) { setAbility(a, "ReturnDamage", 50); },
         [](const CChara& a, const CChara&, int dealt) {
             // From 2 upwards the half is at least 1, so a missing cost would show.
             ASSERT_GT(dealt, 1);
             EXPECT_EQ(a.maxHp() - a.hp, dealt / 2);
         }},
        {"ReturnDamage at 1 HP",
         [](CChara& a, CChara&) {
             setAbility(a, "ReturnDamage", 50);
             // Half the damage is asked of a unit with a single HP, and it keeps that one.
             a.setHp(1);
         },
         [](const CChara& a, const CChara&, int) { EXPECT_EQ(a.hp, 1); }},
    });
}

}  // namespace
