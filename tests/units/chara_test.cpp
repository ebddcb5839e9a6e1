/*
 * Checks a single CChara outside combat: what its constructor and stage reset leave behind, its
 * geometry, its small setters, and what update does once per frame to timers, glides and warps.
 * Positions are stored in pixels at the centre of 64-pixel cells, and the tile functions turn them
 * back into cells. Units talk to the map through the fixture's scene, which records range requests
 * and answers cell queries from its unit list. Timed behaviour is driven by calling update an
 * exact number of times, so the loop counts are part of what is checked.
 */
#include "units/chara.h"

#include "database/name_tables.h"
#include "units/battler.h"
#include "units/chara_data.h"
#include "units/unit_fixture.h"

namespace {

using CharaTest = UnitTest;

// Level 0 asks for the character's default level, and another value replaces it. Cell (4, 7) puts
// the centre at pixel (288, 480).
TEST_F(CharaTest, ConstructionStandsTheUnitOnItsCellAtFullHealth) {
    CChara sayuri(charaIds["Sayuri"], 0, 4, 7, 0);
    EXPECT_EQ(sayuri.level, 10) << "chara.csv \"deflv\"";
    EXPECT_EQ(sayuri.pixelX(), 4 * 64 + 32);
    EXPECT_EQ(sayuri.pixelY(), 7 * 64 + 32);
    EXPECT_EQ(sayuri.tileX(), 4);
    EXPECT_EQ(sayuri.tileY(), 7);
    EXPECT_EQ(sayuri.hp, sayuri.maxHp());
    EXPECT_EQ(sayuri.mp, sayuri.maxMp());
    EXPECT_EQ(sayuri.lastSkill, -1);
    EXPECT_EQ(sayuri.counterSkill, -1);
    EXPECT_EQ(sayuri.recordedTargets, (std::array<int, 2>{-1, -1}));
    EXPECT_TRUE(sayuri.turnStartPending);
    EXPECT_EQ(sayuri.turnStartX, 4);
    for (const StateSlot& s : sayuri.states) ASSERT_EQ(s.turns, 0);
    ASSERT_NE(sayuri.battler, nullptr);
    EXPECT_EQ(sayuri.battler->owner, &sayuri);
    EXPECT_FALSE(sayuri.battler->enemy);
    EXPECT_EQ(sayuri.savedHp, 0);

    CChara override(charaIds["Sayuri"], 30, 0, 0, 1);
    EXPECT_EQ(override.level, 30);
    EXPECT_EQ(override.hp, override.maxHp()) << "HP is full at the final level";
    EXPECT_TRUE(override.battler->enemy);
}

// With defDirection2 set, only side 1 starts mirrored; side 2 faces the same way as the player's
// side.
TEST_F(CharaTest, DefaultFacingFollowsTheMapAndTheSide) {
    scene.defDirection2 = true;
    CChara player(charaIds["Sayuri"], 0, 0, 0, 0), enemy(charaIds["Sayuri"], 0, 0, 0, 1),
        third(charaIds["Sayuri"], 0, 0, 0, 2);
    EXPECT_FALSE(player.flipX);
    EXPECT_TRUE(enemy.flipX);
    EXPECT_FALSE(third.flipX);
}

TEST_F(CharaTest, StageResetKeepsGrowthAndEquipmentAndClearsStatesOnlyWhenAsked) {
    CChara unit(charaIds["Sayuri"], 0, 2, 2, 0);
    // addState with 3 turns leaves 4 in the slot, which is the count read back after the reset
    // below.
    unit.addState(stateIds["Venom"], 3, 10, {.quiet = true});
    unit.emotion = 40;
    unit.exp = 55;
    unit.statBonus[2] = 3;
    unit.killCount = 4;
    unit.lastSkill = 7;
    unit.done = true;
    unit.slotUsedUp[1][1] = true;
    // Wounded on purpose, so that the refill to maximum HP can be seen.
    unit.hp = 1;

    unit.resetForStage(false);
    EXPECT_EQ(unit.stateTurns(stateIds["Venom"]), 4);
    EXPECT_EQ(unit.emotion, 40);
    EXPECT_EQ(unit.exp, 55);
    EXPECT_EQ(unit.statBonus[2], 3);
    EXPECT_EQ(unit.killCount, 0);
    EXPECT_EQ(unit.lastSkill, -1);
    EXPECT_FALSE(unit.done);
    EXPECT_FALSE(unit.slotUsedUp[1][1]);
    EXPECT_EQ(unit.hp, unit.maxHp());
    EXPECT_EQ(unit.abilityValue(abilityIds["AtkUp"]), 0) << "the map set-up rebuilds the totals";
    EXPECT_FALSE(unit.weapon.isEmpty());

    unit.resetForStage(true);
    EXPECT_EQ(unit.stateTurns(stateIds["Venom"]), 0);
    EXPECT_EQ(unit.emotion, 0);
}

// Directions run 0 right, 1 down, 2 left, 3 up. A target between two axes takes the one that comes
// first going clockwise: (11, 11) is right, (9, 11) is down. The same cell gives 0. Distance is
// the sum of both offsets, so (13, 14) is 3 + 4 = 7.
TEST_F(CharaTest, DirectionAndDistance) {
    CChara centre(charaIds["Sayuri"], 0, 10, 10, 0);
    struct Case {
        int x, y, direction, distance;
    };
    const Case cases[] = {
        {11, 10, 0, 1}, {10, 11, 1, 1}, {9, 10, 2, 1},  {10, 9, 3, 1},  {11, 11, 0, 2}, {9, 11, 1, 2},
        {9, 9, 2, 2},   {11, 9, 3, 2},  {10, 10, 0, 0}, {13, 14, 0, 7}, {7, 14, 1, 7},
    };
    for (const Case& c : cases) {
        CChara other(charaIds["Hyakka"], 0, c.x, c.y, 1);
        EXPECT_EQ(centre.directionTo(other), c.direction) << c.x << "," << c.y;
        EXPECT_EQ(centre.distanceTo(other), c.distance) << c.x << "," << c.y;
        EXPECT_EQ(centre.distanceToTile(c.x, c.y), c.distance);
    }
}

TEST_F(CharaTest, SmallOperations) {
    CChara unit(charaIds["Sayuri"], 0, 0, 0, 0);
    unit.emotion = 30;
    unit.addEmotion(150);
    EXPECT_EQ(unit.emotion, 100);
    unit.emotion = 30;
    unit.addEmotion(-50);
    EXPECT_EQ(unit.emotion, 0);
    unit.setHp(-5);
    EXPECT_EQ(unit.hp, -5) << "setters store the value unclamped";
    EXPECT_TRUE(unit.isDead());

    int code = abilityIds["HalfAllUp"];
    unit.abilityTotals[static_cast<size_t>(code)] = 50;
    int max = unit.maxHp();
    // An even maximum makes max / 2 exactly half, so one HP more is already above the limit.
    ASSERT_EQ(max % 2, 0);
    unit.hp = max / 2;
    EXPECT_TRUE(unit.isHpAtOrBelowPercent(code)) << "exactly half";
    unit.hp = max / 2 + 1;
    EXPECT_FALSE(unit.isHpAtOrBelowPercent(code));

    unit.aiMode = aiTypeIds["No"];
    EXPECT_TRUE(unit.cannotCounter());
    unit.aiMode = 0;
    EXPECT_FALSE(unit.cannotCounter());
    unit.declinedCounter = true;
    EXPECT_TRUE(unit.cannotCounter());

    EXPECT_FALSE(unit.isWeaponless());
    unit.abilityTotals[static_cast<size_t>(abilityIds["ForceNoWeapon"])] = 1;
    EXPECT_TRUE(unit.isWeaponless());
    // Codes below 0 or at 512 read as 0 instead of reaching outside the totals.
    EXPECT_EQ(unit.abilityValue(-1), 0);
    EXPECT_EQ(unit.abilityValue(512), 0);
    EXPECT_EQ(unit.name(), "サユリ");
    // The argument indexes the character's slot list {2, 0, 1, 3}: place 3 holds 3, and place 4 is
    // past its end.
    EXPECT_EQ(unit.awakeSlotCount(3), 3);
    EXPECT_EQ(unit.awakeSlotCount(4), 0);
}

// The rows run on one unit, each starting where the last ended. Moving right and down mirrors the
// sprite, but moving right and up, from (2, 9) to (6, 3), does not, in line with directionTo
// calling that heading up.
TEST_F(CharaTest, GlidingRightMirrorsTheSprite) {
    CChara unit(charaIds["Sayuri"], 0, 5, 5, 0);
    struct Case {
        float x, y;
        bool flip;
    };
    // Starting unmirrored, then each glide of 30 frames toward the target.
    const Case cases[] = {{8 * 64 + 32, 5 * 64 + 32, true},
                          {2 * 64 + 32, 5 * 64 + 32, false},
                          {2 * 64 + 32, 9 * 64 + 32, false},
                          {6 * 64 + 32, 3 * 64 + 32, false},
                          {9 * 64 + 32, 8 * 64 + 32, true}};
    for (const Case& c : cases) {
        unit.addMove(30, nullptr, {{MoveChannel::X, c.x}, {MoveChannel::Y, c.y}});
        for (int i = 0; i < 30; ++i) unit.update();
        EXPECT_EQ(unit.flipX, c.flip) << c.x << "," << c.y;
    }
    unit.flipX = true;
    unit.addMove(30, nullptr, {{MoveChannel::Y, 2 * 64 + 32}});
    for (int i = 0; i < 30; ++i) unit.update();
    EXPECT_TRUE(unit.flipX) << "a vertical glide keeps the facing";
}

// The motion kind is cleared only when its timer of 2 runs out. The third update shows that
// finished timers stay at 0 instead of going negative.
TEST_F(CharaTest, TimersCountDownEachFrame) {
    CChara unit(charaIds["Sayuri"], 0, 5, 5, 0);
    unit.gaugeTimer = 2;
    unit.iconPopTimer = 1;
    unit.mapMotionKind = 4;
    unit.mapMotionTimer = 2;
    unit.update();
    EXPECT_EQ(unit.mapMotionKind, 4);
    unit.update();
    unit.update();
    EXPECT_EQ(unit.gaugeTimer, 0);
    EXPECT_EQ(unit.iconPopTimer, 0);
    EXPECT_EQ(unit.mapMotionKind, 0);
    EXPECT_EQ(unit.frameCounter, 3);
}

TEST_F(CharaTest, WarpJumpsHalfwayAndRefreshesRangesAtTheEnd) {
    CChara unit(charaIds["Sayuri"], 0, 5, 5, 0);
    unit.warpTimer = 60;
    unit.warpTargetX = 20;
    unit.warpTargetY = 30;
    // The jump comes when 30 of the 60 frames have passed: update 29 still shows the old cell,
    // update 30 the new one. The ranges are asked for only when the timer reaches 0, once for the
    // whole warp.
    for (int i = 0; i < 29; ++i) unit.update();
    EXPECT_EQ(unit.tileX(), 5);
    unit.update();
    EXPECT_EQ(unit.tileX(), 20);
    EXPECT_EQ(unit.tileY(), 30);
    EXPECT_TRUE(scene.rangeRequests.empty());
    for (int i = 0; i < 30; ++i) unit.update();
    ASSERT_EQ(scene.rangeRequests.size(), 1u);
    EXPECT_EQ(scene.rangeRequests[0].x, 24);
    EXPECT_EQ(scene.rangeRequests[0].y, 24);
    EXPECT_EQ(scene.rangeRequests[0].extra, 99);
    EXPECT_EQ(scene.rangeViewRefreshes, 1);
    EXPECT_EQ(unit.warpTimer, 0);
}

TEST_F(CharaTest, LocalSceneFindsUnitsByCell) {
    CChara a(charaIds["Sayuri"], 0, 3, 4, 0), b(charaIds["Hyakka"], 0, 3, 4, 1);
    scene.units = {&a, &b};
    EXPECT_EQ(scene.unitAtCell(3, 4), &a) << "the first listed unit";
    EXPECT_EQ(scene.unitAtCell(4, 3), nullptr);
    EXPECT_FALSE(scene.isCellFree(3, 4));
    EXPECT_TRUE(scene.isCellFree(4, 4));
    // The map has 48 columns, 0 to 47, so column 48 is outside and counts as not free.
    EXPECT_FALSE(scene.isCellFree(48, 4));
}

}  // namespace
