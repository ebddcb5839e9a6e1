/*
 * Runs the AI decision of single units on a bare field and checks what they choose: the action and
 * its target cell, the skill, the walk and the log. The fixture places units and lists them in the
 * scene; decide then captures standard output around the call to think and keeps it for the
 * checks. A decision reports through several channels: the returned AiDecision, the skill
 * reference, the unit's movePath and its flags. The skill is preset to 77, so a decision that
 * never writes it can be told from one that chose the normal attack, -1. Tests with several cases
 * empty the scene list before the owning list.
 */
#include <memory>
#include <string>
#include <vector>

#include "database/name_tables.h"
#include "engine/game_vars.h"
#include "engine/log.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/think_context.h"
#include "units/unit_fixture.h"

namespace {

// A plain 48 x 48 field with units of two test characters: attackers with
// ATK 60 and 80 HP, targets whose DEF decides the damage they take.
class ThinkTest : public UnitTest {
protected:
    static constexpr int attackerChara = 4400;
    static constexpr int targetChara = 4401;
    static constexpr int toughChara = 4402;

    void SetUp() override {
        UnitTest::SetUp();
        for (int chara : {attackerChara, targetChara, toughChara}) {
            CharaData& data = getCharaData(chara);
            data = CharaData();
            // The names appear in the log, which lets a test look for the target by name.
            data.name = chara == attackerChara ? "アタッカー" : "ターゲット";
            data.hp = {80, 0, 0};
            data.mp = {50, 0, 0};
            data.move = 2;
            // Flat growth keeps the stats independent of the level; the three lines after the loop
            // raise only the values that decide the damage.
            for (StatGrowth* g : {&data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link}) *g = {10, 0, 0};
        }
        getCharaData(attackerChara).atk = {60, 0, 0};
        getCharaData(targetChara).def = {40, 0, 0};
        getCharaData(toughChara).def = {50, 0, 0};
        for (int x = 0; x < 48; ++x)
            for (int y = 0; y < 48; ++y) scene.grid.setTile(x, y, 1);
        scene.turn = 1;
    }

    // Units are held through unique_ptr so that the returned reference and the scene's pointer
    // stay valid when the vector grows. Both end with owned.clear(), so a test must not use older
    // references after that. HP is full and the weapon is the same for each unit, which keeps
    // damage predictable.
    CChara& unit(int x, int y, int side, int chara = targetChara) {
        owned.push_back(std::make_unique<CChara>(chara, 1, x, y, side));
        CChara& u = *owned.back();
        u.hp = u.maxHp();
        u.weapon = ItemObject(itemIds["Hanyousouken"], 0, 0, 0, 0, false);
        u.turnStartPending = false;
        scene.units.push_back(&u);
        return u;
    }
    // Alerted with a sight of 99, the unit decides about targets right away; tests of awareness
    // lower both after the call.
    CChara& enemy(int x, int y, const char* mode = "Default") {
        CChara& u = unit(x, y, 1, attackerChara);
        u.aiMode = aiTypeIds[mode];
        u.alerted = true;
        u.sight = 99;
        return u;
    }

    // Runs a decision and keeps its log lines.
    AiDecision decide(CChara& u, int& skill) {
        // Capturing must be ended by GetCapturedStdout before another capture starts, so nothing
        // may return between the two calls.
        testing::internal::CaptureStdout();
        AiDecision result = u.think(skill, scene.units);
        log = testing::internal::GetCapturedStdout();
        return result;
    }
    // Passes skillOut, which keeps its content between calls; a test that checks for an untouched
    // skill has to reset it to 77 first.
    AiDecision decide(CChara& u) { return decide(u, skillOut); }

    // The cell (-1, -1) stands for an empty path, because (0, 0) is a real destination in these
    // tests.
    static GridCell lastPathCell(const CChara& u) { return u.movePath.empty() ? GridCell{-1, -1} : u.movePath.back(); }

    std::vector<std::unique_ptr<CChara>> owned;
    int skillOut = 77;  // what the previous unit left
    std::string log;
};

// --- Valuation ---

TEST_F(ThinkTest, AttackScoresAddRunningDamageRatios) {
    CChara& a = enemy(5, 5);
    CChara& first = unit(6, 5, 0);
    CChara& second = unit(7, 5, 0, toughChara);
    // Fixes the damage the scores below are built on; without these amounts the expected ratios
    // would mean nothing.
    ASSERT_EQ(a.calcDamage(-1, first), 30);
    ASSERT_EQ(a.calcDamage(-1, second), 20);
    first.hp = 60;
    second.hp = 100;

    int skill = -1;
    Think::Context context(a, skill, scene.units);
    Think::ActionPattern one;
    // The score is damage over HP: 30 / 60 = 0.5.
    Think::valueCell(context, -1, SkillKind::Attack, {&first}, one);
    EXPECT_FLOAT_EQ(one.score, 0.5f);
    EXPECT_EQ(one.value, 30);

    // A new pattern is used for each call because valueCell adds to the one it is given. The
    // damage runs on as 30 + 20 = 50, which is 0.5 of the second unit's 100 HP. The ratio thus
    // goes from 0.5 to 1.0, and the score adds both: 0.5 + 1.0 = 1.5.
    Think::ActionPattern two;
    Think::valueCell(context, -1, SkillKind::Attack, {&first, &second}, two);
    EXPECT_FLOAT_EQ(two.ratio, 1.0f);
    EXPECT_FLOAT_EQ(two.score, 1.5f);

    Think::ActionPattern atZero;
    first.hp = 0;
    Think::valueCell(context, -1, SkillKind::Attack, {&first}, atZero);
    EXPECT_FLOAT_EQ(atZero.score, 30.0f) << "a unit at 0 HP counts as 1 HP";
}

TEST_F(ThinkTest, SupportOnAUnitThatHasTheStateWipesTheScore) {
    CChara& a = enemy(5, 5);
    CChara& t1 = unit(6, 5, 0);
    CChara& t2 = unit(7, 5, 0);
    CChara& t3 = unit(8, 5, 0);
    int skill = -1;
    Think::Context context(a, skill, scene.units);
    const int longVenom = skillIds["Longvenom"];
    // Value 0 with 3 turns left: a state counts as present by its turns, not by its value.
    t3.states[static_cast<size_t>(stateIds["Venom"])] = {0, 3};
    Think::ActionPattern lastPoisoned;
    // The poisoned unit stands last in the list, so the score collected from the first two is set
    // back to 0.
    Think::valueCell(context, longVenom, SkillKind::Support, {&t1, &t2, &t3}, lastPoisoned);
    EXPECT_FLOAT_EQ(lastPoisoned.score, 0.0f);

    t3.states[static_cast<size_t>(stateIds["Venom"])] = {};
    t1.abilityTotals[static_cast<size_t>(abilityIds["VenomGuard"])] = 1;
    Think::ActionPattern firstGuarded;
    // The guarded unit now stands first. The reset happens before anything is collected, and the
    // other two still bring the full 2000, so the order of the targets matters.
    Think::valueCell(context, longVenom, SkillKind::Support, {&t1, &t2, &t3}, firstGuarded);
    EXPECT_FLOAT_EQ(firstGuarded.score, 2000.0f) << "only the units after the wasted one count";
}

TEST_F(ThinkTest, TargetBiasAndTargetFix) {
    CChara& a = enemy(5, 5);
    CChara& t = unit(6, 5, 0);
    t.hp = 60;
    int skill = -1;
    Think::Context context(a, skill, scene.units);
    struct Case {
        int bias;
        bool fixed;
        float score;
    };
    // Without a bias the score would be 30 / 60 = 0.5. A negative Target halves it to 0.25, a
    // positive one doubles it to 1.0 even at 3, and a running TargetFix overrides it.
    for (const Case& c : {Case{-1, false, 0.25f}, Case{3, false, 1.0f}, Case{0, true, 99999.0f}}) {
        t.abilityTotals[static_cast<size_t>(abilityIds["Target"])] = c.bias;
        // The value of TargetFix is the character id to aim at, not a strength. The slot is
        // written in each round so that the previous case does not carry over.
        a.states[static_cast<size_t>(stateIds["TargetFix"])] = c.fixed ? StateSlot{targetChara, 2} : StateSlot{};
        Think::ActionPattern p;
        Think::valueCell(context, -1, SkillKind::Attack, {&t}, p);
        EXPECT_FLOAT_EQ(p.score, c.score) << c.bias << " " << c.fixed;
    }
}

// --- Whole decisions ---

TEST_F(ThinkTest, LogOfOneDecisionOnASmallStage) {
    CChara& a = enemy(5, 5);
    CChara& t = unit(7, 5, 0);
    AiDecision result = decide(a);
    EXPECT_TRUE(result.acts);
    EXPECT_EQ(result.target, (GridCell{7, 5}));
    EXPECT_EQ(skillOut, -1);

    // Fragments of log lines in the order they must appear. Other output may stand between them,
    // and the last one stops before the measured time, which differs from run to run.
    std::vector<std::string> expected = {
        Zorel::String("[Info]\t%s (%d, %d) [%p] が思考を開始...", a.name().c_str(), 5, 5, static_cast<void*>(&a)),
        "[Info]\t通常攻撃の範囲内に攻撃対象を確認",
        Zorel::String("[Info]\tその範囲内の%s 値%d(", t.name().c_str(), a.calcDamage(-1, t)),
        "[Info]\t攻撃範囲に合計1通りの行動パターンを確認",
        "[Info]\tターゲット位置 (7, 5) へ 通常攻撃 に決定",
        "[Info]\t思考時間 ",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        // Searching from the end of the previous match is what enforces the order.
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
        at = found + line.size();
    }
    EXPECT_EQ(lastPathCell(a), (GridCell{7, 5}));
}

TEST_F(ThinkTest, ModeNoDoesNothingSilently) {
    CChara& a = enemy(5, 5, "No");
    unit(6, 5, 0);
    AiDecision result = decide(a);
    EXPECT_FALSE(result.acts);
    // Still the preset value: this mode returns before the skill is written.
    EXPECT_EQ(skillOut, 77);
    EXPECT_EQ(log, "");
}

TEST_F(ThinkTest, RetreatingHealerStaysWhereItIs) {
    CChara& a = enemy(5, 5);
    a.skills = {4};  // a heal on its own side  // a Heal skill
    // 50 % of 80 HP is 40, so a unit with 10 HP counts as wounded and wants to retreat.
    a.escapePercent = 50;
    a.hp = 10;
    unit(6, 5, 0);
    AiDecision result = decide(a);
    EXPECT_FALSE(result.acts);
    // The first text says that HP has dropped, the second reports the thinking time, so the
    // retreat is logged like a full decision.
    EXPECT_NE(log.find("HP減少のため"), std::string::npos);
    EXPECT_NE(log.find("思考時間"), std::string::npos);
    // Reads as a double negative: the action queue has to be empty.
    EXPECT_FALSE(!a.queue.empty());
    EXPECT_EQ(skillOut, 77);
}

// A stage's "escape" of 20,000,000 percent: the product with the maximum HP
// is taken in 64 bits, so the wounded unit still retreats.
TEST_F(ThinkTest, AHugeEscapePercentStillRetreats) {
    CChara& a = enemy(5, 5);
    a.skills = {4};  // a heal on its own side
    a.escapePercent = 20000000;
    // Even at full HP the unit is far below the threshold, since 20,000,000 % of 80 is 16,000,000
    // HP.
    a.hp = a.maxHp();
    unit(6, 5, 0);
    decide(a);
    EXPECT_NE(log.find("HP減少のため"), std::string::npos) << log;
}

TEST_F(ThinkTest, IdleUnitEndsItsActionUntilSomethingComesInSight) {
    CChara& a = enemy(5, 5);
    a.alerted = false;
    a.sight = 3;
    CChara& far = unit(20, 20, 0);
    AiDecision result = decide(a);
    EXPECT_FALSE(result.acts);
    EXPECT_NE(log.find("視界内に攻撃対象が居ないため何もしない"), std::string::npos);
    EXPECT_TRUE(a.done);
    EXPECT_FALSE(a.alerted);

    // Positions are in units of 64 per tile and 32 is the middle of a tile, so the target now
    // stands on (7, 5), 2 tiles away and within the sight of 3.
    far.x = 7 * 64 + 32;
    far.y = 5 * 64 + 32;
    // The first decision ended the action, so the flag is cleared before the unit may decide
    // again.
    a.done = false;
    result = decide(a);
    EXPECT_TRUE(result.acts);
    EXPECT_TRUE(a.alerted);
    EXPECT_EQ(a.sight, 3) << "alerted by the search, sight stays";
}

TEST_F(ThinkTest, FallbackWalksTowardTheNearestTarget) {
    CChara& a = enemy(5, 5);
    unit(15, 5, 0);
    AiDecision result = decide(a);
    EXPECT_FALSE(result.acts);
    // No action was chosen, yet the skill is written as -1, unlike in the modes that return early
    // with 77 left in place.
    EXPECT_EQ(skillOut, -1);
    EXPECT_NE(log.find("攻撃範囲に攻撃対象は居ない"), std::string::npos);
    EXPECT_NE(log.find("最も近い "), std::string::npos);
    // The path is set to the target's own cell although it is 10 tiles away and the unit has 2
    // move points.
    EXPECT_EQ(lastPathCell(a), (GridCell{15, 5}));
}

TEST_F(ThinkTest, NoPatternWorthTakingMeansNoWalkAndNoAction) {
    // A healer whose only catches are an ally above its max HP (negative
    // worth) and itself at full HP (worth 0).
    scene.var(16) = 1;  // couple skills usable
    CChara& a = enemy(5, 5);
    a.skills = {4};  // a heal on its own side
    a.abilityTotals[static_cast<size_t>(abilityIds["Gravity"])] = 1;
    CChara& ally = unit(6, 5, 1);
    // HP above the maximum makes the healing this unit would receive negative, so no pattern has a
    // worth above 0.
    ally.hp = ally.maxHp() + 50;
    AiDecision result = decide(a);
    EXPECT_FALSE(result.acts);
    // The candidates were found and counted, but no line announces a chosen target.
    EXPECT_NE(log.find("行動パターンを確認"), std::string::npos);
    EXPECT_EQ(log.find("ターゲット位置"), std::string::npos);
    EXPECT_FALSE(!a.queue.empty());
}

TEST_F(ThinkTest, UnitOnCellZeroCanBeAttacked) {
    CChara& a = enemy(1, 0);
    // Cell (0, 0) is a valid target and must not be taken for a missing one, neither by its index
    // nor by its coordinates.
    unit(0, 0, 0);
    AiDecision result = decide(a);
    EXPECT_TRUE(result.acts);
    EXPECT_EQ(result.target, (GridCell{0, 0}));
}

TEST_F(ThinkTest, NearestPartyUnitTakesTheFirstOfEquals) {
    CChara& a = enemy(10, 10);
    // With no side 0 unit on the field the search returns null, which callers have to expect.
    EXPECT_EQ(a.nearestPartyUnit(), nullptr);
    // This unit and the next are both 2 tiles away, and the one listed first wins. The third is
    // nearer but on side 2, so it is passed over.
    CChara& p1 = unit(12, 10, 0);
    unit(10, 12, 0);
    unit(11, 10, 2);
    EXPECT_EQ(a.nearestPartyUnit(), &p1);
}

// --- Modes ---

TEST_F(ThinkTest, PatrolRouteByTurnWithoutLog) {
    CChara& a = enemy(3, 10, "S1");
    unit(4, 10, 0);
    // The route has five waypoints: turn 6 gives (6 - 1) % 5 = 0, the first one, and turn 2 below
    // gives index 1. The party unit on the neighbouring cell is ignored.
    scene.turn = 6;
    AiDecision result = decide(a);
    EXPECT_FALSE(result.acts);
    EXPECT_EQ(lastPathCell(a), (GridCell{1, 16}));
    EXPECT_EQ(log, "");
    scene.turn = 2;
    decide(a);
    EXPECT_EQ(lastPathCell(a), (GridCell{4, 15}));
}

// Every waypoint of every patrol route, one turn each, and the first again
// once the route is done.
TEST_F(ThinkTest, PatrolRoutesVisitTheirWaypointsInOrder) {
    const std::vector<std::vector<GridCell>> routes = {
        {{1, 16}, {4, 15}, {6, 17}, {5, 20}, {1, 20}},
        {{8, 22}, {9, 25}, {13, 25}, {13, 21}, {10, 20}},
        {{16, 20}, {19, 21}, {19, 25}, {15, 25}, {14, 22}},
        {{16, 12}, {12, 12}, {11, 9}, {13, 7}, {17, 7}, {18, 10}},
        {{13, 7}, {17, 7}, {18, 10}, {16, 12}, {12, 12}, {11, 9}},
        {{13, 0}, {14, 3}, {13, 6}, {9, 6}, {9, 2}, {11, 0}, {14, 1}, {14, 5}, {11, 6}, {9, 4}, {9, 0}},
        {{5, 4}, {4, 1}, {1, 2}, {1, 6}, {3, 8}, {7, 8}, {8, 5}},
    };
    for (size_t r = 0; r < routes.size(); ++r) {
        const std::string mode = "S" + std::to_string(r + 1);
        CChara& walker = enemy(30, 40, mode.c_str());
        const auto n = static_cast<int>(routes[r].size());
        // One turn beyond the length of the route checks the wrap: with n = 5, turn 6 must give
        // the waypoint of turn 1 again.
        for (int turn = 1; turn <= n + 1; ++turn) {
            scene.turn = turn;
            decide(walker);
            EXPECT_EQ(lastPathCell(walker), routes[r][static_cast<size_t>((turn - 1) % n)]) << mode << " turn " << turn;
        }
    }
}

TEST_F(ThinkTest, MayuriCycle) {
    CChara& a = enemy(10, 10, "Mayuri1");
    scene.turn = 3;
    // Without a party unit the decision still acts on its own cell but leaves the skill untouched.
    AiDecision alone = decide(a);
    EXPECT_TRUE(alone.acts) << "no party unit: the own cell";
    EXPECT_EQ(alone.target, (GridCell{10, 10}));
    EXPECT_EQ(skillOut, 77);

    unit(20, 10, 0);
    AiDecision noCandidate = decide(a);
    EXPECT_EQ(skillOut, skillIds["Sanctus"]);
    EXPECT_EQ(noCandidate.target, (GridCell{10, 10})) << "no other enemy: the own cell";

    // Two other enemies stand 5 and 2 tiles from the party unit at (20, 10); the closer one at
    // (18, 10) becomes the target.
    unit(15, 10, 1);
    CChara& closest = unit(18, 10, 1);
    AiDecision sanctus = decide(a);
    EXPECT_EQ(sanctus.target, (GridCell{closest.tileX(), closest.tileY()}));

    // The next turn of the cycle selects another skill with the field unchanged.
    scene.turn = 4;
    decide(a);
    EXPECT_EQ(skillOut, skillIds["Kyrie"]);
}

TEST_F(ThinkTest, MioByDistance) {
    CChara& mio = enemy(10, 10, "Mio");
    AiDecision none = decide(mio);
    EXPECT_FALSE(none.acts) << "no party unit: no action";

    // At a distance of 4 the mode uses a skill on the party unit; at 5, below, it prepares a warp
    // instead.
    CChara& p = unit(14, 10, 0);
    AiDecision oide = decide(mio);
    EXPECT_TRUE(oide.acts);
    EXPECT_EQ(skillOut, skillIds["Oide"]);
    EXPECT_EQ(oide.target, (GridCell{14, 10}));

    p.x = 15 * 64 + 32;
    // Reset so that the check below can tell that the warp did not write a skill.
    skillOut = 77;
    AiDecision warp = decide(mio);
    EXPECT_FALSE(warp.acts);
    EXPECT_EQ(skillOut, 77);
    // The warp is recorded in the unit's own timer and target fields rather than in the returned
    // decision, which does not act.
    EXPECT_EQ(mio.warpTimer, 60);
    EXPECT_EQ(mio.warpTargetX, 15) << "next to the farthest unit within 5: its last free neighbour";
    EXPECT_EQ(mio.warpTargetY, 11);

    p.x = 16 * 64 + 32;  // 6 away: out of reach
    // An ally and a third-side unit, so the side plays no part in choosing whom to warp to. With
    // the party unit out of reach both are candidates.
    unit(14, 10, 1);
    unit(10, 14, 2);
    decide(mio);
    EXPECT_EQ(mio.warpTargetX, 14) << "two units 4 away: the first listed";
    EXPECT_EQ(mio.warpTargetY, 11);
}

TEST_F(ThinkTest, KougaAndHanabiThresholds) {
    CChara& kouga = enemy(10, 10, "Kouga");
    kouga.skills = {skillIds["Shineaura"]};
    unit(30, 30, 0);
    unit(14, 10, 0);  // within the aura's reach from Kouga, beyond its weapon's
    struct Case {
        const char* mode;
        int skill;
        int hp;
        bool usesIt;
    };
    CChara& hanabi = enemy(20, 20, "Hanabi");
    hanabi.skills = {skillIds["Countdown"]};
    // Each pair of cases encloses a limit on the 80 HP maximum: Kouga's skill is used at 20 HP but
    // not at 21, Hanabi's at 41 but not at 40.
    for (const Case& c :
         {Case{"Kouga", skillIds["Shineaura"], 20, true}, Case{"Kouga", skillIds["Shineaura"], 21, false},
          Case{"Hanabi", skillIds["Countdown"], 40, false}, Case{"Hanabi", skillIds["Countdown"], 41, true}}) {
        CChara& u = std::string(c.mode) == "Kouga" ? kouga : hanabi;
        ASSERT_EQ(u.maxHp(), 80);
        u.hp = c.hp;
        // Without this reset the skill of the previous case could pass for the choice of this one.
        skillOut = 77;
        AiDecision result = decide(u);
        EXPECT_EQ(skillOut == c.skill, c.usesIt) << c.mode << " at " << c.hp;
        if (c.usesIt) {
            EXPECT_EQ(result.target, (GridCell{u.tileX(), u.tileY()}));
            // These modes decide before the general procedure, so the line with the thinking time
            // is not logged.
            EXPECT_EQ(log.find("思考時間"), std::string::npos);
        }
    }
}

TEST_F(ThinkTest, DemOnOddTurnsAimsAtItself) {
    CChara& a = enemy(10, 10, "DEM");
    CChara& p = unit(20, 10, 0);
    // On an odd turn the unit acts on its own cell and writes no skill; on an even turn it aims at
    // the party unit, although that one is 10 tiles away.
    scene.turn = 1;
    AiDecision odd = decide(a);
    EXPECT_EQ(odd.target, (GridCell{10, 10}));
    EXPECT_TRUE(odd.acts);
    EXPECT_EQ(skillOut, 77);
    scene.turn = 2;
    AiDecision even = decide(a);
    EXPECT_EQ(even.target, (GridCell{p.tileX(), p.tileY()}));
}

TEST_F(ThinkTest, GoalSeekerWithoutGoalTerrainHeadsForTheCorner) {
    CChara& a = enemy(10, 10, "Toutatu");
    decide(a);
    // With no goal tile on the field the walk heads for (0, 0).
    EXPECT_EQ(lastPathCell(a), (GridCell{0, 0}));
    // Tile 12 is the goal terrain. This one is far off, while the next lies beside the unit and
    // has to be preferred.
    scene.grid.setTile(30, 30, 12);
    scene.grid.setTile(11, 10, 12);
    decide(a);
    EXPECT_EQ(lastPathCell(a), (GridCell{11, 10})) << "the reachable goal";
    EXPECT_NE(log.find("到達地点 (11, 10) へ向けて移動"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ThinkTest, EqualScoresTakeTheLastPattern) {
    CChara& a = enemy(10, 10);
    // Both targets have the same stats and HP, so their scores are equal and a later pattern
    // replaces an earlier one of the same score.
    unit(9, 10, 0);
    unit(11, 10, 0);
    AiDecision result = decide(a);
    EXPECT_EQ(result.target, (GridCell{11, 10})) << "the larger x comes later in the scan";
}

TEST_F(ThinkTest, ModesThatNarrowTheTargets) {
    struct Case {
        const char* mode;
        GridCell expected;
    };
    // Around the enemy: the weakest party unit on the left, a wounded one
    // above, a healthy third-side unit on the right and a healthy party unit
    // below.
    for (const Case& c : {Case{"Default", {9, 10}}, Case{"RightOnly", {10, 9}}, Case{"OnlyUp", {10, 11}},
                          Case{"Targetnpc", {11, 10}}, Case{"Zouma", {11, 10}}}) {
        // The scene's raw pointers are removed before the units they point to are destroyed.
        scene.units.clear();
        owned.clear();
        CChara& a = enemy(10, 10, c.mode);
        unit(9, 10, 0).hp = 40;
        unit(10, 9, 0).hp = 60;
        unit(11, 10, 2);
        unit(10, 11, 0);
        AiDecision result = decide(a);
        EXPECT_TRUE(result.acts) << c.mode;
        EXPECT_EQ(result.target, c.expected) << c.mode;
    }
    scene.units.clear();
    owned.clear();
    CChara& right = enemy(10, 10, "RightOnly");
    unit(9, 10, 0);
    AiDecision none = decide(right);
    EXPECT_FALSE(none.acts) << "nothing to its right";
    scene.units.clear();
    owned.clear();
    CChara& npcOnly = enemy(10, 10, "Targetnpc");
    unit(11, 10, 0);
    // Third-side units are this mode's only targets. This one is out of reach, so the walk goes to
    // it while the party unit next to the enemy is left alone.
    unit(14, 10, 2);
    decide(npcOnly);
    EXPECT_NE(log.find("攻撃範囲に攻撃対象は居ない"), std::string::npos) << "party units are never counted";
    EXPECT_EQ(lastPathCell(npcOnly), (GridCell{14, 10})) << "the fallback heads for the third side";
}

TEST_F(ThinkTest, NorviModeValuesTheNorviCharaTenfold) {
    for (auto [mode, expected] : {std::pair{"Default", GridCell{9, 10}}, std::pair{"Norvi", GridCell{11, 10}}}) {
        scene.units.clear();
        owned.clear();
        CChara& a = enemy(10, 10, mode);
        // With 10 HP left this unit is worth the most to the default mode, so only the factor of
        // ten can draw the attack to the other side.
        unit(9, 10, 0).hp = 10;
        // The character is switched after construction, so the unit keeps the HP it was given as a
        // test target.
        unit(11, 10, 0).charaId = charaIds["Norvi"];
        AiDecision result = decide(a);
        EXPECT_TRUE(result.acts) << mode;
        EXPECT_EQ(result.target, expected) << mode;
    }
}

}  // namespace

namespace {

TEST_F(ThinkTest, SupportPatternsThatChangeNothingAreDropped) {
    for (bool poisoned : {false, true}) {
        scene.units.clear();
        owned.clear();
        CChara& a = enemy(10, 10, "Nomove");  // its weapon reaches none of them
        a.skills = {skillIds["Longvenom"]};
        // The cells are 3 and 4 tiles away, so only the skill can reach a unit from where the
        // enemy stands.
        for (GridCell cell : {GridCell{12, 11}, GridCell{13, 10}, GridCell{12, 12}}) {
            CChara& t = unit(cell.x, cell.y, 0);
            // When each target already has Venom, the patterns are worth 0 and are dropped. The
            // decision then reads as if nobody were in reach, with skill -1.
            if (poisoned) t.states[static_cast<size_t>(stateIds["Venom"])] = {0, 3};
        }
        skillOut = 77;
        AiDecision result = decide(a);
        EXPECT_EQ(result.acts, !poisoned);
        EXPECT_EQ(skillOut, poisoned ? -1 : skillIds["Longvenom"]);
        EXPECT_EQ(log.find("攻撃範囲に攻撃対象は居ない") != std::string::npos, poisoned);
    }
}

}  // namespace

namespace {

// --- Awareness ---

TEST_F(ThinkTest, AGroupWakesWithItsLeaderTheActiveTurnOrTheActiveMode) {
    struct Leader {
        // The uid is compared with the member's parent. Several units may share one, and a single
        // alerted unit among them is enough.
        const char* uid;
        bool alerted;
    };
    struct Case {
        const char* name;
        std::vector<Leader> leaders;
        const char* parent;
        int activeTurn;
        const char* mode;
        bool wakes;
    };
    // A leader that is no longer on the field wakes the group just as an alerted one does. An
    // empty parent never matches, and an active turn of 0 counts as not set, since the case
    // without a parent stays asleep on turn 3.
    const Case cases[] = {
        {"leader alerted", {{"boss", true}}, "boss", 0, "Default", true},
        {"leader still asleep", {{"boss", false}}, "boss", 0, "Default", false},
        {"leader gone", {{"other", true}}, "boss", 0, "Default", true},
        {"one of two leaders alerted", {{"boss", false}, {"boss", true}}, "boss", 0, "Default", true},
        {"no parent", {{"boss", true}}, "", 0, "Default", false},
        {"active turn reached", {}, "", 3, "Default", true},
        {"active turn not reached", {}, "", 4, "Default", false},
        {"mode Active", {}, "", 0, "Active", true},
    };
    for (const Case& c : cases) {
        scene.units.clear();
        owned.clear();
        scene.turn = 3;
        CChara& member = enemy(10, 10, c.mode);
        member.alerted = false;
        member.sight = 3;
        member.parent = c.parent;
        member.activeTurn = c.activeTurn;
        for (const Leader& l : c.leaders) {
            CChara& leader = unit(40, 40, 1);
            leader.uid = l.uid;
            leader.alerted = l.alerted;
        }
        // At 10 tiles against a sight of 3 the member cannot wake by seeing the party, which
        // leaves the rule under test as the only cause.
        CChara& party = unit(20, 10, 0);  // out of sight and reach
        AiDecision result = decide(member);
        EXPECT_FALSE(result.acts) << c.name;
        EXPECT_EQ(member.alerted, c.wakes) << c.name;
        // Waking also widens the sight to 99, so the unit can then head for the distant party.
        EXPECT_EQ(member.sight, c.wakes ? 99 : 3) << c.name;
        // An alerted unit heads for the party; a sleeping one ends its action.
        const GridCell expectedWalk = c.wakes ? GridCell{party.tileX(), party.tileY()} : GridCell{-1, -1};
        EXPECT_EQ(lastPathCell(member), expectedWalk) << c.name;
        EXPECT_EQ(member.done, !c.wakes) << c.name;
    }
}

TEST_F(ThinkTest, TargetnearFollowsTheSideOfTheNearestNonEnemy) {
    struct Case {
        GridCell thirdSide;
        GridCell party;
        bool thirdSideTargeted;
    };
    // The wounded party unit is worth more to a plain enemy.
    for (const Case& c : {Case{{12, 10}, {10, 13}, true}, Case{{12, 10}, {10, 11}, false}}) {
        scene.units.clear();
        owned.clear();
        CChara& a = enemy(10, 10, "Targetnear");
        unit(c.thirdSide.x, c.thirdSide.y, 2);
        unit(c.party.x, c.party.y, 0).hp = 40;
        AiDecision result = decide(a);
        EXPECT_TRUE(result.acts);
        EXPECT_EQ(result.target, c.thirdSideTargeted ? c.thirdSide : c.party);
    }
    // Out of reach of everything: the walk heads for the nearest third-side
    // unit, even past a nearer ally its support skill could aim at.
    scene.units.clear();
    owned.clear();
    CChara& a = enemy(10, 10, "Targetnear");
    a.skills = {4};  // a heal on its own side
    // The distances are 8 to the ally, 10 to the third-side unit and 15 to the party unit, so the
    // third side is the nearest that is not an ally.
    unit(18, 10, 1);
    unit(20, 10, 2);
    unit(10, 25, 0);
    scene.var(numberOf(GameVar::CoupleSkills)) = 2;  // offers the couple heal
    AiDecision result = decide(a);
    scene.var(numberOf(GameVar::CoupleSkills)) = 0;
    EXPECT_FALSE(result.acts);
    EXPECT_EQ(lastPathCell(a), (GridCell{20, 10}));
}

// --- Mode rules ---

TEST_F(ThinkTest, BossesCastTheirOwnSkillsOnThemselves) {
    struct Case {
        const char* mode;
        int hp, mp, turn;
        const char* skill;  // null: the general procedure (a weapon hit on the party unit)
    };
    // The rows stand on both sides of each limit: HP must be below 40 of 80, Setsuna also needs 50
    // MP, and Sara's skill is used on turn 1 but not on turn 2. FinalYurika and NpcMayuri cast
    // even with 0 MP.
    const Case cases[] = {
        {"NpcMatsuri", 39, 50, 1, "Masuiyaku"}, {"NpcMatsuri", 40, 50, 1, nullptr},
        {"Setsuna", 39, 50, 1, "Lifeeater"},    {"Setsuna", 39, 49, 1, nullptr},
        {"Setsuna", 40, 50, 1, nullptr},        {"FinalYurika", 80, 0, 1, "Makotonohosi"},
        {"NpcMayuri", 80, 0, 1, "Mayuriinori"}, {"Sara", 80, 50, 1, "Meltweapon"},
        {"Sara", 80, 50, 2, nullptr},
    };
    for (const Case& c : cases) {
        scene.units.clear();
        owned.clear();
        // The NpcMatsuri skill sets this variable to 1, so it is cleared to make the check at the
        // end of the loop speak for this case alone.
        scene.var(107) = 0;
        scene.turn = c.turn;
        CChara& boss = enemy(10, 10, c.mode);
        boss.hp = c.hp;
        boss.mp = c.mp;
        // An adjacent party unit gives the general procedure something to hit, so the fallback
        // shows as a normal attack on (11, 10).
        unit(11, 10, 0);
        skillOut = 77;
        AiDecision result = decide(boss);
        const std::string name = std::string(c.mode) + " hp " + std::to_string(c.hp) + " mp " + std::to_string(c.mp) +
                                 " turn " + std::to_string(c.turn);
        EXPECT_TRUE(result.acts) << name;
        if (c.skill) {
            EXPECT_EQ(skillOut, skillIds[c.skill]) << name;
            EXPECT_EQ(result.target, (GridCell{10, 10})) << name;
        } else {
            EXPECT_EQ(skillOut, -1) << name;
            EXPECT_EQ(result.target, (GridCell{11, 10})) << name;
        }
        EXPECT_EQ(scene.var(107), c.skill && std::string(c.mode) == "NpcMatsuri" ? 1 : 0) << name;
    }
}

TEST_F(ThinkTest, RikkaShieldsTheFirstUnguardedAllyThenItself) {
    CChara& rikka = enemy(10, 10, "Rikka");
    // Exactly the MP this behaviour needs; with 9 the unit falls back to the general procedure
    // further down.
    rikka.mp = 10;
    CChara& guarded = unit(12, 10, 1);
    // An ally with this state running is passed over, even though it is nearer and listed first.
    guarded.states[static_cast<size_t>(stateIds["RevDamDown"])] = {5, 2};
    CChara& ally = unit(16, 12, 1);
    CChara& party = unit(30, 30, 0);
    AiDecision result = decide(rikka);
    EXPECT_TRUE(result.acts);
    EXPECT_EQ(skillOut, skillIds["Tatekensin"]);
    EXPECT_EQ(result.target, (GridCell{16, 12}));
    EXPECT_EQ(lastPathCell(rikka), (GridCell{16, 12})) << "it walks toward the ally";

    ally.states[static_cast<size_t>(stateIds["RevDamDown"])] = {5, 2};
    // The path of the first decision has to go, or the check for an empty path would see the old
    // walk.
    rikka.movePath.clear();
    result = decide(rikka);
    EXPECT_EQ(skillOut, skillIds["Grandshield"]);
    EXPECT_EQ(result.target, (GridCell{10, 10}));
    EXPECT_EQ(lastPathCell(rikka), (GridCell{-1, -1}));

    // Shielded already, out of MP or sealed: the general procedure.
    struct Case {
        const char* name;
        int mp;
        const char* state;
    };
    for (const Case& c :
         {Case{"shielded", 10, "RevDamExtOnceDown"}, Case{"MP 9", 9, nullptr}, Case{"sealed", 50, "Seal"}}) {
        // Clearing the states for each case leaves one reason at a time for the fallback.
        rikka.states = {};
        rikka.mp = c.mp;
        if (c.state) rikka.states[static_cast<size_t>(stateIds[c.state])] = {0, 2};
        skillOut = 77;
        result = decide(rikka);
        EXPECT_FALSE(result.acts) << c.name;
        EXPECT_EQ(skillOut, -1) << c.name;
        EXPECT_EQ(lastPathCell(rikka), (GridCell{party.tileX(), party.tileY()})) << c.name;
    }
}

TEST_F(ThinkTest, GvChasesTheNpcMayuriUntilItIsNear) {
    CChara& gv = enemy(10, 10, "Gv");
    gv.alerted = false;
    gv.skills = {3};
    unit(30, 30, 0);
    CChara& mayuri = unit(20, 10, 2);
    // The chase looks for the character id, so an ordinary unit is turned into the one it follows.
    mayuri.charaId = charaIds["NpcMayuri"];
    skillOut = 77;
    AiDecision result = decide(gv);
    EXPECT_TRUE(result.acts);
    EXPECT_EQ(result.target, (GridCell{20, 10}));
    EXPECT_EQ(skillOut, 3) << "every candidate adds the chase pattern; the last one wins";
    EXPECT_TRUE(gv.alerted);
    EXPECT_EQ(gv.aiMode, aiTypeIds["Gv"]);

    // At 5 tiles the chase ends, and the unit's mode itself is rewritten, so later decisions start
    // from Default.
    mayuri.x = 15 * 64 + 32;  // distance 5
    decide(gv);
    EXPECT_EQ(gv.aiMode, aiTypeIds["Default"]) << "for good";

    // Without the NpcMayuri chara on the map a chaser has nobody to walk to,
    // where a plain enemy would walk to the party.
    scene.units.clear();
    // From here on the earlier references gv and mayuri refer to destroyed units and may not be
    // used.
    owned.clear();
    CChara& lost = enemy(10, 10, "Gv");
    unit(30, 30, 0);
    AiDecision none = decide(lost);
    EXPECT_FALSE(none.acts);
    EXPECT_NE(log.find("攻撃出来ず最も近い対象が敵同士のため何もしない"), std::string::npos) << log;
    EXPECT_EQ(lastPathCell(lost), (GridCell{-1, -1}));
}

TEST_F(ThinkTest, ChaseModesWalkToTheirCharaOrStay) {
    struct Case {
        const char* mode;
        const char* chara;
        const char* line;
    };
    const Case cases[] = {{"Tokouga", "EnemyKouga2", "光芽へ向かう (20, 12) へ向けて移動"},
                          {"Tohagi", "EnemyHagi", "萩へ向かう (20, 12) へ向けて移動"},
                          {"Zouma", "EnemySara2", "沙羅へ向かう (20, 12) へ向けて移動"}};
    for (const Case& c : cases) {
        for (bool present : {true, false}) {
            scene.units.clear();
            owned.clear();
            CChara& chaser = enemy(10, 10, c.mode);
            unit(30, 30, 0);
            // The chased unit is on side 1 like its pursuer, so it is someone to follow and not a
            // target to attack.
            if (present) unit(20, 12, 1).charaId = charaIds[c.chara];
            AiDecision result = decide(chaser);
            const std::string name = std::string(c.mode) + (present ? " with " : " without ") + c.chara;
            EXPECT_FALSE(result.acts) << name;
            if (present) {
                EXPECT_NE(log.find(c.line), std::string::npos) << name << "\n" << log;
                EXPECT_EQ(lastPathCell(chaser), (GridCell{20, 12})) << name;
                // With the character present the mode returns right after logging the walk, before
                // the thinking time is reported.
                EXPECT_EQ(log.find("思考時間"), std::string::npos) << name;
            } else {
                EXPECT_NE(log.find("攻撃出来ず最も近い対象が敵同士のため何もしない"), std::string::npos) << name;
                EXPECT_EQ(lastPathCell(chaser), (GridCell{-1, -1})) << name;
            }
        }
    }
}

TEST_F(ThinkTest, GoalSeekerTakesTheFirstFreeGoalElseTheNearest) {
    struct Case {
        const char* name;
        std::vector<GridCell> goals;
        std::vector<GridCell> occupied;
        GridCell expected;
    };
    // The scan goes through x in ascending order, so (9, 10) comes before (11, 10). In the third
    // case (20, 10) and (0, 10) are both 10 tiles away and the one found first wins, while (10,
    // 25) is 15 away.
    const Case cases[] = {
        {"two reachable goals: the first in the scan", {{11, 10}, {9, 10}}, {}, {9, 10}},
        {"a unit stands on the first", {{11, 10}, {9, 10}}, {{9, 10}}, {11, 10}},
        {"none reachable: the nearest, first of equals", {{20, 10}, {10, 25}, {0, 10}}, {}, {0, 10}},
        {"a reachable goal beats a nearer occupied one", {{10, 11}, {12, 10}}, {{10, 11}}, {12, 10}},
    };
    for (const Case& c : cases) {
        scene.units.clear();
        owned.clear();
        // Goal tiles of the previous case would still be on the field, so the whole grid is reset.
        for (int x = 0; x < 48; ++x)
            for (int y = 0; y < 48; ++y) scene.grid.setTile(x, y, 1);
        for (GridCell g : c.goals) scene.grid.setTile(g.x, g.y, 12);
        CChara& seeker = enemy(10, 10, "Toutatu");
        seeker.alerted = false;
        for (GridCell o : c.occupied) unit(o.x, o.y, 0);
        decide(seeker);
        EXPECT_EQ(lastPathCell(seeker), c.expected) << c.name;
        EXPECT_NE(log.find(Zorel::String("到達地点 (%d, %d) へ向けて移動", c.expected.x, c.expected.y)),
                  std::string::npos)
            << c.name;
        EXPECT_TRUE(seeker.alerted) << c.name << ": its own cell counts";
    }
}

}  // namespace

namespace {

TEST_F(ThinkTest, AnAlertedUnitDoesNotChaseBeyondItsSight) {
    CChara& a = enemy(5, 5);
    // The unit is alerted, yet the target at 20 tiles lies outside this sight, so the unit neither
    // attacks nor takes the fallback walk.
    a.sight = 5;
    unit(25, 5, 0);
    AiDecision result = decide(a);
    EXPECT_FALSE(result.acts);
    EXPECT_NE(log.find("攻撃範囲内にも視界内にも対象が居ないため何もしない"), std::string::npos) << log;
    EXPECT_EQ(lastPathCell(a), (GridCell{-1, -1}));
    EXPECT_NE(log.find("思考時間"), std::string::npos);
}

TEST_F(ThinkTest, TripleActionSkipsTheTargetsAlreadyHitThisTurn) {
    // The weaker target (20 damage of 80 HP) beats the tougher one (10 of 80).
    for (bool triple : {false, true}) {
        scene.units.clear();
        owned.clear();
        CChara& a = enemy(10, 10);
        if (triple) a.abilityTotals[static_cast<size_t>(abilityIds["TripleAction"])] = 1;
        // Targets hit before are remembered by character id, and -1 marks an empty entry. Both
        // rounds set the record, which shows that it matters only with the ability.
        a.recordedTargets = {targetChara, -1};
        unit(9, 10, 0);
        unit(11, 10, 0, toughChara);
        AiDecision result = decide(a);
        EXPECT_EQ(result.target, triple ? (GridCell{11, 10}) : (GridCell{9, 10})) << "TripleAction " << triple;
    }
}

TEST_F(ThinkTest, AThirdSideUnitStrikesTheEnemyNotTheParty) {
    CChara& npc = unit(10, 10, 2, attackerChara);
    npc.alerted = true;
    npc.sight = 99;
    // Its low HP would make it the best choice by score, so the result shows that the side decides
    // first.
    unit(9, 10, 0).hp = 20;  // the weakest, but on the party's side
    CChara& foe = unit(11, 10, 1);
    AiDecision result = decide(npc);
    EXPECT_TRUE(result.acts);
    EXPECT_EQ(result.target, (GridCell{foe.tileX(), foe.tileY()}));
    EXPECT_EQ(skillOut, -1);
}

TEST_F(ThinkTest, ImortaleyeScoresATenthUnlessTheTargetIsSealed) {
    for (bool sealed : {false, true}) {
        scene.units.clear();
        owned.clear();
        CChara& a = enemy(10, 10, "Nomove");  // its weapon reaches nobody
        a.skills = {skillIds["Imortaleye"]};
        CChara& t = unit(12, 11, 0);
        if (sealed) t.states[static_cast<size_t>(stateIds["Seal"])] = {0, 3};
        skillOut = 77;
        AiDecision result = decide(a);
        // The reduced score is still above 0, so the skill is used on an unsealed target even
        // then. Against a sealed one nothing is left to choose and the skill comes back as -1.
        EXPECT_EQ(result.acts, !sealed) << "sealed " << sealed;
        EXPECT_EQ(skillOut, sealed ? -1 : skillIds["Imortaleye"]) << "sealed " << sealed;
    }
}

TEST_F(ThinkTest, MayuriCycleByTurnAndVariable120) {
    struct Case {
        int turn;
        int variable120;
        int partyX;  // the party unit on row 10; Mayuri at (10, 10)
        const char* skill;
        GridCell target;
    };
    // The skills repeat every three turns: Kyrie, Gloria, then Sanctus. With variable 120 at 1 the
    // third turn becomes Agnusdei on the party unit when that is near enough: at 8 tiles it is, at
    // 9 it is Sanctus again. Turn 4 with the party at 4 tiles stays Kyrie, so the variable affects
    // only the third turn.
    const Case cases[] = {
        {1, 0, 20, "Kyrie", {10, 10}},    {2, 0, 20, "Gloria", {10, 10}},  {4, 1, 14, "Kyrie", {10, 10}},
        {3, 1, 18, "Agnusdei", {18, 10}}, {6, 1, 19, "Sanctus", {17, 10}}, {3, 0, 14, "Sanctus", {17, 10}},
    };
    for (const Case& c : cases) {
        scene.units.clear();
        owned.clear();
        scene.turn = c.turn;
        scene.var(120) = c.variable120;
        CChara& mayuri = enemy(10, 10, "Mayuri1");
        unit(c.partyX, 10, 0);
        unit(17, 10, 1);  // the enemy nearest to the party
        unit(5, 10, 1);
        skillOut = 77;
        AiDecision result = decide(mayuri);
        const std::string name = "turn " + std::to_string(c.turn) + " variable " + std::to_string(c.variable120) +
                                 " party at " + std::to_string(c.partyX);
        EXPECT_TRUE(result.acts) << name;
        EXPECT_EQ(skillOut, skillIds[c.skill]) << name;
        EXPECT_EQ(result.target, c.target) << name;
    }

    // Each enemy is measured to its nearest party unit; the first of equals wins.
    scene.units.clear();
    owned.clear();
    scene.turn = 3;
    scene.var(120) = 0;
    CChara& mayuri = enemy(10, 10, "Mayuri1");
    unit(14, 10, 0);
    unit(0, 10, 0);
    unit(17, 10, 1);  // 3 from (14, 10), 17 from (0, 10)
    unit(5, 10, 1);   // 9 and 5
    unit(11, 10, 1);  // 3 and 11
    // The enemies at x 17 and 11 are both 3 tiles from their nearest party unit and the one at x 5
    // is 5 away, so the one listed first is chosen.
    EXPECT_EQ(decide(mayuri).target, (GridCell{17, 10}));
    EXPECT_EQ(skillOut, skillIds["Sanctus"]);
}

TEST_F(ThinkTest, MioCloseUpAndDemWithoutTheParty) {
    CChara& mio = enemy(10, 10, "Mio");
    CChara& p = unit(12, 10, 0);
    AiDecision close = decide(mio);
    EXPECT_EQ(skillOut, skillIds["Abarenaide"]);
    EXPECT_EQ(close.target, (GridCell{12, 10}));
    // With this state already running on the target the mode changes to its other skill at the
    // same distance.
    p.states[static_cast<size_t>(stateIds["RevDamExtOnce"])] = {10, 2};
    decide(mio);
    EXPECT_EQ(skillOut, skillIds["Sayounara"]);

    scene.units.clear();
    owned.clear();
    CChara& dem = enemy(10, 10, "DEM");
    // Only a third-side unit is present; it does not replace the missing party unit, so the even
    // turn ends without an action and the skill stays at 77.
    unit(12, 10, 2);
    scene.turn = 2;
    skillOut = 77;
    AiDecision none = decide(dem);
    EXPECT_FALSE(none.acts) << "no party unit on an even turn: nothing to strike";
    EXPECT_EQ(skillOut, 77);
    EXPECT_NE(log.find("思考時間"), std::string::npos);
}

}  // namespace
