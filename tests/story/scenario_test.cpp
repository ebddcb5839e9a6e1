/*
 * Checks how a scenario runs from its title card to the next scenario. set() picks the table row,
 * starts the card at 352 and loads the talk before the battle. update() then counts the card down,
 * fades it out over 63 more updates and hands over to the talk. startAdvance() begins the closing
 * countdown, which awards the medal, moves on and saves. The tests step through these timers with
 * idle() and read the results from the recording talk, shell and saves objects.
 */
#include "database/name_tables.h"
#include "story/campaign_fixture.h"

namespace {

using ScenarioTest = CampaignTest;

TEST_F(ScenarioTest, CellsOfTheCurrentScenario) {
    scenario->set(0, 2);
    EXPECT_EQ(scenario->getMapId(), mapIds["S1_1"]);
    EXPECT_TRUE(scenario->isSortieSelectable());
    EXPECT_FALSE(scenario->isNoIntermission());
    EXPECT_EQ(scenario->getMax(), 2);
    EXPECT_EQ(scenario->getForce(), Zorel::String("Sayuri"));
    EXPECT_EQ(scenario->getNg(), Zorel::String("Norvi"));
    EXPECT_EQ(scenario->getShop(), Zorel::String("S1_2"));
    EXPECT_EQ(scenario->getImback(), Zorel::String("im_back1.png"));
    scenario->set(0, 3);
    EXPECT_TRUE(scenario->isNoIntermission());
    EXPECT_EQ(CScenario::getName(1), Zorel::String("丘を越えて"));
    EXPECT_EQ(CScenario::getScenarioName(26), Zorel::String("第二章"));
    // An unknown number must not fail: the cells are then read from the first data row.
    scenario->set(0, 99);  // no row: the first data row
    EXPECT_EQ(scenario->getForce(), Zorel::String("Sayuri"));
    EXPECT_EQ(scenario->getMax(), 2);
}

// Starting values are planted first to show what set() touches. The highest scenario only rises, 5
// staying 5 for scenario 2 and becoming 26 for 26, and the tip timer is cleared.
TEST_F(ScenarioTest, SetStartsTheCardAndLoadsTheBeforeTalk) {
    shell.highest = 5;
    scenario->tipTimer = 100;
    scenario->advanceCountdown = 40;
    scenario->set(0, 2);
    EXPECT_EQ(shell.highest, 5) << "a lower scenario keeps the highest reached";
    EXPECT_EQ(scenario->cardTimer, 352);
    EXPECT_EQ(scenario->tipTimer, 0);
    EXPECT_EQ(scenario->advanceCountdown, 40) << "the finishing countdown is left alone";
    scenario->set(1, 26);
    EXPECT_EQ(shell.highest, 26);
    EXPECT_EQ(talk.calls, (std::vector<std::string>{"load s1_3before"})) << "26 loads no talk";
}

// A click in the card's first update is the one that started it; in the
// second it cuts the card short, except in the three story-critical ones.
TEST_F(ScenarioTest, ClickSkipsTheCardFromItsSecondFrame) {
    // Each case clicks in its last update only. Scenario 0 ignores a click in update 1 and takes
    // it in update 2, while 21, 26 and 35 ignore it there too.
    const struct {
        int scenario;
        int clickFrame;
        bool skipped;
    } cases[] = {{0, 1, false}, {0, 2, true}, {5, 2, true}, {21, 2, false}, {26, 2, false}, {35, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenario << " frame " << c.clickFrame);
        scenario->set(0, c.scenario);
        for (int frame = 1; frame <= c.clickFrame; ++frame) {
            // Button -1 means that nothing is pressed in the updates before the click.
            mouse(10, 10, frame == c.clickFrame ? 0 : -1);
            scenario->update();
        }
        EXPECT_EQ(scenario->cardTimer == 0, c.skipped);
        EXPECT_EQ(scenario->cardFade == 63, c.skipped) << "the fade starts in the same update";
    }
}

TEST_F(ScenarioTest, CardPlaysItsSoundAndEndsInTheBeforeTalk) {
    scenario->set(0, 0);
    talk.calls.clear();
    // The sound comes on the 113th update. Another 239 make 352, which ends the card, and the fade
    // has 63 updates left at that point.
    idle(*scenario, 112);
    EXPECT_TRUE(shell.sounds.empty());
    idle(*scenario, 1);
    EXPECT_EQ(shell.sounds, (std::vector<int>{48}));
    idle(*scenario, 239);
    EXPECT_EQ(scenario->cardTimer, 0);
    EXPECT_EQ(scenario->cardFade, 63);
    // After 62 of the 63 the talk is still untouched, and the last one resets it, 415 updates
    // after the start.
    idle(*scenario, 62);
    EXPECT_TRUE(talk.calls.empty());
    idle(*scenario, 1);
    EXPECT_EQ(talk.calls, (std::vector<std::string>{"reset"}));
    EXPECT_EQ(scenario->cardFade, 0);
}

TEST_F(ScenarioTest, CardOverTheTalkShowsItsWindowAgainInsteadOfAReset) {
    for (int number : {26, 35}) {
        scenario->set(1, number);
        talk.calls.clear();
        talk.hidden = true;
        // One update more than the 415 the card and its fade need, so a second call to the talk
        // would show up in the list.
        idle(*scenario, 352 + 64);
        EXPECT_EQ(talk.calls, (std::vector<std::string>{"unhide"})) << number;
    }
}

TEST_F(ScenarioTest, FinishingAwardsTheMedalAndMovesOn) {
    const struct {
        int part, scenario;
        int nextPart, nextScenario;
        bool medal;
        bool storyFlag;
        size_t titles;
    } cases[] = {
        {0, 0, 0, 1, true, false, 0},   // "Clear1_1"
        {0, 5, 0, 6, false, false, 0},  // empty "clearmedal"
        {0, 21, 1, 22, false, false, 1},
        {1, 26, 2, 27, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // The recorders and medals outlive a round, so they are emptied to let each case see only
        // its own results.
        player.medals.fill(0);
        shell.titles.clear();
        shell.storyFlags.clear();
        saves.saves.clear();
        scenario->set(c.part, c.scenario);
        // set() has just started the card again, so it is ended here and the closing countdown
        // runs without it.
        scenario->cardTimer = 0;
        scenario->startAdvance();
        idle(*scenario, 1);
        EXPECT_EQ(player.hasMedal(medalIds["Clear1_1"]), c.medal);
        // The medal comes with the first update and the change with the 96th: 1 + 94 leaves the
        // scenario as it was, and one more moves on.
        idle(*scenario, 94);
        EXPECT_EQ(scenario->scenario, c.scenario);
        idle(*scenario, 1);
        EXPECT_EQ(scenario->part, c.nextPart);
        EXPECT_EQ(scenario->scenario, c.nextScenario);
        EXPECT_EQ(scenario->cardTimer, 352);
        // The save is named after the scenario just reached, so finishing 21 writes the number 22.
        EXPECT_EQ(saves.saves, (std::vector<std::string>{"__stagesave:" + std::to_string(c.nextScenario)}));
        EXPECT_EQ(shell.storyFlags, c.storyFlag ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(shell.titles.size(), c.titles);
    }
}

TEST_F(ScenarioTest, AfterTalkAndTips) {
    scenario->set(0, 2);
    scenario->startAfterTalk();
    EXPECT_EQ(talk.calls.back(), "start s1_3after");
    // Twenty picks are made because a single one would show only one index of the range 0 to 6.
    for (int i = 0; i < 20; ++i) {
        scenario->pickTip();
        EXPECT_EQ(scenario->tipTimer, 300);
        EXPECT_GE(scenario->tipIndex, 0);
        EXPECT_LT(scenario->tipIndex, 7);
    }
    scenario->cardTimer = 0;
    // The tip counts down one per update, so 299 updates leave 1 of the 300.
    idle(*scenario, 299);
    EXPECT_EQ(scenario->tipTimer, 1);
    idle(*scenario, 1);
    EXPECT_EQ(scenario->tipTimer, 0);
}

}  // namespace
