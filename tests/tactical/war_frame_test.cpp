// The war map's frame: the talk hold, the hand-over of an empty turn, the
// opening, the player's turn start, the Typhoon push, the map end and the
// developer keys.
#include <gtest/gtest.h>

#include "tactical/map_option.h"
#include "tactical/war_phase_fixture.h"

namespace {

using Phase = WarPhase;

void setOption(CWar& war, MapOption option) { war.grid().options[static_cast<int>(option)] = true; }

TEST_F(WarPhaseTest, ATalkHoldsEveryTimerAndEveryUnit) {
    openStage(20, 20);
    CChara* unit = addUnit(100, 5, 5, 1);
    unit->slideToTile(6, 5);
    war->phaseTimer = 50;
    war->afterBattleTimer = 10;
    war->warEndTimer = 5;
    war->addTargetMarker(3, 3);
    talk.active = true;
    idle(3);
    EXPECT_EQ(war->phaseTimer, 50);
    EXPECT_EQ(war->afterBattleTimer, 10);
    EXPECT_EQ(war->warEndTimer, 5);
    EXPECT_EQ(war->frameCount, 0);
    EXPECT_EQ(unit->pixelX(), 5 * 64 + 32);
    EXPECT_EQ(war->targetMarkers[0].age, 3);

    talk.active = false;
    frame();
    EXPECT_EQ(war->phaseTimer, 49);
    EXPECT_EQ(war->afterBattleTimer, 9);
    EXPECT_EQ(war->warEndTimer, 4);
    EXPECT_GT(unit->pixelX(), 5 * 64 + 32);
}

TEST_F(WarPhaseTest, AnEmptyUnitListHandsTheTurnToTheEnemyAtOnce) {
    openStage(20, 20);
    startPlayerTurn();
    frame();
    EXPECT_EQ(phase(), Phase::TurnStart);
    EXPECT_EQ(war->side, 1);
    EXPECT_EQ(war->phaseTimer, 127);
}

TEST_F(WarPhaseTest, OpeningIgnoresClicksUntilItsTimerRunsOut) {
    openStage(20, 20);
    war->setPhase(Phase::Opening);
    war->phaseTimer = 158;
    war->openingStep = 0;
    for (int i = 0; i < 157; ++i) frame({.left = i % 2 == 0});
    EXPECT_EQ(war->openingStep, 0);
    EXPECT_EQ(war->phaseTimer, 1);
    frame();
    frame({.left = true});
    EXPECT_EQ(war->openingStep, 1);
    EXPECT_EQ(war->phaseTimer, 31);
}

// The player's turn start: the turn count, the turn save on normal only,
// the *player events whatever the outcome, and the restart that skips all.
TEST_F(WarPhaseTest, PlayerTurnStart) {
    struct Case {
        const char* name;
        int difficulty;
        bool restart;
        const char* winCondition;  // empty: none
        Phase phase;
        int turn;
        bool saved;
        bool playerEvent;
    };
    const Case cases[] = {
        {"normal", 0, false, "", Phase::PlayerIdle, 4, true, true},
        {"hard", 1, false, "", Phase::PlayerIdle, 4, false, true},
        {"won at the start", 0, false, "AllDeath", Phase::Victory, 4, false, true},
        {"restart", 0, true, "", Phase::PlayerIdle, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        addMember(0, 4, 4);
        campaign.level = c.difficulty;
        if (*c.winCondition) war->addWinCondition(static_cast<int>(WinLoseType::AllDeath), "");
        addEvent(MapEventType::Player, "*player");
        war->turn = 3;
        war->side = 0;
        war->turnRestartRequest = c.restart;
        war->phaseTimer = 128;
        war->setPhase(Phase::TurnStart);
        idle(129);
        EXPECT_EQ(phase(), c.phase);
        EXPECT_EQ(war->turn, c.turn);
        EXPECT_FALSE(war->turnRestartRequest);
        ASSERT_EQ(saves.saves.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_STREQ(saves.saves[0].folder.c_str(), "__turnsave");
            EXPECT_EQ(saves.saves[0].slot, 4);
        }
        EXPECT_EQ(talkLabels().size(), c.playerEvent ? 1u : 0u);
        EXPECT_EQ(campaign.tips, 1);
    }
}

TEST_F(WarPhaseTest, TurnStartWaitsForTheCamera) {
    openStage(20, 20);
    addMember(0, 4, 4);
    war->side = 0;
    war->phaseTimer = 128;
    war->setPhase(Phase::TurnStart);
    war->focusUnit(war->units[0], 200, false);
    idle(140);
    EXPECT_EQ(phase(), Phase::TurnStart);
    idle(61);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
}

TEST_F(WarPhaseTest, TyphoonPushesThePartyAtTheBannerCue) {
    openStage(48, 48);
    setOption(*war, MapOption::Typhoon);
    CChara* pushed = addMember(0, 10, 47 - 8);  // row 8: pushed right
    CChara* calm = addMember(1, 10, 47 - 5);    // row 5: stays
    war->side = 0;
    war->phaseTimer = 128;
    war->setPhase(Phase::TurnStart);
    idle(10);  // the cue comes in the frame that reads 119
    EXPECT_FALSE(pushed->queue.empty());
    EXPECT_TRUE(calm->queue.empty());
    pushed->finish();
    EXPECT_EQ(pushed->tileX(), 15);
    EXPECT_EQ(calm->tileX(), 10);
}

TEST_F(WarPhaseTest, TheWarEndTimerLeavesTheMapByItsMode) {
    struct Case {
        WarEndMode mode;
        int scenario;
        GameMode gameMode;
        int afterTalks, advances, stops, titleResets, intermissionResets;
    };
    const Case cases[] = {
        {WarEndMode::ToIntermission, 0, GameMode::Intermission, 0, 0, 0, 0, 1},
        {WarEndMode::MapCleared, 0, GameMode::Story, 1, 0, 1, 0, 0},
        {WarEndMode::MapCleared, 36, GameMode::Story, 0, 1, 1, 0, 0},
        {WarEndMode::ToTitle, 0, GameMode::Title, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        restart();
        openStage(20, 20);
        CChara* member = addMember(0, 3, 3);
        addUnit(100, 6, 6, 1);
        campaign.scenario = c.scenario;
        war->setPhase(Phase::AfterBattle);
        war->warEndMode = static_cast<int>(c.mode);
        war->warEndTimer = 16;
        idle(15);
        EXPECT_EQ(war->unitCount(), 2);
        frame();
        EXPECT_EQ(war->unitCount(), 0);
        EXPECT_EQ(env->mode, static_cast<int>(c.gameMode));
        EXPECT_EQ(campaign.afterTalks, c.afterTalks);
        EXPECT_EQ(campaign.advances, c.advances);
        EXPECT_EQ(music.stops, c.stops);
        EXPECT_EQ(screens.resets, c.titleResets);
        EXPECT_EQ(campaign.intermissionResets, c.intermissionResets);
        EXPECT_EQ(member->side, 0);  // the party member lives on
    }
}

TEST_F(WarPhaseTest, AForcedVictoryTakesEffectAtTheEndOfTheNextFrame) {
    openStage(20, 20);
    addMember(0, 3, 3);
    startPlayerTurn();
    war->forceVictory();
    frame();
    EXPECT_EQ(phase(), Phase::Victory);
    EXPECT_EQ(war->phaseTimer, 120);
    EXPECT_FALSE(war->forcedVictory);
}

TEST_F(WarPhaseTest, TheSaveAndOptionsScreensTakeThePhaseStep) {
    openStage(20, 20);
    startPlayerTurn();
    saves.open = true;
    frame();
    EXPECT_EQ(saves.updates, 1);
    EXPECT_EQ(phase(), Phase::PlayerIdle);  // the empty list would have ended the turn
    saves.open = false;
    screens.isShown = true;
    frame();
    EXPECT_EQ(screens.updates, 1);
    EXPECT_EQ(phase(), Phase::PlayerIdle);
}

TEST_F(WarPhaseTest, DeveloperKeysActOnTheUnitUnderTheCursor) {
    openStage(20, 20);
    CChara* unit = addMember(0, 3, 3);
    startPlayerTurn();
    addMember(1, 9, 9);  // keeps the turn going
    FrameInput over{.x = screenX(3), .y = screenY(3)};
    frame(over);
    FrameInput keys = over;
    keys.keys = {6, 10};  // 5: emotion 100; 9: turn 11
    frame(keys);
    EXPECT_EQ(unit->emotion, 0);  // developer mode is off
    EXPECT_EQ(war->turn, 1);

    env->dev = true;
    frame(over);
    std::string log = logOf([&] {
        FrameInput help = over;
        help.keys = {6, 10, 59};
        frame(help);
    });
    EXPECT_EQ(unit->emotion, 100);
    EXPECT_EQ(war->turn, 11);
    EXPECT_NE(log.find("Ctrl押しながら待機で再行動可能"), std::string::npos);
}

}  // namespace
