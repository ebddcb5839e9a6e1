// One exchange from its start to the war map's onBattleEnd: the slots, the
// timing of the phases, quick display, counters and the end of the fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fight_fixture.h"

namespace {

int phaseOf(const CBattle& b) { return b.phase; }
// CBattle keeps its phase as a plain int, so the enum value is cast once here and the tests
// compare ints.
constexpr int closing = static_cast<int>(ExchangePhase::Closing);

// Pins the normal timeline frame by frame: the hit lands on frame 61, the closing phase begins on
// frame 121, and onBattleEnd comes on frame 152. Other tests below reuse these numbers, so a
// change in timing shows here first.
TEST_F(FightTest, AnExchangeHitsAfterTheOpeningAndEndsOnceAfterItsCountdown) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    FightSupport none;
    // With noCounter the target may not answer, so the exchange is a single strike and the frame
    // counts below hold.
    battle->start(&a, {&t}, &none, -1, {.noCounter = true});
    EXPECT_EQ(battle->fighters[0], &a);
    EXPECT_EQ(battle->fighters[1], &t);
    EXPECT_FALSE(battle->quick);
    EXPECT_TRUE(battle->active);
    // start already places the two fighters beyond the left and right side, at one height, before
    // a frame has run.
    EXPECT_EQ(a.battler->x, -80.0f);
    EXPECT_EQ(t.battler->x, 1360.0f);
    EXPECT_EQ(a.battler->y, 480.0f);
    EXPECT_EQ(t.battler->y, 480.0f);

    // Read after start, so the checks below compare against the HP with which the fight itself
    // begins.
    int hp = t.hp;
    run(60);
    EXPECT_EQ(t.hp, hp) << "no hit during the opening";
    run(1);
    EXPECT_GT(battle->damage, 0);
    EXPECT_EQ(t.hp, hp - battle->damage);
    // The hit frame counts as the first of the 60 frames that follow it: 61 + 59 = 120 is still
    // short of closing, and one more frame enters it.
    run(59);
    EXPECT_NE(phaseOf(*battle), closing);
    run(1);
    EXPECT_EQ(phaseOf(*battle), closing);
    EXPECT_FALSE(battle->active);
    EXPECT_TRUE(battle->targets.empty());
    // Closing drops the targets and the active flag at once, but the report waits for this
    // countdown: after 30 more frames nothing has been sent, and the 31st sends it.
    EXPECT_EQ(battle->endTimer, 31);
    run(30);
    EXPECT_TRUE(war.ends.empty());
    run(1);
    ASSERT_EQ(war.ends.size(), 1u);
    // The reported flag is false for a fully shown fight; the quick display test below expects
    // true.
    EXPECT_FALSE(war.ends[0]);
    run(100);
    EXPECT_EQ(war.ends.size(), 1u) << "the end is reported once";
}

// Each case turns on quick display for a different reason: the skill, the setting, or a character
// on either side. The timeline must then be the same for all of them: hit on frame 33, end on
// frame 63.
TEST_F(FightTest, QuickDisplayStartsLateAndEndsAfterOneFrame) {
    constexpr int noAnime = 5;  // a character with chara.csv "noanime"
    struct Case {
        const char* name;
        int skill;
        const char* setting;
        int strikerChara = 0;
        int targetChara = 0;
        int strikerSide = 0;  // an enemy striker stands in slot 1
    };
    const Case cases[] = {{"skill 601", 601, nullptr},
                          {"heal", 40, nullptr},
                          {"support", 20, nullptr},
                          {"animeOff", -1, "animeOff"},
                          {"noanime target", -1, nullptr, 0, noAnime},
                          {"noanime striker", -1, nullptr, noAnime, 0},
                          {"noanime enemy striker", -1, nullptr, noAnime, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // battle and war live for the whole test, so the list is emptied for each case; otherwise
        // the size checks below would count earlier fights.
        war.ends.clear();
        if (c.setting) Zorel::gameServices().setting(c.setting) = 1;
        CChara& a = unit(c.strikerChara, 5, 5, c.strikerSide);
        // The target takes the opposite side, 1 - 0 = 1 or 1 - 1 = 0, so the enemy striker case
        // faces a player unit.
        CChara& t = unit(c.targetChara, 6, 5, 1 - c.strikerSide);
        FightSupport none;
        battle->start(&a, {&t}, &none, c.skill, {.noCounter = true});
        EXPECT_TRUE(battle->quick);
        // Quick display skips the opening by starting the frame count at 28. After the 33 frames
        // run below it stands at 28 + 33 = 61, the count at which a normal fight hits too.
        EXPECT_EQ(battle->sequenceFrames, 28);
        // The log is emptied and switched on just for these frames and the explicit draw, so an
        // entry in it can come only from the fight.
        platform::testing::ClearDrawLog();
        platform::testing::EnableDrawLog(true);
        run(33);
        battle->draw();
        platform::testing::EnableDrawLog(false);
        EXPECT_TRUE(platform::testing::DrawLog().empty()) << "the fight scene is not drawn in quick display";
        EXPECT_EQ(battle->phase, static_cast<int>(ExchangePhase::Aftermath));
        EXPECT_EQ(battle->waitTimer, 29) << "30 frames after the hit";
        // After 29 frames the wait has run down but the fight is still open. The next frame enters
        // closing and reports the end at once, because endTimer is 0 here instead of 31.
        run(29);
        EXPECT_TRUE(war.ends.empty());
        run(1);
        EXPECT_EQ(battle->phase, closing);
        EXPECT_EQ(battle->endTimer, 0);
        ASSERT_EQ(war.ends.size(), 1u);
        EXPECT_TRUE(war.ends[0]);
        run(10);
        EXPECT_EQ(war.ends.size(), 1u);
        // Settings are shared by the cases, so animeOff goes back to 0; left at 1 it would force
        // quick display in the cases after it and hide their own reason for it.
        Zorel::gameServices().setting("animeOff") = 0;
    }
}

// Follows an exchange through strike and counter. The counter reuses the same fight:
// sequenceFrames starts again, while totalFrames runs on, and the roles change through
// attackerIndex.
TEST_F(FightTest, ATargetInReachAnswersOnceAndTheCounterNeverCounters) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    FightSupport none;
    war.companionTrack = true;
    battle->start(&a, {&t}, &none, -1, {});
    // On frame 121, where an unanswered fight would close, the phase becomes CounterStart instead.
    // Its wait reads 29 because the frame that set it has already counted, so 30 more frames bring
    // the counter itself.
    run(121);
    ASSERT_EQ(battle->phase, static_cast<int>(ExchangePhase::CounterStart));
    EXPECT_EQ(battle->counterBannerTimer, 59);
    EXPECT_EQ(battle->waitTimer, 29);
    int total = battle->totalFrames;
    float x = a.battler->x;
    run(30);
    EXPECT_TRUE(battle->isCounter);
    EXPECT_EQ(battle->attackerIndex, 1);
    EXPECT_EQ(battle->totalFrames, total + 30) << "a counter keeps the exchange's frame count";
    // The counter's sequence is at 1 here, so the 60 frames run below bring it to 61, the same hit
    // frame as for the first strike.
    EXPECT_EQ(battle->sequenceFrames, 1);
    EXPECT_NE(a.battler->x, -80.0f) << "no entry walk for a counter";
    (void)x;
    int hp = a.hp;
    run(60);
    EXPECT_LT(a.hp, hp) << "the counter hits";
    run(60);
    EXPECT_EQ(battle->phase, closing) << "and is not answered";
    // Forty frames cover the 31 of the closing countdown, and the size check also proves that
    // strike and counter together give one report.
    run(40);
    EXPECT_EQ(war.ends.size(), 1u);
    EXPECT_EQ(war.crossFades, 1) << "the companion track at the exchange's start, not at the counter";
}

// A skill that reaches the whole map (range 99) on fast forward waits one
// frame after its hit instead of the usual wait.
TEST_F(FightTest, AFarReachingSkillOnFastForwardWaitsOneFrameAfterTheHit) {
    struct Case {
        int skill;  // 17 reaches 99, 18 reaches 98
        bool fastForward;
        int waitAfterTheHit;
    } cases[] = {{17, true, 0}, {17, false, 59}, {18, true, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skill << (c.fastForward ? ", fast forward" : ""));
        war.fastForward = c.fastForward;
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(0, 6, 5, 1);
        FightSupport none;
        battle->start(&a, {&t}, &none, c.skill, {.noCounter = true});
        // Stepping until the phase changes avoids relying on the hit frame of these skills, and it
        // stops on the very frame that set the wait. The limit of 300 keeps a fight that never
        // hits from hanging the test.
        for (int i = 0; i < 300 && battle->phase != static_cast<int>(ExchangePhase::Aftermath); ++i) run(1);
        ASSERT_EQ(battle->phase, static_cast<int>(ExchangePhase::Aftermath));
        // The frame that sets the wait also counts it down, so a wait of 1 reads 0 and the usual
        // 60 reads 59. Both the range of 99 and fast forward are needed: either one alone keeps
        // 59.
        EXPECT_EQ(battle->waitTimer, c.waitAfterTheHit);
        // Lets the exchange run out before the next case starts another on the same battle.
        run(400);
    }
}

TEST_F(FightTest, NoCounterOutOfReachOrWhenDeclined) {
    struct Case {
        const char* name;
        int targetX;
        bool noCounter;
        bool answers;
        std::function<void(CChara& a, CChara& t, FightSupport& support)> arrange = nullptr;
    };
    // NoRev: no answer to a striker at or below that share of its HP.
    auto noRevAt = [](int extra) {
        return [extra](CChara& a, CChara&, FightSupport&) {
            setAbility(a, "NoRev", 50);
            a.setHp(a.maxHp() / 2 + extra);
        };
    };
    const Case cases[] = {
        {"in reach", 6, false, true},
        {"out of reach", 8, false, false},
        {"declined", 6, true, false},
        {"NoRev at its share", 6, false, false, noRevAt(0)},
        {"NoRev above its share", 6, false, true, noRevAt(1)},
        {"a target of the striker's side", 6, false, false, [](CChara&, CChara& t, FightSupport&) { t.side = 0; }},
        {"with a coupling partner", 6, false, false,
         [this](CChara&, CChara&, FightSupport& support) { support.partner = &unit(0, 4, 5, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war.ends.clear();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(0, c.targetX, 5, 1);
        FightSupport support;
        // Runs before start, since start receives the support and the units in the state this
        // leaves them. The HP is read afterwards, because the NoRev cases change it here.
        if (c.arrange) c.arrange(a, t, support);
        int hp = a.hp;
        battle->start(&a, {&t}, &support, -1, {.noCounter = c.noCounter});
        bool answered = false;
        // CounterStart lasts only some frames, so the phase is sampled after every single frame
        // and remembered. The loop goes on to the reported end, by which time a counter must also
        // have hit.
        for (int i = 0; i < 600 && war.ends.empty(); ++i) {
            run(1);
            answered = answered || battle->phase == static_cast<int>(ExchangePhase::CounterStart);
        }
        EXPECT_EQ(war.ends.size(), 1u);
        EXPECT_EQ(answered, c.answers);
        // Checks the effect besides the phase: the striker loses HP exactly in the cases where an
        // answer is expected.
        EXPECT_EQ(a.hp < hp, c.answers) << "the striker's HP";
    }
}

// The swap is decided inside start, since no frame is run. The slots stay with their units;
// attackerIndex 1 makes the target strike, and the assist slot 4 is emptied although a helper was
// given.
TEST_F(FightTest, ATargetWithFirstStrikesFirstAndDropsTheAssist) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    CChara& helper = unit(1, 4, 5, 0);
    t.setHp(t.maxHp());
    setAbility(t, "First", 100);
    FightSupport support;
    support.assist = &helper;
    battle->start(&a, {&t}, &support, -1, {});
    EXPECT_EQ(battle->attackerIndex, 1);
    EXPECT_EQ(battle->fighters[4], nullptr);
}

// Looks only at what start decides, so no frames are run. Emotion 100 makes the strike critical
// and 99 does not, while NoCri on the striker or NoRevCri on the target prevents it even at 100.
TEST_F(FightTest, StartPicksTheCutinKind) {
    struct Case {
        int chara;
        int emotion;
        int cutinOff;
        int kind;
        const char* ability = nullptr;  // NoCri of the striker or NoRevCri of the target
        bool critical = true;
    };
    const Case cases[] = {{0, 100, 0, 1},
                          {84, 0, 0, 6, nullptr, false},
                          {84, 100, 1, 0},
                          {0, 0, 0, 0, nullptr, false},
                          {0, 99, 0, 0, nullptr, false},
                          {0, 100, 0, 0, "NoCri", false},
                          {0, 100, 0, 0, "NoRevCri", false},
                          // A "cutinOff" other than 0 and 1 keeps the skill's own kind.
                          {0, 100, 2, 0},
                          {84, 0, 2, 0, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chara << " " << c.emotion << " " << c.cutinOff << " "
                                        << (c.ability ? c.ability : ""));
        Zorel::gameServices().setting("cutinOff") = c.cutinOff;
        CChara& a = unit(c.chara, 5, 5, 0);
        CChara& t = unit(0, 6, 5, 1);
        a.setEmotion(c.emotion);
        if (c.ability) setAbility(std::string(c.ability) == "NoCri" ? a : t, c.ability, 1);
        FightSupport none;
        battle->start(&a, {&t}, &none, -1, {.noCounter = true});
        EXPECT_EQ(battle->cutinType, c.kind);
        EXPECT_EQ(battle->firstCritical, c.critical);
        // The trail follows the critical hit and not the cut-in: character 84 with emotion 100 and
        // cutinOff 1 has kind 0 but still shows the trail.
        EXPECT_EQ(a.battler->trailOn, c.critical);
    }
}

// A cut-in holds the approach for its kind's wait; the cut-in voice and the
// skill's voice come at their kind's delays.
TEST_F(FightTest, CutinWaitsAndVoiceDelays) {
    struct Case {
        const char* name;
        int skill;  // 11 plain, 19 / 21 / 22 with cut-in kind 4 / 5 / 2, voice gap 12
        int emotion;
        int kind;
        int wait;
        std::vector<std::pair<std::string, int>> voices;
    };
    const Case cases[] = {
        {"critical", 11, 100, 1, 128, {{"cutin", 30}, {"EX", 158}}},
        {"kind 2", 22, 0, 2, 128, {{"skill1", 45}}},
        {"kind 4", 19, 0, 4, 160, {{"skill1", 42}}},
        {"kind 5", 21, 0, 5, 370, {{"skill1", 0}}},
        {"none: the approach goes on at once", 11, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(0, 6, 5, 1);
        a.setEmotion(c.emotion);
        FightSupport none;
        battle->start(&a, {&t}, &none, c.skill, {.noCounter = true});
        ASSERT_EQ(battle->cutinType, c.kind);
        // Voices requested by start are dropped here, so the comparison below sees just those of
        // the frames that lead out of the opening.
        war.voices.clear();
        war.voiceDelays.clear();
        // Stops on the first frame outside the opening, where the wait has just been set: a wait
        // of 128 must read 127 there.
        for (int i = 0; i < 100 && battle->phase == static_cast<int>(ExchangePhase::Opening); ++i) run(1);
        ASSERT_NE(battle->phase, static_cast<int>(ExchangePhase::Opening));
        if (c.kind != 0) {
            ASSERT_EQ(battle->phase, static_cast<int>(ExchangePhase::Approach));
            EXPECT_EQ(battle->waitTimer, c.wait - 1) << "the frame that set it counts";
            std::vector<std::pair<std::string, int>> voices;
            // Names and delays are kept in two lists in step, so they are paired by index.
            // Comparing whole vectors also checks the order and that no further voice was
            // requested.
            for (size_t i = 0; i < war.voices.size(); ++i)
                voices.emplace_back(war.voices[i].c_str(), war.voiceDelays[i]);
            EXPECT_EQ(voices, c.voices);
        }
        // The fight is left in the middle of its approach, so it is stopped before the next case
        // starts a new one.
        battle->stop();
    }
}

TEST_F(FightTest, StateCopyTakesEveryStateSlotUpTo191) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    setAbility(a, "StateCopy", 1);
    // A slot holds the value first and the turns left second. Writing the slots directly bypasses
    // addState, so the copy starts from exactly these numbers.
    t.states[191] = {7, 3};
    t.states[190] = {4, 1};  // one turn left is copied too
    // This unit receives the same state through addState, with turns 3 and value 7, and serves as
    // the expected result. The test thus needs no fixed number for the turns that addState stores;
    // the check for more than 0 rules out two empty slots comparing equal.
    CChara& given = unit(0, 9, 9, 0);
    given.addState(191, 3, 7);
    ASSERT_GT(given.stateTurns(191), 0);
    FightSupport none;
    battle->start(&a, {&t}, &none, -1, {.noCounter = true});
    EXPECT_EQ(a.stateTurns(191), given.stateTurns(191));
    EXPECT_EQ(a.stateValue(191), given.stateValue(191));
    EXPECT_EQ(a.stateValue(190), 4);
    EXPECT_NE(a.stateTurns(190), 0);
}

// A player unit's normal attack from two cells or more uses the long motion.
TEST_F(FightTest, LongMotionByDistanceAndSide) {
    struct Case {
        int side, tx, skill;
        bool longMotion;
    } cases[] = {{0, 6, -1, false}, {0, 7, -1, true}, {1, 7, -1, false}, {2, 7, -1, false}, {0, 7, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.tx << " skill " << c.skill);
        CChara& a = unit(0, 5, 5, c.side);
        CChara& t = unit(0, c.tx, 5, c.side == 1 ? 0 : 1);
        EXPECT_EQ(CBattle::usesLongMotion(&a, &t, c.skill), c.longMotion);
    }
}

// At the end of a fight each living side unit gains emotion by its luck,
// scaled by EPExt (and IsTerrorEPExt, which also lets a terrified unit gain).
TEST_F(FightTest, EmotionAtTheEndOfAFight) {
    struct Case {
        const char* name;
        int skill;
        std::function<void(CChara& a, CChara& t)> arrange;
        double strikerFactor, targetFactor;  // 0: no gain
    };
    auto striker = [](const char* ability, int value) {
        return [ability, value](CChara& a, CChara&) { setAbility(a, ability, value); };
    };
    const Case cases[] = {
        {"plain", -1, nullptr, 1.0, 1.0},
        {"NoEmotion on the right", -1, [](CChara&, CChara& t) { setAbility(t, "NoEmotion", 1); }, 0, 0},
        {"support", 20, nullptr, 0, 0},
        {"fallen target", -1, [](CChara&, CChara& t) { t.setHp(1); }, 1.0, 0},
        {"StopEmotion", -1, [](CChara& a, CChara&) { a.addState(stateIds["StopEmotion"], 2, 0); }, 0, 1.0},
        {"Terror", -1, [](CChara& a, CChara&) { a.addState(stateIds["Terror"], 2, 0); }, 0, 1.0},
        {"Terror with IsTerrorEPExt", -1,
         [](CChara& a, CChara&) {
             a.addState(stateIds["Terror"], 2, 0);
             setAbility(a, "IsTerrorEPExt", 50);
         },
         1.5, 1.0},
        {"EPExt", -1, striker("EPExt", 100), 2.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war.ends.clear();
        CChara& a = unit(0, 5, 5, 0);
        // Skill 20 is a support skill, so its target stands on the striker's own side; the other
        // cases need an enemy.
        CChara& t = unit(1, 6, 5, c.skill == 20 ? 0 : 1);
        a.turnStartPending = t.turnStartPending = false;
        if (c.arrange) c.arrange(a, t);
        FightSupport none;
        battle->start(&a, {&t}, &none, c.skill, {.noCounter = true});
        run(400);
        ASSERT_EQ(war.ends.size(), 1u);
        // The gain is cut to a whole number: luck 15 at factor 1.5 gives 22.5 and so 22. Comparing
        // the total with the gain relies on both units entering the fight with no emotion.
        EXPECT_EQ(a.emotion, static_cast<int>(a.lukTotal() * c.strikerFactor));
        EXPECT_EQ(t.emotion, static_cast<int>(t.lukTotal() * c.targetFactor));
    }
}

TEST_F(FightTest, TheRandomGeneratorIsReseededFromTheMillisecondTimer) {
    // The clock is frozen only while the battle is constructed, which makes the seed known; real
    // time returns before the checks.
    platform::testing::SetTimeMs(12345);
    CBattle fresh(&war);
    platform::testing::UseRealTime();
    uint32_t w = 12345;
    std::array<uint32_t, 4> words{};
    for (uint32_t k = 1; k <= 4; ++k) {
        // Each word is built from the one before, with unsigned arithmetic wrapping at 32 bits.
        // For 12345 the shift gives 0, so the first word is 1812433253 * 12345 + 1, which wraps to
        // 2003863422. The constructor must leave the generator unused after seeding, or the four
        // words would no longer match.
        w = 1812433253u * (w ^ (w >> 30)) + k;
        words[k - 1] = w;
    }
    EXPECT_EQ(fresh.random.x, words[0]);
    EXPECT_EQ(fresh.random.y, words[1]);
    EXPECT_EQ(fresh.random.z, words[2]);
    EXPECT_EQ(fresh.random.w, words[3]);
}

TEST_F(FightTest, RewardDrawsElevenToFifteenGiveItemZero) {
    // Indices 0 to 10 hold real items and 11 to 15 hold zero, so 5 of the 16 equally placed
    // entries give item zero.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(fightRewardItems[i] == 0, i >= 11) << i;
    EXPECT_EQ(fightRewardItems[0], 8001);
    EXPECT_EQ(fightRewardItems[10], 8016);
}

// Two fights in a row with the same ally: first a heal, which leaves both emotions at 0, then an
// enemy strike on that ally, which the guard takes in its place.
TEST_F(FightTest, AHealGivesNoEmotionAndTheCouplingCounterUnitStopsItsEmotion) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 0);
    CChara& guard = unit(1, 7, 5, 0);
    FightSupport none;
    battle->start(&a, {&t}, &none, 40, {.noCounter = true});
    run(200);
    ASSERT_EQ(war.ends.size(), 1u);
    EXPECT_EQ(a.emotion, 0);
    EXPECT_EQ(t.emotion, 0);

    war.ends.clear();
    FightSupport support;
    support.couplingCounter = &guard;
    CChara& e = unit(0, 9, 5, 1);
    battle->start(&e, {&a}, &support, -1, {.noCounter = true});
    run(300);
    ASSERT_EQ(war.ends.size(), 1u);
    EXPECT_EQ(battle->damage, 0) << "the coupling counter takes the strike";
    int stop = stateIds["StopEmotion"];
    CChara& given = unit(1, 9, 9, 0);
    // The expected turns come from a unit given StopEmotion through addState, so the guard is
    // compared with what that call really stores. The check for more than 0 makes sure the state
    // is there at all.
    given.addState(stop, 3, -65536);
    EXPECT_EQ(guard.stateTurns(stop), given.stateTurns(stop));
    EXPECT_GT(guard.stateTurns(stop), 0);
}

// The striker hits on frame 61, the assist is swinging on frame 120 and lands on frame 121, where
// a fight without an assist would close.
TEST_F(FightTest, TheAssistStrikesOnceWithSkill1000) {
    CChara& a = unit(0, 5, 5, 0);
    CChara& t = unit(0, 6, 5, 1);
    CChara& helper = unit(1, 4, 5, 0);
    FightSupport support;
    support.assist = &helper;
    battle->start(&a, {&t}, &support, -1, {.noCounter = true});
    int hp = t.hp;
    run(61);
    int afterFirst = t.hp;
    EXPECT_LT(afterFirst, hp);
    run(59);
    // assistDone is set while the swing is still running, before its hit, so it marks the assist
    // as used and not as landed.
    EXPECT_TRUE(battle->assistDone);
    EXPECT_EQ(battle->phase, static_cast<int>(ExchangePhase::AssistSwing));
    EXPECT_EQ(t.hp, afterFirst);
    run(1);
    EXPECT_EQ(battle->phase, static_cast<int>(ExchangePhase::Aftermath)) << "the assist's hit";
    EXPECT_EQ(battle->waitTimer, 59);
    // These 59 frames bring the fight to frame 180, the stretch after which the first hit led into
    // the assist; the phase must still be Aftermath this time.
    run(59);
    EXPECT_EQ(battle->phase, static_cast<int>(ExchangePhase::Aftermath)) << "no second assist";
    run(300);
    EXPECT_EQ(war.ends.size(), 1u);
}

TEST_F(FightTest, AFallenEnemyGivesGrowthOnNormalOnlyAndTheStrikerCheers) {
    // Growth only on the normal difficulty, and never from a guest or a NoExp unit.
    struct Case {
        int difficulty;
        const char* fallen;
        bool grows;
    } cases[] = {{0, "plain", true}, {1, "plain", false}, {0, "a guest", false}, {0, "NoExp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difficulty << ", " << c.fallen);
        war.difficultyValue = c.difficulty;
        war.voices.clear();
        war.ends.clear();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1, 1);
        t.guest = std::string(c.fallen) == "a guest";
        if (std::string(c.fallen) == "NoExp") setAbility(t, "NoExp", 1);
        // Growth points and kills are compared with their values before the fight, so the checks
        // do not depend on what the character starts with.
        std::array<int, 8> before = a.growthPoints;
        int kills = a.getKillCount();
        FightSupport none;
        battle->start(&a, {&t}, &none, -1, {});
        // Counters are allowed here, yet 200 frames suffice: an unanswered fight reports on frame
        // 152, while a counter would not even hit before frame 211. The single report below
        // therefore also shows that a fallen target does not answer.
        run(200);
        ASSERT_TRUE(t.isDead());
        EXPECT_EQ(a.getKillCount(), kills + 1);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(a.growthPoints[static_cast<size_t>(k)] - before[static_cast<size_t>(k)], c.grows ? k + 1 : 0)
                << k;
        EXPECT_NE(std::find(war.voices.begin(), war.voices.end(), "lose1"), war.voices.end());
        EXPECT_NE(std::find(war.voices.begin(), war.voices.end(), "win"), war.voices.end());
        EXPECT_EQ(war.ends.size(), 1u);
        EXPECT_EQ(t.battler->blinkTimer, 0) << "blinked out during the wait";
    }
}

// The mirror of the case above: an enemy fells a player unit, and the war map must be told which
// one, exactly once, as well as receive the usual end.
TEST_F(FightTest, AFallenPlayerUnitIsRecordedAndEndsTheFight) {
    CChara& e = unit(1, 5, 5, 1);
    CChara& p = unit(0, 6, 5, 0, 1);
    FightSupport none;
    battle->start(&e, {&p}, &none, -1, {});
    run(200);
    ASSERT_TRUE(p.isDead());
    ASSERT_EQ(war.fallen.size(), 1u);
    EXPECT_EQ(war.fallen[0], &p);
    EXPECT_EQ(war.ends.size(), 1u);
}

// The draw takes one of all sixteen entries: the scene's generator, seeded,
// must give the entry of its next value.
TEST_F(FightTest, KillGetItemDrawsFromTheRewardTable) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        war.items.clear();
        war.effects.clear();
        CChara& a = unit(0, 5, 5, 0);
        CChara& t = unit(1, 6, 5, 1, 1);
        setAbility(a, "KillGetItem", 1);
        FightSupport none;
        battle->start(&a, {&t}, &none, -1, {.noCounter = true});
        // Seeded after start, so numbers drawn during construction or start do not matter. The
        // item draw must then be the first use of the generator, or it would differ from the first
        // value of the separate one below.
        battle->random.seed(seed);
        Zorel::RandomGen expected(seed);
        run(200);
        ASSERT_EQ(war.items.size(), 1u);
        // An index from 11 to 15 expects item 0, so the war map must be handed a zero draw too and
        // not have it skipped.
        EXPECT_EQ(war.items[0], fightRewardItems[static_cast<size_t>(expected.next(0, 15))]);
        EXPECT_NE(std::find(war.effects.begin(), war.effects.end(), "Zunda"), war.effects.end());
    }
}

}  // namespace
