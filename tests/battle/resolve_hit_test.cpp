// One hit of a fight: damage, healing, sounds and the abilities' reactions.
#include <gtest/gtest.h>

#include <memory>

#include "battle/skill.h"
#include "battle_fixture.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "units/unit_effects.h"

namespace {

struct SoundRecorder : SkillSounds {
    void playSe(int n) override { played.push_back("se" + std::to_string(n)); }
    void playVoice(int, const Zorel::String& category) override { played.push_back(category); }
    std::vector<std::string> played;
};

std::vector<std::string> startedEffects;

class ResolveHitTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        scene.skipMode = true;
        setSkillSounds(&sounds);
        startedEffects.clear();
        setUnitEffectStarter([](const Zorel::String& name, int, int, int, int) { startedEffects.push_back(name); });
    }
    void TearDown() override {
        setSkillSounds(nullptr);
        setUnitEffectStarter(nullptr);
        BattleTest::TearDown();
    }
    CChara& unit(int chara, int x, int y, int side) {
        units.push_back(std::make_unique<CChara>(chara, 30, x, y, side));
        scene.units.push_back(units.back().get());
        return *units.back();
    }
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
    int dmg = hitOf(a, t);
    ASSERT_GT(dmg, 0);
    setAbility(t, "Guts", 10);
    int share = (t.maxHp() + 9) / 10;  // the smallest HP at or above 10 %
    ASSERT_GE(dmg, share) << dmg;
    struct Case {
        int hp;
        int after;
    } cases[] = {{share, 1}, {share - 1, 0}, {1, 0}};
    for (const Case& c : cases) {
        if (c.hp > dmg) continue;
        t.setHp(c.hp);
        SCOPED_TRACE(c.hp);
        EXPECT_EQ(CSkill::resolveHit(&a, &t, -1, {.quick = true}), c.hp - c.after);
        EXPECT_EQ(t.hp, c.after);
    }
}

// The smallest HP whose share of maxHp reaches the threshold.
int firstHpAtShare(int maxHp, float share) {
    int hp = 0;
    while (static_cast<float>(hp) / static_cast<float>(maxHp) < share) ++hp;
    return hp;
}

TEST_F(ResolveHitTest, DamageVoiceByHpLeft) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    int dmg = hitOf(a, t);
    int maxHp = t.maxHp();
    int third = firstHpAtShare(maxHp, 0.33f);
    int twoThirds = firstHpAtShare(maxHp, 0.66f);
    struct Case {
        int left;
        const char* voice;
    } cases[] = {
        {third - 1, "damage3"}, {third, "damage2"}, {twoThirds - 1, "damage2"}, {twoThirds, "damage1"}, {0, nullptr}};
    for (const Case& c : cases) {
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
    CSkill::resolveHit(&a, &t, -1, {.critical = true, .quick = true});
    EXPECT_EQ(sounds.played, std::vector<std::string>{"se15"});
}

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
    EXPECT_NE(t.stateTurns(stateIds["Venom"]), 0);
}

TEST_F(ResolveHitTest, HealReturnsMinusTheHpGained) {
    CChara& a = unit(1, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 0);
    int amount = a.healAmount(40, t);
    ASSERT_GT(amount, 0);
    t.setHp(t.maxHp() - amount - 1);
    EXPECT_EQ(CSkill::resolveHit(&a, &t, 40, {.quick = true}), -amount);
    t.setHp(t.maxHp() - 1);
    EXPECT_EQ(CSkill::resolveHit(&a, &t, 40, {.quick = true}), -1);  // capped
    EXPECT_EQ(CSkill::resolveHit(&a, &t, 20, {.quick = true}), 0);   // Support
}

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
        a.setHp(a.maxHp());
        t.setHp(t.maxHp());
        setAbility(a, "NoCounter", c.noCounter ? 1 : 0);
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
    CSkill::resolveHit(&a, &t, -1, {.critical = true});
    EXPECT_EQ(startedEffects, std::vector<std::string>{"Crash"});
}

}  // namespace
