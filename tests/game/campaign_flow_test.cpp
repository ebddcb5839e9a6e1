// Where the campaign, the talk, the fight and the war map meet in the real
// wiring, on the demo data: the scenario's card starts the loaded "before"
// talk, the end of a story talk enters the intermission, the intermission's
// part of a save, and a talk's scripted fight played by the real fight scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "support/demo_folder.h"
#include "saves/save_game.h"
#include "game/game.h"
#include "started_game.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "saves/save_files.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace {

class CampaignFlowTest : public StartedGameTest {
protected:
    void SetUp() override {
        StartedGameTest::SetUp();
        if (HasFatalFailure()) return;
        // The party of a new game: Sayuri and Hyakka.
        parts().party->reset();
        parts().party->addMember(parts().units->createChara(0));
        parts().party->addMember(parts().units->createChara(1));
    }

    CTalk& talk() { return *gameEnv->talk; }
    // A talk script of the test in the data folder (Shift-JIS, CR LF).
    static void writeScript(const std::string& name, const std::string& text) {
        std::ofstream(fs::path("data/scenario") / (name + ".txt"), std::ios::binary) << text;
    }
    // Story-mode updates (the talk layer, the scenario, the effects; nothing
    // drawn) until the condition holds, at most `limit`; false if it never did.
    template <class Condition>
    bool runUntil(Condition done, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return true;
            if (parts().talk->isActive()) parts().talk->update();
            parts().campaign->updateScenario();
            parts().effects->update();
        }
        return done();
    }

    // Scenario 2's intermission handed over at once: S1_1 in its opening.
    CWar& openFirstMap() {
        parts().party->setDifficulty(0);
        parts().campaign->setScenario(0, 2);
        gameEnv->scenario->cardTimer = gameEnv->scenario->cardFade = 0;
        gameEnv->mode = GameMode::Intermission;
        talk().campaign().enterIntermission();
        gameEnv->intermission->frameCount = 40;
        gameEnv->intermission->leaveCountdown = 1;
        parts().campaign->updateIntermission();
        return *gameEnv->war;
    }
};

TEST_F(CampaignFlowTest, TheCardStartsTheBeforeTalkAndItsEndEntersTheIntermission) {
    gameEnv->mode = GameMode::Story;
    parts().campaign->setScenario(0, 2);
    EXPECT_EQ(talk().scriptName, "s1_1before");
    EXPECT_FALSE(talk().active);

    // The talk sees the card while it runs.
    CScenario& scenario = *gameEnv->scenario;
    EXPECT_TRUE(talk().campaign().titleCardRunning());
    // The end of the card's fade starts the loaded talk from its first line.
    scenario.cardTimer = 0;
    scenario.cardFade = 1;
    parts().campaign->updateScenario();
    EXPECT_FALSE(talk().campaign().titleCardRunning());
    EXPECT_TRUE(talk().active);
    EXPECT_EQ(talk().currentLine, 0);

    // The end of a story talk: mode 4 with the scenario's cells (max 2, Sayuri forced).
    talk().endState = TalkEndIntermission;
    talk().closeCountdown = 1;
    talk().update();
    EXPECT_FALSE(talk().active);
    EXPECT_EQ(gameEnv->mode, GameMode::Intermission);
    CIntermission& intermission = *gameEnv->intermission;
    EXPECT_EQ(intermission.sortieMax, 2);
    EXPECT_EQ(intermission.frameCount, 0);
    EXPECT_EQ(intermission.sortieSelection, (std::unordered_map<int, bool>{{0, true}, {1, true}}));

    // The intermission's part of a save is its selection, replaced whole on a load.
    SaveIntermission& saved = *parts().intermissionSaves;
    EXPECT_EQ(saved.sortieSelection().size(), 2u);
    saved.setSortieSelection({{1, true}, {0, false}});
    EXPECT_EQ(intermission.sortieSelection, (std::unordered_map<int, bool>{{0, false}, {1, true}}));
    saved.enterFromSave();
    EXPECT_EQ(intermission.sortieSelection.at(0), true);
}

// The intermission hands its selection to the war map; a war-map save loads
// back into that map without the scenario's card or its "before" talk.
TEST_F(CampaignFlowTest, TheHandOverOpensTheMapAndAWarSaveLoadsBackIntoIt) {
    CWar& war = openFirstMap();
    CScenario& scenario = *gameEnv->scenario;
    ASSERT_EQ(gameEnv->mode, GameMode::War);
    EXPECT_EQ(war.currentPhase(), WarPhase::Opening);
    int party = 0;
    for (int i = 0; i < war.unitCount(); ++i) party += war.unitAt(i)->side == 0;
    EXPECT_EQ(party, 2);

    parts().saves->saveGame(defaultSaveFolder, suspendSlot);
    ASSERT_TRUE(fs::exists("save/suspend.png"));
    gameEnv->mode = GameMode::Title;
    parts().saves->loadSuspendSave();
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    EXPECT_EQ(scenario.scenario, 2);
    EXPECT_EQ(scenario.cardTimer, 0);
    EXPECT_EQ(scenario.cardFade, 0);
    for (int frame = 0; frame < 5; ++frame) parts().campaign->updateScenario();
    EXPECT_FALSE(talk().active);
}

// A won map: the after-talk in story mode, its end counts down to the next
// scenario, whose stage save is written; the turn saves are gone.
TEST_F(CampaignFlowTest, AWonMapGoesOnThroughTheAfterTalkToTheNextScenario) {
    CWar& war = openFirstMap();
    fs::create_directories("save/__turnsave");
    std::ofstream("save/__turnsave/01.png") << "turn";
    war.phaseTimer = 0;
    war.setPhase(WarPhase::Victory);
    Zorel::inputState().mouseButtons = {true, false, false};
    war.update();
    Zorel::inputState() = {};
    EXPECT_FALSE(fs::exists("save/__turnsave/01.png"));
    for (int frame = 0; frame < 20 && gameEnv->mode == GameMode::War; ++frame) war.update();
    ASSERT_EQ(gameEnv->mode, GameMode::Story);
    EXPECT_TRUE(talk().active);
    EXPECT_EQ(talk().scriptName, "s1_1after");

    talk().endState = TalkEndScenario;
    talk().closeCountdown = 1;
    talk().update();
    EXPECT_FALSE(talk().active);
    for (int frame = 0; frame < 96; ++frame) parts().campaign->updateScenario();
    EXPECT_EQ(gameEnv->scenario->scenario, 3);
    EXPECT_EQ(talk().scriptName, "s1_2before");
    EXPECT_TRUE(fs::exists("save/__stagesave/03.png"));
}

// A lost map without a fallen character's talk goes back to the title.
TEST_F(CampaignFlowTest, ALostMapReturnsToTheTitle) {
    CWar& war = openFirstMap();
    war.lostCharaId = -1;
    war.phaseTimer = 1;
    war.setPhase(WarPhase::Defeat);
    for (int frame = 0; frame < 5 && gameEnv->mode == GameMode::War; ++frame) war.update();
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
    EXPECT_FALSE(talk().active);
}

// "＠バトル" in a story talk: the talk plays the real fight over itself to its
// end, its veil follows, and the war map (not shown) is left as it was.
TEST_F(CampaignFlowTest, AScriptedFightInAStoryTalkRunsToItsEndWithoutTheMap) {
    writeScript("fighttest", "＠バトル、0、Soldier1,2\r\n＠ウェイト、2000\r\n\r\nend\r\n\r\n");
    gameEnv->mode = GameMode::Story;
    CWar& war = *gameEnv->war;
    const WarPhase phase = war.currentPhase();
    parts().talk->start("fighttest", "");
    TalkFight& fight = talk().fight();

    ASSERT_TRUE(runUntil([&] { return talk().battleFrames > 0; }, 80));
    EXPECT_EQ(talk().battleFrames, 64);
    EXPECT_TRUE(fight.active());
    EXPECT_EQ(war.fight().targetCount(), 1);

    ASSERT_TRUE(runUntil([&] { return !fight.active(); }, 1500)) << "the scripted fight never ended";
    EXPECT_EQ(war.currentPhase(), phase);
    EXPECT_TRUE(talk().active);
    ASSERT_TRUE(runUntil([&] { return talk().battleFrames == 0; }, 70));
}

// A talk started while its scripted fight still runs ends that fight, whose
// units go with the old run.
TEST_F(CampaignFlowTest, ATalkRestartEndsItsScriptedFight) {
    writeScript("fighttest", "＠バトル、0、Soldier1,2\r\n＠ウェイト、2000\r\n\r\n");
    gameEnv->mode = GameMode::Story;
    parts().talk->start("fighttest", "");
    ASSERT_TRUE(runUntil([&] { return talk().fight().active(); }, 80));
    parts().talk->start("s1_1before", "");
    EXPECT_FALSE(talk().fight().active());
    EXPECT_EQ(talk().battleFrames, 0);
}

// A party index outside the party starts no fight.
TEST_F(CampaignFlowTest, AScriptedFightWithNoSuchMemberStartsNothing) {
    writeScript("fighttest", "＠バトル、5、Soldier1,2\r\n＠ウェイト、100\r\n\r\n");
    gameEnv->mode = GameMode::Story;
    parts().talk->start("fighttest", "");
    ASSERT_TRUE(runUntil([&] { return talk().waitFrames > 0; }, 80));
    EXPECT_FALSE(talk().fight().active());
    EXPECT_EQ(talk().battleFrames, 0);
}

// "＠離脱" of the member a scripted fight holds: the member is out of the
// party at once, the fight plays on with it to its end, and the talk goes on.
TEST_F(CampaignFlowTest, AMemberWhoLeavesDuringAScriptedFightFightsItToTheEnd) {
    writeScript("leavetest", "＠バトル、0、Soldier1,2\r\n＠離脱、Sayuri\r\n＠ウェイト、2000\r\n\r\nend\r\n\r\n");
    gameEnv->mode = GameMode::Story;
    parts().talk->start("leavetest", "");
    ASSERT_TRUE(runUntil([&] { return talk().battleFrames > 0; }, 80));
    ASSERT_EQ(gameEnv->player->partySize(), 1);
    EXPECT_EQ(gameEnv->player->partyMember(0)->charaId, 1);
    EXPECT_TRUE(talk().fight().active());
    ASSERT_TRUE(runUntil([&] { return !talk().fight().active(); }, 1500)) << "the scripted fight never ended";
    EXPECT_TRUE(talk().active);
    ASSERT_TRUE(runUntil([&] { return talk().battleFrames == 0; }, 70));
}

// "＠離脱" in a talk over the map: the member leaves the map with the party,
// and the map goes on drawing and running without it.
TEST_F(CampaignFlowTest, AMemberWhoLeavesInATalkOverTheMapLeavesTheMap) {
    CWar& war = openFirstMap();
    CChara* sayuri = gameEnv->player->partyMember(0);
    ASSERT_EQ(sayuri->charaId, 0);
    ASSERT_NE(std::find(war.units.begin(), war.units.end(), sayuri), war.units.end());
    writeScript("leavetest", "*leave\r\n＠離脱、Sayuri\r\n*next\r\n");
    parts().talk->start("leavetest", "*leave");
    for (int frame = 0; frame < 120; ++frame) Zorel::runFrame();
    EXPECT_FALSE(talk().active);
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    ASSERT_EQ(gameEnv->player->partySize(), 1);
    EXPECT_EQ(std::find(war.units.begin(), war.units.end(), sayuri), war.units.end());
    int party = 0;
    for (int i = 0; i < war.unitCount(); ++i) party += war.unitAt(i)->side == 0;
    EXPECT_EQ(party, 1);
}

// Names from talk lines and saves read no file outside the game folder: a
// script or background whose ".." climbs out counts as missing even where
// such a file exists, so the talk plays the first scenario's script and the
// background stays as it was.
TEST_F(CampaignFlowTest, ScriptAndBackgroundNamesThatClimbOutOfTheGameFolderReadNothing) {
    const fs::path game = fs::current_path();
    const std::string outside = game.filename().string() + "-outside";
    const fs::path script = game.parent_path() / (outside + ".txt");
    const fs::path picture = game.parent_path() / (outside + ".png");
    struct Removed {
        fs::path a, b;
        ~Removed() {
            std::error_code ignored;
            fs::remove(a, ignored);
            fs::remove(b, ignored);
        }
    } removed{script, picture};
    std::ofstream(script, std::ios::binary) << "outside\r\n\r\n";
    fs::copy_file("data/back/1280/im_back1.png", picture, fs::copy_options::overwrite_existing);
    gameEnv->mode = GameMode::Story;

    parts().talk->start(("../../../" + outside).c_str(), "");
    EXPECT_TRUE(talk().lines.empty()) << "nothing is read from outside";
    EXPECT_GT(talk().closeCountdown, 0) << "a talk without its script ends";
    const int shown = talk().background.getHandle();
    talk().setBackground(("../../../" + outside).c_str(), "");
    EXPECT_EQ(talk().background.getHandle(), shown);
    talk().setBackground("im_back1", "");
    EXPECT_NE(talk().background.getHandle(), shown) << "a name inside loads";
}

// The talk waits for the war map's camera only while the war map runs.
TEST_F(CampaignFlowTest, TheTalkWaitsForTheMapCameraOnlyOnTheMap) {
    CWar& war = *gameEnv->war;
    war.focusUnit(gameEnv->player->party[0], 32, false);
    ASSERT_TRUE(war.isCameraMoving());
    gameEnv->mode = GameMode::Story;
    EXPECT_FALSE(talk().shell().warCameraMoving());
    gameEnv->mode = GameMode::War;
    EXPECT_TRUE(talk().shell().warCameraMoving());
}

}  // namespace
