// The demo's second stage in the real game on a copy of the demo folder:
// S1_2 handed over by its intermission and played with scripted clicks on
// its cells, its terrain (the rock wall, the healing spring), the boss and
// his music, its turn limit, and the way on from the win to the ending and
// its staff roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game_loop_run.h"
#include "engine/font.h"
#include "engine/sound_playback.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "game/game.h"
#include "game/startup.h"
#include "game/title.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "platform/testing_audio.h"
#include "platform/testing_gfx.h"
#include "saves/gallery.h"
#include "shell/dialog.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "story/ending.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/map.h"
#include "tactical/terrain.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "database/name_tables.h"

namespace fs = std::filesystem;

namespace {

using gamerun::Colour;

// Terrain ids of the stage.
constexpr int rockWall = 33;
constexpr int brokenGround = 6;
// Music numbers of map.csv "playerbgm" and "bossbgm" of S1_2.
constexpr int stageMusic = 10;
constexpr int bossMusic = 11;

class Stage2Run : public gamerun::UpdateOnlyRun {
protected:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        // The party that reaches S1_2: Sayuri, Hyakka and Norvi, caught up to the map's base level.
        parts().party->reset();
        for (int id : {0, 1, 2}) {
            CChara* member = parts().units->createChara(id);
            while (member->level < 4) member->levelUp(1);
            parts().party->addMember(member);
        }
    }
    const GameParts& parts() const { return wiring.parts; }
    CWar& war() { return *gameEnv->war; }

    // Scenario 3's intermission handed over at once: S1_2 in its opening.
    CWar& openStage() { return gamerun::openMap(parts(), 3); }

    CChara* unitOf(const char* id) {
        for (int i = 0; i < war().unitCount(); ++i)
            if (war().unitAt(i)->charaId == getCharaId(id)) return war().unitAt(i);
        return nullptr;
    }
    void throughOpening();
    void toPlayerPhase(int turn);
    void throughFight();
    // Light pixels of the lyric line, centred at y 680.
    int brightLyric() {
        int count = 0;
        for (int x = 320; x < 960; ++x)
            for (int y = 670; y < 700; ++y) count += pixel(x, y).r > 180 ? 1 : 0;
        return count;
    }
};

// The opening's talk and conditions panel clicked through to the first
// player phase.
void Stage2Run::throughOpening() {
    for (int i = 0; i < 80; ++i) {
        run(10);
        if (war().currentPhase() == WarPhase::PlayerIdle && !gameEnv->talk->active) return;
        click(640, 600);
    }
    FAIL() << "the opening never handed over to the player";
}

// Until the next player phase with no talk over it, clicking the talks on.
void Stage2Run::toPlayerPhase(int turn) {
    for (int frame = 1; frame < 3000; ++frame) {
        if (war().getTurn() == turn && war().currentPhase() == WarPhase::PlayerIdle && !gameEnv->talk->active) return;
        if (gameEnv->mode != GameMode::War) break;
        tick();
        if (gameEnv->talk->active && frame % 10 == 0) click(640, 600);
    }
    FAIL() << "no player phase of turn " << turn;
}

// Until the fight that the last click started is over.
void Stage2Run::throughFight() {
    ASSERT_TRUE(runUntil([&] { return war().currentPhase() == WarPhase::Battle; }, 120)) << "no fight began";
    ASSERT_TRUE(runUntil(
        [&] {
            const WarPhase phase = war().currentPhase();
            return phase == WarPhase::PlayerIdle || phase == WarPhase::Victory || war().actingSide() != 0;
        },
        3000))
        << "the fight never ended";
}

// The clicks of the walkthrough (notes: stage2-walkthrough.md), at their
// static screen positions: the camera is where the walkthrough says.
TEST_F(Stage2Run, TheWalkthroughsClicksBreakTheWallHealAtTheSpringAndBeatTheCaptainInTwoTurns) {
    openStage();
    ASSERT_EQ(gameEnv->mode, GameMode::War);
    CChara* sayuri = unitOf("Sayuri");
    CChara* hyakka = unitOf("Hyakka");
    CChara* guard = unitOf("Soldier2");
    CChara* captain = unitOf("HunterBoss1");
    ASSERT_TRUE(sayuri && hyakka && guard && captain);
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(war().grid().tileAt(x, 3), rockWall);
    throughOpening();
    ASSERT_EQ(war().getTurn(), 1);
    EXPECT_EQ(Zorel::playbackState().currentBgm, stageMusic);
    EXPECT_EQ(war().camera.y, 480);

    // Turn 1: Sayuri to the spring, 砕岩斬 on the guard.
    click(544, 360);
    run(20);
    click(608, 232);
    run(60);
    EXPECT_EQ(sayuri->tileX(), 3);
    EXPECT_EQ(sayuri->tileY(), 5);
    ASSERT_EQ(war().currentPhase(), WarPhase::CommandMenu);
    EXPECT_EQ(war().camera.y, 352);
    click(258, 326);
    run(30);
    ASSERT_EQ(war().currentPhase(), WarPhase::SkillMenu);
    click(290, 360);
    run(30);
    ASSERT_EQ(war().currentPhase(), WarPhase::AttackTarget);
    click(608, 296);
    throughFight();
    // The skill breaks every wall cell within three of the guard into broken ground.
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(war().grid().tileAt(x, 3), brokenGround) << "wall cell " << x;
    EXPECT_GT(guard->hp, 0);
    const int hurt = sayuri->hp;
    EXPECT_LT(hurt, sayuri->maxHp() - 20);
    EXPECT_EQ(war().camera.y, 352);

    // Hyakka finishes the guard; the enemy turn follows on its own.
    click(608, 488);
    run(20);
    click(672, 296);
    run(60);
    EXPECT_EQ(hyakka->tileX(), 4);
    EXPECT_EQ(war().camera.y, 288);
    click(388, 413);
    run(20);
    click(608, 360);
    throughFight();
    EXPECT_EQ(unitOf("Soldier2"), nullptr);

    // Turn 2: the spring heals Sayuri by its 20, the captain's music plays.
    toPlayerPhase(2);
    EXPECT_EQ(sayuri->hp, hurt + 20);
    EXPECT_TRUE(war().bossMusicHolds());
    EXPECT_EQ(Zorel::playbackState().currentBgm, bossMusic);
    EXPECT_EQ(war().camera.y, 352);

    click(672, 296);
    run(20);
    click(672, 104);
    run(60);
    EXPECT_EQ(hyakka->tileY(), 1);
    EXPECT_EQ(war().camera.y, 96);
    click(388, 413);
    run(20);
    click(608, 360);
    throughFight();
    EXPECT_GT(captain->hp, 0);
    EXPECT_EQ(war().camera.y, 96);

    // Sayuri through the broken wall, 砕岩斬 on the captain: the map is won.
    click(608, 616);
    run(20);
    click(608, 424);
    run(60);
    EXPECT_EQ(sayuri->tileY(), 2);
    EXPECT_EQ(war().camera.y, 160);
    click(258, 326);
    run(30);
    click(290, 360);
    run(30);
    click(608, 296);
    ASSERT_TRUE(runUntil([&] { return war().currentPhase() == WarPhase::Victory; }, 3000));
    EXPECT_EQ(war().getTurn(), 2);
    EXPECT_EQ(Zorel::playbackState().currentBgm, bossMusic);
}

// The intermission before the stage levels a party that left S1_1 at level
// 3 up to the stage's base level 4, where Sayuri learns the skill that breaks
// the wall, and says so in a dialog whose OK closes it.
TEST_F(Stage2Run, TheIntermissionBeforeTheStageTeachesSayuriTheWallBreakingSkill) {
    parts().party->reset();
    for (int id : {0, 1, 2}) {
        CChara* member = parts().units->createChara(id);
        while (member->level < 3) member->levelUp(1);
        parts().party->addMember(member);
    }
    CChara* sayuri = gameEnv->player->party[0];
    const int wallBreaker = 143;
    auto knows = [&] {
        const std::vector<int> usable = sayuri->usableSkills();
        return std::find(usable.begin(), usable.end(), wallBreaker) != usable.end();
    };
    EXPECT_FALSE(knows()) << "not yet at level 3, so not in S1_1";

    parts().party->setDifficulty(0);
    parts().campaign->setScenario(0, 3);
    gameEnv->scenario->cardTimer = gameEnv->scenario->cardFade = 0;
    gameEnv->mode = GameMode::Intermission;
    gameEnv->talk->campaign().enterIntermission();
    ASSERT_TRUE(runUntil([] { return dialogState().open; }, 120));
    EXPECT_EQ(sayuri->level, 4);
    EXPECT_TRUE(knows());
    EXPECT_NE(dialogState().text.find("サユリがスキル「砕岩斬」を習得！"), std::string::npos)
        << dialogState().text.c_str();
    run(20);
    click(640, 654);
    run(5);
    EXPECT_FALSE(dialogState().open);
    EXPECT_EQ(gameEnv->mode, GameMode::Intermission);
}

// Walkers cross neither the wall nor the ponds until the wall is broken;
// the ponds never break.
TEST_F(Stage2Run, TheWallAndTheWaterBlockThePathUntilTheWallIsBroken) {
    openStage();
    CMap& grid = war().grid();
    auto terrainAt = [&](int x, int y) { return terrainRow(static_cast<std::uint32_t>(grid.tileAt(x, y))); };
    for (int x = 2; x <= 4; ++x) EXPECT_TRUE(war().isBreakableCell(x, 3));
    for (int x : {0, 1, 5, 6, 7}) {
        EXPECT_FALSE(war().isBreakableCell(x, 3));
        EXPECT_TRUE(terrainAt(x, 3).water) << x;
    }
    // A walker's step costs move + 1: 100 into the wall or the water, 2 over broken ground.
    EXPECT_EQ(terrainAt(3, 3).move, 99);
    EXPECT_EQ(terrainAt(0, 3).move, 99);
    war().breakCell(0, 3);
    EXPECT_EQ(grid.tileAt(0, 3), 9) << "water does not break";
    war().breakCell(3, 3);
    EXPECT_EQ(grid.tileAt(3, 3), brokenGround);
    EXPECT_EQ(terrainAt(3, 3).move, 1);
}

// The cells around the 8 x 10 stage read terrain row 0, which neither a
// walker nor a flyer may enter: no unit's reach leaves the stage, though a
// strike may land one cell past its edge.
TEST_F(Stage2Run, NoUnitCanMoveOffTheStage) {
    openStage();
    const CMap& grid = war().grid();
    ASSERT_EQ(grid.width, 8);
    ASSERT_EQ(grid.height, 10);
    struct Mover {
        const char* what;
        bool flying;
    };
    for (const Mover mover : {Mover{"walker", false}, Mover{"flyer", true}})
        for (const auto& [x, y] : {std::pair{8, 0}, std::pair{0, 10}, std::pair{7, 10}, std::pair{-1, 4}})
            EXPECT_GE(grid.moveCost(x, y, mover.flying, 99, false, false), 100)
                << mover.what << " onto (" << x << ", " << y << ")";

    int reachable = 0;
    for (int i = 0; i < war().unitCount(); ++i) {
        CChara* unit = war().unitAt(i);
        unit->computeRange(true);
        UnitRangeGrid range{};
        unit->copyRangeGrid(range);
        for (int x = 0; x < gridSize; ++x)
            for (int y = 0; y < gridSize; ++y) {
                const int code = range[static_cast<size_t>(x)][static_cast<size_t>(y)];
                if (x < grid.width && y < grid.height) {
                    reachable += code == 1 ? 1 : 0;
                    continue;
                }
                EXPECT_TRUE(code != 1 && code != 101)
                    << "unit " << unit->charaId << " may move to (" << x << ", " << y << ")";
            }
    }
    EXPECT_GT(reachable, 0) << "nobody can move at all";
}

// Three turns ended through the war menu: turn 4 starts lost. Nobody of the
// party fell, so no talk plays: the defeat's mask stays over the map until
// the game goes back to the title by itself.
TEST_F(Stage2Run, EndingThreeTurnsLosesTheStageOnItsTurnLimitThenTheTitleWithoutATalk) {
    openStage();
    throughOpening();
    for (int turn = 1; turn <= 3; ++turn) {
        click(640, 600);
        run(30);
        ASSERT_EQ(war().currentPhase(), WarPhase::SystemMenu);
        click(157, 522);
        run(30);
        EXPECT_EQ(war().actingSide(), 1);
        if (turn < 3) toPlayerPhase(turn + 1);
    }
    ASSERT_TRUE(runUntil([&] { return war().currentPhase() == WarPhase::Defeat; }, 1000));
    EXPECT_EQ(war().getTurn(), 4);
    EXPECT_EQ(war().checkVictory(nullptr, nullptr), -1);
    testing::internal::CaptureStdout();
    bool talked = false;
    const bool titled = runUntil(
        [&] {
            talked = talked || gameEnv->talk->active;
            return gameEnv->mode == GameMode::Title;
        },
        1000);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(titled) << "the defeat never reached the title";
    EXPECT_FALSE(talked) << "a talk played though nobody fell";
    EXPECT_EQ(log.find("talk dead"), std::string::npos) << log;
}

// The won stage: its after-talk, the advance to the ending scenario (its
// stage save, the clear medal), the ending's talk, the staff roll with its
// first picture and lyric, and the title once the song is over.
TEST_F(Stage2Run, AWinGoesThroughTheAfterTalkAndTheEndingScenarioToTheStaffRollAndTheTitle) {
    openStage();
    war().phaseTimer = 0;
    war().setPhase(WarPhase::Victory);
    bool afterTalk = false;
    for (int frame = 1; frame < 3000 && gameEnv->mode != GameMode::Ending; ++frame) {
        tick();
        afterTalk = afterTalk || (gameEnv->talk->active && gameEnv->talk->scriptName == "s1_2after");
        if (frame % 10 == 0) click(640, 600);
    }
    EXPECT_TRUE(afterTalk);
    ASSERT_EQ(gameEnv->mode, GameMode::Ending);
    EXPECT_EQ(gameEnv->scenario->scenario, 4);
    EXPECT_EQ(gameEnv->talk->scriptName, "endingbefore");
    EXPECT_TRUE(fs::exists("save/__stagesave/04.png"));
    EXPECT_TRUE(gameEnv->player->hasMedal(69)) << "S1_2's clear medal, the last chapter's";
    EXPECT_EQ(gameEnv->ending->getVariant(), 2);
    EXPECT_TRUE(gameEnv->storyFlags[2]);

    // The roll's first picture writes its name in grey: below the screen
    // early in the song, half way up it at 26 s.
    auto greyPixels = [&] {
        int count = 0;
        for (int x = 320; x < 960; x += 2)
            for (int y = 450; y < 600; y += 2) count += pixel(x, y).r > 90 ? 1 : 0;
        return count;
    };
    run(180 + 60 * 18);
    drawn();
    EXPECT_EQ(greyPixels(), 0);
    run(60 * 8 - 1);
    drawn();
    keepShot("stage2_roll.png");
    EXPECT_GT(greyPixels(), 100);
    EXPECT_GT(brightLyric(), 40) << "the first lyric line at y 680";

    // The song runs as long as the whole roll, 224 s.
    ASSERT_TRUE(runUntil([&] { return gameEnv->mode == GameMode::Title; }, 60 * 200)) << "the song's end";

    // The gallery after the ending, with S1_1's clear medal that the campaign
    // gives before: the first opening, both cards, and the songs of both
    // stages and the ending in the music room.
    gameEnv->player->medals[0] = 1700000000;
    CTitle& title = *gameEnv->title;
    title.introFrames = 200;
    title.setState(static_cast<int>(TitleState::MainMenu));
    title.mainMenu->reset();
    for (int i = 0; i < 100; ++i) title.mainMenu->update();
    click(422, 440);
    ASSERT_TRUE(runUntil([&] { return gameEnv->mode == GameMode::Gallery; }, 60));
    const CGallery& gallery = *gameEnv->gallery;
    // The first opening, and the ending's row that the last chapter's medal opens.
    EXPECT_EQ(gallery.movieList, (std::vector<int>{0, 4}));
    EXPECT_EQ(gallery.cardList, (std::vector<int>{0, 1}));
    EXPECT_EQ(gallery.musicList, (std::vector<int>{0, 1, 6, 8, stageMusic, bossMusic, 31}));
}

}  // namespace
