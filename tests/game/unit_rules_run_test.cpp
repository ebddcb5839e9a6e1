// The unit rules that reach the war map, played in the demo's first stage
// (S1_1) in the real game: a bomb that falls at a turn start with its fuse
// still burning is blasted as the war map takes it off the field, and the
// blast reaches the party unit standing next to it; an enemy that seeks the
// goal and steps on it loses the map for the party.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "game_loop_run.h"
#include "database/name_tables.h"
#include "game/game.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

// The war menu opens on a click on an empty spot; its turn's end.
constexpr int emptySpotX = 640, emptySpotY = 600;
constexpr int turnEndX = 157, turnEndY = 522;

class UnitRulesRun : public gamerun::UpdateOnlyRun {
protected:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(wiring.parts, {0, 1});
    }
    CWar& war() { return *gameEnv->war; }
    CTalk& talk() { return *gameEnv->talk; }

    CChara* unitOf(int charaId) { return war().firstUnitOfChara(charaId); }
    bool onField(const CChara* unit) {
        return std::find(war().units.begin(), war().units.end(), unit) != war().units.end();
    }
};

TEST_F(UnitRulesRun, AStarvingBombIsBlastedAsTheWarMapRemovesIt) {
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    CChara* sayuri = unitOf(0);
    ASSERT_NE(sayuri, nullptr);
    CChara* bomb = nullptr;
    for (CChara* unit : war().units) {
        if (unit->side != 1) continue;
        unit->aiMode = aiTypeIds["No"];  // the enemies stay put this turn
        if (!bomb) bomb = unit;
    }
    ASSERT_NE(bomb, nullptr);

    // Sayuri on a free cell next to the bomb.
    bool placed = false;
    for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}) {
        const int x = bomb->tileX() + dx, y = bomb->tileY() + dy;
        if (x < 0 || y < 0 || war().unitAtCell(x, y)) continue;
        sayuri->warpToTile(x, y, 0);
        placed = true;
        break;
    }
    ASSERT_TRUE(placed);
    ASSERT_EQ(sayuri->distanceTo(*bomb), 1);
    sayuri->setHp(sayuri->maxHp());
    const int fullHp = sayuri->maxHp();

    // Hunger runs out at the next turn start and kills the bomb; its fuse
    // has turns left, so the war map sets it off as it removes the fallen.
    bomb->addState(stateIds["EnemyBomb"], 3, 0, {.ignoreGuards = true, .quiet = true});
    bomb->addState(stateIds["Hunger"], 1, 0, {.ignoreGuards = true, .quiet = true});

    click(emptySpotX, emptySpotY);
    run(30);
    ASSERT_EQ(war().currentPhase(), WarPhase::SystemMenu);
    click(turnEndX, turnEndY);
    for (int frame = 0; frame < 600; ++frame) {
        const WarPhase phase = war().currentPhase();
        if ((war().getTurn() == 2 && phase == WarPhase::PlayerIdle && !talk().active) || phase == WarPhase::Victory)
            break;
        if (talk().active) click(640, 360);
        run(10);
    }
    ASSERT_TRUE(war().getTurn() == 2 || war().currentPhase() == WarPhase::Victory)
        << "stuck in phase " << static_cast<int>(war().currentPhase()) << " of turn " << war().getTurn();

    EXPECT_FALSE(onField(bomb)) << "the starved bomb is taken off the field";
    EXPECT_EQ(sayuri->hp, fullHp - static_cast<int>(fullHp * 0.3)) << "30 % of max HP from the blast";
    EXPECT_GT(sayuri->stateTurns(stateIds["AllDown"]), 0);
    EXPECT_EQ(sayuri->stateValue(stateIds["AllDown"]), 5);
}

TEST_F(UnitRulesRun, AnEnemyReachingTheGoalLosesTheMap) {
    openFirstStageToPlayer();
    ASSERT_FALSE(HasFatalFailure());
    CChara* seeker = nullptr;
    for (CChara* unit : war().units) {
        if (unit->side != 1) continue;
        unit->aiMode = aiTypeIds["No"];
        if (!seeker) seeker = unit;
    }
    ASSERT_NE(seeker, nullptr);
    seeker->aiMode = aiTypeIds["Toutatu"];
    const int startX = seeker->tileX(), startY = seeker->tileY();
    GridCell goal{-1, -1};
    for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}) {
        const int x = startX + dx, y = startY + dy;
        if (x < 0 || y < 0 || war().unitAtCell(x, y) || war().map().moveCost(x, y, false, 99, false, false) >= 99)
            continue;
        goal = {x, y};
        break;
    }
    ASSERT_GE(goal.x, 0) << "no open cell next to the enemy";
    war().setTile(goal.x, goal.y, 12);
    war().loseConditions.push_back({4, ""});  // an enemy on the goal loses the map

    click(emptySpotX, emptySpotY);
    run(30);
    ASSERT_EQ(war().currentPhase(), WarPhase::SystemMenu);
    click(turnEndX, turnEndY);
    ASSERT_TRUE(runUntil([&] { return war().currentPhase() == WarPhase::Defeat; }, 3000))
        << "stuck in phase " << static_cast<int>(war().currentPhase()) << " of turn " << war().getTurn();
    EXPECT_EQ(seeker->tileX(), goal.x);
    EXPECT_EQ(seeker->tileY(), goal.y);
    EXPECT_EQ(war().getTurn(), 1) << "lost in the enemy's first turn";
}

}  // namespace
