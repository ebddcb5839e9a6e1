// The turns of the enemy and the third side, the counter choice, and the
// victory and defeat sequences.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/database.h"
#include "database/name_tables.h"
#include "shell/menu.h"
#include "tactical/map_option.h"
#include "tactical/war_phase_fixture.h"

namespace {

using Phase = WarPhase;

class FightPhaseTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        openStage(20, 20);
    }
    // Runs frames until the phase and side are reached, at most `limit`;
    // every turn start entered on the way is listed by its side.
    bool runUntil(Phase target, int targetSide, int limit = 2000) {
        Phase last = phase();
        for (int i = 0; i < limit; ++i) {
            if (phase() == target && war->side == targetSide) return true;
            frame();
            if (phase() == Phase::TurnStart && last != Phase::TurnStart) turnStarts.push_back(war->side);
            last = phase();
        }
        return false;
    }
    void startEnemyTurn() {
        war->side = 1;
        war->setPhase(Phase::AiSelect);
    }
    std::vector<int> turnStarts;
};

TEST_F(FightPhaseTest, AnEnemyWithoutAnActionEndsItAndTheRoundGoesToThePlayer) {
    addMember(0, 3, 3);
    CChara* foe = addUnit(100, 10, 3, 1);
    startEnemyTurn();
    bool reached = false;
    std::string log = logOf([&] { reached = runUntil(Phase::PlayerIdle, 0); });
    ASSERT_TRUE(reached);
    (void)foe;
    for (const char* line : {"操作するエネミーを検索中...", "操作エネミー決定 : ", "に移動完了", "行動終了",
                             "全エネミー動作終了、ターンエンド"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(turnStarts, std::vector<int>{0});
    EXPECT_EQ(war->turn, 1);
}

TEST_F(FightPhaseTest, SummonedUnitsAreNeverPicked) {
    CChara* summoned = addUnit(100, 10, 3, 1);
    summoned->summoned = true;
    addMember(0, 3, 3);
    startEnemyTurn();
    std::string log = logOf([&] { frame(); });
    EXPECT_EQ(war->activeUnit, nullptr);
    EXPECT_NE(log.find("全エネミー動作終了、ターンエンド"), std::string::npos);
    EXPECT_EQ(phase(), Phase::RoundEnd);
}

// Under Baisoku the round ends with the enemy's turn again: without a third
// side the player never gets a turn back, round after round; with one, the
// third side's turn hands the round back to the player as usual.
TEST_F(FightPhaseTest, UnderBaisokuTheEnemysTurnFollowsTheEnemysTurnUnlessAThirdSideMoves) {
    for (bool thirdSide : {false, true}) {
        SCOPED_TRACE(thirdSide ? "with a third side" : "without a third side");
        restart();
        openStage(20, 20);
        turnStarts.clear();
        war->grid().options[static_cast<int>(MapOption::Baisoku)] = true;
        // Nobody stands within another's reach.
        addMember(0, 0, 0);
        addUnit(100, 10, 10, 1);
        if (thirdSide) addUnit(101, 19, 19, 2);
        war->turn = 1;
        startEnemyTurn();
        if (thirdSide) {
            ASSERT_TRUE(runUntil(Phase::PlayerIdle, 0));
            EXPECT_EQ(turnStarts, (std::vector<int>{2, 0}));
            EXPECT_EQ(war->turn, 2);
            continue;
        }
        // Several rounds go by (each about 200 frames), every one of them the enemy's.
        EXPECT_FALSE(runUntil(Phase::PlayerIdle, 0, 1500)) << "the player got a turn";
        ASSERT_GE(turnStarts.size(), 4u) << "the rounds did not go on";
        EXPECT_EQ(std::count(turnStarts.begin(), turnStarts.end(), 1), static_cast<long>(turnStarts.size()))
            << "a turn start of another side";
        EXPECT_EQ(war->turn, 1) << "the player's turn started";
    }
}

TEST_F(FightPhaseTest, TheThirdSideMovesAfterTheEnemy) {
    // Nobody stands within another's reach.
    addMember(0, 0, 0);
    addUnit(100, 10, 10, 1);
    CChara* ally = addUnit(101, 19, 19, 2);
    startEnemyTurn();
    ASSERT_TRUE(runUntil(Phase::PlayerIdle, 0));
    EXPECT_EQ(turnStarts, (std::vector<int>{2, 0}));
    EXPECT_FALSE(war->npcRound);
    (void)ally;
}

// An enemy attack on a party unit waits for the counter choice.
class CounterTest : public FightPhaseTest {
protected:
    void SetUp() override {
        FightPhaseTest::SetUp();
        defender = addMember(0, 4, 3);
        attacker = addUnit(100, 5, 3, 1);
        war->side = 1;
        war->activeUnit = attacker;
        war->targetUnit = defender;
        war->currentSkill = -1;
        war->aiTargetCell = {4, 3};
        attacker->buildSkillScopeArea(war->scopePattern, -1);
        war->counterSkills = {-1, 1001};
        war->listMenu->openSkillList("", war->counterSkills, 239, 102, defender, true);
        war->setPhase(Phase::CounterChoice);
        frame();  // the list takes its place
    }
    void clickRow(int r) {
        const auto& row = war->listMenu->rows[static_cast<size_t>(r)];
        frame({.x = row.x, .y = row.y, .left = true});
    }
    CChara* defender = nullptr;
    CChara* attacker = nullptr;
};

TEST_F(CounterTest, AChosenRowStartsTheFightWithThatCounter) {
    clickRow(0);
    ASSERT_EQ(fight->starts.size(), 1u);
    EXPECT_EQ(fight->starts[0].counterSkill, -1);
    EXPECT_FALSE(fight->starts[0].noCounter);
    EXPECT_EQ(phase(), Phase::Battle);
    EXPECT_EQ(war->prevPhase, static_cast<int>(Phase::EnemyAttack));
}

TEST_F(CounterTest, TheNoCounterRowDeclines) {
    clickRow(1);
    ASSERT_EQ(fight->starts.size(), 1u);
    EXPECT_TRUE(fight->starts[0].noCounter);
}

// The right button on the list declines the counter when "rightNorev" is 1;
// otherwise it only hides the list, with the attacker and the defender kept,
// so that the player can look over the map before choosing.
TEST_F(CounterTest, ARightClickDeclinesUnderRightNorevAndOtherwiseLooksOverTheMap) {
    struct Case {
        const char* what;
        int rightNorev;
        std::vector<int> choices;
        bool declines;
    };
    const Case cases[] = {
        {"rightNorev 1", 1, {-1, 1001}, true},
        {"rightNorev 0, the weapon offered", 0, {-1, 1001}, false},
        {"rightNorev 0, the weapon out of reach", 0, {1001}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();  // the list open afresh
        game.settings["rightNorev"] = c.rightNorev;
        war->counterSkills = c.choices;
        war->listMenu->openSkillList("", war->counterSkills, 239, 102, defender, true);
        defender->counterSkill = 7;
        frame({.x = 1000, .y = 600});
        frame({.x = 1000, .y = 600, .right = true});
        EXPECT_FALSE(war->listMenu->isOpen());
        if (c.declines) {
            ASSERT_EQ(fight->starts.size(), 1u);
            EXPECT_TRUE(fight->starts[0].noCounter);
            EXPECT_EQ(phase(), Phase::Battle);
            continue;
        }
        EXPECT_TRUE(fight->starts.empty()) << "the enemy's attack started";
        EXPECT_EQ(phase(), Phase::CounterLook);
        EXPECT_EQ(war->savedActiveUnit, attacker);
        EXPECT_EQ(war->savedTargetUnit, defender);
    }
}

TEST_F(CounterTest, AClickOutsideTheListBrowsesTheMapAndAnEmptyCellReturns) {
    frame({.x = 1000, .y = 600, .left = true});
    EXPECT_EQ(phase(), Phase::CounterLook);
    EXPECT_FALSE(war->listMenu->isOpen());
    EXPECT_EQ(war->savedTargetUnit, defender);
    frame({.x = 1000, .y = 600});
    frame({.x = screenX(10), .y = screenY(10), .left = true});
    EXPECT_EQ(phase(), Phase::CounterChoice);
    EXPECT_EQ(war->activeUnit, attacker);
    EXPECT_EQ(war->targetUnit, defender);
    EXPECT_TRUE(war->listMenu->isOpen());
}

// While looking over the map only the left button on an empty cell brings
// the list back: the right one there leaves the list hidden.
TEST_F(CounterTest, ARightClickOnAnEmptyCellLeavesTheListHidden) {
    frame({.x = 1000, .y = 600, .right = true});
    ASSERT_EQ(phase(), Phase::CounterLook);
    frame({.x = screenX(10), .y = screenY(10)});
    frame({.x = screenX(10), .y = screenY(10), .right = true});
    EXPECT_EQ(phase(), Phase::CounterLook);
    EXPECT_FALSE(war->listMenu->isOpen());
    EXPECT_TRUE(fight->starts.empty());
    frame({.x = screenX(10), .y = screenY(10)});
    frame({.x = screenX(10), .y = screenY(10), .left = true});
    EXPECT_EQ(phase(), Phase::CounterChoice);
    EXPECT_TRUE(war->listMenu->isOpen());
    EXPECT_TRUE(fight->starts.empty());
}

TEST_F(CounterTest, TheForecastFollowsTheMouse) {
    frame({.x = 1000, .y = 600});
    EXPECT_TRUE(defender->declinedCounter);
    const auto& row = war->listMenu->rows[0];
    frame({.x = row.x, .y = row.y});
    EXPECT_FALSE(defender->declinedCounter);
    EXPECT_EQ(defender->counterSkill, -1);
    EXPECT_EQ(phase(), Phase::CounterChoice);
}

class OutcomeTest : public FightPhaseTest {
protected:
    void enterVictoryAt(int turn) {
        war->turn = turn;
        war->enterVictory();
    }
};

TEST_F(OutcomeTest, VictoryWaitsForAClickAfterItsTimerThenLeavesTheMap) {
    CChara* first = addMember(0, 3, 3);
    CChara* best = addMember(1, 4, 3);
    CChara* tied = addMember(3, 5, 3);
    first->killCount = 1;
    best->killCount = 3;
    tied->killCount = 3;
    stock.bags[3] = {ItemObject(8017, 0, 0, 0, 0, false), ItemObject(8001, 0, 0, 0, 0, false)};
    enterVictoryAt(2);
    idle(57);
    EXPECT_EQ(war->mvpUnit, nullptr);
    frame();  // the frame that reads 63
    EXPECT_EQ(war->mvpUnit, best);
    for (int i = 0; i < 62; ++i) frame({.left = i % 2 == 0});
    EXPECT_EQ(war->phaseTimer, 0);
    EXPECT_EQ(war->warEndTimer, 0);
    frame({.left = true});
    EXPECT_EQ(war->warEndTimer, 15);
    EXPECT_EQ(saves.turnSaveDeletes, 1);
    EXPECT_EQ(campaign.rescueRemovals, 1);
    ASSERT_EQ(stock.bags[3].size(), 1u);
    EXPECT_EQ(stock.bags[3][0].itemId, 8001);
    idle(15);
    EXPECT_EQ(env->mode, GameMode::Story);
    EXPECT_EQ(campaign.afterTalks, 1);
}

TEST_F(OutcomeTest, WithoutKillsTheMvpStaysUnset) {
    addMember(0, 3, 3);
    enterVictoryAt(2);
    idle(120);
    EXPECT_EQ(war->mvpUnit, nullptr);
}

TEST_F(OutcomeTest, TheTurnMedalIsGivenUpToItsTurn) {
    for (int turn : {5, 6}) {
        SCOPED_TRACE(turn);
        restart();
        openStage(20, 20);
        addMember(0, 3, 3);
        war->exWinType = static_cast<int>(WinLoseType::Turn);
        war->exWinParam = "5";
        enterVictoryAt(turn);
        idle(120);
        frame({.left = true});
        EXPECT_EQ(campaign.medals.size(), turn == 5 ? 1u : 0u);
    }
}

TEST_F(OutcomeTest, DefeatPlaysTheFallenUnitsTalkThenReturnsToTheTitle) {
    addMember(1, 3, 3);
    war->lostCharaId = 0;
    war->phaseTimer = 120;
    war->setPhase(Phase::Defeat);
    talk.talkFrames = 50;
    idle(119);
    EXPECT_TRUE(talk.starts.empty());
    frame();  // the frame that reads 1
    ASSERT_EQ(talk.starts.size(), 1u);
    EXPECT_STREQ(talk.starts[0].name.c_str(), "dead");
    EXPECT_STREQ(talk.starts[0].label.c_str(), "*Sayuri");
    idle(49);  // the talk holds the map
    EXPECT_EQ(env->mode, GameMode::Loading);
    frame();
    EXPECT_EQ(env->mode, GameMode::Title);
    EXPECT_EQ(screens.resets, 1);
}

// Only a fallen party member has a line in "dead": a defeat with nobody
// fallen (the turn limit passed, or a defeat forced by a talk) plays no talk
// and returns to the title at the end of the defeat's frames.
TEST_F(OutcomeTest, OnlyAFallenMembersDefeatPlaysATalk) {
    struct Case {
        const char* what;
        int lostCharaId;
        int turn;
        const char* label;  // nullptr: no talk
    };
    const Case cases[] = {
        {"Sayuri fell", 0, 2, "*Sayuri"},
        {"Sayuri fell on the last turn", 0, 4, "*Sayuri"},
        {"the turn limit passed", -1, 4, nullptr},
        {"nothing holds", -1, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        openStage(20, 20);
        addMember(0, 3, 3);
        war->loseConditions = {{static_cast<int>(WinLoseType::Turn), "3"}};
        talk.starts.clear();
        war->turn = c.turn;
        war->lostCharaId = c.lostCharaId;
        war->phaseTimer = 120;
        war->setPhase(Phase::Defeat);
        idle(120);
        if (!c.label) {
            EXPECT_TRUE(talk.starts.empty());
            frame();
            EXPECT_EQ(env->mode, GameMode::Title);
            continue;
        }
        ASSERT_EQ(talk.starts.size(), 1u);
        EXPECT_STREQ(talk.starts[0].name.c_str(), "dead");
        EXPECT_STREQ(talk.starts[0].label.c_str(), c.label);
    }
}

// The acting enemy at (5, 5) has walked and aims at a cell: a single party
// unit under a strike waits for its counter choice; any other aim starts the
// fight at once, a third-side target picking its own counter; an aim out of
// reach ends the action without a fight.
TEST_F(FightPhaseTest, TheEnemysAimStartsTheFightOrEndsItsAction) {
    struct Case {
        const char* name;
        int skill;
        int targetX, targetY;
        Phase phase;
        size_t targets;  // of the fight started, 0 = none
    };
    const Case cases[] = {
        {"weapon on one party unit", -1, 6, 5, Phase::CounterChoice, 0},
        {"weapon on the third side", -1, 5, 4, Phase::Battle, 1},
        {"area magic on three party units", 2, 6, 5, Phase::Battle, 3},
        {"heal on an ally and itself", 5, 5, 7, Phase::Battle, 2},
        {"weapon out of reach", -1, 9, 5, Phase::AiSelect, 0},
        {"skill out of reach", 2, 5, 7, Phase::AiSelect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        CChara* enemy = addUnit(100, 5, 5, 1);
        addMember(0, 6, 5);
        addMember(1, 6, 4);  // beside the aimed cell (6, 5): inside the magic's cross
        addMember(3, 7, 5);
        CChara* ally = addUnit(101, 5, 7, 1);
        CChara* npc = addUnit(101, 5, 4, 2);
        ally->hp = 10;
        npc->declinedCounter = true;
        npc->counterSkill = 7;
        war->side = 1;
        war->activeUnit = enemy;
        war->currentSkill = c.skill;
        war->aiTargetCell = {c.targetX, c.targetY};
        war->targetUnit = war->unitAtCell(c.targetX, c.targetY);
        war->setPhase(Phase::AiAct);
        std::string log = logOf([&] { frame(); });
        EXPECT_EQ(phase(), c.phase);
        EXPECT_EQ(fight->starts.size(), c.targets ? 1u : 0u);
        if (c.targets) {
            EXPECT_EQ(fight->starts[0].attacker, enemy);
            EXPECT_EQ(fight->starts[0].skill, c.skill);
            EXPECT_EQ(fight->starts[0].targets.size(), c.targets);
            EXPECT_EQ(war->prevPhase, static_cast<int>(Phase::EnemyAttack));
            EXPECT_FALSE(war->listMenu->isOpen());
        }
        if (c.phase == Phase::CounterChoice) {
            EXPECT_TRUE(war->listMenu->isOpen());
            EXPECT_EQ(war->targetUnit->charaId, 0);
        }
        if (c.targetX == 5 && c.targetY == 4) {
            EXPECT_FALSE(npc->declinedCounter);
            EXPECT_EQ(npc->counterSkill, -1) << "it counters with its weapon";
        }
        if (c.phase == Phase::AiSelect) {
            EXPECT_NE(log.find("攻撃不可能、行動終了"), std::string::npos);
            EXPECT_TRUE(enemy->isDone());
            EXPECT_EQ(war->activeUnit, nullptr);
        }
    }
}

// A counter choice left without its defender (it fell to a talk or a tile
// event) goes back to choosing the next enemy.
TEST_F(FightPhaseTest, ACounterChoiceWithoutADefenderGoesBackToTheEnemyTurn) {
    CChara* enemy = addUnit(100, 5, 5, 1);
    addMember(0, 3, 3);
    war->side = 1;
    war->activeUnit = enemy;
    war->targetUnit = nullptr;
    war->setPhase(Phase::CounterChoice);
    frame();
    EXPECT_EQ(phase(), Phase::AiSelect);
    EXPECT_EQ(war->activeUnit, nullptr);
    EXPECT_TRUE(fight->starts.empty());
}

// An enemy at half its HP or less with React 50 that cannot reach its aim
// gets one more action; failing again in the same turn ends it.
TEST_F(FightPhaseTest, ReactGivesAFailedEnemyOneMoreActionOnly) {
    CChara* enemy = addUnit(100, 5, 5, 1);
    addMember(0, 12, 12);
    enemy->abilityTotals[static_cast<size_t>(abilityIds["React"])] = 50;
    enemy->hp = enemy->maxHp() / 2;
    war->side = 1;
    std::vector<bool> done;
    for (int attempt = 0; attempt < 2; ++attempt) {
        war->activeUnit = enemy;
        war->currentSkill = -1;
        war->aiTargetCell = {12, 12};  // out of the weapon's reach
        war->targetUnit = nullptr;
        war->setPhase(Phase::AiAct);
        frame();
        EXPECT_EQ(phase(), Phase::AiSelect);
        done.push_back(enemy->isDone());
    }
    EXPECT_EQ(done, (std::vector<bool>{false, true}));
    EXPECT_TRUE(enemy->hasExtraAction());
}

// While the acting enemy still walks, holding the left button ends the walk.
TEST_F(FightPhaseTest, HoldingTheButtonEndsTheEnemysWalk) {
    CChara* enemy = addUnit(100, 5, 5, 1);
    addMember(0, 12, 12);
    enemy->slideToTile(8, 5);
    war->side = 1;
    war->activeUnit = enemy;
    war->aiTargetCell = {0, 0};
    war->setPhase(Phase::AiAct);
    frame();
    EXPECT_FALSE(enemy->queue.empty()) << "the walk goes on by itself";
    EXPECT_EQ(phase(), Phase::AiAct);
    frame({.left = true});
    EXPECT_TRUE(enemy->queue.empty());
    EXPECT_EQ(enemy->tileX(), 8);
}

// Browsing the map during the counter choice: a right click on a unit opens
// its detail screen, and closing it returns to the browsing.
TEST_F(CounterTest, ARightClickOnAUnitWhileBrowsingShowsItsDetail) {
    frame({.x = 1000, .y = 600, .left = true});
    ASSERT_EQ(phase(), Phase::CounterLook);
    frame({.x = 1000, .y = 600});
    clickCell(5, 3, true);
    EXPECT_EQ(phase(), Phase::UnitDetail);
    EXPECT_EQ(war->activeUnit, attacker);
    EXPECT_EQ(music.ses.back(), 11);
    clickCell(5, 3, true);
    EXPECT_EQ(phase(), Phase::CounterLook);
}

}  // namespace
