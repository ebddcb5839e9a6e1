// After a fight: removing the defeated with their revivals and the rescue
// item, extra actions, the outcome and the turn restart.
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "tactical/war_phase_fixture.h"
#include "units/unit_codes.h"

namespace {

using Phase = WarPhase;

class AfterTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        openStage(20, 20);
        addEvent(MapEventType::Dead, "*dead");
    }
    static void setAbility(CChara& unit, const char* name, int value) {
        unit.abilityTotals[static_cast<size_t>(abilityIds[name])] = value;
    }
    static void addNoHeal(CChara& unit) {
        unit.addState(stateIds["NoHeal"], 99, 0, {.ignoreGuards = true, .quiet = true});
    }
    // The settling of an action of `attacker` on `target` with the weapon.
    void settle(CChara* attacker, CChara* target) {
        war->activeUnit = attacker;
        war->targetUnit = target;
        war->currentSkill = -1;
        war->afterAction();
    }
};

TEST_F(AfterTest, ResurrectionIsTriedOnceAndABlockedHealRemovesTheUnit) {
    CChara* revived = addUnit(100, 5, 5, 1);
    CChara* blocked = addUnit(100, 7, 5, 1);
    for (CChara* u : {revived, blocked}) {
        setAbility(*u, "Resurrect", 1);
        u->hp = 0;
    }
    addNoHeal(*blocked);
    EXPECT_FALSE(war->removeDefeatedUnits(false));
    EXPECT_EQ(war->units, std::vector<CChara*>{revived});
    EXPECT_EQ(revived->hp, revived->maxHp());
    EXPECT_TRUE(revived->resurrectUsed);
    EXPECT_EQ(talkLabels(), std::vector<std::string>{"*dead"});
    EXPECT_EQ(war->losses(1), 1);
    // Used up: the next fall is final.
    revived->hp = 0;
    war->removeDefeatedUnits(true);
    EXPECT_TRUE(war->units.empty());
    EXPECT_EQ(talk.starts.size(), 1u);  // silent
}

TEST_F(AfterTest, LeastTurnResurrectRevivesUpToItsTurn) {
    struct Case {
        int turn;
        bool noHeal;
        bool stays;
    };
    const Case cases[] = {{5, false, true}, {6, false, false}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "turn " << c.turn << (c.noHeal ? " NoHeal" : ""));
        restart();
        openStage(20, 20);
        CChara* boss = addUnit(100, 5, 5, 1);
        setAbility(*boss, "LeastTurnResurrect", 5);
        if (c.noHeal) addNoHeal(*boss);
        boss->hp = 0;
        war->turn = c.turn;
        war->removeDefeatedUnits(false);
        EXPECT_EQ(war->unitCount(), c.stays ? 1 : 0);
        if (c.stays) {
            EXPECT_EQ(boss->hp, boss->maxHp());
        }
    }
}

TEST_F(AfterTest, EveryFallenPartyMemberLeavesAKagoOnNormalOnly) {
    for (int difficulty : {0, 1}) {
        SCOPED_TRACE(difficulty);
        restart();
        openStage(20, 20);
        campaign.level = difficulty;
        CChara* first = addMember(0, 3, 3);
        CChara* second = addMember(1, 4, 3);
        addMember(3, 5, 3);
        first->hp = 0;
        second->hp = -5;
        EXPECT_TRUE(war->removeDefeatedUnits(false));
        EXPECT_EQ(war->unitCount(), 1);
        EXPECT_EQ(war->losses(0), 2);
        EXPECT_EQ(war->lostCharaId, 1);
        EXPECT_EQ(stock.bags[3].size(), difficulty == 0 ? 2u : 0u);
        for (const ItemObject& item : stock.bags[3]) EXPECT_EQ(item.itemId, 8017);
    }
}

TEST_F(AfterTest, TripleActionActsThreeTimes) {
    CChara* attacker = addMember(0, 3, 3);
    CChara* foe = addUnit(100, 4, 3, 1);
    setAbility(*attacker, "TripleAction", 1);
    std::vector<bool> done;
    for (int i = 0; i < 3; ++i) {
        settle(attacker, foe);
        done.push_back(attacker->isDone());
    }
    EXPECT_EQ(done, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(attacker->recordedTargets, (std::array<int, 2>{100, 100}));
}

TEST_F(AfterTest, ReactGivesOneExtraActionAtLowHp) {
    CChara* attacker = addMember(0, 3, 3);
    CChara* foe = addUnit(100, 4, 3, 1);
    setAbility(*attacker, "React", 30);
    attacker->hp = attacker->maxHp() / 4;
    settle(attacker, foe);
    EXPECT_FALSE(attacker->isDone());
    EXPECT_TRUE(attacker->hasExtraAction());
    settle(attacker, foe);
    EXPECT_TRUE(attacker->isDone());
}

TEST_F(AfterTest, AWinningFightWithATurnRestartEndsInTurnStart) {
    war->addWinCondition(static_cast<int>(WinLoseType::AllDeath), "");
    CChara* attacker = addMember(0, 3, 3);
    CChara* foe = addUnit(100, 4, 3, 1);
    foe->hp = 0;
    war->turnRestartRequest = true;
    attacker->done = true;
    settle(attacker, nullptr);
    EXPECT_EQ(phase(), Phase::TurnStart);
    EXPECT_EQ(war->phaseTimer, 128);
    EXPECT_FALSE(attacker->isDone());
    // The turn start then gives the party its turn again, without a new turn.
    war->turn = 2;
    war->camera.finish();
    idle(129);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_EQ(war->turn, 2);
}

TEST_F(AfterTest, TheFightsEndWaitsThirtyTwoFramesBeforeSettling) {
    CChara* attacker = addMember(0, 3, 3);
    addMember(1, 9, 9);
    CChara* foe = addUnit(100, 4, 3, 1);
    war->activeUnit = attacker;
    war->targetUnit = foe;
    war->onBattleEnd(false);
    EXPECT_EQ(phase(), Phase::AfterBattle);
    idle(31);
    EXPECT_EQ(phase(), Phase::AfterBattle);
    frame();
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_TRUE(attacker->isDone());
}

}  // namespace
