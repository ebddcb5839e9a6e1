// Behaviours of the running game that only its own wiring makes happen, run
// in the real game on a copy of the demo folder: the music after a talk's
// scripted fight, the window title of a later part, the favourite marks kept
// over a restart, and a skill effect placed on a scrolled map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/skill.h"
#include "bindings/effect.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/rule_names.h"
#include "database/skills.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "game_loop_run.h"
#include "platform/testing_audio.h"
#include "platform/testing_gfx.h"
#include "story/intermission.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace fs = std::filesystem;

namespace {

// map.csv of S1_1: "playerbgm" War1 and its fight companion War1battle.
constexpr int mapMusic = 8;
constexpr int fightMusic = 9;

class GamePathsRun : public gamerun::UpdateOnlyRun {
protected:
    void prepare() override {
        // A talk over the map whose scripted fight is Sayuri against Hyakka,
        // as a stage's talk would run one (Shift-JIS lines, CR LF).
        std::ofstream("data/scenario/fighttest.txt", std::ios::binary)
            << "＠バトル、0、1\r\n＠ウェイト、30\r\n＠サユリ、左、普通\r\n手合わせはここまで。\r\n\r\n";
    }
    const GameParts& parts() const { return wiring.parts; }
    CWar& war() { return *gameEnv->war; }

    // S1_1 handed over by the first stage's intermission with Sayuri and
    // Hyakka, its opening clicked through to the player's first turn.
    void openFirstStage() {
        gamerun::newParty(parts(), {0, 1});
        openFirstStageToPlayer();
    }
    CChara* unitOf(const char* id) {
        for (int i = 0; i < war().unitCount(); ++i)
            if (war().unitAt(i)->charaId == getCharaId(id)) return war().unitAt(i);
        return nullptr;
    }
    static platform::testing::SoundStateInfo track(int n) {
        return platform::testing::SoundState(Zorel::soundTables().bgmTable[static_cast<size_t>(n)].kitHandle());
    }
};

// A talk's scripted fight fades over to the map's fight companion as any fight
// does; when it ends the map's own track plays again and the companion is
// silent, while the map stays in its player phase.
TEST_F(GamePathsRun, AScriptedFightInATalkHandsTheMusicBackToTheMap) {
    openFirstStage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([] { return Zorel::playbackState().fadeFramesLeft == 0; }, 300));
    ASSERT_EQ(Zorel::playbackState().companionMainBgm, mapMusic);
    ASSERT_EQ(Zorel::playbackState().companionMutedBgm, fightMusic);
    EXPECT_GT(track(mapMusic).volume, 0);
    EXPECT_EQ(track(fightMusic).volume, 0);

    parts().talk->start("fighttest", "");
    ASSERT_TRUE(runUntil([&] { return war().fight().coversScreen(); }, 60)) << "the scripted fight never began";
    ASSERT_TRUE(runUntil([] { return Zorel::playbackState().fadeFramesLeft == 0; }, 120));
    EXPECT_EQ(track(mapMusic).volume, 0) << "the fight plays the companion";
    EXPECT_GT(track(fightMusic).volume, 0);

    ASSERT_TRUE(runUntil([&] { return !war().fight().coversScreen(); }, 2000)) << "the fight never ended";
    for (int i = 0; i < 60 && gameEnv->talk->active; ++i) click(640, 600);
    ASSERT_TRUE(runUntil([] { return Zorel::playbackState().fadeFramesLeft == 0; }, 300));
    EXPECT_FALSE(gameEnv->talk->active);
    EXPECT_GT(track(mapMusic).volume, 0) << "the map's own track plays again";
    EXPECT_TRUE(track(mapMusic).playing);
    EXPECT_EQ(track(fightMusic).volume, 0);
    EXPECT_EQ(war().currentPhase(), WarPhase::PlayerIdle) << "the map's after-fight work is not run";
}

// EmotionUp places its effect where the unit stands on the screen, with the
// map scrolled away from its origin.
TEST_F(GamePathsRun, EmotionUpPlaysOverItsUnitOnAScrolledMap) {
    openFirstStage();
    ASSERT_FALSE(HasFatalFailure());
    CChara* sayuri = unitOf("Sayuri");
    CChara* hyakka = unitOf("Hyakka");
    ASSERT_TRUE(sayuri && hyakka);
    war().camera.x += 128;
    war().camera.y -= 64;
    war().clampCamera();
    const int x = hyakka->screenX(0), y = hyakka->screenY(0);
    ASSERT_NE(x, hyakka->pixelX()) << "the map must be scrolled for the case to tell";

    constexpr int healing = 5;
    SkillEffectList& effects = getSkillEffectList(healing);
    const SkillEffectList kept = effects;
    effects.push_back({numberOf(EffectCode::EmotionUp), {}});
    CEffect& manager = *gameEnv->effect;
    manager.tasks.clear();
    const int emotion = hyakka->emotion;
    CSkill::resolveHit(sayuri, hyakka, healing);
    effects = kept;

    EXPECT_EQ(hyakka->emotion, std::min(emotion + 50, 100));
    ASSERT_EQ(manager.tasks.size(), 1u);
    EXPECT_EQ(manager.tasks[0].x, x);
    EXPECT_EQ(manager.tasks[0].y, y);
    EXPECT_EQ(manager.tasks[0].tx, x);
    EXPECT_EQ(manager.tasks[0].ty, y);
    // Its glow, drawn 32 pixels above the unit's feet.
    manager.update();
    bool glowOverUnit = false;
    for (const EffectObject& object : manager.objects)
        glowOverUnit = glowOverUnit || (object.inUse && object.x == x && object.y == y - 32);
    EXPECT_TRUE(glowOverUnit);
}

// The first part's last scenario moving on sets the next part's title on the
// window itself, as start-up sets the first (marked in developer mode).
TEST_F(GamePathsRun, TheWindowTakesTheSecondPartsTitleAfterScenario21) {
    ASSERT_TRUE(gameEnv->dev);
    EXPECT_EQ(platform::testing::WindowTitle().find(reinterpret_cast<const char*>(u8"第二部")), std::string::npos);
    parts().campaign->setScenario(0, 21);
    gameEnv->scenario->cardTimer = gameEnv->scenario->cardFade = 0;
    parts().talk->clear();
    gameEnv->mode = GameMode::Story;
    gameEnv->scenario->startAdvance();
    ASSERT_TRUE(runUntil([] { return gameEnv->scenario->scenario == 22; }, 600));
    EXPECT_EQ(gameEnv->scenario->part, 1);
    EXPECT_EQ(platform::testing::WindowTitle(), reinterpret_cast<const char*>(u8"Zorel 第二部 [Test]"));
}

// A mark set on an enemy's awakening item in its equipment screen is in the
// system save at once, and a new start of the game on the same folder has it.
TEST_F(GamePathsRun, AFavouriteMarkOutlivesARestart) {
    openFirstStage();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int seedItem = 2002;
    constexpr int group = 7;
    itemData(seedItem).group = group;
    CChara* guard = nullptr;
    for (int i = 0; i < war().unitCount() && !guard; ++i)
        if (war().unitAt(i)->side == 1) guard = war().unitAt(i);
    ASSERT_NE(guard, nullptr);
    // The demo's guards carry no awakening items: this one gets a slot with
    // a seed in it.
    getCharaData(guard->charaId).slot[0] = 1;
    guard->awakeSlots.at(0, 0) = ItemObject(seedItem, 0, 0, 0, 0, false);
    ASSERT_EQ(itemCatalogue().favourites[group], 0);

    // The guard's detail screen (a right click on it), then its first slot.
    war().focusUnit(guard, 1, false);
    run(4);
    mouseX = guard->screenX(0);
    mouseY = guard->screenY(0) - 16;
    run(2);
    click(mouseX, mouseY, true);
    ASSERT_EQ(war().currentPhase(), WarPhase::UnitDetail);
    click(1047, 71);
    EXPECT_EQ(itemCatalogue().favourites[group], 1);
    ASSERT_TRUE(fs::exists("save/save.png"));

    // Closed and started again on the same folder.
    TearDown();
    itemCatalogue().favourites.fill(0);
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(itemCatalogue().favourites[group], 1);
    int marked = 0;
    for (uint8_t mark : itemCatalogue().favourites) marked += mark != 0 ? 1 : 0;
    EXPECT_EQ(marked, 1);
}

}  // namespace
