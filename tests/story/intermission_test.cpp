/*
 * Drives the screen between two battles one update at a time and checks what it passes to the war,
 * the shell and the save screen. A typical test fills the party, enters a scenario, places a click
 * with mouse() and calls update(). The default selection is built on entry from the party, so the
 * party has to be filled before enterIntermission(). Leaving for the battle or the map preview is
 * delayed, so those tests let idle() run 64 updates before they look at the war.
 */
#include "database/name_tables.h"
#include "shell/dia_menu.h"
#include "story/campaign_fixture.h"
#include "units/chara.h"

namespace {

using IntermissionTest = CampaignTest;

// The party is kept in rising id order, so these ids also fix the order of the expected lists.
constexpr int sayuri = 0, hyakka = 1, norvi = 2;

// Walks the party and not the selection map, so the ids come out in party order and a marked
// character who is not a member is dropped. An id with no entry counts as not chosen.
std::vector<int> chosenIds(const CIntermission& screen, const CPlayer& player) {
    std::vector<int> ids;
    for (const CChara* member : player.party)
        if (auto found = screen.sortieSelection.find(member->charaId);
            found != screen.sortieSelection.end() && found->second)
            ids.push_back(member->charaId);
    return ids;
}

TEST_F(IntermissionTest, EnterBuildsTheDefaultSelection) {
    const struct {
        int scenario;
        std::vector<int> chosen;
        int count;
    } cases[] = {
        {2, {sayuri, hyakka}, 2},  // force Sayuri, Norvi excluded, limit 2
        {3, {sayuri, hyakka}, 2},  // two forced over a limit of 1: both, nobody added
        {5, {sayuri, hyakka}, 2},  // nobody forced: the first two in party order
    };
    // Filled in reverse on purpose. Scenario 5 forces nobody and still picks 0 and 1, which shows
    // that party order is the sorted order and not the order of joining.
    party({norvi, hyakka, sayuri});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        enterIntermission(c.scenario);
        EXPECT_EQ(chosenIds(*intermission, player), c.chosen);
        EXPECT_EQ(intermission->selectedCount(), c.count);
    }
}

// The forced id takes one of the two places although nobody can fill it. Of 0 and 1 marked, only 1
// is a member, so the count is 2 while one unit would go.
TEST_F(IntermissionTest, ForcedIdOutsideThePartyCountsButSendsNobody) {
    party({hyakka, norvi});
    enterIntermission(2);  // force Sayuri, max 2: Hyakka fills the second place
    EXPECT_EQ(chosenIds(*intermission, player), (std::vector<int>{hyakka}));
    EXPECT_EQ(intermission->selectedCount(), 2);
    EXPECT_TRUE(intermission->sortieSelection.at(sayuri));
}

TEST_F(IntermissionTest, ScenariosWithoutIntermissionHandOverAtOnce) {
    for (int number : {0, 1, 6}) {
        SCOPED_TRACE(number);
        party({sayuri, hyakka});
        player.tickets = {3, 0, 0, 0};
        shell.fadeOuts.clear();
        war.loads = 0;
        scenario->scenario = number;
        // Calls enter() with the scenario's own cells, and a single update must then load the
        // battle, with no click and no 64-update wait.
        intermission->enter(scenario->getImback(), scenario->getMax(), scenario->getForce(), scenario->getNg(),
                            scenario->getShop(), false);
        intermission->update();
        EXPECT_EQ(war.loads, 1);
        EXPECT_EQ(shell.mode, 5);
        EXPECT_FALSE(war.preview);
        EXPECT_EQ(player.tickets[0], 3) << "tickets stay";
        // Scenarios 0 and 1 each record one fade-out with the value 0, while scenario 6 records
        // none.
        EXPECT_EQ(shell.fadeOuts, number == 6 ? std::vector<int>{} : std::vector<int>{0});
        player.reset();
    }
}

TEST_F(IntermissionTest, StartingTheBattleAsksAboutUnusedTicketsAndHandsOver) {
    party({sayuri, hyakka, norvi});
    enterIntermission(2);
    // One counter above 0 is enough to bring up the question.
    player.tickets = {0, 2, 0, 0};
    mouse(1056, 573, 0);
    intermission->update();
    ASSERT_EQ(shell.dialogs.size(), 1u);
    EXPECT_EQ(shell.dialogs[0].text,
              "未使用のアイテムチケットがあります。\nこのまま進むと消滅しますがよろしいですか？");
    EXPECT_EQ(shell.dialogs[0].buttonKind, 2);
    EXPECT_EQ(intermission->leaveCountdown, 0);
    // Runs the first button's action by hand. Until then the countdown stays at 0, so the click
    // alone does not start the battle.
    shell.dialogs[0].first();
    EXPECT_EQ(intermission->leaveCountdown, 64);
    // The load falls exactly on the 64th update: 63 leave the war untouched and one more loads it.
    idle(*intermission, 63);
    EXPECT_EQ(war.loads, 0);
    idle(*intermission, 1);
    EXPECT_EQ(war.loads, 1);
    EXPECT_EQ(war.mapId, mapIds["S1_1"]);
    EXPECT_EQ(war.unitIds, (std::vector<int>{sayuri, hyakka}));
    // The two unused tickets are gone once the battle has been handed over, as the dialog warned.
    EXPECT_EQ(player.tickets, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(shell.fadeOuts, (std::vector<int>{0}));
    EXPECT_EQ(shell.mode, 5);
}

TEST_F(IntermissionTest, NoIntermissionScenarioKeepsTicketsAndAsksNothing) {
    party({sayuri, hyakka});
    enterIntermission(3);  // "noim" 1
    player.tickets = {1, 1, 1, 1};
    mouse(1056, 573, 0);
    intermission->update();
    EXPECT_TRUE(shell.dialogs.empty());
    // With no question to answer, the click itself starts the countdown, so 64 updates lead
    // straight to the load.
    idle(*intermission, 64);
    EXPECT_EQ(war.loads, 1);
    EXPECT_EQ(player.tickets, (std::array<int, 4>{1, 1, 1, 1}));
}

// The preview leaves by the same 64-update countdown as a battle, but five unused tickets bring up
// no question and survive. Coming back goes through reset(), which sets the frame count to 0 and
// must keep the sortie selection.
TEST_F(IntermissionTest, MapPreviewKeepsTicketsAndMusicAndComesBack) {
    party({sayuri});
    enterIntermission(2);
    player.tickets = {5, 0, 0, 0};
    mouse(1122, 443, 0);
    intermission->update();
    idle(*intermission, 64);
    EXPECT_TRUE(war.preview);
    EXPECT_EQ(player.tickets[0], 5);
    EXPECT_TRUE(shell.fadeOuts.empty());
    intermission->reset();
    EXPECT_EQ(intermission->frameCount, 0);
    // Emptied so that the size below counts only music started after the return.
    shell.music.clear();
    idle(*intermission, 2);
    EXPECT_EQ(shell.music.size(), 1u) << "the music starts again at frame 1";
    EXPECT_TRUE(intermission->sortieSelection.at(sayuri));
}

// The same click does nothing at difficulty 0 and opens a question at 1. Answering with the first
// button lowers the difficulty from 1 to 0 and plays sound 7 last.
TEST_F(IntermissionTest, DifficultyEntryOnlyInHardAndLoweredOnce) {
    party({sayuri});
    player.difficulty = 0;
    enterIntermission(2);
    mouse(925, 638, 0);
    intermission->update();
    EXPECT_TRUE(shell.dialogs.empty()) << "hidden at difficulty 0";
    player.difficulty = 1;
    idle(*intermission, 1);
    mouse(925, 638, 0);
    intermission->update();
    ASSERT_EQ(shell.dialogs.size(), 1u);
    shell.dialogs[0].first();
    EXPECT_EQ(player.difficulty, 0);
    EXPECT_EQ(shell.sounds.back(), 7);
}

TEST_F(IntermissionTest, OptionsSaveAndShopEntries) {
    party({sayuri});
    enterIntermission(2);
    mouse(1186, 508, 0);
    intermission->update();
    EXPECT_EQ(shell.config, (std::vector<int>{112, 66}));
    shell.config.clear();
    mouse(1186, 638, 0);
    intermission->update();
    EXPECT_TRUE(saves.open);
    saves.open = false;

    // The shop is refused with a message and the screen stays on Main, so a scenario without
    // intermission never reaches the shop's own mode.
    enterIntermission(3);  // "noim": no shop
    mouse(925, 475, 0);
    intermission->update();
    ASSERT_EQ(shell.dialogs.size(), 1u);
    EXPECT_EQ(shell.dialogs[0].text, "このステージでは使えません。");
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Main);
}

// No party() call comes first, so there is nobody to send. The click must neither change the mode
// nor make a sound.
TEST_F(IntermissionTest, SortieWithAnEmptyPartyDoesNothing) {
    enterIntermission(2);
    mouse(1023, 377, 0);
    intermission->update();
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Main);
    EXPECT_TRUE(shell.sounds.empty());
}

TEST_F(IntermissionTest, NothingReactsWhileATalkRuns) {
    // A member is present, so an empty party cannot be the reason the sortie entry stays shut
    // here.
    party({sayuri});
    enterIntermission(2);
    talk.running = true;
    const int before = intermission->frameCount;
    mouse(1023, 377, 0);
    intermission->update();
    EXPECT_EQ(intermission->frameCount, before);
    EXPECT_EQ(intermission->subMode, IntermissionScreen::Main);
}

}  // namespace
