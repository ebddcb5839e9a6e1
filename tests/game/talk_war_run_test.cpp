// The talk's war-map commands played by the real talk scene over the real war
// map of the demo's first stage, in the game's wiring: one row per command,
// each from a freshly started game with the stage just opened (Sayuri and
// Hyakka placed, the soldier "guard2" on the map and "guard1" held in
// reserve), and the state of the map or its units the command must leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "database/name_tables.h"
#include "game_loop_run.h"
#include "story/talk.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/battler.h"
#include "units/chara.h"

namespace {

class TalkWarRun;

struct WarRow {
    const char* name;
    std::function<void(TalkWarRun&)> run;
};

class TalkWarRun : public gamerun::UpdateOnlyRun, public ::testing::WithParamInterface<WarRow> {
public:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(wiring.parts, {0, 1});
        war = &gamerun::openMap(wiring.parts, 2);
        ASSERT_EQ(gameEnv->mode, GameMode::War);
        ASSERT_NE(unit("Sayuri"), nullptr);
        ASSERT_NE(byUid("guard2"), nullptr);
        ASSERT_EQ(byUid("guard1"), nullptr) << "held in reserve";
    }

    // Plays the lines as an event talk over the map; returns once the
    // message after them shows, the commands before it having run.
    void play(const std::vector<std::string>& lines) {
        const std::string last = "end" + std::to_string(++plays);
        std::string text = "*test\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        text += last + "\r\n";
        std::ofstream("data/scenario/wartest.txt", std::ios::binary) << text;
        wiring.parts.talk->start("wartest", "*test");
        ASSERT_TRUE(runUntil([&] { return gameEnv->talk->message == last.c_str(); }, 10));
    }

    CChara* unit(const char* chara) const { return war->firstUnitOfChara(getCharaId(chara)); }
    CChara* byUid(const char* uid) const {
        for (CChara* u : war->units)
            if (u->uid == uid) return u;
        return nullptr;
    }
    std::vector<CChara*> side(int s) const {
        std::vector<CChara*> found;
        for (CChara* u : war->units)
            if (u->side == s) found.push_back(u);
        return found;
    }
    bool onMap(const CChara* u) const { return std::find(war->units.begin(), war->units.end(), u) != war->units.end(); }

    CWar* war = nullptr;
    int plays = 0;
};

void PrintTo(const WarRow& row, std::ostream* out) { *out << row.name; }

TEST_P(TalkWarRun, CommandChangesTheMap) { GetParam().run(*this); }

const WarRow rows[] = {
    {"WinCondition",
     [](TalkWarRun& t) {
         const size_t before = t.war->winConditions.size();
         t.play({"＠勝利条件、丘を守れ,Turn,5"});
         EXPECT_EQ(t.war->conditionTexts[0], "丘を守れ");
         EXPECT_EQ(t.war->conditionTexts[1], "丘を守れ");
         ASSERT_EQ(t.war->winConditions.size(), before + 1);
         EXPECT_EQ(t.war->winConditions.back().type, getWinLoseTypeId("Turn"));
         EXPECT_EQ(t.war->winConditions.back().parameter, "5");
     }},
    {"ReserveGroupThenItsAi",
     [](TalkWarRun& t) {
         // The reserve group comes onto the map; one AI value is for it alone.
         t.play({"＠増援、guard1", "＠AI、Nomove"});
         CChara* reinforcement = t.byUid("guard1");
         ASSERT_NE(reinforcement, nullptr);
         EXPECT_EQ(reinforcement->side, 1);
         EXPECT_EQ(reinforcement->aiMode, getAiTypeId("Nomove"));
         EXPECT_NE(t.byUid("guard2")->aiMode, getAiTypeId("Nomove"));
     }},
    {"AiOfACharacterGoesToItsFirstUnit",
     [](TalkWarRun& t) {
         t.play({"＠増援、guard1"});
         CChara* first = t.byUid("guard2");
         CChara* second = t.byUid("guard1");
         ASSERT_NE(second, nullptr);
         ASSERT_LT(std::find(t.war->units.begin(), t.war->units.end(), first) - t.war->units.begin(),
                   std::find(t.war->units.begin(), t.war->units.end(), second) - t.war->units.begin());
         const int secondBefore = second->aiMode;
         t.play({"＠AI、Soldier1,Active"});
         EXPECT_EQ(first->aiMode, getAiTypeId("Active"));
         EXPECT_EQ(second->aiMode, secondBefore);
         // "All": every enemy unit.
         t.play({"＠AI、All,Guard"});
         EXPECT_EQ(first->aiMode, getAiTypeId("Guard"));
         EXPECT_EQ(second->aiMode, getAiTypeId("Guard"));
         EXPECT_EQ(t.unit("Sayuri")->aiMode, 0) << "the party's units are not enemies";
     }},
    {"SpawnListThenSightAndActiveTurn",
     [](TalkWarRun& t) {
         // A spawn list places a new unit on the grid cell it names, then the
         // next lines act on that unit.
         const size_t before = t.war->units.size();
         t.play({"＠増援、Soldier2,3,20,25,Enemy", "＠アクティブターン、4"});
         ASSERT_EQ(t.war->units.size(), before + 1);
         CChara* spawned = t.war->units.back();
         EXPECT_EQ(spawned->charaId, getCharaId("Soldier2"));
         EXPECT_EQ(spawned->level, 3);
         EXPECT_EQ(spawned->side, 1);
         EXPECT_EQ(spawned->tileX(), 20);
         EXPECT_EQ(spawned->tileY(), 25);
         EXPECT_EQ(spawned->activeTurn, 4);
         EXPECT_GT(spawned->sight, 0);
         spawned->alerted = true;
         CChara* guard = t.byUid("guard2");
         guard->alerted = true;
         const int guardSight = guard->sight;
         t.play({"＠視界外"});
         EXPECT_EQ(spawned->sight, 0);
         EXPECT_FALSE(spawned->alerted);
         EXPECT_EQ(guard->sight, guardSight) << "only the unit spawned last";
         EXPECT_TRUE(guard->alerted);
     }},
    {"ForcedSpawnOnATakenCellGoesToAFreeOneNearby",
     [](TalkWarRun& t) {
         // The soldier's cell is taken: a plain spawn list places nothing
         // there, the forced one places its unit on a free cell next to it.
         CChara* guard = t.byUid("guard2");
         const int gx = guard->tileX(), gy = guard->tileY();
         const std::string cell = std::to_string(gx) + "," + std::to_string(gy);
         const size_t before = t.war->units.size();
         t.play({"＠増援、Soldier2,3," + cell + ",Enemy"});
         EXPECT_EQ(t.war->units.size(), before);
         t.play({"＠強制増援、Soldier2,3," + cell + ",Enemy"});
         ASSERT_EQ(t.war->units.size(), before + 1);
         CChara* spawned = t.war->units.back();
         EXPECT_EQ(spawned->charaId, getCharaId("Soldier2"));
         EXPECT_FALSE(spawned->tileX() == gx && spawned->tileY() == gy);
         EXPECT_LE(std::abs(spawned->tileX() - gx) + std::abs(spawned->tileY() - gy), 2) << "nearby";
         EXPECT_EQ(guard->tileX(), gx);
     }},
    {"ForcedReserveGroupOnATakenCellGoesToAFreeOneNearby",
     [](TalkWarRun& t) {
         // Once the group stands on its cell, calling it again plainly places
         // nothing; the forced call places it anew on a free cell next to it.
         t.play({"＠増援、guard1"});
         CChara* first = t.byUid("guard1");
         ASSERT_NE(first, nullptr);
         const int gx = first->tileX(), gy = first->tileY();
         const size_t before = t.war->units.size();
         t.play({"＠増援、guard1"});
         EXPECT_EQ(t.war->units.size(), before);
         t.play({"＠強制増援、guard1"});
         ASSERT_EQ(t.war->units.size(), before + 1);
         CChara* second = t.war->units.back();
         EXPECT_EQ(second->uid, "guard1");
         EXPECT_FALSE(second->tileX() == gx && second->tileY() == gy);
         EXPECT_LE(std::abs(second->tileX() - gx) + std::abs(second->tileY() - gy), 2) << "nearby";
         EXPECT_EQ(first->tileX(), gx);
     }},
    {"APartyMemberOnTheMapTakesTheLinesAfterItsReinforcement",
     [](TalkWarRun& t) {
         // Hyakka stands on the map already: the reinforcement that names her
         // lists her no second time, moves her to its cell, and the lines
         // after it act on her, not on the group placed before.
         t.play({"＠増援、guard1"});
         CChara* guard = t.byUid("guard1");
         ASSERT_NE(guard, nullptr);
         CChara* hyakka = t.unit("Hyakka");
         int cx = -1, cy = -1;
         for (int d = 2; d < 6 && cx < 0; ++d)
             for (auto [dx, dy] : {std::pair{d, 0}, {-d, 0}, {0, d}, {0, -d}}) {
                 const int x = hyakka->tileX() + dx, y = hyakka->tileY() + dy;
                 if (cx < 0 && x >= 0 && y >= 0 && x < 16 && y < 12 && t.war->isCellFree(x, y)) {
                     cx = x;
                     cy = y;
                 }
             }
         ASSERT_GE(cx, 0) << "no free cell near Hyakka";
         const size_t before = t.war->units.size();
         t.play({"＠増援、Hyakka,Default," + std::to_string(cx) + "," + std::to_string(cy) + ",Player",
                 "＠アクティブターン、4", "＠AI、Nomove"});
         EXPECT_EQ(t.war->units.size(), before);
         EXPECT_EQ(std::count(t.war->units.begin(), t.war->units.end(), hyakka), 1);
         EXPECT_EQ(hyakka->tileX(), cx);
         EXPECT_EQ(hyakka->tileY(), cy);
         EXPECT_EQ(hyakka->activeTurn, 4);
         EXPECT_EQ(hyakka->aiMode, getAiTypeId("Nomove"));
         EXPECT_NE(guard->activeTurn, 4) << "the group placed before";
         EXPECT_NE(guard->aiMode, getAiTypeId("Nomove"));
     }},
    {"Uid",
     [](TalkWarRun& t) {
         t.play({"＠UID、Hyakka,hero"});
         EXPECT_EQ(t.unit("Hyakka")->uid, "hero");
         EXPECT_EQ(t.unit("Sayuri")->uid, "");
         EXPECT_EQ(t.byUid("guard2")->charaId, getCharaId("Soldier1"));
     }},
    {"BreakEveryTileOfATerrainInsideTheMap",
     [](TalkWarRun& t) {
         // The command looks at the stage's rectangle centred in the grid
         // (x 16..31, y 18..29 for this 16 x 12 stage): sand laid on its two
         // corners breaks although sand does not break by itself, sand just
         // outside it and the stage's own sand (laid from cell (0, 0)) stay.
         CMap& grid = t.war->grid();
         const uint32_t sand = static_cast<uint32_t>(getTerrainId("Sand"));
         const int grass = getTerrainId("Grass");
         for (auto [x, y] : {std::pair{16, 18}, {31, 29}, {15, 18}, {32, 29}, {16, 17}, {31, 30}})
             grid.tileIds[cellIndex(x, y)] = sand;
         ASSERT_EQ(grid.tileAt(3, 0), int(sand)) << "the stage's own sand";
         ASSERT_EQ(grid.tileAt(20, 20), 0) << "nothing laid there";
         t.play({"＠地形破壊セット、Sand"});
         for (auto [x, y] : {std::pair{16, 18}, {31, 29}}) {
             EXPECT_EQ(grid.tileAt(x, y), getTerrainId("Areti")) << x << "," << y;
             EXPECT_EQ(grid.broken[cellIndex(x, y)], 1) << x << "," << y;
         }
         for (auto [x, y] : {std::pair{15, 18}, {32, 29}, {16, 17}, {31, 30}, {3, 0}, {4, 9}}) {
             EXPECT_EQ(grid.tileAt(x, y), int(sand)) << x << "," << y;
             EXPECT_EQ(grid.broken[cellIndex(x, y)], 0) << x << "," << y;
         }
         EXPECT_EQ(grid.tileAt(0, 0), grass);
         EXPECT_EQ(grid.tileAt(20, 20), 0) << "other terrain inside is left";
     }},
    {"AbilitiesRecalculated",
     [](TalkWarRun& t) {
         std::vector<decltype(CChara::abilityTotals)> totals;
         for (CChara* u : t.war->units) {
             totals.push_back(u->abilityTotals);
             u->abilityTotals.fill(7);
         }
         t.play({"＠アビリティ再設定"});
         for (size_t i = 0; i < t.war->units.size(); ++i) EXPECT_EQ(t.war->units[i]->abilityTotals, totals[i]) << i;
     }},
    {"RangesRecomputed",
     [](TalkWarRun& t) {
         std::vector<UnitRangeGrid> ranges;
         for (CChara* u : t.war->units) {
             ranges.push_back(u->rangeGrid);
             u->rangeGrid = {};
         }
         t.play({"＠移動範囲再設定"});
         for (size_t i = 0; i < t.war->units.size(); ++i)
             EXPECT_TRUE(t.war->units[i]->rangeGrid == ranges[i]) << "unit " << i << " reaches again";
     }},
    {"RemoveAUnit",
     [](TalkWarRun& t) {
         CChara* guard = t.byUid("guard2");
         const size_t before = t.war->units.size();
         t.play({"＠削除、Soldier1", "＠削除、Norvi"});
         EXPECT_EQ(t.war->units.size(), before - 1) << "Norvi has no unit: nothing more";
         EXPECT_FALSE(t.onMap(guard));
         EXPECT_TRUE(t.side(1).empty());
         EXPECT_NE(t.war->currentPhase(), WarPhase::Victory) << "a removal alone decides nothing";
     }},
    {"VictoryCheck",
     [](TalkWarRun& t) {
         const WarPhase phase = t.war->currentPhase();
         t.play({"＠勝敗チェック"});
         EXPECT_EQ(t.war->currentPhase(), phase) << "an enemy is left";
         t.play({"＠削除、Soldier1", "＠勝敗チェック"});
         EXPECT_EQ(t.war->currentPhase(), WarPhase::Victory) << "every enemy gone";
     }},
    {"StateOfACharacter",
     [](TalkWarRun& t) {
         const int venom = getStateId("Venom");
         t.play({"＠状態、Hyakka,Venom,3,10"});
         // Before the first turn starts a state counts that start in: 3 + 1.
         EXPECT_EQ(t.unit("Hyakka")->stateTurns(venom), 3 + 1);
         EXPECT_EQ(t.unit("Hyakka")->stateValue(venom), 10);
         EXPECT_EQ(t.unit("Sayuri")->stateTurns(venom), 0);
         EXPECT_EQ(t.byUid("guard2")->stateTurns(venom), 0);
     }},
    {"StateOfEveryEnemy",
     [](TalkWarRun& t) {
         t.play({"＠増援、guard1", "＠状態敵全員、Burn,2,5"});
         const int burn = getStateId("Burn");
         ASSERT_EQ(t.side(1).size(), 2u);
         for (CChara* enemy : t.side(1)) {
             EXPECT_EQ(enemy->stateTurns(burn), 2 + 1);
             EXPECT_EQ(enemy->stateValue(burn), 5);
         }
         for (CChara* member : t.side(0)) EXPECT_EQ(member->stateTurns(burn), 0);
     }},
    {"EmotionOfEveryUnitOfACharacter",
     [](TalkWarRun& t) {
         t.play({"＠増援、guard1", "＠EP、Soldier1,50"});
         for (CChara* enemy : t.side(1)) EXPECT_EQ(enemy->emotion, 50) << enemy->uid.c_str();
         EXPECT_NE(t.unit("Sayuri")->emotion, 50);
     }},
    {"SpritesReloaded",
     [](TalkWarRun& t) {
         // Both members' pictures dropped: only Sayuri's come back.
         for (const char* name : {"Sayuri", "Hyakka"}) {
             CChara* member = t.unit(name);
             ASSERT_NE(member->battler, nullptr);
             ASSERT_GE(member->battler->frames[0].getHandle(), 0);
             member->battler->frames.fill({});
             member->walkFrames.fill({});
             member->walkFrameCount = 0;
         }
         t.play({"＠スプライトリロードWar、Sayuri"});
         CChara* sayuri = t.unit("Sayuri");
         EXPECT_GE(sayuri->battler->frames[0].getHandle(), 0);
         EXPECT_EQ(sayuri->walkFrameCount, 4);
         EXPECT_GE(sayuri->walkFrames[0].getHandle(), 0);
         CChara* hyakka = t.unit("Hyakka");
         EXPECT_LT(hyakka->battler->frames[0].getHandle(), 0);
         EXPECT_EQ(hyakka->walkFrameCount, 0);
     }},
    {"RecoverThePlayersSide",
     [](TalkWarRun& t) {
         const int venom = getStateId("Venom");
         for (CChara* u : t.war->units) {
             u->hp = 1;
             u->mp = 0;
             u->addState(venom, 5, 1);
         }
         t.play({"＠回復"});
         for (CChara* member : t.side(0)) {
             EXPECT_EQ(member->hp, member->maxHp());
             EXPECT_EQ(member->mp, member->maxMp());
             EXPECT_EQ(member->stateTurns(venom), 0);
         }
         CChara* guard = t.byUid("guard2");
         EXPECT_EQ(guard->hp, 1);
         EXPECT_EQ(guard->mp, 0);
         EXPECT_EQ(guard->stateTurns(venom), 5 + 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, TalkWarRun, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<WarRow>& info) { return std::string(info.param.name); });

}  // namespace
