#include "database/name_tables.h"
#include "story/campaign_fixture.h"
#include "story/talk_war_commands.h"
#include "tactical/map.h"
#include "tactical/terrain.h"
#include "tactical/war.h"
#include "support/captured_log.h"
#include "support/quiet_war.h"
#include "units/chara.h"

namespace {

struct FakeFight : CampaignFight {
    void start(CChara* attacker, CChara* target) override {
        starts.push_back({attacker, target});
        running = true;
    }
    bool active() const override { return running; }
    void initBattler(CChara&) override { ++inits; }
    void updateSpriteSize(CChara&) override { ++sizes; }
    std::vector<std::pair<CChara*, CChara*>> starts;
    bool running = false;
    int inits = 0;
    int sizes = 0;
};

class TalkWarCommandsTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        loadTerrainTable();
        war = quietWar.build();
        commands = std::make_unique<TalkWarCommands>(*war, player, fight);
    }
    void TearDown() override {
        commands.reset();
        war.reset();
        CampaignTest::TearDown();
    }
    // A stage of width x height whole-grass cells centred in the grid.
    void openStage(int width, int height) {
        CMap& grid = war->grid();
        grid.clearCells();
        grid.width = width;
        grid.height = height;
        grid.offsetX = (48 - width) / 2;
        grid.offsetY = (48 - height) / 2;
        for (int x = grid.offsetX; x < grid.offsetX + width; ++x)
            for (int y = 48 - grid.offsetY - height; y < 48 - grid.offsetY; ++y) grid.tileIds[cellIndex(x, y)] = 1;
    }
    // Side-0 units are the party's, as on a real map.
    CChara* addUnit(int charaId, int side) {
        if (side == 0) {
            party({charaId});
            war->units.push_back(player.party.back());
            return player.party.back();
        }
        auto* unit = new CChara(charaId, 0, 30, 30, side);
        war->units.push_back(unit);
        return unit;
    }
    bool run(std::vector<Zorel::String> fields) { return commands->run(fields); }

    FakeFight fight;
    testsupport::QuietWar quietWar;
    testsupport::InstalledWar war;
    std::unique_ptr<TalkWarCommands> commands;
};

TEST_F(TalkWarCommandsTest, TerrainBreaksAtScriptCellsCountedFromTheBottom) {
    openStage(20, 20);  // offsets 14
    ASSERT_TRUE(run({"＠地形破壊", "0,0"}));
    CMap& grid = war->grid();
    EXPECT_EQ(grid.broken[cellIndex(14, 33)], 1) << "the map's bottom row";
    EXPECT_EQ(grid.broken[cellIndex(14, 32)], 0);

    run({"＠地形破壊9", "5,5"});
    int broken = 0;
    for (int x = 18; x <= 20; ++x)
        for (int y = 27; y <= 29; ++y) broken += grid.broken[cellIndex(x, y)];
    EXPECT_EQ(broken, 9);
    EXPECT_EQ(grid.broken[cellIndex(21, 28)], 0);
}

// "＠地形破壊セット" breaks every cell of its terrain, the grid's last column
// and row included, and no other cell.
TEST_F(TalkWarCommandsTest, TheTerrainSetBreaksEveryCellOfItsTerrain) {
    openStage(48, 48);
    CMap& grid = war->grid();
    const std::pair<int, int> sand[] = {{0, 0}, {47, 47}, {47, 3}, {20, 0}};
    for (const auto& [x, y] : sand) grid.tileIds[cellIndex(x, y)] = getTerrainId("Sand");
    ASSERT_TRUE(run({"＠地形破壊セット", "Sand"}));
    for (const auto& [x, y] : sand) EXPECT_EQ(grid.broken[cellIndex(x, y)], 1) << x << ", " << y;
    int broken = 0;
    for (int i = 0; i < 48 * 48; ++i) broken += grid.broken[size_t(i)];
    EXPECT_EQ(broken, 4);
}

// "＠陣" centres its formation (two cells each way) on the script cell.
TEST_F(TalkWarCommandsTest, AFormationIsCentredOnItsScriptCell) {
    openStage(20, 20);  // offsets 14: script cell (2, 2) is grid cell (16, 31)
    ASSERT_TRUE(run({"＠陣", "2,2,Fire"}));
    CMap& grid = war->grid();
    const int fire = getFieldAttributeId("Fire");
    for (const auto& [x, y] : {std::pair{16, 31}, {16, 29}, {16, 33}, {14, 31}, {18, 31}})
        EXPECT_EQ(grid.overlayKind(x, y), fire) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{16, 28}, {16, 34}, {13, 31}, {19, 31}})
        EXPECT_NE(grid.overlayKind(x, y), fire) << x << ", " << y;
}

TEST_F(TalkWarCommandsTest, ScriptedFightOfAMemberAndANewEnemy) {
    party({0, 1});
    ASSERT_TRUE(run({"＠バトル", "0", "Hyakka,7"}));
    ASSERT_EQ(fight.starts.size(), 1u);
    EXPECT_EQ(fight.starts[0].first, player.party[0]);
    CChara* enemy = fight.starts[0].second;
    ASSERT_EQ(commands->fightUnits.size(), 1u);
    EXPECT_EQ(enemy, commands->fightUnits[0].get());
    EXPECT_EQ(enemy->charaId, 1);
    EXPECT_EQ(enemy->level, 7);
    EXPECT_EQ(enemy->side, 1);
    EXPECT_EQ(war->unitCount(), 0) << "the talk's own unit is not on the map";
    EXPECT_EQ(player.partySize(), 2);
    EXPECT_EQ(fight.sizes, 2);
    EXPECT_EQ(commands->battleFrames, 64);

    commands->releaseFightUnits(false);
    EXPECT_EQ(commands->fightUnits.size(), 1u) << "kept while the fight runs";
    fight.running = false;
    commands->releaseFightUnits(false);
    EXPECT_TRUE(commands->fightUnits.empty());
}

// The scripted enemy's level is held to the levels a unit can have, as
// "＠Lv" holds it, with an Error line; its stats then stay small.
TEST_F(TalkWarCommandsTest, ScriptedEnemyLevelsAreHeldToTheLevelRange) {
    party({0});
    struct Case {
        const char* field;
        int level;
        bool error;
    } cases[] = {
        {"Hyakka,2147483647", 50, true}, {"Hyakka,-2147483648", 1, true}, {"Hyakka,0", 1, true},
        {"Hyakka,50", 50, false},        {"Hyakka,1", 1, false},
    };
    for (const Case& c : cases) {
        fight.running = false;
        commands->releaseFightUnits(true);
        const std::string log = testsupport::logOf([&] { ASSERT_TRUE(run({"＠バトル", "0", c.field})); });
        ASSERT_EQ(commands->fightUnits.size(), 1u) << c.field;
        const CChara& enemy = *commands->fightUnits[0];
        EXPECT_EQ(enemy.level, c.level) << c.field;
        EXPECT_EQ(log.find("＠バトル の数値が範囲外") != std::string::npos, c.error) << c.field << "\n" << log;
        EXPECT_LT(enemy.maxHp(), 100000) << c.field;
    }
}

TEST_F(TalkWarCommandsTest, ScriptedFightWithAMemberOutsideThePartyDoesNotStart) {
    party({0});
    EXPECT_TRUE(run({"＠バトル", "Hyakka,3", "4"}));
    EXPECT_TRUE(fight.starts.empty());
    EXPECT_TRUE(commands->fightUnits.empty());
    EXPECT_EQ(commands->battleFrames, 0);
    run({"＠バトル", "-1", "0"});
    EXPECT_TRUE(fight.starts.empty());
}

// A member who leaves the party (the party hands it over as the game does)
// leaves the war map at once and is forgotten by it; a running fight that
// holds it plays on with it, and it is deleted once the fight is over.
TEST_F(TalkWarCommandsTest, AMemberWhoLeavesLeavesTheMapAndOutlivesTheFight) {
    player.leaverRelease = [this](std::unique_ptr<CChara> unit) { commands->releaseLeaver(std::move(unit)); };
    CChara* sayuri = addUnit(0, 0);
    CChara* hyakka = addUnit(1, 0);
    CChara* enemy = addUnit(116, 1);
    war->activeUnit = sayuri;
    war->lastTargets = {sayuri, enemy};

    ASSERT_TRUE(player.removeMember(1));
    EXPECT_EQ(war->units, (std::vector<CChara*>{sayuri, enemy}));
    EXPECT_TRUE(commands->leavers.empty()) << "no fight holds it: deleted at once";
    (void)hyakka;

    ASSERT_TRUE(run({"＠バトル", "0", "Hyakka,7"}));
    ASSERT_TRUE(player.removeMember(0));
    EXPECT_EQ(war->units, (std::vector<CChara*>{enemy}));
    EXPECT_EQ(war->activeUnit, nullptr);
    EXPECT_EQ(war->lastTargets, (std::vector<CChara*>{enemy}));
    EXPECT_EQ(player.partySize(), 0);
    ASSERT_EQ(commands->leavers.size(), 1u);
    EXPECT_EQ(commands->leavers[0].get(), sayuri) << "alive while the fight runs";
    EXPECT_EQ(commands->leavers[0]->charaId, 0);

    commands->releaseFightUnits(false);
    EXPECT_EQ(commands->leavers.size(), 1u);
    fight.running = false;
    commands->releaseFightUnits(false);
    EXPECT_TRUE(commands->leavers.empty());
    EXPECT_FALSE(player.removeMember(0)) << "no longer a member";
}

// Cell numbers beyond the grid are held to -48..48 with an Error line: a cell
// beyond the grid stays beyond it, so nothing breaks, no formation is laid,
// a walk stays on the grid and the camera goes to the grid's edge, without an
// overflow on the way.
TEST_F(TalkWarCommandsTest, CellNumbersBeyondTheGridAreHeldWithAnError) {
    openStage(20, 20);
    CChara* sayuri = addUnit(0, 0);
    const std::vector<std::vector<Zorel::String>> lines = {
        {"＠地形破壊", "2147483647,-2147483648"}, {"＠地形破壊9", "-2147483648,2147483647"},
        {"＠陣", "2147483647,2147483647,Heal"},   {"＠移動", "Sayuri,-2147483648,2147483647"},
        {"＠カメラ", "2147483647,-2147483648"},
    };
    testing::internal::CaptureStdout();
    for (const auto& line : lines) EXPECT_TRUE(run(line));
    const std::string log = testing::internal::GetCapturedStdout();
    CMap& grid = war->grid();
    for (int i = 0; i < 48 * 48; ++i) {
        EXPECT_EQ(grid.broken[static_cast<size_t>(i)], 0) << i;
        EXPECT_EQ(grid.overlayTurnCounts[static_cast<size_t>(i)], 0) << i;
    }
    for (const auto& move : sayuri->queue) {
        EXPECT_TRUE(move.end.x > 0 && move.end.x < 48 * 64) << move.end.x << " stays on the grid";
        EXPECT_TRUE(move.end.y > 0 && move.end.y < 48 * 64) << move.end.y << " stays on the grid";
    }
    ASSERT_EQ(war->targetMarkers.size(), 1u);
    size_t errors = 0;
    for (size_t at = log.find("[Error]"); at != std::string::npos; at = log.find("[Error]", at + 1)) ++errors;
    EXPECT_EQ(errors, 10u) << log;
    EXPECT_NE(log.find("＠カメラ の数値が範囲外 2147483647 (-48..48)"), std::string::npos) << log;
}

TEST_F(TalkWarCommandsTest, UnitCommandsFindTheirUnits) {
    CChara* sayuri = addUnit(0, 0);
    CChara* enemyA = addUnit(116, 1);
    CChara* enemyB = addUnit(1, 1);
    CChara* third = addUnit(2, 2);  // a third side's unit is no enemy
    const int before = enemyA->aiMode;
    const int thirdBefore = third->aiMode;
    run({"＠AI", "Soldier1,Guard,1"});  // a mode the unit does not have
    EXPECT_EQ(enemyA->aiMode, before) << "three values do nothing";
    run({"＠AI", "All,Stay"});
    EXPECT_EQ(enemyA->aiMode, getAiTypeId("Stay"));
    EXPECT_EQ(enemyB->aiMode, getAiTypeId("Stay"));
    EXPECT_EQ(third->aiMode, thirdBefore);
    run({"＠HP", "Sayuri,7"});
    EXPECT_EQ(sayuri->hp, 7);
    run({"＠HP", "Norvi,1"});  // nobody of that character: nothing
    run({"＠全員UID", "boss"});
    EXPECT_EQ(enemyA->uid, Zorel::String("boss"));
    EXPECT_EQ(sayuri->uid, Zorel::String(""));
    EXPECT_EQ(third->uid, Zorel::String(""));
    run({"＠UID", "Sayuri,hero"});
    EXPECT_EQ(sayuri->uid, Zorel::String("hero"));
    // States: turns, then value.
    const int venom = getStateId("Venom");
    run({"＠状態", "Sayuri,Venom,3,10"});
    EXPECT_GT(sayuri->stateTurns(venom), 0);
    EXPECT_EQ(sayuri->stateValue(venom), 10);
    run({"＠状態敵全員", "Venom,2,5"});
    EXPECT_GT(enemyB->stateTurns(venom), 0);
    EXPECT_EQ(enemyB->stateValue(venom), 5);
    EXPECT_EQ(third->stateTurns(venom), 0);
    run({"＠ボス開始"});
    EXPECT_TRUE(war->bossStarted);
    run({"＠カメラ", "3,4"});
    ASSERT_EQ(war->targetMarkers.size(), 1u);
    EXPECT_EQ(war->targetMarkers[0].x, 3);
    EXPECT_EQ(war->targetMarkers[0].y, 4);
    enemyB->x = 5 * 64;  // the marker goes on the character's cell
    enemyB->y = 9 * 64;
    run({"＠カメラ", "Hyakka"});
    ASSERT_EQ(war->targetMarkers.size(), 2u);
    EXPECT_EQ(war->targetMarkers[1].x, 5);
    EXPECT_EQ(war->targetMarkers[1].y, 9);
    war->targetMarkers.pop_back();
    run({"＠ターゲットクリア"});
    EXPECT_TRUE(war->targetMarkers.empty());
    // Recovery is for the player's side only.
    sayuri->hp = third->hp = 1;
    run({"＠回復"});
    EXPECT_GT(sayuri->hp, 1);
    EXPECT_EQ(third->hp, 1);
    // A check that finds the map lost does not win it.
    war->loseConditions = {{static_cast<int>(WinLoseType::Turn), "1"}};
    war->turn = 5;
    run({"＠勝敗チェック"});
    EXPECT_NE(war->currentPhase(), WarPhase::Victory);
    run({"＠勝利"});
    EXPECT_TRUE(war->forcedVictory);
    EXPECT_FALSE(run({"＠背景", "x"})) << "not a war command";
}

}  // namespace

namespace {

// The war-map commands are known by their exact names, and only they.
TEST(TalkWarCommandNamesTest, TheCommandsAreKnownByTheirExactNames) {
    const char* const commands[] = {
        "＠勝利条件",
        "＠ボス開始",
        "＠増援",
        "＠強制増援",
        "＠AI",
        "＠視界外",
        "＠アクティブターン",
        "＠UID",
        "＠全員UID",
        "＠バトル",
        "＠カメラ",
        "＠ターゲットクリア",
        "＠地形破壊",
        "＠地形破壊9",
        "＠地形破壊セット",
        "＠陣",
        "＠アビリティ再設定",
        "＠移動範囲再設定",
        "＠削除",
        "＠勝利",
        "＠勝敗チェック",
        "＠状態",
        "＠状態敵全員",
        "＠HP",
        "＠EP",
        "＠移動",
        "＠スプライトリロードWar",
        "＠回復",
    };
    for (const char* name : commands) EXPECT_TRUE(TalkWarCommands::isWarCommand(name)) << name;
    EXPECT_EQ(TalkWarCommands::names().size(), std::size(commands));
    for (const char* other : {"＠背景", "勝利", "＠hp", "＠ＨＰ", "＠勝利 ", "＠スプライトリロードPlayer", ""})
        EXPECT_FALSE(TalkWarCommands::isWarCommand(other)) << other;
}

}  // namespace
