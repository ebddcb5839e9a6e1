// The war map's frame: the talk hold, the hand-over of an empty turn, the
// opening, the player's turn start, the Typhoon push, the map end and the
// developer keys.
#include <gtest/gtest.h>

#include "database/name_tables.h"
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
        EXPECT_EQ(env->mode, c.gameMode);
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

// The map's options at the start of the battle: Soutou weakens the party's
// attack on the left half and its magic on the right half; MovePlus lends
// every party unit three more steps. Enemies get neither.
TEST_F(WarPhaseTest, BattleStartOptionsGiveThePartyItsStates) {
    const int atkDown = stateIds["AtkDown"], matkDown = stateIds["MatkDown"], moveUp = stateIds["MoveUp"];
    struct Case {
        MapOption option;
        int leftState, rightState, value;
    };
    for (Case c : {Case{MapOption::Soutou, atkDown, matkDown, 10}, Case{MapOption::MovePlus, moveUp, moveUp, 3}}) {
        SCOPED_TRACE(static_cast<int>(c.option));
        restart();
        openStage(48, 20);
        setOption(*war, c.option);
        CChara* left = addMember(0, 23, 5);
        CChara* right = addMember(1, 24, 5);
        CChara* enemy = addUnit(100, 10, 5, 1);
        war->phaseTimer = 0;
        war->setPhase(Phase::BattleStart);
        frame();
        EXPECT_EQ(phase(), Phase::TurnStart);
        EXPECT_EQ(left->stateTurns(c.leftState), 99);
        EXPECT_EQ(left->stateValue(c.leftState), c.value);
        EXPECT_EQ(right->stateTurns(c.rightState), 99);
        if (c.leftState != c.rightState) {
            EXPECT_EQ(left->stateTurns(c.rightState), 0);
            EXPECT_EQ(right->stateTurns(c.leftState), 0);
        }
        for (int state : {atkDown, matkDown, moveUp}) EXPECT_EQ(enemy->stateTurns(state), 0);
    }
}

// The player's turn start removes the fallen and builds every range again
// when a unit is down or the map moves units by itself (Storm, River,
// Typhoon); otherwise the ranges stay as they were.
TEST_F(WarPhaseTest, PlayerTurnStartClearsTheFallenAndRefreshesRanges) {
    struct Case {
        const char* name;
        MapOption option;  // Final: none of the moving options
        bool fallen;
        bool rebuilt;
    };
    const Case cases[] = {
        {"quiet map", MapOption::Final, false, false}, {"a fallen enemy", MapOption::Final, true, true},
        {"Storm", MapOption::Storm, false, true},      {"River", MapOption::River, false, true},
        {"Typhoon", MapOption::Typhoon, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openStage(20, 20);
        if (c.option != MapOption::Final) setOption(*war, c.option);
        CChara* member = addMember(0, 4, 4);
        CChara* enemy = addUnit(100, 9, 9, 1);
        addUnit(100, 12, 12, 1);
        addEvent(MapEventType::Dead, "*dead");
        member->rangeGrid = {};
        if (c.fallen) enemy->hp = 0;
        war->side = 0;
        war->phaseTimer = 1;
        war->setPhase(Phase::TurnStart);
        war->camera.queue.clear();
        idle(2);
        EXPECT_EQ(phase(), Phase::PlayerIdle);
        EXPECT_EQ(war->unitCount(), c.fallen ? 2 : 3);
        EXPECT_EQ(talkLabels(), c.fallen ? std::vector<std::string>{"*dead"} : std::vector<std::string>{});
        EXPECT_EQ(member->rangeGrid[4][4] != 0, c.rebuilt);
    }
}

// Storm snow: six flakes a frame, two from the top edge and four from the
// right edge on odd turns (blowing left) or the left edge on even turns
// (blowing right at 35 degrees); each flake moves along its angle and is
// gone by age, scale, the left edge or the bottom edge.
TEST_F(WarPhaseTest, StormSnowEntersByTheTurnAndLeavesByItsRules) {
    openStage(20, 20);
    setOption(*war, MapOption::Storm);
    war->setPhase(Phase::AfterBattle);  // no phase step of its own
    auto activeSlots = [&] {
        std::vector<StormParticle> found;
        for (const StormParticle& p : war->stormParticles)
            if (p.active) found.push_back(p);
        return found;
    };
    for (int turn : {1, 2}) {
        SCOPED_TRACE(turn);
        for (StormParticle& p : war->stormParticles) p.active = false;
        war->turn = turn;
        frame();
        std::vector<StormParticle> flakes = activeSlots();
        ASSERT_EQ(flakes.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            const StormParticle& p = flakes[i];
            EXPECT_LE(p.age, 80);
            EXPECT_GE(p.scale, 0.1f);
            EXPECT_LE(p.scale, 1.0f);
            EXPECT_GE(p.speed, 12.0f);
            EXPECT_LE(p.speed, 16.0f);
            if (turn == 1) {
                EXPECT_GE(p.angle, 110.0f);
                EXPECT_LE(p.angle, 145.0f);
            } else {
                EXPECT_FLOAT_EQ(p.angle, 35.0f);
            }
            if (i < 2) {
                EXPECT_EQ(p.y, 0);
            } else {
                EXPECT_EQ(p.x, turn == 1 ? 1280 : 0);
            }
        }
    }

    // A full table of flakes that stand still, then six with their fates.
    for (StormParticle& p : war->stormParticles)
        p = {.x = 500, .y = 300, .age = 0, .active = true, .angle = 0, .speed = 0, .scale = 1};
    war->stormParticles[0] = {.x = 100, .y = 100, .age = 10, .active = true, .angle = 0, .speed = 10, .scale = 1};
    war->stormParticles[1] = {.x = 100, .y = 100, .age = 127, .active = true, .angle = 0, .speed = 10, .scale = 1};
    war->stormParticles[2] = {.x = 100, .y = 100, .age = 10, .active = true, .angle = 0, .speed = 10, .scale = 0.0005f};
    war->stormParticles[3] = {.x = 5, .y = 100, .age = 10, .active = true, .angle = 180, .speed = 10, .scale = 1};
    war->stormParticles[4] = {.x = 100, .y = 715, .age = 10, .active = true, .angle = 90, .speed = 10, .scale = 1};
    war->stormParticles[5] = {.x = 100, .y = 100, .age = 10, .active = true, .angle = 90, .speed = 12.5f, .scale = 1};
    frame();
    EXPECT_EQ(war->stormParticles[0].x, 110);
    EXPECT_EQ(war->stormParticles[0].age, 11);
    EXPECT_FLOAT_EQ(war->stormParticles[0].scale, 0.999f);
    EXPECT_TRUE(war->stormParticles[0].active);
    // The four that went made room for four of the six new flakes (turn 2:
    // angle 35); the other two found no free slot.
    const char* gone[] = {"age 128", "scale below 0", "left edge", "bottom edge"};
    for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(war->stormParticles[i].angle, 35.0f) << gone[i - 1];
    EXPECT_EQ(war->stormParticles[5].y, 112) << "truncated toward zero";
    EXPECT_EQ(activeSlots().size(), 256u);
}

}  // namespace
