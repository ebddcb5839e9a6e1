// A whole stage played headless, frame by frame with scripted mouse input:
// one party unit against one enemy that survives the first blow, won by
// defeating every enemy. The fight, the talk and the saves are the fakes.
#include <gtest/gtest.h>

#include "shell/menu.h"
#include "tactical/war_phase_fixture.h"

namespace {

using Phase = WarPhase;

constexpr int duelMap = 50;

class StageRunTest : public WarPhaseTest {
protected:
    void SetUp() override {
        WarPhaseTest::SetUp();
        talk.setLines({"*warstart", "*player", "*battle(foe)", "*dead(foe)"});
        talk.talkFrames = 20;
        // Strong enough to outlast the enemy's blows.
        hero = std::make_unique<CChara>(0, 30, 0, 0, 0);
        campaign.members = {hero.get()};
        war->loadMap(duelMap, {hero.get()}, false);
        enemy = war->units.at(1);
    }
    void TearDown() override {
        WarPhaseTest::TearDown();
        hero.reset();
    }
    // Frames until the phase is reached, at most `limit`; the frames taken.
    int framesUntil(Phase target, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (phase() == target) return i;
            frame();
        }
        return -1;
    }
    void clickScreen(int x, int y) {
        frame({.x = x, .y = y, .left = true});
        frame({.x = x, .y = y});
    }
    // A click on the cell, once the talk has ended and the camera has come
    // to rest.
    void clickCellAtRest(int x, int y) {
        while (talk.framesLeft > 0 || !war->camera.queue.empty()) frame();
        clickCell(x, y);
    }

    std::unique_ptr<CChara> hero;
    CChara* enemy = nullptr;
};

TEST_F(StageRunTest, OpeningToTheFirstPlayerTurn) {
    ASSERT_EQ(phase(), Phase::Opening);
    ASSERT_EQ(war->phaseTimer, 158);
    ASSERT_EQ(war->unitCount(), 2);

    // A click in the first 158 frames does nothing.
    for (int i = 0; i < 158; ++i) frame({.left = i % 2 == 0});
    EXPECT_EQ(war->openingStep, 0);
    EXPECT_EQ(war->phaseTimer, 0);
    frame({.left = true});
    EXPECT_EQ(war->openingStep, 1);
    // Step 1 holds at least 32 frames.
    for (int i = 0; i < 31; ++i) frame({.left = i % 2 == 1});
    EXPECT_EQ(war->openingStep, 1);
    frame();
    frame({.left = true});
    EXPECT_EQ(war->openingStep, 2);
    // Step 2 runs 30 frames, then the battle start's 32.
    idle(29);
    EXPECT_EQ(phase(), Phase::Opening);
    frame();
    EXPECT_EQ(phase(), Phase::BattleStart);
    idle(31);
    EXPECT_EQ(phase(), Phase::BattleStart);
    frame();
    EXPECT_EQ(phase(), Phase::TurnStart);
    EXPECT_EQ(talkLabels(), std::vector<std::string>{"*warstart"});

    // The talk holds the turn start; then 128 frames with the camera at rest.
    // The talk's frames after the one that started it (19), then the banner's
    // 128 counted from the frame that set it.
    EXPECT_EQ(framesUntil(Phase::PlayerIdle), 19 + 128);
    EXPECT_EQ(war->turn, 1);
    ASSERT_EQ(saves.saves.size(), 1u);
    EXPECT_STREQ(saves.saves[0].folder.c_str(), "__turnsave");
    EXPECT_EQ(saves.saves[0].slot, 1);
    EXPECT_EQ(talkLabels(), (std::vector<std::string>{"*warstart", "*player"}));
}

TEST_F(StageRunTest, HardDifficultyWritesNoTurnSave) {
    campaign.level = 1;
    war->clearUnits();
    war->loadMap(duelMap, {hero.get()}, false);
    war->phaseTimer = 0;
    war->openingStep = 2;
    ASSERT_GE(framesUntil(Phase::PlayerIdle), 0);
    EXPECT_EQ(war->turn, 1);
    EXPECT_TRUE(saves.saves.empty());
}

TEST_F(StageRunTest, APlayerTurnAnEnemyTurnAndAVictory) {
    war->phaseTimer = 0;
    war->openingStep = 2;
    ASSERT_GE(framesUntil(Phase::PlayerIdle), 0);
    ASSERT_EQ(war->turn, 1);

    // Select, walk next to the enemy, attack.
    clickCellAtRest(2, 4);
    EXPECT_EQ(phase(), Phase::UnitSelected);
    EXPECT_EQ(music.ses, std::vector<int>{11});
    ASSERT_EQ(music.voices.size(), 1u);
    EXPECT_STREQ(music.voices[0].category.c_str(), "action1");
    clickCell(4, 4);
    ASSERT_GE(framesUntil(Phase::CommandMenu), 0);
    EXPECT_EQ(hero->tileX(), 4);
    clickScreen(388, 413);
    ASSERT_EQ(phase(), Phase::AttackTarget);
    enemy->hp = hero->calcDamage(-1, *enemy, {.initiator = true}) + 1;
    std::string log = logOf([&] { clickCellAtRest(5, 4); });
    EXPECT_NE(log.find("通常攻撃を開始"), std::string::npos);
    EXPECT_EQ(phase(), Phase::Battle);
    EXPECT_EQ(talkLabels().back(), "*battle(foe)");

    // The fight, the 32 frames after it, and the enemy's turn start.
    ASSERT_GE(framesUntil(Phase::AfterBattle), 0);
    EXPECT_EQ(enemy->hp, 1);
    EXPECT_EQ(framesUntil(Phase::PlayerIdle), 31);
    EXPECT_TRUE(hero->isDone());
    frame();
    EXPECT_EQ(phase(), Phase::TurnStart);
    EXPECT_EQ(war->side, 1);
    EXPECT_EQ(framesUntil(Phase::AiSelect), 128);
    // AiSelect takes the unit, then lets it decide; AiAct opens the list.
    int frames = 0;
    log = logOf([&] { frames = framesUntil(Phase::CounterChoice); });
    EXPECT_EQ(frames, 3);
    EXPECT_NE(log.find("操作するエネミーを検索中..."), std::string::npos);
    EXPECT_NE(log.find("操作エネミー決定 : "), std::string::npos);
    EXPECT_EQ(war->targetUnit, hero.get());
    ASSERT_TRUE(war->listMenu->isOpen());

    // A counter row starts the enemy's fight; the enemy side then ends.
    const auto& row = war->listMenu->rows[0];
    clickScreen(row.x, row.y);
    EXPECT_EQ(fight->starts.back().attacker, enemy);
    log = logOf([&] { frames = framesUntil(Phase::RoundEnd); });
    ASSERT_GE(frames, 0);
    EXPECT_NE(log.find("全エネミー動作終了、ターンエンド"), std::string::npos);
    ASSERT_GE(framesUntil(Phase::PlayerIdle), 0);
    EXPECT_EQ(war->turn, 2);
    EXPECT_EQ(saves.saves.back().slot, 2);

    // The second blow wins the map.
    clickCellAtRest(4, 4);
    clickCell(4, 4);
    ASSERT_GE(framesUntil(Phase::CommandMenu), 0);
    clickScreen(388, 413);
    clickCellAtRest(5, 4);
    ASSERT_GE(framesUntil(Phase::Victory), 0);
    EXPECT_EQ(war->unitCount(), 1);
    EXPECT_EQ(talkLabels().back(), "*dead(foe)");
    EXPECT_EQ(war->mvpUnit, nullptr);
    while (war->phaseTimer > 62) frame();
    EXPECT_EQ(war->mvpUnit, hero.get());
    while (war->phaseTimer > 0) frame({.left = war->phaseTimer % 2 == 0});
    frame();
    frame({.left = true});
    EXPECT_EQ(war->warEndTimer, 15);
    EXPECT_EQ(saves.turnSaveDeletes, 1);
    EXPECT_EQ(campaign.rescueRemovals, 1);
    idle(15);
    EXPECT_EQ(war->warEndMode, static_cast<int>(WarEndMode::MapCleared));
    EXPECT_EQ(env->mode, GameMode::Story);
    EXPECT_EQ(campaign.afterTalks, 1);
    EXPECT_EQ(war->unitCount(), 0);
    EXPECT_EQ(hero->charaId, 0);  // the party member is kept
}

}  // namespace
