// The rules an exchange applies around its hits: the deferred effects of
// the approach and of the hit, the magic cast, damage from fallen units,
// kill rewards, gravity, follow-up strikes, several targets and the set-up
// of a sequence (costs, pre-emptive answers, state clearing).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "database/skills.h"
#include "database/sound_effects.h"
#include "engine/game_vars.h"
#include "fight_fixture.h"

namespace {

// Both helpers take the state's name and translate it through stateIds, so the tables below can
// stay in names. The tests read 0 turns as "the state is not there", which is why several checks
// compare turnsOf with 0 instead of looking at the value.
int turnsOf(const CChara& u, const char* state) { return u.stateTurns(stateIds[state]); }
int valueOf(const CChara& u, const char* state) { return u.stateValue(stateIds[state]); }
// Searches the effects recorded since war was last replaced, not those of the last exchange alone.
// A looping test that asks for the absence of an effect therefore has to assign a new RecordingWar
// before each case.
bool started(const RecordingWar& war, const char* effect) {
    return std::count(war.effects.begin(), war.effects.end(), effect) > 0;
}

// Skill 3 is an Attack skill without effects; skill 10 a Fire Magic skill
// cast with the "Skill" motion; skill 11 an Attack skill with its own effect;
// skill 20 a Support skill.
constexpr int attackSkill = 3;
constexpr int castSkill = 10;
constexpr int sweepSkill = 11;
constexpr int supportSkill = 20;

class ExchangeRulesTest : public FightTest {
protected:
    // The effect records are reached through a global accessor and written by the tests, so they
    // would outlast the fixture and give later tests' skills foreign effects. Skills whose records
    // are written elsewhere, such as farSkill, have to be cleared by the test that writes them.
    void TearDown() override {
        for (int skill : {attackSkill, castSkill, sweepSkill}) skillEffectRecords()[skill].clear();
        FightTest::TearDown();
    }
    // One whole exchange without an answer, to the war map's end call.
    void fight(CChara& a, std::vector<CChara*> targets, int skill, const FightSupport& support = {}) {
        // Counting from the ends already recorded lets a test run several fights without replacing
        // war. The loop gives up after 1000 updates, so an exchange that never ends becomes a
        // failed assertion and not a hang. The ASSERT leaves only this helper; the calling test
        // goes on to its own checks.
        size_t ends = war.ends.size();
        // start receives the address of support. With the default argument that is a temporary
        // which lives until the caller's full expression ends, long enough for the loop below but
        // no longer, so the battle must not be stepped further on that pointer after fight
        // returns.
        battle->start(&a, std::move(targets), &support, skill, {.noCounter = true});
        for (int i = 0; i < 1000 && war.ends.size() == ends; ++i) battle->update();
        ASSERT_EQ(war.ends.size(), ends + 1) << "the exchange did not end";
    }
    // Static, so that captureless lambdas in the case tables can call it too, as the RevFirst case
    // does.
    static int code(const char* name) { return skillEffectIds[name]; }
    // A unit whose states last their own turns.
    CChara& unit(int chara, int x, int y, int side, int hp = 5000) {
        // The qualified call is needed: this function hides the base's unit, and a plain unit(...)
        // with the same arguments would call itself without end.
        CChara& u = FightTest::unit(chara, x, y, side, hp);
        u.turnStartPending = false;
        return u;
    }

    // For tests that call start themselves and then step the exchange with run. start takes a
    // pointer, and a member stays alive through all the steps of the test.
    FightSupport noSupport;
};

// What an exchange's deferred effects leave behind once it has ended.
TEST_F(ExchangeRulesTest, DeferredEffectsOfTheApproachAndTheHit) {
    // One row is one full exchange: arrange prepares the units and the war, effects become the
    // skill's records, fight plays to the end and check looks at what is left. A skill of -1 is
    // the normal attack, which does not use the records.
    struct Case {
        const char* name;
        int skill;
        SkillEffectList effects;
        // May be empty (nullptr in the table); the loop tests it before the call, because calling
        // an empty std::function throws.
        std::function<void(CChara& a, CChara& t, RecordingWar& war)> arrange;
        std::function<void(const CChara& a, const CChara& t, const CChara& partner, const RecordingWar& war)> check;
        bool withPartner = false;
    };
    const Case cases[] = {
        {"UseSkillHeal",
         attackSkill,
         {},
         [](CChara& a, CChara&, RecordingWar&) {
             // Starting 20 below the maximum leaves room for the whole heal of 10. The result, 10
             // below the maximum, can then not come from a heal cut off at full HP, and it differs
             // from both the start value and the maximum.
             setAbility(a, "UseSkillHeal", 10);
             a.setHp(a.maxHp() - 20);
         },
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) { EXPECT_EQ(a.hp, a.maxHp() - 10); }},
        {"UseSkillHeal, normal attack",
         -1,
         {},
         [](CChara& a, CChara&, RecordingWar&) {
             setAbility(a, "UseSkillHeal", 10);
             a.setHp(a.maxHp() - 20);
         },
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) { EXPECT_EQ(a.hp, a.maxHp() - 20); }},
        {"Distruction",
         attackSkill,
         {{code("Distruction"), {}}},
         nullptr,
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) { EXPECT_EQ(a.hp, 0); }},
        {"Distruction, DistructionNoDeath",
         attackSkill,
         {{code("Distruction"), {}}},
         [](CChara& a, CChara&, RecordingWar&) { setAbility(a, "DistructionNoDeath", 1); },
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) { EXPECT_EQ(a.hp, 1); }},
        {"Distruction, DistructionNoDeath at 2 HP",
         attackSkill,
         {{code("Distruction"), {}}},
         [](CChara& a, CChara&, RecordingWar&) {
             setAbility(a, "DistructionNoDeath", 1);
             // 2 is the lowest HP from which the fall to 1 can still be seen; the case above
             // reaches the same 1 from a much higher value.
             a.setHp(2);
         },
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) { EXPECT_EQ(a.hp, 1); }},
        {"AirKnock",
         -1,
         {},
         [](CChara&, CChara& t, RecordingWar& war) {
             // The striker stands on (5,5) and the target on (6,5), so a push away from the
             // striker ends on (7,5). Two things are needed: the state on the target and
             // knockBackOpen on the war. The cases below take away one condition at a time and
             // expect the target still on (6,5).
             t.addState(stateIds["AirKnock"], 2, 0);
             war.knockBackOpen = true;
         },
         [](const CChara&, const CChara& t, const CChara&, const RecordingWar&) {
             EXPECT_EQ((GridCell{t.tileX(), t.tileY()}), (GridCell{7, 5}));  // away from the striker
         }},
        {"AirKnock, support skill",
         supportSkill,
         {},
         [](CChara&, CChara& t, RecordingWar& war) {
             t.addState(stateIds["AirKnock"], 2, 0);
             war.knockBackOpen = true;
         },
         [](const CChara&, const CChara& t, const CChara&, const RecordingWar&) {
             EXPECT_EQ((GridCell{t.tileX(), t.tileY()}), (GridCell{6, 5}));
         }},
        {"AirKnock, cell closed",
         -1,
         {},
         [](CChara&, CChara& t, RecordingWar&) { t.addState(stateIds["AirKnock"], 2, 0); },
         [](const CChara&, const CChara& t, const CChara&, const RecordingWar&) {
             EXPECT_EQ((GridCell{t.tileX(), t.tileY()}), (GridCell{6, 5}));
         }},
        {"MyFriendMoveUp",
         attackSkill,
         {{code("MyFriendMoveUp"), {2, 0, 0, 0}}},
         nullptr,
         [](const CChara& a, const CChara&, const CChara& partner, const RecordingWar&) {
             // The 2 comes from the first parameter of the effect; the 3 turns are not in the
             // table. The partner gets the same value, although it is only passed as support and
             // is not a target.
             EXPECT_EQ(valueOf(a, "MoveUp"), 2);
             EXPECT_EQ(turnsOf(a, "MoveUp"), 3);
             EXPECT_EQ(valueOf(partner, "MoveUp"), 2);
         },
         true},
        {"RepeatTurn",
         attackSkill,
         {{code("RepeatTurn"), {}}},
         nullptr,
         [](const CChara&, const CChara&, const CChara&, const RecordingWar& war) {
             // Two traces are checked: the request made to the war, and the variable that notes
             // the repeat as used. The variable lives in the game services and not in war, so a
             // new RecordingWar does not reset it.
             EXPECT_EQ(war.repeatTurnRequests, 1);
             EXPECT_EQ(Zorel::gameServices().var(numberOf(GameVar::RepeatTurnUsed)), 1);
         }},
        {"DamExtOnce",
         attackSkill,
         {{code("DamExtOnce"), {30, 0, 0, 0}}},
         nullptr,
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) {
             EXPECT_EQ(valueOf(a, "DamExtOnce"), 30);
             EXPECT_EQ(turnsOf(a, "DamExtOnce"), 3);
         }},
        {"StateDamExt",
         -1,
         {},
         [](CChara& a, CChara&, RecordingWar&) { setAbility(a, "StateDamExt", 20); },
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) {
             EXPECT_EQ(valueOf(a, "DamExtOnce"), 20);
         }},
        {"MyLastUseSkillAttri",
         castSkill,
         {},
         [](CChara& a, CChara&, RecordingWar&) { setAbility(a, "MyLastUseSkillAttri", 1); },
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) {
             // castSkill has an attribute, so the state is set for 3 turns. The next case gives
             // the same ability to a striker using a skill without an attribute and expects no
             // state at all.
             EXPECT_EQ(valueOf(a, "Attri"), 1);
             EXPECT_EQ(turnsOf(a, "Attri"), 3);
         }},
        {"MyLastUseSkillAttri, no attribute",
         attackSkill,
         {},
         [](CChara& a, CChara&, RecordingWar&) { setAbility(a, "MyLastUseSkillAttri", 1); },
         [](const CChara& a, const CChara&, const CChara&, const RecordingWar&) { EXPECT_EQ(turnsOf(a, "Attri"), 0); }},
        {"RevDamTurnEnd",
         -1,
         {},
         [](CChara&, CChara& t, RecordingWar&) { setAbility(t, "RevDamTurnEnd", 1); },
         [](const CChara&, const CChara&, const CChara&, const RecordingWar& war) {
             EXPECT_EQ(war.turnEndRequests, 1);
         }},
        {"RevDamTurnEnd without damage",
         -1,
         {},
         [](CChara&, CChara& t, RecordingWar&) {
             setAbility(t, "RevDamTurnEnd", 1);
             setAbility(t, "NoOverDam", 1);
         },
         [](const CChara&, const CChara& t, const CChara&, const RecordingWar& war) {
             // Asserted first, because the zero below means something only if the hit really took
             // no HP. NoOverDam is what brings that about here; without it the case would be the
             // same as the one before.
             ASSERT_EQ(t.hp, 5000);
             EXPECT_EQ(war.turnEndRequests, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole object, knockBackOpen and the unit list included. It has to come
        // before arrange, which may open the knock-back cell for this case; a reset after that
        // would close it again.
        war = RecordingWar();
        Zorel::gameServices().var(numberOf(GameVar::RepeatTurnUsed)) = 0;
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        // Made for each case, so that check has a partner to look at, but it joins the exchange
        // only when withPartner puts it into the support.
        CChara& partner = unit(1, 4, 5, 0);
        if (c.arrange) c.arrange(a, t, war);
        // Written to both skills, since a row may use either. The assignment is unconditional, so
        // a row with an empty list also removes the effects of the row before it.
        skillEffectRecords()[attackSkill] = c.effects;
        skillEffectRecords()[castSkill] = c.effects;
        FightSupport support;
        if (c.withPartner) support.partner = &partner;
        fight(a, {&t}, c.skill, support);
        t.finish();
        c.check(a, t, partner, war);
    }
}

TEST_F(ExchangeRulesTest, AMagicCastShowsTheCastOrFlashesTheMapSprite) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        war = RecordingWar();
        // Has to be set before start, which settles whether the exchange runs quick; the assertion
        // after start makes sure the setting was taken up before anything else is judged by it.
        Zorel::gameServices().setting("animeOff") = quick ? 1 : 0;
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        // A known start value: a later 2 must come from the flash of the map sprite, and a later 0
        // means the full cast left the sprite alone.
        a.mapMotionKind = 0;
        battle->start(&a, {&t}, &noSupport, castSkill, {.noCounter = true});
        ASSERT_EQ(battle->quick, quick);
        run(62);
        EXPECT_EQ(started(war, "Magic"), !quick);
        EXPECT_EQ(started(war, "Flame"), !quick);
        bool castSound = std::count(war.sounds.begin(), war.sounds.end(), numberOf(SoundEffect::Cast)) > 0;
        EXPECT_EQ(castSound, quick);
        EXPECT_EQ(a.mapMotionKind, quick ? 2 : 0);
    }
}

TEST_F(ExchangeRulesTest, QuickStrikesHopTowardTheTarget) {
    Zorel::gameServices().setting("animeOff") = 1;
    // The four neighbours of the striker on (5,5). Direction 0 is right (x + 1), 1 is down (y +
    // 1), 2 is left and 3 is up, the same numbering that StepDirection checks.
    struct Case {
        int tx, ty, direction;
    } cases[] = {{6, 5, 0}, {5, 6, 1}, {4, 5, 2}, {5, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, c.tx, c.ty, 1);
        fight(a, {&t}, sweepSkill);
        EXPECT_EQ(a.mapMotionKind, 1);
        EXPECT_EQ(a.mapMotionDir, c.direction);
        // The next case puts new units on the same map. Without emptying both lists, the striker
        // and target of this case would still stand there beside them.
        scene.units.clear();
        war.all.clear();
    }
}

TEST_F(ExchangeRulesTest, DamageFromAFallenUnit) {
    // fallen and enemy are on side 1, survivor on side 0 and ally on side 2. The three losses are
    // HP differences measured around one call. A survivorLoss of -1 is a marker and not an amount:
    // it asks for exactly 1 HP left.
    struct Case {
        const char* name;
        std::function<void(CChara& fallen, CChara& survivor, CChara& ally, CChara& enemy)> arrange;
        int hpBefore;
        int survivorLoss, allyLoss, enemyLoss;
    };
    // DeadHPDam 100 passes on the fallen unit's whole HP. With 900 against 200 HP, Guts holds the
    // survivor at 1, a loss of 199. With 200 against 200 the damage would take exactly all of it,
    // and Guts still has to step in, so the loss is again 199.
    auto gutsAt200 = [](CChara& f, CChara& s, CChara&, CChara&) {
        setAbility(f, "DeadHPDam", 100);
        setAbility(s, "Guts", 10);
        s.setHp(200);
    };
    // The damage is a percentage of hpBefore: DeadHPDam 50 with 300 gives 150, to the survivor
    // alone. AllDeadHPDam 20 gives 60 to the survivor and to the ally as well, while the enemy, on
    // the fallen unit's own side, loses nothing.
    const Case cases[] = {
        {"DeadHPDam", [](CChara& f, CChara&, CChara&, CChara&) { setAbility(f, "DeadHPDam", 50); }, 300, 150, 0, 0},
        {"nothing", nullptr, 300, 0, 0, 0},
        // A friend of the fallen unit at half HP makes it the whole HP.
        {"HalfHPAllFriendDeadHPDam",
         [](CChara&, CChara&, CChara&, CChara& enemy) {
             setAbility(enemy, "HalfHPAllFriendDeadHPDam", 1);
             // Integer division rounds down, so this is at or under half for an odd maximum too.
             // The next case adds 1, which is above half either way: with a maximum of 101 the two
             // values are 50 and 51.
             enemy.setHp(enemy.maxHp() / 2);
         },
         300, 300, 0, 0},
        {"HalfHPAllFriendDeadHPDam above half",
         [](CChara&, CChara&, CChara&, CChara& enemy) {
             setAbility(enemy, "HalfHPAllFriendDeadHPDam", 1);
             enemy.setHp(enemy.maxHp() / 2 + 1);
         },
         300, 0, 0, 0},
        // Every living unit off the enemy side.
        {"AllDeadHPDam", [](CChara& f, CChara&, CChara&, CChara&) { setAbility(f, "AllDeadHPDam", 20); }, 300, 60, 60,
         0},
        {"Guts", gutsAt200, 900, 199, 0, 0},
        {"Guts at exactly the HP left", gutsAt200, 200, 199, 0, 0},
        // -1: down to 1 HP. A maximum of whole hundreds puts 10 % on an exact HP value.
        {"Guts at exactly its share",
         [](CChara& f, CChara& s, CChara&, CChara&) {
             setAbility(f, "DeadHPDam", 100);
             setAbility(s, "Guts", 10);
             // The remainder minus 100 is a negative decrease, which raises the maximum to the
             // next whole hundred. With 1234 it is 34 - 100 = -66, so the maximum becomes 1300 and
             // a tenth of it is exactly 130. The state must be added before setHp, because that
             // line reads the new maximum.
             s.addState(stateIds["MaxHPDec"], 99, s.maxHp() % 100 - 100);
             s.setHp(s.maxHp() / 10);
         },
         900, -1, 0, 0},
        {"DeadHPDam fells the survivor",
         [](CChara& f, CChara& s, CChara&, CChara&) {
             setAbility(f, "DeadHPDam", 100);
             // The damage is 300 but only 100 HP are there, so the expected loss is 100: HP stops
             // at 0 and does not go negative.
             s.setHp(100);
         },
         300, 100, 0, 0},
        // The half-HP friend counts only on the fallen unit's side, and only
        // when the fallen unit has no DeadHPDam of its own.
        {"HalfHPAllFriendDeadHPDam on the other side",
         [](CChara&, CChara& s, CChara&, CChara&) {
             setAbility(s, "HalfHPAllFriendDeadHPDam", 1);
             s.setHp(s.maxHp() / 2);
         },
         300, 0, 0, 0},
        {"HalfHPAllFriendDeadHPDam with DeadHPDam",
         [](CChara& f, CChara&, CChara&, CChara& enemy) {
             // Both sources apply here, and the fallen unit's own percentage wins: 50 % of 300 is
             // 150, where the half-HP friend alone would have made it the whole 300.
             setAbility(f, "DeadHPDam", 50);
             setAbility(enemy, "HalfHPAllFriendDeadHPDam", 1);
             enemy.setHp(enemy.maxHp() / 2);
         },
         300, 150, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChara& fallen = unit(1, 6, 5, 1, 0);
        CChara& survivor = unit(0, 5, 5, 0);
        CChara& ally = unit(0, 5, 6, 2);
        CChara& enemy = unit(1, 7, 5, 1, 400);
        if (c.arrange) c.arrange(fallen, survivor, ally, enemy);
        // Taken after arrange, since arrange may set HP itself; earlier values would count that
        // change as damage.
        int s = survivor.hp, al = ally.hp, e = enemy.hp;
        // Called directly, without an exchange. The fallen unit already has 0 HP at this point, so
        // its HP before the hit cannot be read from it and has to be passed in.
        battle->applyDeathDamage(&survivor, &fallen, c.hpBefore);
        if (c.survivorLoss < 0) {
            EXPECT_EQ(survivor.hp, 1);
        } else {
            EXPECT_EQ(s - survivor.hp, c.survivorLoss);
        }
        EXPECT_EQ(al - ally.hp, c.allyLoss);
        EXPECT_EQ(e - enemy.hp, c.enemyLoss);
        EXPECT_EQ(fallen.hp, 0);
        scene.units.clear();
        war.all.clear();
    }
}

// In a fight the death damage is the fallen unit's share of its own HP
// before the hit: the target's when the target falls, the striker's when
// the striker falls by its own hit.
TEST_F(ExchangeRulesTest, DeathDamageInAFightTakesTheFallenUnitsHpBeforeTheHit) {
    // With DeadHPDam at 100 the loss equals the HP the fallen unit had. A target with 3 HP costs
    // the striker 3, however hard the hit was; a striker with 40 HP that falls through Surcide
    // costs the target 40.
    struct Case {
        const char* name;
        bool strikerFalls;
        int strikerHp, targetHp;
        int strikerLoss, targetLoss;  // after the hit
    } cases[] = {{"the target falls", false, 500, 3, 3, 0}, {"the striker falls", true, 40, 5000, 0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war = RecordingWar();
        CChara& a = unit(0, 5, 5, 0, c.strikerHp);
        CChara& t = unit(1, 6, 5, 1, c.targetHp);
        setAbility(c.strikerFalls ? a : t, "DeadHPDam", 100);
        if (c.strikerFalls) setAbility(a, "Surcide", 1);
        battle->start(&a, {&t}, &noSupport, -1, {.noCounter = true});
        // The hit has landed when the Aftermath phase is reached, but the death damage has not.
        // Stopping here separates the two; the bound keeps a phase that never comes from hanging
        // the test.
        for (int i = 0; i < 200 && battle->phase != static_cast<int>(ExchangePhase::Aftermath); ++i) run(1);
        ASSERT_EQ(battle->phase, static_cast<int>(ExchangePhase::Aftermath));
        ASSERT_EQ(a.isDead(), c.strikerFalls);
        ASSERT_EQ(t.isDead(), !c.strikerFalls);
        // The target that outlives the striker has already lost HP to the hit itself. Measuring
        // from here leaves that part out, so the differences below are death damage alone.
        int aHp = a.hp, tHp = t.hp;
        for (int i = 0; i < 400 && war.ends.empty(); ++i) run(1);
        EXPECT_EQ(aHp - a.hp, c.strikerLoss);
        EXPECT_EQ(tHp - t.hp, c.targetLoss);
        scene.units.clear();
        war.all.clear();
    }
}

TEST_F(ExchangeRulesTest, OnceGutsUsesUpTheSlotsThatHoldIt) {
    CChara& fallen = unit(1, 6, 5, 1, 0);
    CChara& survivor = unit(0, 5, 5, 0, 100);
    setAbility(fallen, "DeadHPDam", 100);
    setAbility(survivor, "Guts", 10);
    setAbility(survivor, "OnceGuts", 1);
    // The test needs two slots at index 3: slot 1 to hold OnceGuts and slot 0 as the one that must
    // stay untouched.
    ASSERT_GE(survivor.awakeSlotCount(3), 2);
    int onceGuts = abilityIds["OnceGuts"];
    // Setting the ability on the unit does not say which slot it comes from. This entry does, and
    // it is what lets the last two checks tell a used-up slot from one that does not hold
    // OnceGuts.
    survivor.awakeSlots.at(3, 1).effects = {ItemEffect{.code = onceGuts, .value = 1}};
    // 100 % of 500 is far more than the survivor's 100 HP, so Guts has to save it at 1 HP, and in
    // doing so OnceGuts is spent.
    battle->applyDeathDamage(&survivor, &fallen, 500);
    EXPECT_EQ(survivor.hp, 1);
    EXPECT_FALSE(survivor.slotUsedUp[3][0]);
    EXPECT_TRUE(survivor.slotUsedUp[3][1]);
}

TEST_F(ExchangeRulesTest, KillRewards) {
    // A targetHp of 1 makes the hit a kill, 5000 leaves the target standing. total is the value
    // given to ability; ability may be null, as for Steal, where the reward comes from the skill's
    // effect.
    struct Case {
        const char* name;
        int skill;
        SkillEffectList effects;
        const char* ability;
        int total;
        int targetHp;
        std::function<void(const CChara& a, const CChara& t, const RecordingWar& war)> check;
        int targetSide = 1;
    };
    const Case cases[] = {
        {"KillNormalHealMP",
         -1,
         {},
         "KillNormalHealMP",
         5,
         1,
         [](const CChara& a, const CChara&, const RecordingWar&) { EXPECT_EQ(a.mp, 5); }},
        {"KillNormalHealMP with a skill",
         attackSkill,
         {},
         "KillNormalHealMP",
         5,
         1,
         [](const CChara& a, const CChara&, const RecordingWar&) { EXPECT_EQ(a.mp, 0); }},
        {"KillEnemyBomb",
         -1,
         {},
         "KillEnemyBomb",
         1,
         1,
         [](const CChara&, const CChara& t, const RecordingWar&) { EXPECT_EQ(valueOf(t, "EnemyBomb"), 1); }},
        {"KillStateDamUp",
         -1,
         {},
         "KillStateDamUp",
         7,
         1,
         [](const CChara& a, const CChara&, const RecordingWar&) {
             EXPECT_EQ(turnsOf(a, "DamUp"), 1);
             EXPECT_EQ(valueOf(a, "DamUp"), 7);
         }},
        {"KillStateAllUp",
         -1,
         {},
         "KillStateAllUp",
         4,
         1,
         [](const CChara& a, const CChara&, const RecordingWar&) { EXPECT_EQ(valueOf(a, "AllUp"), 4); }},
        {"KillTurnPhysicDamExt",
         -1,
         {},
         "KillTurnPhysicDamExt",
         6,
         1,
         [](const CChara& a, const CChara&, const RecordingWar&) { EXPECT_EQ(valueOf(a, "PhysicExt"), 6); }},
        {"KillTurnMagicDamExt",
         -1,
         {},
         "KillTurnMagicDamExt",
         8,
         1,
         [](const CChara& a, const CChara&, const RecordingWar&) { EXPECT_EQ(valueOf(a, "MagicExt"), 8); }},
        {"KillAbsorbHP",
         -1,
         {},
         "KillAbsorbHP",
         10,
         1,
         [](const CChara& a, const CChara& t, const RecordingWar&) {
             // The striker starts with 1 HP and gains a tenth of the target's maximum, up to its
             // own maximum. A target with a maximum of 1230 would bring it to 1 + 123 = 124. The
             // min covers a striker whose maximum is smaller than that.
             EXPECT_EQ(a.hp, std::min(1 + t.maxHp() / 10, a.maxHp()));
         }},
        {"KillDamUpEvery",
         -1,
         {},
         "KillDamUpEvery",
         1,
         1,
         [](const CChara& a, const CChara&, const RecordingWar&) {
             EXPECT_EQ(turnsOf(a, "KillCount"), 99);
             EXPECT_EQ(valueOf(a, "KillCount"), 1);
         }},
        {"Steal",
         attackSkill,
         {{code("Steal"), {}}},
         nullptr,
         0,
         1,
         [](const CChara&, const CChara&, const RecordingWar& war) {
             EXPECT_EQ(war.items.size(), 1u);
             EXPECT_TRUE(started(war, "Zunda"));
         }},
        // ForceKill: the rewards without a fall, but no kill counted.
        {"ForceKill",
         -1,
         {},
         "ForceKill",
         1,
         5000,
         [](const CChara& a, const CChara& t, const RecordingWar&) {
             EXPECT_GT(t.hp, 0);
             // The 7 is not in this row: the loop gives the striker KillStateDamUp as well, so
             // that ForceKill has a reward to set off.
             EXPECT_EQ(valueOf(a, "DamUp"), 7);
             EXPECT_EQ(a.getKillCount(), 0);
         }},
        {"a survivor gives nothing",
         -1,
         {},
         "KillStateDamUp",
         7,
         5000,
         [](const CChara& a, const CChara&, const RecordingWar&) { EXPECT_EQ(turnsOf(a, "DamUp"), 0); }},
        {"ForceKill, support skill",
         supportSkill,
         {},
         "ForceKill",
         1,
         5000,
         [](const CChara& a, const CChara&, const RecordingWar&) { EXPECT_EQ(turnsOf(a, "DamUp"), 0); }},
        {"a fallen friend gives nothing",
         -1,
         {},
         "KillStateDamUp",
         7,
         1,
         [](const CChara& a, const CChara& t, const RecordingWar&) {
             // Makes sure the friend really fell. Otherwise the missing reward could simply mean
             // that the target survived, which another case already covers.
             ASSERT_EQ(t.hp, 0);
             EXPECT_EQ(turnsOf(a, "DamUp"), 0);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war = RecordingWar();
        CChara& a = unit(0, 5, 5, 0, 1);
        CChara& t = unit(1, 6, 5, c.targetSide, c.targetHp);
        // Starting from 0 makes the striker's MP afterwards equal to the reward, so the checks can
        // compare with the plain amount.
        a.setMp(0);
        if (c.ability) setAbility(a, c.ability, c.total);
        // Chosen by the row's name, so both ForceKill rows get it. Renaming a row changes its
        // set-up; without this ability there would be no reward whose presence or absence could be
        // seen.
        if (std::string(c.name).starts_with("ForceKill")) setAbility(a, "KillStateDamUp", 7);
        skillEffectRecords()[attackSkill] = c.effects;
        fight(a, {&t}, c.skill);
        c.check(a, t, war);
    }
}

TEST_F(ExchangeRulesTest, KillCountGrowsWithEachKill) {
    CChara& a = unit(0, 5, 5, 0);
    setAbility(a, "KillDamUpEvery", 1);
    // The state is added with 0 turns left and the value 5. If the old value were still used, the
    // first kill would give 6; the expected values are 1 and then 2.
    a.addState(stateIds["KillCount"], 0, 5);  // an ended count starts again at 1
    for (int kill = 1; kill <= 2; ++kill) {
        // A new target with 1 HP for each round, as the one before has fallen. The striker is
        // kept, because the count is a state on it.
        CChara& t = unit(1, 6, 5, 1, 1);
        fight(a, {&t}, -1);
        EXPECT_EQ(valueOf(a, "KillCount"), kill);
    }
}

TEST_F(ExchangeRulesTest, GravityStrikesAfterTheHitOfANormalAttack) {
    struct Case {
        const char* name;
        int skill;
        bool noGravity;
        bool quick;
        bool expected;
        int targetSide = 1;
        int gravity = 50;
        bool simbolBoss = false;  // halves the share
        bool assist = false;      // the assist comes only to a target still standing
    } cases[] = {{"gravity", -1, false, false, true},
                 {"gravity, quick", -1, false, true, true},
                 {"NoGravity", -1, true, false, false},
                 {"skill", attackSkill, false, false, false},
                 {"a friend", -1, false, false, false, 2},
                 {"a symbol boss", -1, false, false, true, 1, 50, true},
                 {"gravity, then the assist", -1, false, false, true, 1, 50, false, true},
                 {"the whole HP fells the target, no assist", -1, false, false, true, 1, 100, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war = RecordingWar();
        Zorel::gameServices().setting("animeOff") = c.quick ? 1 : 0;
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, c.targetSide);
        setAbility(a, "Gravity", c.gravity);
        if (c.noGravity) setAbility(t, "NoGravity", 1);
        if (c.simbolBoss) t.addState(stateIds["SimbolBoss"], 99, 0);
        FightSupport support;
        if (c.assist) support.assist = &unit(1, 4, 5, 0);
        battle->start(&a, {&t}, &support, c.skill, {.noCounter = true});
        ASSERT_EQ(battle->quick, c.quick);
        for (int i = 0; i < 200 && battle->phase != static_cast<int>(ExchangePhase::Aftermath); ++i) run(1);
        ASSERT_EQ(battle->phase, static_cast<int>(ExchangePhase::Aftermath));
        int afterHit = t.hp;
        // The hit must have taken something first: gravity works on the HP left after the hit, and
        // afterHit is the base of the calculation below.
        ASSERT_LT(afterHit, 5000) << "hit";
        while (battle->waitTimer > 1) run(1);
        // The loop above stops with one frame of the wait left. This step uses it up, and the
        // gravity and the start of the assist are then looked at right after it.
        run(1);
        // A percentage of the HP left, cut to a whole number once at the end. With 50 and 4801 HP
        // it is 2400.5, so 2400; for a symbol boss it is 1200.25, so 1200. At 100 the target loses
        // everything, and the next-to-last check then expects no assist.
        int gravity = static_cast<int>(c.gravity * afterHit / 100.0 * (c.simbolBoss ? 0.5 : 1.0));
        EXPECT_EQ(t.hp, c.expected ? afterHit - gravity : afterHit);
        EXPECT_EQ(started(war, "Resshou"), c.expected);
        EXPECT_EQ(battle->assistDone, c.assist && t.hp > 0);
        // Plays the rest of the exchange, since the next case starts on the same battle object.
        run(200);
    }
}

TEST_F(ExchangeRulesTest, ADoubleAttackStrikesTwiceTheSecondTimeAsAFollowUp) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    setAbility(a, "DoubleAttack", 1);
    battle->start(&a, {&t}, &noSupport, -1, {.noCounter = true});
    // Holds the HP before any hit, so two hits make three entries. followUp is read in the same
    // frame in which the HP changes, which ties each flag to its own hit.
    std::vector<int> hpSeen{t.hp};
    std::vector<bool> followUps;
    for (int i = 0; i < 400 && war.ends.empty(); ++i) {
        run(1);
        if (t.hp != hpSeen.back()) {
            hpSeen.push_back(t.hp);
            followUps.push_back(battle->followUp);
        }
    }
    EXPECT_EQ(battle->hitsTotal, 2);
    EXPECT_EQ(hpSeen.size(), 3u) << "two hits";
    EXPECT_EQ(followUps, (std::vector<bool>{false, true}));
}

// RevDoubleAttack strikes twice only in the answer; NoArmorDoDoubleAttack
// only when the unarmoured unit strikes first.
TEST_F(ExchangeRulesTest, DoubleAttacksOfTheAnswerAndOfTheFirstStrike) {
    struct Case {
        const char* ability;
        bool isCounter;
        int hits;
    } cases[] = {{"RevDoubleAttack", false, 1},
                 {"RevDoubleAttack", true, 2},
                 {"NoArmorDoDoubleAttack", false, 2},
                 {"NoArmorDoDoubleAttack", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ability << (c.isCounter ? ", answer" : ", first strike"));
        war = RecordingWar();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        // A default ItemObject stands for no armour. It is set in all four rows, but matters only
        // for NoArmorDoDoubleAttack.
        a.armor = ItemObject();
        setAbility(a, c.ability, 1);
        // isCounter makes the exchange an answer from its start, so no first strike by the other
        // side has to be played before it.
        battle->start(&a, {&t}, &noSupport, -1, {.isCounter = c.isCounter, .noCounter = true});
        int hp = t.hp;
        int hits = 0;
        for (int i = 0; i < 400 && war.ends.empty(); ++i) {
            run(1);
            if (t.hp != hp) ++hits;
            hp = t.hp;
        }
        EXPECT_EQ(battle->hitsTotal, c.hits);
        // hitsTotal is the number the battle planned; hits counts the frames in which the target's
        // HP changed. Comparing both catches a strike that is planned but never lands.
        EXPECT_EQ(hits, c.hits);
        scene.units.clear();
        war.all.clear();
    }
}

TEST_F(ExchangeRulesTest, EachOfSeveralTargetsGetsTheSkillsEffect) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t1 = unit(1, 6, 5, 1);
    CChara& t2 = unit(1, 5, 6, 1);
    int hp1 = t1.hp, hp2 = t2.hp;
    fight(a, {&t1, &t2}, sweepSkill);
    EXPECT_EQ(std::count(war.effects.begin(), war.effects.end(), "Sweep"), 2);
    EXPECT_LT(t1.hp, hp1);
    EXPECT_LT(t2.hp, hp2);
}

// A striker at full emotion strikes its first hit critically; the critical
// hit empties the emotion, so a follow-up strike and the next of several
// targets (each drawn at its hit) are no longer critical.
TEST_F(ExchangeRulesTest, OnlyTheFirstStrikeTakesTheOpeningsCritical) {
    // Both rows produce two hits, one by striking a single target twice and one by striking two
    // targets once, so the same expected list, critical then not critical, fits both.
    struct Case {
        const char* name;
        int targets;
        int skill;
    } cases[] = {{"a double attack", 1, -1}, {"two targets", 2, sweepSkill}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war = RecordingWar();
        CChara& a = unit(0, 5, 5, 0);
        std::vector<CChara*> targets{&unit(1, 6, 5, 1)};
        if (c.targets == 2) targets.push_back(&unit(1, 5, 6, 1));
        setAbility(a, "DoubleAttack", c.targets == 1 ? 1 : 0);
        a.setEmotion(100);
        battle->start(&a, targets, &noSupport, c.skill, {.noCounter = true});
        ASSERT_EQ(battle->firstCritical, c.targets == 1) << "several targets draw at each hit";
        // The HP of all targets is added up, so a change of the sum marks a hit whichever target
        // took it. The battle's critical flag is read in that same frame, before the next hit can
        // change it.
        int hp = 0;
        for (CChara* t : targets) hp += t->hp;
        std::vector<bool> criticals;
        for (int i = 0; i < 1500 && war.ends.empty(); ++i) {
            run(1);
            int now = 0;
            for (CChara* t : targets) now += t->hp;
            if (now != hp) criticals.push_back(battle->critical);
            hp = now;
        }
        EXPECT_EQ(criticals, (std::vector<bool>{true, false}));
        scene.units.clear();
        war.all.clear();
    }
}

// The skill's impact effect carries the critical flag of the hit; several
// targets are taken one after another after a wait (31 frames when quick).
TEST_F(ExchangeRulesTest, TheImpactOfAStrikeAndTheWaitBeforeTheNextTarget) {
    for (int emotion : {100, 0}) {
        SCOPED_TRACE(emotion);
        war = RecordingWar();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        a.setEmotion(emotion);
        fight(a, {&t}, sweepSkill);
        auto sweep = std::find(war.effects.begin(), war.effects.end(), "Sweep");
        ASSERT_NE(sweep, war.effects.end());
        // effectValues runs parallel to effects, so the position of "Sweep" in one list gives its
        // value in the other. The assertion before it keeps the end iterator from being used as an
        // index.
        EXPECT_EQ(war.effectValues[static_cast<size_t>(sweep - war.effects.begin())], emotion == 100 ? 1 : 0);
        scene.units.clear();
        war.all.clear();
    }
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick" : "full");
        Zorel::gameServices().setting("animeOff") = quick ? 1 : 0;
        CChara& a = unit(0, 5, 5, 0);
        CChara& t1 = unit(1, 6, 5, 1);
        CChara& t2 = unit(1, 5, 6, 1);
        battle->start(&a, {&t1, &t2}, &noSupport, sweepSkill, {.noCounter = true});
        for (int i = 0; i < 300 && battle->phase != static_cast<int>(ExchangePhase::NextTarget); ++i) run(1);
        ASSERT_EQ(battle->phase, static_cast<int>(ExchangePhase::NextTarget));
        // The wait is set to 31 or 60, and the same frame already takes one off, so the first
        // value that can be seen from outside is 30 or 59.
        EXPECT_EQ(battle->waitTimer, (quick ? 31 : 60) - 1) << "the frame that set it counts";
        run(400);
        scene.units.clear();
        war.all.clear();
    }
}

TEST_F(ExchangeRulesTest, StepDirection) {
    // stepDirection changes x and y in place by the given distance, here 2, from (10,10). Numbers
    // outside 0 to 3 leave the cell as it is, as 4 and -1 show.
    struct Case {
        int direction, x, y;
    } cases[] = {{0, 12, 10}, {1, 10, 12}, {2, 8, 10}, {3, 10, 8}, {4, 10, 10}, {-1, 10, 10}};
    for (const Case& c : cases) {
        int x = 10, y = 10;
        stepDirection(x, y, 2, c.direction);
        EXPECT_EQ((GridCell{x, y}), (GridCell{c.x, c.y})) << c.direction;
    }
}

TEST_F(ExchangeRulesTest, AUseCountedSkillSpendsAUseNotMp) {
    constexpr int countedSkill = 7;
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    // The second entry belongs to a different skill and has to keep its 3 uses, which shows that
    // the right entry is found and not simply all of them lowered.
    a.limitedSkillUses = {{countedSkill, 3}, {countedSkill + 1, 3}};
    a.setMp(10);
    battle->start(&a, {&t}, &noSupport, countedSkill, {.noCounter = true});
    EXPECT_EQ(a.limitedSkillUses[0].usesLeft, 2);
    EXPECT_EQ(a.limitedSkillUses[1].usesLeft, 3);
    EXPECT_EQ(a.mp, 10);
}

// A sequence costs the striker the skill's MP with its cost abilities; a
// skill, not the normal attack, ends UseMPExtOnce.
TEST_F(ExchangeRulesTest, ASequenceCostsTheSkillsMp) {
    // The skill costs 8, so 20 MP become 12. UseMPExt 50 raises the cost by half to 12 and leaves
    // 8. The normal attack costs nothing and also leaves UseMPExtOnce in place.
    constexpr int lightSkill = 1;  // 8 MP
    struct Case {
        const char* name;
        int skill;
        bool costUp, once;
        int mpLeft;
        bool onceLeft;
    } cases[] = {{"skill", lightSkill, false, false, 12, false},
                 {"UseMPExt", lightSkill, true, false, 8, false},
                 {"UseMPExtOnce, skill", lightSkill, false, true, 12, false},
                 {"UseMPExtOnce, normal attack", -1, false, true, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        a.setMp(20);
        if (c.costUp) setAbility(a, "UseMPExt", 50);
        if (c.once) a.addState(stateIds["UseMPExtOnce"], 2, 0);
        battle->start(&a, {&t}, &noSupport, c.skill, {.noCounter = true});
        EXPECT_EQ(a.mp, c.mpLeft);
        EXPECT_EQ(turnsOf(a, "UseMPExtOnce") != 0, c.onceLeft);
        // The cost is taken by start itself, so the exchange is not played; it is stopped to let
        // the next case begin a new one.
        battle->stop();
    }
}

// The target strikes first only within its reach (the counter skill's, else
// its weapon's), without NoSensei on either side and without a partner.
TEST_F(ExchangeRulesTest, APreemptiveAnswerUsesTheCounterSkillsOwnReach) {
    // A static local needs no capture, so the captureless RevFirst lambda can use it as an index.
    static constexpr int farSkill = 9;  // reach 2..4
    constexpr int bow = 2;              // reach 2..3
    struct Case {
        // The striker stands at x = 5, so tx gives the distance: 6 is 1, 7 is 2, 9 is 4 and 10 is
        // 5. A reach of 2 to 4 therefore includes 7 and 9 and excludes 6 and 10.
        const char* name;
        int tx;
        int counterSkill;
        bool first;
        std::function<void(CChara& a, CChara& t, FightSupport& support)> arrange;
    };
    // The First state is the reason to strike first. The other arrangements build on it and then
    // change one thing, so a refusal can be put down to that change.
    auto firstState = [](CChara&, CChara& t, FightSupport&) { t.addState(stateIds["First"], 2, 0); };
    auto withBow = [firstState](CChara& a, CChara& t, FightSupport& support) {
        firstState(a, t, support);
        t.weapon = ItemObject(bow, 0, 0, 0, 0, false);
    };
    auto noSensei = [firstState](bool onTarget) {
        // Captures by value, because the returned lambda is called long after noSensei has
        // returned and its parameter is gone.
        return [firstState, onTarget](CChara& a, CChara& t, FightSupport& support) {
            firstState(a, t, support);
            setAbility(onTarget ? t : a, "NoSensei", 1);
        };
    };
    // Declared before the table because the "with a partner" row captures it by reference. The
    // loop fills it for each case, which must happen before arrange runs.
    CChara* partner = nullptr;
    const Case cases[] = {
        {"skill, too near", 6, farSkill, false, firstState},
        {"skill, nearest", 7, farSkill, true, firstState},
        {"skill, farthest", 9, farSkill, true, firstState},
        {"skill, too far", 10, farSkill, false, firstState},
        {"bow, too near", 6, -1, false, withBow},
        {"bow, in reach", 7, -1, true, withBow},
        {"RevFirst", 7, farSkill, true,
         [](CChara&, CChara&, FightSupport&) {
             skillEffectRecords()[farSkill] = {{code("RevFirst"), {}}};
         }},
        {"without a reason", 7, farSkill, false, nullptr},
        {"without a reason, third-party striker on the left", 7, farSkill, false,
         [](CChara& a, CChara&, FightSupport&) { a.side = 2; }},
        {"NoSensei on the target", 7, farSkill, false, noSensei(true)},
        {"NoSensei on the striker", 7, farSkill, false, noSensei(false)},
        {"with a partner", 7, farSkill, false,
         [&](CChara& a, CChara& t, FightSupport& support) {
             firstState(a, t, support);
             support.partner = partner;
         }},
        // The First ability by HP; ForceHPMax counts the HP as full.
        {"First at its share of HP", 7, farSkill, true,
         [](CChara&, CChara& t, FightSupport&) {
             setAbility(t, "First", 50);
             t.setHp(t.maxHp() / 2);
         }},
        {"First at its share of HP, ForceHPMax", 7, farSkill, false,
         [](CChara&, CChara& t, FightSupport&) {
             setAbility(t, "First", 50);
             setAbility(t, "ForceHPMax", 1);
             t.setHp(t.maxHp() / 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, c.tx, 5, 1);
        partner = &unit(1, 4, 5, 0);
        FightSupport support;
        if (c.arrange) c.arrange(a, t, support);
        // noCounter is left unset, because the target must be able to answer for a pre-emptive
        // strike to be possible.
        battle->start(&a, {&t}, &support, -1, {.counterSkill = c.counterSkill});
        // Index 1 means that the target opens the fight, 0 the unit passed to start. For the bow
        // rows the counter skill is -1, the same as the striker's normal attack, so there this
        // check alone tells who strikes first.
        EXPECT_EQ(battle->attackerIndex, c.first ? 1 : 0);
        EXPECT_EQ(battle->skill, c.first ? c.counterSkill : -1);
        battle->stop();
        skillEffectRecords()[farSkill].clear();
        scene.units.clear();
        war.all.clear();
    }
}

TEST_F(ExchangeRulesTest, StateClearAtTheStartOfAStrike) {
    struct Case {
        const char* ability;
        int skill;
        bool strikerKeeps, targetKeeps;
        bool onPartner = false;  // the ability is the coupling partner's
    } cases[] = {{"StateClear", -1, false, false},
                 {"StateEnemyClear", -1, true, false},
                 {"StateClear", 40, true, true},  // a heal clears nothing
                 {"StateClear", 43, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ability << (c.onPartner ? " of the partner" : ""));
        CChara& a = unit(0, 5, 5, 0);
        // The heal, skill 40, is aimed at a unit of the striker's own side; the other rows strike
        // an enemy.
        CChara& t = unit(1, 6, 5, c.skill == 40 ? 0 : 1);
        CChara& partner = unit(1, 4, 5, 0);
        setAbility(c.onPartner ? partner : a, c.ability, 1);
        // One state on each side of the fight shows whom the clearing reaches: StateClear takes
        // both, StateEnemyClear only the target's. They are read directly after start, before any
        // hit, so the clearing is part of starting the strike.
        a.addState(stateIds["AtkUp"], 2, 5);
        t.addState(stateIds["DefDown"], 2, 5);
        FightSupport support;
        if (c.onPartner) support.partner = &partner;
        battle->start(&a, {&t}, &support, c.skill, {.noCounter = true});
        EXPECT_EQ(turnsOf(a, "AtkUp") != 0, c.strikerKeeps);
        EXPECT_EQ(turnsOf(t, "DefDown") != 0, c.targetKeeps);
        battle->stop();
    }
}

TEST_F(ExchangeRulesTest, ACriticalHitSetsTheStrikersEmotionAndShakesTheScreen) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        Zorel::gameServices().setting("animeOff") = quick ? 1 : 0;
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1);
        a.setEmotion(100);  // a full gauge makes the first strike critical
        // Instead of being left empty by the critical hit, the emotion is expected to stand at 20
        // afterwards.
        setAbility(a, "DoCriEP", 20);
        battle->start(&a, {&t}, &noSupport, -1, {.noCounter = true});
        ASSERT_TRUE(battle->firstCritical);
        for (int i = 0; i < 200 && battle->phase != static_cast<int>(ExchangePhase::Aftermath); ++i) run(1);
        EXPECT_TRUE(battle->critical);
        EXPECT_EQ(a.emotion, 20);
        // The shake is queued as six movement segments and left out when the exchange runs quick.
        // Only their lengths are compared below, not where they move to.
        ASSERT_EQ(battle->shake.queue.size(), quick ? 0u : 6u);
        if (!quick) {
            std::vector<int> frames;
            for (const MoveSegment& segment : battle->shake.queue) frames.push_back(segment.frames);
            EXPECT_EQ(frames, (std::vector<int>{2, 4, 2, 2, 4, 2}));
        }
        run(300);
    }
}

TEST_F(ExchangeRulesTest, ASkillWithoutTargetsWaitsAndEnds) {
    CChara& a = unit(0, 5, 5, 0);
    // The empty target list must not stall the exchange: fight still requires the end call, and
    // the wait effect takes the place of a strike.
    fight(a, {}, attackSkill);
    EXPECT_TRUE(started(war, "Wait30"));
    EXPECT_EQ(battle->damage, 0);
}

TEST_F(ExchangeRulesTest, KillsOfSeveralEnemies) {
    struct Case {
        const char* name;
        bool strikerFalls;
    } cases[] = {{"the strike moves on to the next target", false}, {"a fallen striker ends the fight", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war = RecordingWar();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t1 = unit(1, 6, 5, 1, 1);
        CChara& t2 = unit(1, 5, 6, 1, 1);
        // The striker falls by its first hit. The first target is already dead and counted as a
        // kill by then, but the second is never struck, although 1 HP would have made it an easy
        // kill, and no "win" voice is played.
        if (c.strikerFalls) setAbility(a, "Surcide", 1);
        fight(a, {&t1, &t2}, sweepSkill);
        EXPECT_TRUE(t1.isDead());
        EXPECT_EQ(t2.isDead(), !c.strikerFalls);
        EXPECT_EQ(a.isDead(), c.strikerFalls);
        EXPECT_EQ(a.getKillCount(), c.strikerFalls ? 1 : 2);
        bool cheered = std::count(war.voices.begin(), war.voices.end(), "win") > 0;
        EXPECT_EQ(cheered, !c.strikerFalls);
    }
}

TEST_F(ExchangeRulesTest, AQuickAssistHopsTowardTheTarget) {
    Zorel::gameServices().setting("animeOff") = 1;
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(1, 6, 5, 1);
    CChara& helper = unit(1, 6, 6, 0);  // below the target: hops up
    FightSupport support;
    support.assist = &helper;
    int hp = t.hp;
    fight(a, {&t}, -1, support);
    EXPECT_TRUE(battle->assistDone);
    // Kind 1 is the same hop the striker makes in a quick exchange, and direction 3 is up, from
    // (6,6) to the target on (6,5).
    EXPECT_EQ(helper.mapMotionKind, 1);
    EXPECT_EQ(helper.mapMotionDir, 3);
    EXPECT_LT(t.hp, hp);
}

// Without a cut-in the skill's voices play at the strike: the striker's
// "voice", the partner's "voice2"; "EX" plays two fixed voices instead. A
// partner whose skill has no "voice2" is asked for no voice, neither at the
// strike nor at a cut-in's opening.
TEST_F(ExchangeRulesTest, SkillVoicesAtTheStrike) {
    // Reads war at each call, so after war is replaced the counts start again from zero.
    auto count = [this](const char* name) { return std::count(war.voices.begin(), war.voices.end(), name); };
    CChara& a = unit(0, 5, 5, 0);
    // Enough HP to stand through all four fights of this test, which reuse the same three units.
    CChara& t = unit(1, 6, 5, 1, 50000);
    CChara& partner = unit(1, 4, 5, 0);
    FightSupport support;
    support.partner = &partner;
    fight(a, {&t}, castSkill, support);
    EXPECT_EQ(battle->cutinType, 0);
    EXPECT_EQ(count("skill1"), 1);
    EXPECT_EQ(count("skill2"), 1);
    EXPECT_EQ(std::count(war.effects.begin(), war.effects.end(), "Magic"), 2) << "the partner casts too";

    constexpr int flurrySkill = 22;  // "voice" skill1, no "voice2", cut-in kind 2
    for (int cutinOff : {1, 0}) {
        SCOPED_TRACE(cutinOff ? "without the cut-in" : "with the cut-in");
        war = RecordingWar();
        // Set before the fight, as the cut-in is chosen from it: with cutinOff at 1 the type stays
        // 0, otherwise it is the skill's own kind, 2.
        Zorel::gameServices().setting("cutinOff") = cutinOff;
        fight(a, {&t}, flurrySkill, support);
        EXPECT_EQ(battle->cutinType, cutinOff ? 0 : 2);
        EXPECT_GE(count("skill1"), 1) << "the striker's voice";
        EXPECT_EQ(count(""), 0) << "a voice without a name was asked for";
    }

    war = RecordingWar();
    // No support is passed, so the two fixed voices both come from the striker's skill. The name
    // "EX" itself is only a marker and must not be requested as a voice.
    fight(a, {&t}, sweepSkill);
    EXPECT_EQ(count("other"), 1);
    EXPECT_EQ(count("skill4"), 1);
    EXPECT_EQ(count("EX"), 0);
}

// The deferred effects run when an enemy target falls, but are dropped when
// the last target to fall is a player or third-side unit.
TEST_F(ExchangeRulesTest, DeferredEffectsAreDroppedWhenTheLastPlayerTargetFalls) {
    struct Case {
        const char* name;
        int strikerSide, targetSide;
        bool run;
    } cases[] = {{"enemy target", 0, 1, true}, {"player target", 1, 0, false}, {"third-side target", 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war = RecordingWar();
        CChara& a = unit(0, 5, 5, c.strikerSide);
        CChara& t = unit(1, 6, 5, c.targetSide, 1);
        // RepeatTurn serves as the probe: its request to the war shows whether the deferred
        // effects ran at all. The target has 1 HP, so it falls in each row.
        skillEffectRecords()[attackSkill] = {{code("RepeatTurn"), {}}};
        fight(a, {&t}, attackSkill);
        ASSERT_TRUE(t.isDead());
        EXPECT_EQ(war.repeatTurnRequests, c.run ? 1 : 0);
        EXPECT_EQ(war.fallen.size(), c.targetSide == 0 ? 1u : 0u);
    }
}

TEST_F(ExchangeRulesTest, AnEnemyStrikeMovesOnThroughFallenPlayerUnits) {
    CChara& e = unit(1, 5, 5, 1);
    CChara& p1 = unit(0, 6, 5, 0, 1);
    // The second target is on the third side, so it counts as a fall and as a kill for the striker
    // but does not appear in war.fallen. That both are dead shows that the first fall does not end
    // the strike.
    CChara& p2 = unit(0, 5, 6, 2, 1);
    fight(e, {&p1, &p2}, sweepSkill);
    EXPECT_TRUE(p1.isDead());
    EXPECT_TRUE(p2.isDead());
    EXPECT_EQ(war.fallen, (std::vector<CChara*>{&p1}));  // only the player side is recorded
    EXPECT_EQ(e.getKillCount(), 2);
}

}  // namespace
