/*
 * Checks how the war scene reads event header lines such as "*player(3-odd)" and which of them a
 * trigger starts. Each test hands headers to the fake talk, lets parseMapEvents turn them into
 * war->mapEvents, then fires triggers and compares the labels the fake recorded. Parsing has to
 * come before firing, and a second parse in a test replaces the earlier headers. The outcome also
 * depends on shared state: campaign.level for the difficulty, and the game variables that serve as
 * once-only switches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/name_tables.h"
#include "tactical/war_fixture.h"

namespace {

constexpr int fieldMap = 40;  // map.csv name "w_field"

class WarEventTest : public WarTest {
protected:
    void SetUp() override {
        WarTest::SetUp();
        war->mapId = fieldMap;
    }

    // Parses the header lines; returns the log.
    std::string parse(std::vector<Zorel::String> lines) {
        // This also sets useLines, so the fake stops reading the talk file from here on.
        talk.setLines(std::move(lines));
        return StageFixture::logOf([&] { war->parseMapEvents(fieldMap); });
    }

    // The labels started by a trigger of the type on the turn.
    std::vector<Zorel::String> fire(int type, int turn, const Zorel::String& uid = "", int charaId = -1,
                                    const Zorel::String& skill = "", int x = -1, int y = -1) {
        // Drops the starts of earlier calls, so the result belongs to this trigger alone. The game
        // variables are not reset: a switch set by one call still blocks the next.
        talk.starts.clear();
        war->turn = turn;
        war->fireMapEvent(type, uid, charaId, skill, x, y);
        std::vector<Zorel::String> labels;
        for (const auto& start : talk.starts) {
            EXPECT_EQ(start.name, "w_field");
            labels.push_back(start.label);
        }
        return labels;
    }

    // Suits headers without a switch only, since a switch would stop the event after its first
    // turn.
    std::vector<int> turnsFiring(int type, int upTo) {
        std::vector<int> turns;
        for (int t = 1; t <= upTo; ++t)
            if (!fire(type, t).empty()) turns.push_back(t);
        return turns;
    }
};

// Trigger types for fireMapEvent; the tests pass 0 for "*warstart" and 7 for "*battleend" as plain
// numbers.
constexpr int player = 1, enemy = 2, pos = 4, dead = 5, battle = 6;

TEST_F(WarEventTest, TurnSpecifications) {
    struct Case {
        const char* header;
        std::vector<int> turns;
    };
    // A number before the dash is the first turn and the word after it filters the rest: "4-even"
    // gives 4, 6, 8. An unknown word leaves the number alone, so "3-x" fires on turn 3 only.
    const std::vector<Case> cases = {
        {"*player", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"*player()", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"*player(3)", {3}},
        {"*player(3-odd)", {3, 5, 7}},
        {"*player(odd)", {1, 3, 5, 7}},
        {"*player(even)", {2, 4, 6, 8}},
        {"*player(all)", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"*player(4-even)", {4, 6, 8}},
        {"*player(5-all)", {5, 6, 7, 8}},
        {"*player(3-x)", {3}},
    };
    for (const Case& c : cases) {
        parse({c.header});
        EXPECT_EQ(turnsFiring(player, 8), c.turns) << c.header;
        EXPECT_TRUE(fire(enemy, 3).empty()) << c.header;
    }
}

TEST_F(WarEventTest, BadTurnAndDifficultyTextsAreReportedAndKept) {
    std::string log = parse({"*enemy", "*enemy(3-x)", "*enemy(3,q)"});
    EXPECT_NE(log.find("マップイベントパラメータが不正: *enemy"), std::string::npos) << log;
    EXPECT_NE(log.find("ターンパラメータ指定が不正: *enemy(3-x)"), std::string::npos) << log;
    EXPECT_NE(log.find("難易度パラメータが不正: *enemy(3,q)"), std::string::npos) << log;
    EXPECT_EQ(war->mapEvents.size(), 3u);
}

// With two parameters the "h" counts; a third one makes the event ignore it, so "*player(3,h,x)"
// fires on level 0. On level 1 both headers match and the earlier one wins.
TEST_F(WarEventTest, DifficultyIsReadOnlyFromExactlyTwoTurnParameters) {
    parse({"*player(3,h)", "*player(3,h,x)"});
    campaign.level = 0;
    EXPECT_EQ(fire(player, 3), std::vector<Zorel::String>{"*player(3,h,x)"});
    campaign.level = 1;
    EXPECT_EQ(fire(player, 3), std::vector<Zorel::String>{"*player(3,h)"});
    parse({"*warstart(N)"});
    EXPECT_EQ(fire(0, 0).size(), 0u) << "normal only, and the difficulty is hard";
}

TEST_F(WarEventTest, DifficultyLettersEitherCase) {
    struct Case {
        const char* header;
        bool onNormal, onHard;
    };
    const Case cases[] = {
        {"*warstart", true, true},     {"*warstart(n)", true, false}, {"*warstart(N)", true, false},
        {"*warstart(h)", false, true}, {"*warstart(H)", false, true},
    };
    for (const Case& c : cases) {
        parse({c.header});
        campaign.level = 0;
        EXPECT_EQ(fire(0, 1).size(), c.onNormal ? 1u : 0u) << c.header << " on normal";
        campaign.level = 1;
        EXPECT_EQ(fire(0, 1).size(), c.onHard ? 1u : 0u) << c.header << " on hard";
    }
}

// The area includes its edges: x 4 to 6, y 5 to 7. The four misses lie one cell beyond each side
// and must come before the hit at (6,7), which sets variable 20 and ends the event.
TEST_F(WarEventTest, APositionEventFiresOnceAndSetsItsSwitch) {
    parse({"*pos(4,5,6,7,20)"});
    EXPECT_TRUE(fire(pos, 1, "", -1, "", 3, 5).empty());
    EXPECT_TRUE(fire(pos, 1, "", -1, "", 5, 8).empty());
    EXPECT_TRUE(fire(pos, 1, "", -1, "", 5, 4).empty());
    EXPECT_TRUE(fire(pos, 1, "", -1, "", 7, 6).empty());
    EXPECT_EQ(fire(pos, 1, "", -1, "", 6, 7).size(), 1u);
    EXPECT_EQ(game.var(20), 1);
    EXPECT_TRUE(fire(pos, 2, "", -1, "", 5, 6).empty()) << "its switch is set";
}

TEST_F(WarEventTest, PositionHeadersWithoutASwitchOrWithADifficulty) {
    parse({"*pos(1,1,2,2,30,h)", "*pos(4,5,6,7)"});
    campaign.level = 0;
    EXPECT_TRUE(fire(pos, 1, "", -1, "", 1, 1).empty()) << "hard only";
    EXPECT_EQ(fire(pos, 1, "", -1, "", 5, 6), std::vector<Zorel::String>{"*pos(4,5,6,7)"});
    EXPECT_EQ(fire(pos, 2, "", -1, "", 4, 7), std::vector<Zorel::String>{"*pos(4,5,6,7)"}) << "no switch: again";
    campaign.level = 1;
    EXPECT_EQ(fire(pos, 2, "", -1, "", 2, 2), std::vector<Zorel::String>{"*pos(1,1,2,2,30,h)"});
    EXPECT_EQ(game.var(30), 1);
}

// The -1 fills the switch's place without naming a variable, so that a difficulty can follow it.
TEST_F(WarEventTest, FallAndFightEndHeadersReadTheirDifficultyThird) {
    parse({"*battleend(boss,5,h)", "*dead(x,-1,n)"});
    campaign.level = 0;
    EXPECT_TRUE(fire(7, 1, "boss").empty());
    EXPECT_EQ(fire(dead, 1, "x"), std::vector<Zorel::String>{"*dead(x,-1,n)"});
    campaign.level = 1;
    EXPECT_EQ(fire(7, 1, "boss"), std::vector<Zorel::String>{"*battleend(boss,5,h)"});
    EXPECT_TRUE(fire(dead, 1, "x").empty());
}

// Only a negative number means "no switch"; a test for non-zero would let this event fire again.
TEST_F(WarEventTest, AnEmptyUidMatchesAnyUnitAndSwitchZeroIsAVariable) {
    parse({"*dead(,0)"});
    EXPECT_EQ(fire(dead, 1, "anyone").size(), 1u);
    EXPECT_EQ(game.var(0), 1);
    EXPECT_TRUE(fire(dead, 1, "anyone").empty()) << "switch 0 is set";
}

// "*playerx(3)" shows that the type must match as a whole word, not as a prefix.
TEST_F(WarEventTest, ShortHeadersAreReportedAndDeclareNothing) {
    std::string log = parse({"*pos(4,5,6)", "*dead", "*battle()", "*battleend", "*start", "*playerx(3)"});
    EXPECT_TRUE(war->mapEvents.empty());
    EXPECT_NE(log.find("マップイベントパラメータが不正: *pos(4,5,6)"), std::string::npos) << log;
    EXPECT_NE(log.find("マップイベントタイプが不正: *start"), std::string::npos) << log;
    EXPECT_NE(log.find("マップイベントタイプが不正: *playerx(3)"), std::string::npos) << log;
}

TEST_F(WarEventTest, BlanksInsideTheBracketsAreIgnored) {
    parse({"*dead( Hanabi , 3 )"});
    ASSERT_EQ(war->mapEvents.size(), 1u);
    EXPECT_EQ(war->mapEvents[0].uid, "Hanabi");
    EXPECT_EQ(war->mapEvents[0].switchVar, 3);
    // The blanks go from the parameters only; the label stays as the header was written.
    EXPECT_EQ(war->mapEvents[0].label, "*dead( Hanabi , 3 )");
    EXPECT_TRUE(fire(dead, 1, "Sayuri").empty());
    EXPECT_EQ(fire(dead, 1, "Hanabi").size(), 1u);
    EXPECT_EQ(game.var(3), 1);
}

// Turn 2 fits all three headers, turn 4 the last two and turn 5 the last, so the order of the
// lines decides.
TEST_F(WarEventTest, OnlyTheFirstMatchFires) {
    parse({"*enemy(2)", "*enemy(even)", "*enemy"});
    EXPECT_EQ(fire(enemy, 2), std::vector<Zorel::String>{"*enemy(2)"});
    EXPECT_EQ(fire(enemy, 4), std::vector<Zorel::String>{"*enemy(even)"});
    EXPECT_EQ(fire(enemy, 5), std::vector<Zorel::String>{"*enemy"});
}

TEST_F(WarEventTest, FightStartEventsMatchUidCharaAndSkill) {
    // In the first header -1 and the empty name leave the character open, so only uid and skill
    // must match.
    parse({"*battle(boss,-1,,Firesword)", "*battle(boss)", "*battle(boss,9,Hyakka)"});
    EXPECT_EQ(fire(battle, 1, "boss", 0, "Firesword"), std::vector<Zorel::String>{"*battle(boss,-1,,Firesword)"});
    EXPECT_EQ(fire(battle, 1, "boss", 0, "Clearlance"), std::vector<Zorel::String>{"*battle(boss)"});
    EXPECT_EQ(war->mapEvents[2].charaId, charaIds["Hyakka"]);
    EXPECT_TRUE(fire(battle, 1, "other", 0, "Firesword").empty());
}

// 1023 is the highest switch accepted. A -1 keeps the event without a switch, while -5 drops the
// whole header.
TEST_F(WarEventTest, SwitchesOutsideTheVariablesAreDropped) {
    std::string log = parse({"*dead(a,1024)", "*pos(1,1,2,2,-5)", "*dead(b,1023)", "*dead(c,-1)"});
    ASSERT_EQ(war->mapEvents.size(), 2u);
    EXPECT_EQ(war->mapEvents[0].uid, "b");
    EXPECT_EQ(war->mapEvents[1].switchVar, -1);
    EXPECT_NE(log.find("[Warn]"), std::string::npos);
    EXPECT_NE(log.find("*dead(a,1024)"), std::string::npos) << log;
    EXPECT_NE(log.find("*pos(1,1,2,2,-5)"), std::string::npos) << log;
    EXPECT_EQ(fire(dead, 1, "b").size(), 1u);
    EXPECT_EQ(game.var(1023), 1);
}

TEST_F(WarEventTest, TheTalkFileGivesItsLabelLinesInOrder) {
    std::filesystem::create_directories("data/scenario");
    // Binary mode writes each \r\n as it stands; the labels are expected without the \r.
    std::ofstream("data/scenario/w_field.txt", std::ios::binary)
        << "*warstart\r\nmessage\r\n*player(2)\r\n \r\n*dead(x)\r\n*\r\n";
    EXPECT_EQ(listTalkLabels("w_field"), (std::vector<Zorel::String>{"*warstart", "*player(2)", "*dead(x)", "*"}));
    EXPECT_TRUE(listTalkLabels("no_such_file").empty());

    war->parseMapEvents(fieldMap);  // the fake reads the file when given no lines
    EXPECT_EQ(talk.labelRequests.back(), "w_field");
    // The bare "*" is listed as a label but declares no event, hence three from four.
    EXPECT_EQ(war->mapEvents.size(), 3u);
    std::filesystem::remove("data/scenario/w_field.txt");
}

}  // namespace
