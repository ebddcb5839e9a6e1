/*
 * Drives the tactical scene directly: tests place units on a small stage, call a scene operation
 * and read its public fields back, without running frames. The first group covers phase changes,
 * the scene as units see it through WarScene, and a defeat that a unit triggers. The second covers
 * the range view, camera, unit queries, fog, music and the removal of units. Range and vision
 * grids are indexed [x][y], while map arrays go through cellIndex(x, y). The scene holds units by
 * raw pointer in many fields, so the removal tests check that those fields are emptied.
 */
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "shell/dia_menu.h"
#include "tactical/war_fixture.h"

namespace {

using WarSceneTest = WarTest;

// warScene() is compared by address: the global access must lead to the very scene the fixture
// holds, not to another instance.
TEST_F(WarSceneTest, StartsEmptyAndIsTheUnitsWarScene) {
    EXPECT_EQ(war->unitCount(), 0);
    EXPECT_FALSE(war->isFastForward());
    EXPECT_EQ(&warScene(), war.get());
    EXPECT_FALSE(war->warMenu->visible);
    EXPECT_FALSE(war->commandMenu->visible);
    EXPECT_FALSE(war->previewMenu->visible);
}

// Two changes are needed to see that prevPhase takes the phase just left. frameCount is set first
// because setPhase stamps it into phaseFrame.
TEST_F(WarSceneTest, SetPhaseKeepsThePhaseBefore) {
    war->frameCount = 40;
    war->setPhase(WarPhase::PlayerIdle);
    war->setPhase(WarPhase::UnitSelected);
    EXPECT_EQ(war->prevPhase, static_cast<int>(WarPhase::PlayerIdle));
    EXPECT_EQ(war->phase, static_cast<int>(WarPhase::UnitSelected));
    EXPECT_EQ(war->phaseFrame, 40);
}

// The second call comes while Victory is already current with 7 frames left. The timer returns to
// 120 and prevPhase becomes Victory as well, so entering the same phase again counts as a full
// change and is not skipped.
TEST_F(WarSceneTest, EnterVictoryAlwaysRestartsItsTimer) {
    war->enterVictory();
    war->phaseTimer = 7;
    war->enterVictory();
    EXPECT_EQ(war->phaseTimer, 120);
    EXPECT_EQ(war->currentPhase(), WarPhase::Victory);
    EXPECT_EQ(war->prevPhase, static_cast<int>(WarPhase::Victory));
}

TEST_F(WarSceneTest, FastForwardFollowsSkipMode) {
    war->skipMode = true;
    EXPECT_TRUE(war->isFastForward());
    EXPECT_TRUE(war->isSkipMode());
}

// What the units and the fight reach through their view of the scene: the
// grid's size and cells, the overlays that skills leave, and the number of
// units the running fight aims at.
TEST_F(WarSceneTest, TheUnitsViewOfTheSceneIsTheRealMap) {
    openStage(20, 12);
    war->grid().tileIds[cellIndex(4, 5)] = 12;
    WarScene& scene = *war;
    EXPECT_EQ(scene.mapWidth(), 20);
    EXPECT_EQ(scene.mapHeight(), 12);
    EXPECT_EQ(scene.map().tileAt(4, 5), 12);
    // The cast makes both sides the same base type, so the addresses compare. The view must hand
    // out the live grid, not a snapshot.
    EXPECT_EQ(&scene.map(), static_cast<MapQueries*>(&war->grid()));
    const WarScene& constScene = *war;
    EXPECT_EQ(&constScene.map(), &scene.map());

    scene.setCellOverlay(3, 4, 5, 3);
    EXPECT_EQ(war->grid().overlayKinds[cellIndex(3, 4)], 5);
    EXPECT_EQ(war->grid().overlayTurnCounts[cellIndex(3, 4)], 3);
    scene.setCellOverlay(3, 4, -1, 0);
    EXPECT_EQ(war->grid().overlayKinds[cellIndex(3, 4)], -1);
    scene.setCellOverlay(-1, 4, 5, 3);  // off the grid: nothing
    scene.setCellOverlay(48, 0, 5, 3);
    // Kind -1 marks a cell without an overlay. The one overlay was removed above, so scanning the
    // whole array also catches an off-grid write that landed on some other cell.
    for (int kind : war->grid().overlayKinds) EXPECT_EQ(kind, -1);

    // Breakable cells (rubble, terrain 5) break into wasteland; others stay.
    war->grid().tileIds[cellIndex(6, 6)] = 5;
    EXPECT_TRUE(scene.isBreakableCell(6, 6));
    EXPECT_FALSE(scene.isBreakableCell(4, 5));
    EXPECT_FALSE(scene.isBreakableCell(-1, 0));
    // breakCell tests the terrain itself: the 5 becomes 6, while the 12 at (4, 5) stays, so it
    // does not depend on isBreakableCell having been asked first.
    scene.breakCell(6, 6);
    scene.breakCell(4, 5);
    EXPECT_EQ(war->grid().tileAt(6, 6), 6);
    EXPECT_EQ(war->grid().tileAt(4, 5), 12);
    scene.setTile(7, 7, 10);
    scene.setTile(48, 7, 10);  // off the grid: nothing
    EXPECT_EQ(war->grid().tileAt(7, 7), 10);

    fight->targets = 3;
    EXPECT_EQ(scene.fightTargetCount(), 3);
}

// A defeat ordered from outside the phase machine: an enemy that ends its
// action on a goal cell under the Area defeat condition, and a party unit
// that ends its action within sight of an enemy under Search.
TEST_F(WarSceneTest, AUnitsTileEventOrdersTheDefeat) {
    struct Case {
        const char* name;
        WinLoseType condition;
        int side;
        int x, y;
        bool lost;
    };
    // Tile 12 at (4, 5) is the goal, so standing one column beside it must not count. For Search
    // the enemy is at (10, 10): the unit at (9, 8) is 1 + 2 = 3 cells away and seen, the one at
    // (2, 2) is 8 + 8 = 16 away and not.
    const Case cases[] = {
        {"enemy on the goal", WinLoseType::Area, 1, 4, 5, true},
        {"enemy beside the goal", WinLoseType::Area, 1, 5, 5, false},
        {"party unit seen", WinLoseType::Search, 0, 9, 8, true},
        {"party unit unseen", WinLoseType::Search, 0, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so units, campaign members and party are emptied before the
        // stage is opened again; a unit left over could trigger or hide a defeat.
        war->units.clear();
        campaign.members.clear();
        party.clear();
        openStage(20, 12);
        war->grid().tileIds[cellIndex(4, 5)] = 12;
        war->loseConditions = {{static_cast<int>(c.condition), ""}};
        addUnit(100, 10, 10, 1);  // the enemy Search looks at
        CChara* unit = c.side == 0 ? addMember(0, c.x, c.y) : addUnit(101, c.x, c.y, 1);
        war->turn = 4;
        // With the timer at 0 and a phase fitting the acting side, a later 120 or Defeat can only
        // come from checkTileEvents. Cases without a loss must leave both as set here.
        war->phaseTimer = 0;
        war->setPhase(c.side == 0 ? WarPhase::PlayerIdle : WarPhase::AiAct);
        std::string log = StageFixture::logOf([&] { unit->checkTileEvents(); });
        EXPECT_EQ(war->currentPhase(),
                  c.lost ? WarPhase::Defeat : (c.side == 0 ? WarPhase::PlayerIdle : WarPhase::AiAct));
        EXPECT_EQ(war->phaseTimer, c.lost ? 120 : 0);
        EXPECT_EQ(log.find("war: defeat on turn 4") != std::string::npos, c.lost);
        war->clearUnits();
    }
}

}  // namespace

namespace {

// Ids below 100 are party characters here, and those from 100 are stage units. An id names a kind
// of character, not one unit: a test may place the same id twice.
constexpr int sayuri = 0;
constexpr int hyakka = 1;
constexpr int student1 = 100;
constexpr int student2 = 101;

// Gives its tests an open 20 by 12 stage. The grids stay 48 by 48 whatever the stage size, so
// cells beyond the stage can still be indexed.
class WarUnitsTest : public WarTest {
protected:
    void SetUp() override {
        WarTest::SetUp();
        openStage(20, 12);
    }

    static void fillGrid(RangeGrid& grid, std::uint8_t value) {
        for (auto& column : grid) column.fill(value);
    }
};

// The shown grid merges the units being viewed: 1 (movement) wins over a strike whichever unit
// supplies it, and the strike values 2, 3 and 101 all show as 2. At (3, 3) the first unit has 1
// and the second 2; at (4, 3) it is the reverse, and both show 1.
TEST_F(WarUnitsTest, RangeViewMovementBeatsAttack) {
    CChara* first = addUnit(student1, 2, 2, 1);
    CChara* second = addUnit(student2, 5, 5, 1);
    fillGrid(first->rangeGrid, 0);
    fillGrid(second->rangeGrid, 0);
    first->rangeGrid[3][3] = 1;
    first->rangeGrid[4][3] = 2;
    first->rangeGrid[9][9] = 101;  // a jump cell reads as a strike
    second->rangeGrid[3][3] = 2;
    second->rangeGrid[4][3] = 1;
    second->rangeGrid[6][6] = 3;

    war->toggleRangeView(first, false);
    const RangeGrid firstOnly = war->shownRangeGrid;
    EXPECT_EQ(firstOnly[9][9], 2);
    war->toggleRangeView(second, false);
    EXPECT_EQ(war->shownRangeGrid[3][3], 1);
    EXPECT_EQ(war->shownRangeGrid[4][3], 1);
    EXPECT_EQ(war->shownRangeGrid[6][6], 2);
    // A second toggle takes the unit out again. The grid must be rebuilt from the units that
    // remain, since a merged cell no longer tells who supplied it.
    war->toggleRangeView(second, false);
    EXPECT_EQ(war->shownRangeGrid, firstOnly);
    war->toggleRangeView(first, false);
    EXPECT_TRUE(war->rangeViewUnits.empty());
    RangeGrid empty{};
    EXPECT_EQ(war->shownRangeGrid, empty);
}

TEST_F(WarUnitsTest, CameraBoundsAndClamp) {
    // At 64 pixels a cell, 20 columns give 1280 - 256 = 1024 as the right bound, and 12 rows give
    // 768 + 24 = 792 as the lower one.
    EXPECT_EQ(war->cameraBounds(), (std::array<int, 4>{256, 1024, -24, 792}));
    war->camera.x = 2000;
    war->camera.y = -500;
    war->camera.z = 9;
    war->clampCamera();
    EXPECT_EQ(war->camera.x, 1024);
    EXPECT_EQ(war->camera.y, -24);
    EXPECT_EQ(war->camera.z, 0);

    openStage(2, 2);  // x bounds 256 .. -128 cross: the lower bound wins
    war->camera.x = 100;
    war->camera.y = 1000;
    war->clampCamera();
    EXPECT_EQ(war->camera.x, 256);
    EXPECT_EQ(war->camera.y, 152);
    // One call applies a single bound per axis, with the lower tested first. 100 is below 256 and
    // goes there, but 5000 is not, so it drops to -128 and only the next call lifts it to 256.
    war->camera.x = 5000;  // above both: the upper first, then the lower for good
    war->clampCamera();
    EXPECT_EQ(war->camera.x, -128);
    war->clampCamera();
    EXPECT_EQ(war->camera.x, 256);
}

TEST_F(WarUnitsTest, PanAndFocusQueueOneCameraTween) {
    war->panCameraToCell(40, 0);
    ASSERT_EQ(war->camera.queue.size(), 1u);
    EXPECT_TRUE(war->isCameraMoving());
    war->camera.finish();
    // The centre of column 40 is 40 * 64 + 32 = 2592, far past the right bound of 1024.
    EXPECT_EQ(war->camera.x, 1024) << "the target is clamped";
    EXPECT_EQ(war->camera.y, 32);

    CChara* unit = addUnit(student1, 3, 4, 1);
    war->focusUnit(unit, 10, true);
    ASSERT_EQ(war->camera.queue.size(), 1u);
    EXPECT_EQ(war->camera.queue[0].frames, 10);
    war->camera.finish();
    // This is 224, below the left bound of 256: unlike panCameraToCell, focusUnit aims at the
    // unit's exact centre without clamping.
    EXPECT_EQ(war->camera.x, 3 * 64 + 32);
    EXPECT_EQ(war->camera.y, 4 * 64 + 32);
    EXPECT_EQ(war->camera.angle, -90);
    EXPECT_FALSE(war->isCameraMoving());
}

TEST_F(WarUnitsTest, NearbyRangesAreRebuiltWithinMovePointsAndExtra) {
    // The bonus table is indexed by stat, then side. Side 1 loses 2 move points, and the distance
    // limit must use the reduced 3 that movePoints() gives.
    war->sideBonusTable[static_cast<size_t>(SideStat::Move)][1] = -2;
    CChara* far = addUnit(student1, 9, 5, 1);
    CChara* near = addUnit(student1, 7, 6, 1);
    ASSERT_EQ(far->movePoints(), 3);
    // 77 is a marker: a cell still holding it shows that the grid was not rebuilt.
    fillGrid(far->rangeGrid, 77);
    fillGrid(near->rangeGrid, 77);
    war->recomputeRangesNear(5, 5, 0);
    EXPECT_EQ(far->rangeGrid[0][0], 77) << "distance 4 is beyond 3 move points";
    EXPECT_NE(near->rangeGrid[0][0], 77);
    EXPECT_EQ(near->rangeGrid[7][6], 1) << "its own cell is reachable";
    // One extra cell raises the limit to 3 + 1 = 4, which just takes in the unit at distance 4.
    war->recomputeRangesNear(5, 5, 1);
    EXPECT_NE(far->rangeGrid[0][0], 77);
}

TEST_F(WarUnitsTest, UnitsInScopeBySide) {
    CChara* player = addMember(sayuri, 5, 5);
    CChara* enemy = addUnit(student1, 6, 5, 1);
    CChara* third = addUnit(student2, 5, 6, 2);
    addUnit(student2, 12, 12, 1);  // outside the area
    RangeGrid area{};
    // An area is relative to the centre passed in, with [24][24] standing for the centre itself.
    // Around (5, 5), the unit at (6, 5) reads area[25][24] and the one at (5, 6) reads
    // area[24][25].
    for (auto [x, y] : std::vector<std::pair<int, int>>{{24, 24}, {25, 24}, {24, 25}}) area[x][y] = 2;
    using List = std::vector<CChara*>;
    struct Case {
        int side;
        bool everySide;
        bool playerSide;
        List expected;
    };
    // The playerSide option adds sides 0 and 2 to the side asked for, so side 1 with it gets
    // everyone in the area. The results keep the order of the unit list.
    const std::vector<Case> cases = {
        {0, false, false, {player}}, {0, false, true, {player, third}},
        {1, false, false, {enemy}},  {1, false, true, {player, enemy, third}},
        {2, false, false, {third}},  {0, true, false, {player, enemy, third}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(war->unitsInScope(area, 5, 5, c.side, {.everySide = c.everySide, .playerSide = c.playerSide}),
                  c.expected)
            << c.side << c.everySide << c.playerSide;

    // A 2 in both far corners means the whole map. The centre no longer matters, and the enemy at
    // (12, 12), outside the area before, is now found.
    RangeGrid wholeMap{};
    wholeMap[0][0] = wholeMap[47][47] = 2;
    EXPECT_EQ(war->unitsInScope(wholeMap, 0, 0, 1).size(), 2u);
}

TEST_F(WarUnitsTest, FogShowsThePartysReachAndBossesAndHidesTheRest) {
    war->grid().options[static_cast<int>(MapOption::Dark)] = true;
    CChara* member = addMember(hyakka, 2, 2);  // move 4
    CChara* hidden = addUnit(student1, 10, 2, 1);
    CChara* boss = addUnit(student2, 15, 8, 1);
    boss->boss = true;
    war->updateFogVision();
    // The member's sight reaches 4 cells, its move: (6, 2) is lit and (7, 2) is not.
    EXPECT_EQ(war->visionGrid[6][2], 1);
    EXPECT_EQ(war->visionGrid[7][2], 0);
    EXPECT_EQ(war->visionGrid[10][2], 0);
    EXPECT_EQ(war->visionGrid[15][8], 1);
    // The boss lights cells around itself although it is an enemy. Its reach is not cut at the
    // stage's last row, 11.
    EXPECT_EQ(war->visionGrid[15][12], 1);

    RangeGrid wholeMap{};
    wholeMap[0][0] = wholeMap[47][47] = 2;
    // In the dark, a unit on an unlit cell is left out even when all sides and the whole map are
    // asked for.
    EXPECT_EQ(war->unitsInScope(wholeMap, 0, 0, 0, {.everySide = true}), (std::vector<CChara*>{member, boss}));
    (void)hidden;

    campaign.scenario = 22;  // every unit gives sight
    war->updateFogVision();
    EXPECT_EQ(war->visionGrid[10][2], 1);

    war->grid().options.clear();
    // The cell is cleared by hand because it was lit just before; had the update still run,
    // scenario 22 would light it again.
    war->visionGrid[10][2] = 0;
    war->updateFogVision();
    EXPECT_EQ(war->visionGrid[10][2], 0) << "without Dark the grid is left alone";
}

TEST_F(WarUnitsTest, CellLookUps) {
    CChara* unit = addUnit(student1, 3, 3, 1);
    war->grid().tileIds[cellIndex(4, 4)] = 48;  // barrier
    EXPECT_EQ(war->unitAtCell(3, 3), unit);
    EXPECT_EQ(war->unitAtCell(-1, 3), nullptr);
    EXPECT_FALSE(war->isCellFree(3, 3));
    EXPECT_FALSE(war->isCellFree(4, 4));
    // Column 48 is the first one off the grid, and it reads as not free, so a caller needs no
    // bounds check of its own.
    EXPECT_FALSE(war->isCellFree(48, 0));
    EXPECT_TRUE(war->isCellFree(5, 5));
}

TEST_F(WarUnitsTest, ClearUnitsDeletesTheStagesOwnAndKeepsTheParty) {
    CChara* member = addMember(sayuri, 1, 1);
    CChara* guestMember = addUnit(hyakka, 2, 1, 0);
    guestMember->guest = true;
    CChara* enemy = addUnit(student1, 3, 1, 1);
    addUnit(student2, 4, 1, 2);
    war->units.push_back(war->units.back());  // listed twice: deleted once
    war->activeUnit = guestMember;
    member->copiedUnit = enemy;
    // With the campaign's list empty, clearUnits cannot use it to tell party members from stage
    // units, and the member must still survive.
    campaign.members.clear();  // reached through the list alone
    war->clearUnits();
    EXPECT_EQ(war->unitCount(), 0);
    EXPECT_EQ(war->activeUnit, nullptr);
    EXPECT_EQ(member->copiedUnit, nullptr);
    EXPECT_EQ(member->hp, member->maxHp()) << "the party member lives on";
}

TEST_F(WarUnitsTest, MusicAfterResuming) {
    struct Case {
        int map;
        bool boss;
        int music;
        int fade;
        int companion;
    };
    // A row with a companion track is restored without a fade argument (-1); the others fade over
    // 120 frames. An empty boss track falls back to the pair on map 41, but on map 40 it leads to
    // music -1.
    const std::vector<Case> cases = {
        {41, false, musicIds["War1"], -1, musicIds["War1battle"]},
        {41, true, musicIds["War1"], -1, musicIds["War1battle"]},  // empty bossbgm: the pair
        {42, false, musicIds["War2"], 120, -1},
        {42, true, musicIds["Vskouga"], 120, -1},
        {40, true, -1, 120, -1},  // empty bossbgm fades out
    };
    for (const Case& c : cases) {
        // Earlier cases are dropped so that the size check proves a single play call per restore.
        music.plays.clear();
        war->grid().mapNo = c.map;
        war->bossStarted = c.boss;
        war->restoreBgm();
        ASSERT_EQ(music.plays.size(), 1u);
        EXPECT_EQ(music.plays[0].music, c.music) << c.map << c.boss;
        EXPECT_EQ(music.plays[0].fadeFrames, c.fade) << c.map << c.boss;
        EXPECT_EQ(music.plays[0].companion, c.companion) << c.map << c.boss;
    }
}

// Every place that holds a unit lets it go when the unit is deleted; the
// scene then runs on over what is left (checked by the sanitizers).
TEST_F(WarUnitsTest, ADeletedUnitLeavesNoReference) {
    CChara* member = addMember(sayuri, 1, 1);
    // This member is not in the scene's unit list, so the clean-up has to look beyond that list to
    // clear its copiedUnit.
    CChara* offMap = addMember(hyakka, 0, 0, false);
    CChara* doomed = addUnit(student1, 5, 5, 1);
    CChara* other = addUnit(student2, 6, 5, 1);
    other->copiedUnit = doomed;
    offMap->copiedUnit = doomed;
    war->activeUnit = war->targetUnit = war->savedActiveUnit = war->savedTargetUnit = doomed;
    war->couplePartner = war->lastSpawned = war->mvpUnit = doomed;
    // The unit is listed twice, around another one: all its entries must go, while the other
    // target stays.
    war->lastTargets = {doomed, member, doomed};
    war->toggleRangeView(doomed, false);
    CChara* heldByHook = doomed;
    // Hooks let holders outside the scene drop the unit. This one only compares the pointer and
    // never reads through it.
    war->unitDeletedHooks.push_back([&heldByHook](CChara* unit) {
        if (heldByHook == unit) heldByHook = nullptr;
    });

    // From here doomed dangles, so the checks look at the holders and not at the unit.
    war->deleteUnit(doomed);

    EXPECT_EQ(war->unitCount(), 2);
    EXPECT_EQ(other->copiedUnit, nullptr);
    EXPECT_EQ(offMap->copiedUnit, nullptr);
    for (CChara* slot : {war->activeUnit, war->targetUnit, war->savedActiveUnit, war->savedTargetUnit,
                         war->couplePartner, war->lastSpawned, war->mvpUnit, heldByHook})
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(war->lastTargets, std::vector<CChara*>{member});
    EXPECT_TRUE(war->rangeViewUnits.empty());

    war->refreshRangeView();
    // The extra 99 exceeds any distance on the grid, so the ranges of all units still listed are
    // rebuilt.
    war->recomputeRangesNear(24, 24, 99);
    war->updateFogVision();
    war->winConditions = {{static_cast<int>(WinLoseType::AllDeath), ""}};
    // The active unit is now null and has to be accepted. The result is 0 because an enemy, other,
    // still stands.
    EXPECT_EQ(war->checkVictory(war->activeUnit, other), 0);
    war->clearUnits();
}

}  // namespace
