// After a fight: removing the defeated with their revivals and the rescue
// item, extra actions, the outcome and the turn restart.
#include <gtest/gtest.h>

#include "database/database.h"
#include "database/name_tables.h"
#include "tactical/map_option.h"
#include "tactical/war_phase_fixture.h"
#include "units/unit_codes.h"

namespace {

using Phase = WarPhase;

// Prepares a stage whose Dead event reports each announced fall under the label "*dead", and gives
// shortcuts for the abilities and states that decide what happens to a unit after an action.
class AfterTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        openStage(20, 20);
        addEvent(MapEventType::Dead, "*dead");
    }
    // Writes the total itself, so no item or skill has to carry the ability.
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

// Both units have the ability and both fall, but NoHeal stops the revival of one. Only that one
// counts as a loss and is announced; the revived unit is neither lost nor reported.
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
    // With true the removal makes no announcement, so the number of talks stays at one.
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
    // The ability's value is the last turn on which it works: with 5, turn 5 still revives and
    // turn 6 does not. On turn 3 the limit would allow it, but NoHeal prevents the healing.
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
        // A third member stays standing, so the party is not wiped out.
        addMember(3, 5, 3);
        first->hp = 0;
        // HP below zero counts as fallen just like zero.
        second->hp = -5;
        EXPECT_TRUE(war->removeDefeatedUnits(false));
        EXPECT_EQ(war->unitCount(), 1);
        EXPECT_EQ(war->losses(0), 2);
        // Charas 0 and 1 fall in that order, and the later one is remembered.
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
    // The first two settlings leave the unit free to act; the third ends its turn.
    for (int i = 0; i < 3; ++i) {
        settle(attacker, foe);
        done.push_back(attacker->isDone());
    }
    EXPECT_EQ(done, (std::vector<bool>{false, false, true}));
    // The record has room for two targets, so three actions on chara 100 fill it with 100 twice.
    EXPECT_EQ(attacker->recordedTargets, (std::array<int, 2>{100, 100}));
}

TEST_F(AfterTest, ReactGivesOneExtraActionAtLowHp) {
    CChara* attacker = addMember(0, 3, 3);
    CChara* foe = addUnit(100, 4, 3, 1);
    setAbility(*attacker, "React", 30);
    // A quarter, rounded down, lies under the threshold of 30 percent. HP stay that low for the
    // second settling too, so it is the used-up extra action, not the HP, that ends the turn.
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
    // The last enemy is down and the win condition is met, yet the restart request takes
    // precedence: the phase becomes TurnStart instead of Victory, and the attacker's done flag is
    // cleared.
    war->turnRestartRequest = true;
    attacker->done = true;
    settle(attacker, nullptr);
    EXPECT_EQ(phase(), Phase::TurnStart);
    EXPECT_EQ(war->phaseTimer, 128);
    EXPECT_FALSE(attacker->isDone());
    // The turn start then gives the party its turn again, without a new turn.
    war->turn = 2;
    // The camera is brought to rest first, so that only the timer of 128 is left to run down; 129
    // frames take it past its end.
    war->camera.finish();
    idle(129);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_EQ(war->turn, 2);
}

TEST_F(AfterTest, TheFightsEndWaitsThirtyTwoFramesBeforeSettling) {
    war->mapId = 41;  // the combined music: the fight's end fades back to the map's track
    war->grid().mapNo = 41;
    CChara* attacker = addMember(0, 3, 3);
    addMember(1, 9, 9);
    CChara* foe = addUnit(100, 4, 3, 1);
    war->activeUnit = attacker;
    war->targetUnit = foe;
    // With false the settling is put off: after 31 frames the phase is unchanged, and frame 32
    // settles the action.
    war->onBattleEnd(false);
    EXPECT_EQ(phase(), Phase::AfterBattle);
    EXPECT_EQ(music.crossFades, std::vector<bool>{false});
    idle(31);
    EXPECT_EQ(phase(), Phase::AfterBattle);
    frame();
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_TRUE(attacker->isDone());

    // Asked for at once, the settling does not wait.
    CChara* second = war->units[1];
    war->activeUnit = second;
    war->targetUnit = foe;
    // With true the action is settled within the call. The music has already faded back, so no
    // second cross-fade is recorded.
    war->onBattleEnd(true);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(war->afterBattleTimer, 0);
    EXPECT_EQ(music.crossFades.size(), 1u);
}

// Defeats the story remembers, by attacker and defeated chara.
TEST_F(AfterTest, DefeatRecordsSetTheirVariables) {
    struct Case {
        int attacker;
        int defeated;
        bool falls;
        int var;  // the variable that must read 1, or 0 for none
    };
    // The last two cases are counterchecks: chara 55 falls to the wrong attacker, then survives
    // the right one. Neither may set a variable.
    const Case cases[] = {
        {7, 55, true, 101}, {6, 64, true, 102}, {0, 65, true, 103}, {0, 74, true, 117},
        {0, 81, true, 121}, {0, 55, true, 0},   {7, 55, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.attacker << " on " << c.defeated << (c.falls ? "" : ", standing"));
        // Each case needs fresh variables, or the 1 that the first leaves in 101 would fail the
        // second.
        restart();
        openStage(20, 20);
        CChara* attacker = addMember(c.attacker, 3, 3);
        CChara* target = addUnit(c.defeated, 4, 3, 1);
        if (c.falls) target->hp = 0;
        settle(attacker, target);
        // All five variables are read, so a defeat that set another one along with its own would
        // be noticed.
        for (int v : {101, 102, 103, 117, 121}) EXPECT_EQ(game.var(v), v == c.var ? 1 : 0) << "variable " << v;
    }
}

// ChangeAttack trades places unless the target resists or either cell
// cannot be walked.
TEST_F(AfterTest, ASwapAttackTradesPlaces) {
    struct Case {
        const char* name;
        bool noForceMove;
        bool deepWater;  // under the attacker
        bool swaps;
    };
    const Case cases[] = {
        {"swap", false, false, true}, {"NoForceMove", true, false, false}, {"deep water", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        CChara* attacker = addMember(0, 3, 3);
        CChara* target = addUnit(100, 5, 3, 1);
        setAbility(*attacker, "ChangeAttack", 1);
        if (c.noForceMove) setAbility(*target, "NoForceMove", 1);
        // The target would have to land on this cell, so the trade is refused as a whole and the
        // attacker does not move either.
        if (c.deepWater) war->grid().tileIds[cellIndex(3, 3)] = 8;
        settle(attacker, target);
        // Ends any movement still under way, so that tileX() gives the final cell.
        attacker->finish();
        target->finish();
        EXPECT_EQ(attacker->tileX(), c.swaps ? 5 : 3);
        EXPECT_EQ(target->tileX(), c.swaps ? 3 : 5);
        EXPECT_EQ(war->camera.queue.empty(), !c.swaps) << "the camera follows the target";
    }
}

// A fire skill on a Grass map burns every bush, once per map.
TEST_F(AfterTest, AFireSkillBurnsTheGrassOnce) {
    war->grid().options[static_cast<int>(MapOption::Grass)] = true;
    war->mapId = 40;
    for (int x : {2, 7}) war->grid().tileIds[cellIndex(x, 6)] = 3;
    // The grid keeps cells beyond the stage, so this index is valid, but the fire has to stop at
    // the stage's own size.
    war->grid().tileIds[cellIndex(30, 6)] = 3;  // outside the 20 x 20 stage
    CChara* attacker = addMember(0, 3, 3);
    CChara* target = addUnit(100, 4, 3, 1);
    auto attack = [&](int skill) {
        war->activeUnit = attacker;
        war->targetUnit = target;
        war->currentSkill = skill;
        war->afterAction();
        // Cleared so that the same unit can attack again in the next call.
        attacker->done = false;
        attacker->extraAction = false;
    };
    attack(3);  // no attribute
    EXPECT_EQ(war->grid().tileAt(2, 6), 3);
    EXPECT_EQ(game.var(17), 0);
    // Each bush turns from tile 3 into tile 6 and its cell is marked broken. Variable 17 goes to 1
    // and the burn talk starts under the name of map 40.
    attack(2);  // fire
    for (int x : {2, 7}) {
        EXPECT_EQ(war->grid().tileAt(x, 6), 6);
        EXPECT_EQ(war->grid().broken[cellIndex(x, 6)], 1);
    }
    EXPECT_EQ(war->grid().tileIds[cellIndex(30, 6)], 3u);
    EXPECT_EQ(game.var(17), 1);
    ASSERT_EQ(talk.starts.size(), 1u);
    EXPECT_EQ(talk.starts[0].label, "*burn");
    EXPECT_EQ(talk.starts[0].name, gameDatabase().map.get(40, "name"));
    // A bush set after the fire shows that a second fire skill leaves the map alone.
    war->grid().tileIds[cellIndex(9, 6)] = 3;
    attack(2);
    EXPECT_EQ(war->grid().tileAt(9, 6), 3) << "the fire happens once per map";
    EXPECT_EQ(talk.starts.size(), 1u);
}

// A fallen unit under EnemyBomb blasts its neighbours before it goes: 30 %
// of their maximum HP, a blow that leaves the weakest at 1 HP.
TEST_F(AfterTest, AFallenBombBlastsItsNeighbours) {
    // Two units stand directly beside the bomb and one three cells away, out of reach.
    CChara* bomb = addUnit(100, 5, 5, 1);
    CChara* near = addUnit(101, 6, 5, 1);
    CChara* weak = addUnit(101, 5, 6, 1);
    CChara* far = addUnit(101, 8, 5, 1);
    bomb->addState(stateIds["EnemyBomb"], 3, 0, {.ignoreGuards = true, .quiet = true});
    for (CChara* u : {near, far}) u->hp = u->maxHp();
    bomb->hp = 0;
    weak->hp = 1;
    war->removeDefeatedUnits(false);
    EXPECT_EQ(war->units, (std::vector<CChara*>{near, weak, far}));
    // The damage is cut to a whole number: of 55 maximum HP, 16.5 becomes 16 and 39 remain.
    EXPECT_EQ(near->hp, near->maxHp() - static_cast<int>(near->maxHp() * 0.3));
    EXPECT_EQ(weak->hp, 1);
    EXPECT_EQ(far->hp, far->maxHp());
    // The blast also leaves AllDown with value 5 on the neighbour.
    EXPECT_EQ(near->stateValue(stateIds["AllDown"]), 5);
    EXPECT_EQ(war->losses(1), 1);
}

// NoHeal set beforehand blocks a revival, but here it arrives with it: HP are full, so the healing
// comes before the state takes hold. Both states last 99 turns, and AllUp takes its strength from
// the ability's value, 20.
TEST_F(AfterTest, ResurrectionStatesComeWithTheRevival) {
    CChara* boss = addUnit(100, 5, 5, 1);
    setAbility(*boss, "Resurrect", 1);
    setAbility(*boss, "ResurrectStateAllUp", 20);
    setAbility(*boss, "ResurrectStateNoHeal", 1);
    boss->hp = 0;
    war->removeDefeatedUnits(false);
    ASSERT_EQ(war->unitCount(), 1);
    EXPECT_EQ(boss->hp, boss->maxHp());
    EXPECT_EQ(boss->stateTurns(stateIds["AllUp"]), 99);
    EXPECT_EQ(boss->stateValue(stateIds["AllUp"]), 20);
    EXPECT_EQ(boss->stateTurns(stateIds["NoHeal"]), 99);
}

// The last enemy falling on scenario 36 stops the music at once; a fight
// that asked for the player refresh ends the actions of the party's
// remaining units.
TEST_F(AfterTest, TheSilentVictoryAndThePlayerRefresh) {
    // Scenario 35 is the countercheck: the same victory, but no fade-out is recorded. The 0 in the
    // list for 36 is the length of the fade.
    for (int scenario : {36, 35}) {
        SCOPED_TRACE(scenario);
        restart();
        openStage(20, 20);
        campaign.scenario = scenario;
        war->addWinCondition(static_cast<int>(WinLoseType::AllDeath), "");
        CChara* attacker = addMember(0, 3, 3);
        CChara* foe = addUnit(100, 4, 3, 1);
        foe->hp = 0;
        settle(attacker, foe);
        EXPECT_EQ(phase(), Phase::Victory);
        EXPECT_EQ(music.fadeOuts, scenario == 36 ? std::vector<int>{0} : std::vector<int>{});
    }

    restart();
    openStage(20, 20);
    CChara* attacker = addMember(0, 3, 3);
    CChara* waiting = addMember(1, 8, 8);
    CChara* foe = addUnit(100, 4, 3, 1);
    CChara* enemyWaiting = addUnit(100, 12, 12, 1);
    // A remembered skill that the refresh has to reset to -1 when it ends this unit's action.
    waiting->setLastSkill(5);
    war->playerRefreshRequest = true;
    settle(attacker, foe);
    EXPECT_TRUE(waiting->isDone());
    EXPECT_EQ(waiting->lastSkill, -1);
    // Only the party is affected, and the request is used up, so it does not carry over to the
    // next fight.
    EXPECT_FALSE(enemyWaiting->isDone());
    EXPECT_FALSE(war->playerRefreshRequest);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
}

}  // namespace
