// The real wiring of game/ on the demo data: a new game from the title, the
// difficulty the war map reads, and which scene each mode runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>

#include "support/demo_folder.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "engine/log.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "game/game.h"
#include "game/stand_ins.h"
#include "game_loop_run.h"
#include "started_game.h"
#include "game/startup.h"
#include "game/title.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "platform/testing_audio.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/services.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war_services.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/war_scene.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace {

// The scenario, the intermission and the talk are made with every part they
// talk to: one made without a part does not compile, so no stand-in in the
// story library is left to answer for a part the game did not hand over.
static_assert(!std::is_default_constructible_v<CampaignLinks>);
static_assert(!std::is_default_constructible_v<TalkServices>);
static_assert(!std::is_constructible_v<CScenario, CPlayer&>);
static_assert(!std::is_constructible_v<CIntermission, CScenario&, CPlayer&>);
static_assert(!std::is_constructible_v<CTalk>);
static_assert(!std::is_constructible_v<CTalk, CPlayer*>);

class WiringTest : public StartedGameTest {
protected:
    CTitle& title() { return *gameEnv->title; }
    // One title update with the mouse at (x, y), the left button pushed or not.
    void titleUpdate(int x, int y, bool pushed) {
        Zorel::InputRecords& input = Zorel::inputState();
        input.prevMouseButtons = input.mouseButtons;
        input.mouseButtons = {pushed, false, false};
        input.mouseX = x;
        input.mouseY = y;
        title().update();
    }
};

// "Tactical" (the second diamond) chosen: after the wipe the story mode runs
// with characters 0 and 1 in the party, item 8001 in its bags, and the war
// map reads the difficulty the title stored.
TEST_F(WiringTest, ANewGameFromTheTitle) {
    title().introFrames = 200;
    title().setState(static_cast<int>(TitleState::Difficulty));
    title().rankMenu->reset();
    for (int i = 0; i < 100; ++i) title().rankMenu->update();
    titleUpdate(436, 426, false);
    titleUpdate(436, 426, true);
    ASSERT_EQ(title().transitionFrames, 64);
    for (int i = 0; i < 64; ++i) titleUpdate(0, 0, false);

    EXPECT_EQ(gameEnv->mode, GameMode::Story);
    CPlayer& player = *gameEnv->player;
    ASSERT_EQ(player.party.size(), 2u);
    EXPECT_EQ(player.party[0]->charaId, 0);
    EXPECT_EQ(player.party[1]->charaId, 1);
    EXPECT_EQ(player.party[0]->level, 1);
    bool itemHeld = false;
    for (const auto& bag : player.bags)
        for (const ItemObject& item : bag) itemHeld = itemHeld || item.itemId == 8001;
    EXPECT_TRUE(itemHeld);
    EXPECT_EQ(player.getDifficulty(), 1);
    ASSERT_NE(gameEnv->war, nullptr);
    EXPECT_EQ(gameEnv->war->difficulty(), 1);
    EXPECT_EQ(gameEnv->war->party().party(), (std::vector<CChara*>{player.party[0], player.party[1]}));
}

// Each mode's scene is the real one where its part is built, the named
// stand-in where it is not; the stand-ins leave their slots empty.
TEST_F(WiringTest, EachPartIsRealOrItsNamedStandIn) {
    const GameParts& parts = wiring.parts;
    EXPECT_NE(gameEnv->title, nullptr);
    EXPECT_NE(gameEnv->war, nullptr);
    EXPECT_NE(gameEnv->player, nullptr);
    EXPECT_NE(gameEnv->effect, nullptr);
    EXPECT_NE(gameEnv->skill, nullptr);
    EXPECT_NE(gameEnv->config, nullptr);
    EXPECT_NE(gameEnv->toast, nullptr);

    // The movie player, the ending and the gallery are built parts; the
    // movie player and the ending are made at start-up.
    ASSERT_NE(parts.movie, nullptr);
    ASSERT_NE(parts.ending, nullptr);
    ASSERT_NE(parts.gallery, nullptr);
    EXPECT_NE(gameEnv->movie, nullptr);
    EXPECT_NE(gameEnv->ending, nullptr);

    // The war map's fight and talk are the parts' own.
    EXPECT_EQ(&gameEnv->war->talk(), static_cast<WarTalk*>(parts.talk));
    EXPECT_EQ(&gameEnv->war->campaign(), static_cast<WarCampaign*>(parts.campaign));
    EXPECT_EQ(&gameEnv->war->saves(), static_cast<WarSaves*>(parts.saves));
    EXPECT_EQ(&gameEnv->war->party(), static_cast<WarParty*>(parts.party));
}

// What the game builds reaches what it needs, by outcome: the war scene the
// units see is the war map's, the music's tempo rule is the war map's (the
// boss track of scenario 35 starts faster), and an item a talk gives lands in
// the party's bags.
TEST_F(WiringTest, EachBuiltPartReachesThePartsItNeeds) {
    ASSERT_NE(gameEnv->war, nullptr);
    EXPECT_EQ(&warScene(), static_cast<WarScene*>(gameEnv->war));

    constexpr int bossTrack = 27;
    constexpr int bossRate = 52920;
    gameEnv->scenario->scenario = 35;
    ASSERT_EQ(gameEnv->war->scenarioId(), 35);
    Zorel::playBgm(bossTrack, 0, true);
    EXPECT_EQ(platform::testing::SoundState(Zorel::soundTables().bgmTable[bossTrack].kitHandle()).rate, bossRate);
    Zorel::fadeOutBgm(0);

    std::ofstream("data/scenario/itemgift.txt", std::ios::binary) << "＠アイテム、Sword\r\n\r\nおしまい\r\n\r\n";
    wiring.parts.party->reset();
    wiring.parts.talk->start("itemgift", "");
    gameEnv->talk->runScript();
    int swords = 0;
    for (const auto& bag : gameEnv->player->bags)
        for (const ItemObject& item : bag) swords += item.itemId == 501 ? 1 : 0;
    EXPECT_EQ(swords, 1);
}

// The scenario and the intermission, made before the party's slot is filled,
// are made with the game's own party: the medal of a cleared scenario goes to
// it, and a member it takes is one the intermission's sortie list chooses.
TEST_F(WiringTest, TheCampaignWorksOnTheGamesParty) {
    ASSERT_NE(gameEnv->player, nullptr);
    ASSERT_NE(gameEnv->scenario, nullptr);
    ASSERT_NE(gameEnv->intermission, nullptr);
    EXPECT_EQ(&wiring.parts.party->player(), gameEnv->player);
    EXPECT_EQ(&gameEnv->intermission->player, gameEnv->player);

    const int clearMedal = getMedalId("Clear1_1");
    ASSERT_FALSE(wiring.parts.party->medalHeld(clearMedal));
    CScenario& scenario = *gameEnv->scenario;
    scenario.scenario = 2;  // s1_1, cleared with the medal Clear1_1
    scenario.cardTimer = scenario.cardFade = 0;
    scenario.advanceCountdown = advanceFrames;
    scenario.update();
    EXPECT_TRUE(wiring.parts.party->medalHeld(clearMedal));
    scenario.advanceCountdown = 0;
    // A medal the war map awards through the campaign goes to it too.
    const int otherMedal = getMedalId("Clear1_2");
    ASSERT_FALSE(wiring.parts.party->medalHeld(otherMedal));
    wiring.parts.campaign->awardMedal(otherMedal);
    EXPECT_TRUE(wiring.parts.party->medalHeld(otherMedal));
    // A member who leaves the party is handed to the campaign.
    EXPECT_TRUE(wiring.parts.party->player().leaverRelease);

    wiring.parts.party->reset();
    wiring.parts.party->addMember(wiring.parts.units->createChara(3));
    gameEnv->intermission->enter("", 2, "", "", "", false);
    const auto& chosen = gameEnv->intermission->sortieSelection;
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(chosen.contains(3) && chosen.at(3));
}

// The talk the game builds reaches the game's own parts: its campaign answers
// with the running scenario, its player is the party, and its save command
// opens the game's save screen.
TEST_F(WiringTest, TheTalkReachesTheGamesCampaignPartyAndSaves) {
    CTalk& talk = *gameEnv->talk;
    EXPECT_EQ(&talk.player(), &wiring.parts.party->player());
    gameEnv->scenario->scenario = 2;
    EXPECT_EQ(talk.campaign().scenarioNumber(), 2);

    std::ofstream("data/scenario/savecall.txt", std::ios::binary) << "＠セーブ\r\n\r\nおしまい\r\n\r\n";
    ASSERT_FALSE(wiring.parts.saves->isOpen());
    wiring.parts.talk->start("savecall", "");
    talk.runScript();
    EXPECT_TRUE(wiring.parts.saves->isOpen());
    wiring.parts.saves->close();
}

// The saves reach the war scene as it is when they save or load, whichever
// was made first: with the war map made again after them, the suspend save
// keeps the new map's turn and loads back into the new map.
TEST_F(WiringTest, TheSavesReachAWarMapMadeAfterThem) {
    wiring.parts.war->destroy();
    wiring.parts.war->create();
    gamerun::newParty(wiring.parts, {0, 1});
    CWar& war = gamerun::openMap(wiring.parts, 2);
    war.turn = 3;
    ASSERT_TRUE(wiring.parts.saves->trySaveGame("default", suspendSlot));

    war.turn = 1;
    gameEnv->mode = GameMode::Title;
    ASSERT_TRUE(wiring.parts.saves->loadSuspendSave());
    EXPECT_EQ(gameEnv->mode, GameMode::War);
    EXPECT_EQ(gameEnv->war, &war);
    EXPECT_EQ(war.turn, 3);
}

// The libraries' game services answer from the environment start-up found:
// its settings, its game variables and the frame loop's input.
TEST_F(WiringTest, TheGameServicesAreTheEnvironments) {
    Zorel::GameServices& services = Zorel::gameServices();
    EXPECT_EQ(&services.setting("textSpeed"), &gameEnv->settings["textSpeed"]);
    EXPECT_EQ(&services.var(7), &gameEnv->vars[7]);
    EXPECT_EQ(&services.input(), &Zorel::inputState());
}

// In developer mode each stand-in logs its part's name once.
TEST_F(WiringTest, TheStandInsLogTheirNamesOnce) {
    ASSERT_TRUE(gameEnv->dev) << "the demo data runs in developer mode";
    const bool wasEnabled = Zorel::logSettings().enabled;
    testing::internal::CaptureStdout();
    MissingPart missing("test part");
    missing.note();
    missing.note();
    const std::string log = testing::internal::GetCapturedStdout();
    Zorel::logSettings().enabled = wasEnabled;
    size_t count = 0;
    for (size_t at = log.find("not built yet: test part"); at != std::string::npos;
         at = log.find("not built yet: test part", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

}  // namespace
