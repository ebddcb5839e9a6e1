// Skill effects and kill rewards of fights played by the war map's real
// fight scene in the game's wiring: what a hit leaves on the map's units and
// what a kill gives the party.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "battle/battle.h"
#include "battle/skill.h"
#include "database/name_tables.h"
#include "database/skills.h"
#include "game_loop_run.h"
#include "story/player.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

constexpr int fireBlade = 2;

class BattleRulesRun : public gamerun::GameLoopRun {
protected:
    void SetUp() override {
        GameLoopRun::SetUp();
        gamerun::newParty(wiring.parts, {0, 1});
        saved = skillEffectRecords()[fireBlade];
    }
    void TearDown() override {
        skillEffectRecords()[fireBlade] = saved;
        GameLoopRun::TearDown();
    }
    // Scenario 2's intermission handed over at once: its map S1_1.
    CWar& openFirstMap() { return gamerun::openMap(wiring.parts, 2); }
    CChara* firstEnemy(const CWar& war) const {
        for (int i = 0; i < war.unitCount(); ++i)
            if (war.unitAt(i)->side == 1) return war.unitAt(i);
        return nullptr;
    }
    // One exchange without an answer, played until the map takes over again
    // and its moves are done.
    void fight(CWar& war, CChara* striker, CChara* target, int skill) {
        war.fight().resetExchange();
        war.fight().start(striker, {target}, nullptr, nullptr, nullptr, skill, {.noCounter = true});
        war.setPhase(WarPhase::Battle);
        ASSERT_TRUE(runUntil([&] { return war.currentPhase() != WarPhase::Battle; }, 1500)) << "the fight never ended";
        run(60);
    }

    SkillEffectList saved;
};

TEST_F(BattleRulesRun, AHitPullsTheTargetAndDrainsItsMpOnTheRealMap) {
    CWar& war = openFirstMap();
    CChara* sayuri = war.firstUnitOfChara(0);
    CChara* enemy = firstEnemy(war);
    ASSERT_TRUE(sayuri && enemy);
    enemy->setHp(9999);
    enemy->setMp(12);
    skillEffectRecords()[fireBlade] = {{skillEffectIds["TargetToMy"], {0, 0, 0, 0}},
                                       {skillEffectIds["MPDam"], {5, 0, 0, 0}}};
    GridCell pulledTo =
        findCellAround(sayuri->tileX(), sayuri->tileY(), [&](int x, int y) { return war.isCellFree(x, y); });
    ASSERT_GE(pulledTo.x, 0);
    fight(war, sayuri, enemy, fireBlade);
    EXPECT_GT(enemy->hp, 0);
    EXPECT_EQ(enemy->mp, 7);
    EXPECT_EQ((GridCell{enemy->tileX(), enemy->tileY()}), pulledTo);
    EXPECT_EQ(war.unitAtCell(pulledTo.x, pulledTo.y), enemy);
}

// S1_1 is 16 x 12 cells and lies from the grid's corner: a forced pull
// brings the target beside the puller on that stage, not into the middle of
// the 48 x 48 grid where no cell of the stage is.
TEST_F(BattleRulesRun, AForcedPullLandsOnTheStage) {
    CWar& war = openFirstMap();
    ASSERT_LT(war.mapWidth(), WarGrid::size);
    CChara* sayuri = war.firstUnitOfChara(0);
    CChara* enemy = firstEnemy(war);
    ASSERT_TRUE(sayuri && enemy);
    enemy->setHp(9999);
    skillEffectRecords()[fireBlade] = {{skillEffectIds["TargetToMyForce"], {0, 0, 0, 0}}};
    GridCell pulledTo = findCellAround(sayuri->tileX(), sayuri->tileY(), [&](int x, int y) {
        return x < war.mapWidth() && y < war.mapHeight() && !war.unitAtCell(x, y);
    });
    ASSERT_GE(pulledTo.x, 0);
    ASSERT_LE(std::abs(pulledTo.x - sayuri->tileX()) + std::abs(pulledTo.y - sayuri->tileY()), 2);
    fight(war, sayuri, enemy, fireBlade);
    EXPECT_EQ((GridCell{enemy->tileX(), enemy->tileY()}), pulledTo);
    EXPECT_LT(enemy->tileX(), war.mapWidth());
    EXPECT_LT(enemy->tileY(), war.mapHeight());
    war.camera.x = static_cast<float>(sayuri->pixelX());
    war.camera.y = static_cast<float>(sayuri->pixelY());
    run(1);
    keepShot("forced_pull.png");
}

TEST_F(BattleRulesRun, AKillWithKillGetItemFillsThePartysBag) {
    CWar& war = openFirstMap();
    CChara* sayuri = war.firstUnitOfChara(0);
    CChara* enemy = firstEnemy(war);
    ASSERT_TRUE(sayuri && enemy);
    enemy->setHp(1);
    sayuri->abilityTotals[static_cast<size_t>(abilityIds["KillGetItem"])] = 1;
    CPlayer& party = wiring.parts.party->player();
    size_t before = 0;
    for (int n = 0; n < 5; ++n) before += party.bag(n).size();
    fight(war, sayuri, enemy, -1);
    // The fallen enemy has left the map, and with it its unit.
    for (int n = 0; n < war.unitCount(); ++n) ASSERT_NE(war.unitAt(n), enemy) << "the enemy still stands";
    size_t after = 0;
    for (int n = 0; n < 5; ++n) after += party.bag(n).size();
    EXPECT_EQ(after, before + 1);
}

// The overlays of an area code land on the real map around the aimed cell,
// and AreaRemove takes them off again.
TEST_F(BattleRulesRun, AreaCodesWriteTheRealMapsOverlays) {
    CWar& war = openFirstMap();
    CChara* sayuri = war.firstUnitOfChara(0);
    CChara* enemy = firstEnemy(war);
    ASSERT_TRUE(sayuri && enemy);
    enemy->setHp(9999);
    const GridCell aim{enemy->tileX(), enemy->tileY()};
    war.attackCell = {aim.x, aim.y};
    skillEffectRecords()[fireBlade] = {{skillEffectIds["AreaFire"], {}}};
    fight(war, sayuri, enemy, fireBlade);
    const MapQueries& map = war.map();
    EXPECT_EQ(map.overlayKind(aim.x, aim.y), 2);
    EXPECT_EQ(map.overlayTurns(aim.x, aim.y), 3);
    EXPECT_EQ(map.overlayKind(aim.x + 1, aim.y + 1), 2);
    EXPECT_NE(map.overlayKind(aim.x + 2, aim.y + 1), 2);

    skillEffectRecords()[fireBlade] = {{skillEffectIds["AreaRemove"], {}}};
    fight(war, sayuri, enemy, fireBlade);
    EXPECT_EQ(map.overlayKind(aim.x, aim.y), -1);
    EXPECT_EQ(map.overlayTurns(aim.x, aim.y), 0);
}

}  // namespace
