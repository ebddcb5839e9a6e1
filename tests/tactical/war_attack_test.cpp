// Starting a fight on a target cell: the targets, the coupling counter, the
// counter arguments, the skills that act on their user or the floor, and the
// cell under a screen point.
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "database/skills.h"
#include "tactical/map_option.h"
#include "tactical/war_phase_fixture.h"
#include "units/unit_codes.h"

namespace {

using Phase = WarPhase;

constexpr int floorSkill = 7;
constexpr int userSkill = 8;
// The test of refused targets gives this id its OnlyFly record and erases it at the end.
constexpr int flyShot = 9;

// SetUp runs once per test, so a test that calls restart() opens the stage again itself, and adds
// the "*battle" event again where its silence has to mean something.
class AttackTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        openStage(20, 20);
        addEvent(MapEventType::Battle, "*battle");
    }
    // The unit aims `skill` as the aiming phase leaves it.
    void aim(CChara* unit, int skill) {
        war->activeUnit = unit;
        war->currentSkill = skill;
        // A skill of -1 is the ordinary attack, whose start the log reports as 通常攻撃を開始.
        unit->buildSkillScopeArea(war->scopePattern, skill);
        war->setPhase(Phase::AttackTarget);
    }
    std::string attack(int x, int y) {
        return logOf([&] { war->startAttack(x, y); });
    }
};

// The foe at (5, 3) attacks the member at (4, 3), and unit 3 stands next to that member. Index 1
// of partners belongs to the attacked side. The partner pays with its emotion, which falls from
// 100 to 0.
TEST_F(AttackTest, ACouplingCounterTakesItsPartnerAlong) {
    CChara* foe = addUnit(100, 5, 3, 1);
    CChara* target = addMember(0, 4, 3);
    CChara* partner = addMember(3, 4, 4);
    partner->emotion = 100;
    target->counterSkill = 1005;
    aim(foe, -1);
    std::string log = attack(4, 3);
    ASSERT_EQ(fight->starts.size(), 1u);
    const RecordingFight::Start& start = fight->starts[0];
    EXPECT_EQ(start.partners[1], partner);
    EXPECT_EQ(start.counterSkill, 1005);
    EXPECT_FALSE(start.noCounter);
    EXPECT_EQ(partner->emotion, 0);
    EXPECT_NE(log.find("によるカップリングカウンター成立"), std::string::npos);
    EXPECT_EQ(log.find("を開始"), std::string::npos);
    EXPECT_EQ(phase(), Phase::Battle);
    EXPECT_EQ(war->lastTargets, std::vector<CChara*>{target});
    EXPECT_TRUE(foe->attacked);
    EXPECT_EQ(fight->exchangeResets, 1);
}

// The same attack without unit 3 on the stage: the counter skill 1005 falls back to -1 and the
// fight still starts, with the ordinary message.
TEST_F(AttackTest, ACouplingCounterWithoutItsPartnerIsAnOrdinaryExchange) {
    CChara* foe = addUnit(100, 5, 3, 1);
    CChara* target = addMember(0, 4, 3);
    target->counterSkill = 1005;
    aim(foe, -1);
    std::string log = attack(4, 3);
    ASSERT_EQ(fight->starts.size(), 1u);
    EXPECT_EQ(fight->starts[0].partners[1], nullptr);
    EXPECT_EQ(fight->starts[0].counterSkill, -1);
    EXPECT_NE(log.find("通常攻撃を開始"), std::string::npos);
    EXPECT_EQ(log.find("カップリングカウンター"), std::string::npos);
}

// The counter skill still reaches the fight as 1; the mode shows in the noCounter flag. An
// ordinary attack also raises the stage's Battle event once.
TEST_F(AttackTest, ATargetInModeNoStartsWithNoCounter) {
    CChara* attacker = addMember(0, 4, 3);
    CChara* foe = addUnit(100, 5, 3, 1);
    foe->aiMode = aiTypeIds["No"];
    foe->counterSkill = 1;
    aim(attacker, -1);
    attack(5, 3);
    ASSERT_EQ(fight->starts.size(), 1u);
    EXPECT_EQ(fight->starts[0].counterSkill, 1);
    EXPECT_TRUE(fight->starts[0].noCounter);
    EXPECT_EQ(talkLabels(), std::vector<std::string>{"*battle"});
}

TEST_F(AttackTest, TargetsOutOfSightOrOutOfTheSkillsReachStartNothing) {
    struct Case {
        const char* name;
        bool fogged;
        int skill;
        bool flying;
    };
    const Case cases[] = {
        {"hidden by the fog", true, -1, false},
        {"OnlyFly against a grounded unit", false, flyShot, false},
    };
    skillEffectRecords()[flyShot] = {{skillEffectIds["OnlyFly"], {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        CChara* attacker = addMember(0, 4, 3);
        addUnit(100, 5, 3, 1);
        if (c.fogged) {
            // Fog takes the Dark option and a 0 in visionGrid, which is indexed [x][y], here on
            // the foe's cell.
            war->grid().options[static_cast<int>(MapOption::Dark)] = true;
            war->visionGrid[5][3] = 0;
        }
        aim(attacker, c.skill);
        attack(5, 3);
        EXPECT_TRUE(fight->starts.empty());
        // A refused attack stays in the aiming phase with no targets recorded, yet the skill is
        // already kept in lastSkill, 9 in the second case.
        EXPECT_EQ(phase(), Phase::AttackTarget);
        EXPECT_TRUE(war->lastTargets.empty());
        EXPECT_EQ(attacker->lastSkill, c.skill);
    }
    // The same shot at a flying unit starts.
    CChara* attacker = war->units[0];
    // units[0] and units[1] are the attacker and the foe left by the loop's last case, where this
    // shot was refused; the flying state is the one thing that changes.
    war->units[1]->addState(stateIds["SimbolFly"], 99, 0, {.ignoreGuards = true, .quiet = true});
    aim(attacker, flyShot);
    attack(5, 3);
    EXPECT_EQ(fight->starts.size(), 1u);
    skillEffectRecords().erase(flyShot);
}

TEST_F(AttackTest, FloorAndUserSkillsActOnTheirUserWithoutAFightEvent) {
    for (int skill : {floorSkill, userSkill}) {
        SCOPED_TRACE(skill);
        restart();
        openStage(20, 20);
        addEvent(MapEventType::Battle, "*battle");
        CChara* user = addMember(0, 4, 3);
        addUnit(100, 5, 3, 1);
        aim(user, skill);
        // The foe stands at (5, 3), not on the aimed cell. The fight gets the user as its one
        // target and no counter skill, and the Battle event stays silent.
        attack(6, 7);
        ASSERT_EQ(fight->starts.size(), 1u);
        EXPECT_EQ(fight->starts[0].targets, std::vector<CChara*>{user});
        EXPECT_EQ(fight->starts[0].counterSkill, -1);
        EXPECT_TRUE(talk.starts.empty());
        EXPECT_EQ(phase(), Phase::Battle);
        EXPECT_EQ(war->fightSkill, skill);
        if (skill == floorSkill) {
            EXPECT_EQ(war->attackCell, (std::array<int, 2>{6, 7}));
            EXPECT_TRUE(war->lastTargets.empty());
        } else {
            EXPECT_EQ(war->lastTargets, std::vector<CChara*>{user});
        }
    }
}

TEST_F(AttackTest, ScreenToCellTruncatesTowardZero) {
    war->camera.x = 640;
    war->camera.y = 360;
    EXPECT_EQ(war->screenToCell(100, 100), (GridCell{1, 1}));
    // The view is 1280 x 720 around the camera, so its left edge is now at 500 - 640 = -140 and
    // the point's x is -140 + 100 = -40. -40 / 64 truncates to 0, where rounding down would give
    // -1.
    war->camera.x = 500;
    war->camera.y = 300;
    EXPECT_EQ(war->screenToCell(100, 100), (GridCell{0, 0}));
}

}  // namespace
