// Talk scripts: loading, labels, the line interpreter, portrait lines and
// the pause points of a message.
#include <array>
#include <fstream>

#include "database/latent_items.h"
#include "engine/csv.h"
#include "story/talk_fixture.h"
#include "story/talk_lines.h"
#include "support/memory_limit.h"
#include "units/chara.h"
#include "units/item_object.h"
#include "units/level_cap.h"

namespace {

struct PauseCase {
    const char* text;
    int after;
    int expected;
};

}  // namespace

TEST(TalkPausePoint, CountsDisplayedCharactersAndStopsAtTheEnd) {
    const PauseCase cases[] = {
        {"a/b", 0, 1},
        {"a/b", 1, -1},
        {"漢/字", 0, 1},            // a double-byte character counts one
        {"[漢字](かんじ)/", 0, 2},  // ruby counts half the bytes of its base
        {"\\n/", 0, -1},            // an escape counts nothing: "/" at 0 is not after 0
        {"a\\n/", 0, 1},
        {"@c[red]x/", 0, 1},  // a tag counts nothing
        {"ab/c/d", 2, 4},
        {"", 0, -1},
        // Unterminated markup at the end: the walk stops inside the text.
        {"ab\\", 0, -1},
        {"ab@tag", 0, -1},
        {"ab[base", 0, -1},
        {"ab[base](read", 0, -1},
    };
    for (const PauseCase& c : cases)
        EXPECT_EQ(nextPausePoint(c.text, c.after), c.expected) << c.text << " after " << c.after;
    // Nothing is read past the end: the text's bytes end exactly at the string's size.
    const std::string cut = "x/";
    EXPECT_EQ(nextPausePoint(Zorel::String(cut.substr(0, 1)), 0), -1);
}

TEST_F(TalkTest, MessagesAreReadUpToAnEmptyLine) {
    script("t", {"one", "two", "", "N:normal only", "H:hard only", "X:any", "", "last"});
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->message, "one\ntwo");
    EXPECT_EQ(talk->messageStartLine, 0);
    EXPECT_EQ(talk->currentLine, 3);
    talk->runScript();
    EXPECT_EQ(talk->message, "normal only\nany");
    talk->runScript();
    // The last message completes when the lines run out.
    EXPECT_EQ(talk->message, "last");
    EXPECT_EQ(talk->backlog.size(), 3u);
}

TEST_F(TalkTest, HardLinesAppendNothingAtNormalAndNormalLinesNothingAtHard) {
    script("t", {"N:n", "H:h", "a", "", "H:h", "b"});
    player.difficulty = 1;
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->message, "h\na");
    talk->runScript();
    EXPECT_EQ(talk->message, "h\nb");
    player.difficulty = 0;
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->message, "n\na");  // no line feed for the skipped "H:" line
}

TEST_F(TalkTest, TwoEmptyLinesGiveAnEmptyMessageThatStaysOutOfTheBacklog) {
    script("t", {"a", "", "", "b"});
    talk->start("t", "");
    talk->runScript();
    talk->runScript();
    EXPECT_EQ(talk->message, "");
    talk->runScript();
    EXPECT_EQ(talk->message, "b");
    ASSERT_EQ(talk->backlog.size(), 2u);
    EXPECT_EQ(talk->backlog[1].text, "b");
}

TEST_F(TalkTest, TheTwentyFirstMessageDropsTheOldest) {
    std::vector<std::string> lines;
    for (int i = 0; i < 21; ++i) {
        lines.push_back("m" + std::to_string(i));
        lines.push_back("");
    }
    script("t", lines);
    talk->start("t", "");
    for (int i = 0; i < 21; ++i) talk->runScript();
    ASSERT_EQ(talk->backlog.size(), 20u);
    EXPECT_EQ(talk->backlog.front().text, "m1");
    EXPECT_EQ(talk->backlog.back().text, "m20");
}

TEST_F(TalkTest, LabelsKeepTheFirstOfTwo) {
    script("t", {"*a", "first", "*a", "second", "*b"});
    beginLog();
    talk->loadScript("t");
    std::string log = endLog();
    EXPECT_NE(log.find("[Warn]\t同じ名前のラベルが存在 *a 2"), std::string::npos) << log;
    EXPECT_EQ(talk->labels.at("*a"), 0);
    EXPECT_EQ(talk->labels.at("*b"), 4);

    talk->start("t", "*a");
    EXPECT_EQ(talk->currentLine, 1);
    talk->start("t", "*b");
    EXPECT_EQ(talk->currentLine, 5);
}

// A talk started on a script that does not exist logs it and ends as a talk
// that reached its last line, in the story and over the map alike: not one
// line of any script is shown, and the talk closes.
TEST_F(TalkTest, AMissingScriptLogsAndEndsTheTalkWithoutALine) {
    script("s1_1before", {"opening of another scene", "", "more"});
    script("t", {"*a", "line of a", "", "*b", "line of b"});
    struct Case {
        const char* name;
        const char* label;
        int mode;
        const char* logged;
        int endState;
        int countdown;
    };
    const Case cases[] = {
        {"no_such_script", "", 3, "[Error]\t存在しない会話スクリプト data/scenario/no_such_script.txt",
         TalkEndIntermission, 64},
        {"no_such_script", "*a", 5, "[Error]\t存在しない会話スクリプト data/scenario/no_such_script.txt", TalkEndClose,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.label + " in mode " + std::to_string(c.mode));
        setMode(c.mode);
        calls.calls.clear();
        beginLog();
        talk->start(c.name, c.label);
        const std::string log = endLog();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_TRUE(talk->active);
        EXPECT_EQ(talk->endState, c.endState);
        EXPECT_EQ(talk->closeCountdown, c.countdown);
        EXPECT_EQ(talk->scriptName, c.name);
        for (int n = 0; n < 80 && talk->active; ++n) frame();
        EXPECT_FALSE(talk->active) << "the talk never closed";
        EXPECT_TRUE(talk->message.empty()) << talk->message;
        EXPECT_TRUE(talk->backlog.empty());
        EXPECT_EQ(calls.has("intermission"), c.mode == 3);
    }
}

// A start label the script lacks is logged and entered at line 0: the talk
// plays from line 1, in the story and over the map alike.
TEST_F(TalkTest, AMissingStartLabelLogsAndStartsAtLineOne) {
    script("t", {"*a", "line of a", "", "*b", "line of b"});
    for (int mode : {3, 5}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        setMode(mode);
        beginLog();
        talk->start("t", "*Sayuri");
        const std::string log = endLog();
        EXPECT_NE(log.find("[Error]\t存在しないラベル*Sayuri"), std::string::npos) << log;
        EXPECT_EQ(talk->currentLine, 1);
        EXPECT_EQ(talk->labels.at("*Sayuri"), 0);
        EXPECT_EQ(talk->endState, 0);
        EXPECT_EQ(talk->closeCountdown, 0);
        for (int n = 0; n < 80 && talk->message.empty(); ++n) frame();
        EXPECT_EQ(talk->message, "line of a");
    }
}

// The scenario's card loads its "before" talk and starts it later: a missing
// one ends when it would start.
TEST_F(TalkTest, AMissingScriptLoadedAheadEndsWhenItsTalkStarts) {
    setMode(3);
    beginLog();
    talk->loadScript("no_such_before");
    EXPECT_NE(endLog().find("存在しない会話スクリプト"), std::string::npos);
    EXPECT_TRUE(talk->lines.empty());
    EXPECT_EQ(talkScriptLineCount("no_such_before"), 0) << "a save of it may only stand at line 0";
    talk->reset();
    EXPECT_EQ(talk->endState, TalkEndIntermission);
    EXPECT_EQ(talk->closeCountdown, 64);

    // The next script that exists plays as usual.
    script("t", {"hello"});
    talk->start("t", "");
    EXPECT_EQ(talk->closeCountdown, 0);
    leadIn();
    EXPECT_EQ(talk->message, "hello");
}

TEST_F(TalkTest, ScriptsSplitOnlyAtCarriageReturnLineFeed) {
    std::ofstream("data/scenario/t.txt", std::ios::binary) << "a\nb\r\nc\r\n\r\nd";
    talk->start("t", "");
    ASSERT_EQ(talk->lines.size(), 4u);
    EXPECT_EQ(talk->lines[0], "a\nb");
    EXPECT_EQ(talk->lines[2], "");
}

// The lines as the script's text splits at "\r\n": a lone CR or LF stays in
// its line, and a last line counts only when something follows the last
// "\r\n".
TEST(TalkLinesTest, LinesSplitAtCarriageReturnLineFeedOnly) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"a", {"a"}},
        {"\r\n", {""}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"a\nb\rc\r\r\nd", {"a\nb\rc\r", "d"}},
    };
    for (const auto& [text, expected] : cases) {
        const TalkLines lines(text);
        ASSERT_EQ(lines.size(), expected.size()) << testing::PrintToString(text);
        EXPECT_EQ(lines.empty(), expected.empty());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
        EXPECT_EQ(lines[expected.size()], "") << "past the last line";
    }
}

// A script of millions of empty lines costs about what a table of as many
// rows does: a few bytes a line, not a string object each.
TEST_F(TalkTest, EmptyLinesCostNoMoreThanATablesRows) {
    std::string empty;
    for (int i = 0; i < (4 << 20); ++i) empty += "\r\n";
    empty += "last";
    std::ofstream("data/scenario/empty.txt", std::ios::binary) << empty;
    std::ofstream("empty.csv", std::ios::binary) << empty;
    if (!support::sanitizedAllocator) {
        EXPECT_TRUE(support::RunsWithinMemory(64, [] {
            Zorel::DB table;
            table.load("empty.csv");
            return table.rowCount() > 0;
        }));
        EXPECT_TRUE(support::RunsWithinMemory(64, [this] {
            talk->start("empty", "");
            return talk->lines.size() == (4u << 20) + 1;
        }));
    }
    talk->start("empty", "");
    ASSERT_EQ(talk->lines.size(), (4u << 20) + 1);
    EXPECT_EQ(talk->lines[4u << 20], "last");
}

TEST_F(TalkTest, StoryTalksSkipLabelsAndEventTalksCloseAtTheNextOne) {
    script("t", {"*start", "a", "*next", "b", "", "c"});
    setMode(3);
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->message, "a\nb");

    setMode(5);
    talk->start("t", "*start");
    leadIn();
    EXPECT_EQ(talk->message, "a");
    EXPECT_EQ(talk->closeCountdown, 1);
    frame();
    EXPECT_FALSE(talk->active);
    EXPECT_EQ(talk->endState, 0);
    EXPECT_TRUE(calls.has("clear targets"));
}

TEST_F(TalkTest, AJumpToItsOwnLabelEndsTheScriptInsteadOfLooping) {
    script("t", {"*a", "＠ジャンプ、*a", "", "after"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    const std::string log = endLog();
    EXPECT_NE(log.find("[Error]"), std::string::npos);
    EXPECT_GE(talk->currentLine, static_cast<int>(talk->lines.size()));
}

TEST_F(TalkTest, JumpsContinueAfterTheLabelAndAMissingLabelAtLineZero) {
    script("t", {"start", "＠ジャンプ、*b", "skipped", "*b", "landed", "", "＠ジャンプ、*none", "x"});
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->message, "start\nlanded");
    beginLog();
    talk->runScript();
    EXPECT_NE(endLog().find("[Error]\t存在しないラベル*none"), std::string::npos);
    EXPECT_EQ(talk->message, "start\nlanded");

    // Over the map the jump lands on the label's own line, which ends the talk.
    setMode(5);
    script("t", {"*a", "start", "＠ジャンプ、*b", "skipped", "*b", "landed"});
    talk->start("t", "*a");
    talk->runScript();
    EXPECT_EQ(talk->message, "start");
    EXPECT_EQ(talk->endState, TalkEndClose);
    EXPECT_EQ(talk->closeCountdown, 1);
}

// The two finale lines: the scenario, the medal and the hidden window, and
// for the third part the stage options of map 35 as well.
TEST_F(TalkTest, FinaleLinesSetTheScenarioAwardTheMedalAndHideTheWindow) {
    struct Case {
        const char* line;
        std::vector<std::string> calls;
        int medal;
    };
    const Case cases[] = {
        {"＠第2部最終話演出", {"scenario 1 26"}, 49},
        {"＠第3部最終話演出", {"scenario 2 35", "map options 35"}, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        script("t", {c.line, "m"});
        talk->start("t", "");
        calls.calls.clear();
        player.medals = {};
        talk->runScript();
        std::vector<std::string> made;
        for (const std::string& call : calls.calls)
            if (call.rfind("scenario", 0) == 0 || call.rfind("map options", 0) == 0) made.push_back(call);
        EXPECT_EQ(made, c.calls);
        EXPECT_TRUE(player.hasMedal(c.medal));
        EXPECT_TRUE(talk->windowForcedHidden);
        EXPECT_EQ(talk->message, "m");
    }
}

// The item-obtained lines: each makes the whole message (the system's own,
// so the save button ignores it), names its speaker, gives its item and
// consumes the line after it.
TEST_F(TalkTest, ItemObtainedLinesConsumeTheLineAfterThem) {
    const int item = 1;
    const std::string name = ItemObject(item, 0, 0, 0, 0, false).displayName().c_str();
    const int drawn = drawRandomLatent("Heal", "C", 12345);  // rank, category and seed written in the line
    ASSERT_NE(drawn, fallbackLatentItem);
    const std::string drawnName = ItemObject(drawn, 0, 0, 0, 0, false).displayName().c_str();
    struct Case {
        const char* line;
        int var100;
        std::string text;
        int obtained;  // items given
    };
    const Case cases[] = {
        {"＠？お金", 500, "500円を入手！", 0},
        {"＠？アイテム", item, "「" + name + "」を入手！", 1},
        {"＠？潜在", item, "潜在能力「" + name + "」を入手！", 1},
        {"＠潜在、0", 0, "潜在能力「" + name + "」を入手！", 1},  // item of variables 201 and 191
        {"＠潜在、C,Heal,12345", 0, "潜在能力「" + drawnName + "」を入手！", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        services.vars[100] = c.var100;
        services.vars[201] = 0;
        services.vars[191] = item;
        player.bags = {};
        script("t", {"start", "", c.line, "not read", "after"});
        talk->start("t", "");
        talk->runScript();
        EXPECT_FALSE(talk->systemMessageShown);
        talk->runScript();
        EXPECT_EQ(talk->message, ("　\n　　" + c.text).c_str());
        EXPECT_TRUE(talk->systemMessageShown);
        EXPECT_EQ(talk->speaker, 69);
        EXPECT_EQ(talk->currentLine, 4);
        int held = 0;
        for (const auto& bag : player.bags) held += static_cast<int>(bag.size());
        EXPECT_EQ(held, c.obtained);
        talk->runScript();
        EXPECT_EQ(talk->message, "after");
        EXPECT_FALSE(talk->systemMessageShown);
    }
}

TEST_F(TalkTest, VariableCommandsOutsideTheTableAreIgnoredWithAnError) {
    script("t", {"＠変数、5,7", "＠変数、1024,1", "＠変数、-1,1", "＠変数で終了、2000", "＠潜在、900", "＠変数、0,4",
                 "＠変数、1023,9", "text"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    const std::string log = endLog();
    EXPECT_EQ(services.vars[5], 7);
    EXPECT_EQ(services.vars[0], 4);  // the first and the last variable are in the table
    EXPECT_EQ(services.vars[1023], 9);
    EXPECT_EQ(talk->message, "text");
    EXPECT_EQ(talk->closeCountdown, 0);
    size_t errors = 0;
    for (size_t at = log.find("[Error]"); at != std::string::npos; at = log.find("[Error]", at + 1)) ++errors;
    EXPECT_EQ(errors, 4u) << log;

    // A variable of 1 (any value but 0) closes the talk in the next frame;
    // the rest of the message is still read.
    script("t", {"＠変数、6,1", "＠変数で終了、6", "text"});
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->message, "text");
    EXPECT_EQ(talk->endState, TalkEndClose);
    EXPECT_EQ(talk->closeCountdown, 1);
}

namespace {

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// "＠離脱" takes out only a member named by a character's name: a name that is
// no character (or none, which would read as character 0) and a character
// outside the party change nothing and say so.
TEST_F(TalkTest, OnlyAMembersNameTakesItOutOfTheParty) {
    player.addMember(new CChara(0, 1, 0, 0, 0));
    player.addMember(new CChara(1, 1, 0, 0, 0));
    script("t", {"＠離脱、Nobody", "＠離脱", "＠離脱、None", "＠離脱、Norvi", "text", "", "＠離脱、Hyakka", "after"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    std::string log = endLog();
    ASSERT_EQ(player.partySize(), 2);
    EXPECT_EQ(countOf(log, "[Error]\t＠離脱"), 4u) << log;
    EXPECT_NE(log.find("＠離脱 存在しないキャラ Nobody"), std::string::npos) << log;
    EXPECT_NE(log.find("＠離脱 仲間にいないキャラ Norvi"), std::string::npos) << log;

    talk->runScript();
    ASSERT_EQ(player.partySize(), 1);
    EXPECT_EQ(player.partyMember(0)->charaId, 0);
}

// Numbers of campaign lines beyond their ranges are held at the nearer end
// with an Error line: a level at the level cap (two billion single level-ups
// would hold the game for seconds), an amount of tickets and a counter at what
// a save keeps of a counter, an ending at the fifth; a ticket kind or latent
// variable that does not exist changes nothing.
TEST_F(TalkTest, CampaignNumbersBeyondTheirRangesAreHeldWithAnError) {
    player.addMember(new CChara(0, 3, 0, 0, 0));
    player.tickets = {2147483600, -2147483600, 5, 0};
    script("t", {"＠Lv、-2147483648", "＠Lv、2000000000", "＠チケット、0,2147483647", "＠チケット、1,-2147483648",
                 "＠チケット、2,40", "＠チケット、4,1", "＠潜在、2147483647", "＠潜在、-2147483648",
                 "＠エンディング、2147483647"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    const std::string log = endLog();
    EXPECT_EQ(player.partyMember(0)->level, levelCap);
    EXPECT_EQ(player.tickets, (std::array<int, 4>{255, 0, 45, 0}));
    EXPECT_EQ(talk->endState, 3 + 5);
    EXPECT_NE(log.find("＠Lv の数値が範囲外 2000000000 (1..50)"), std::string::npos) << log;
    EXPECT_NE(log.find("＠Lv の数値が範囲外 -2147483648 (1..50)"), std::string::npos) << log;
    EXPECT_NE(log.find("＠チケット の数値が範囲外 2147483647 (-255..255)"), std::string::npos) << log;
    EXPECT_NE(log.find("チケットの種類が範囲外 4"), std::string::npos) << log;
    EXPECT_NE(log.find("変数の番号が範囲外 2147483647"), std::string::npos) << log;
    EXPECT_NE(log.find("変数の番号が範囲外 -2147483648"), std::string::npos) << log;
    EXPECT_NE(log.find("＠エンディング の数値が範囲外 2147483647 (0..5)"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "[Error]"), 8u) << log;
}

// A game variable keeps one byte in a save: "＠変数" holds its value to
// 0..255 with an Error line, the broken-switch count stops there, and two
// grants of 255 tickets leave the counter at 255 as a save keeps it.
TEST_F(TalkTest, VariablesAndTicketsStayWithinWhatASaveKeeps) {
    script("t", {"＠変数、108,2147483647", "＠スイッチ破壊処理", "＠変数、7,-1", "＠変数、8,255", "＠変数、9,256",
                 "＠変数、10,3", "＠スイッチ破壊処理", "＠チケット、1,255", "＠チケット、1,255", "text", "",
                 "＠変数、108,254", "＠スイッチ破壊処理", "＠スイッチ破壊処理", "after"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    std::string log = endLog();
    EXPECT_EQ(services.vars[108], 255);
    EXPECT_EQ(services.vars[7], 0);
    EXPECT_EQ(services.vars[8], 255);
    EXPECT_EQ(services.vars[9], 255);
    EXPECT_EQ(services.vars[10], 3);
    EXPECT_EQ(player.tickets[1], 255);
    EXPECT_NE(log.find("＠変数 の数値が範囲外 2147483647 (0..255)"), std::string::npos) << log;
    EXPECT_NE(log.find("＠変数 の数値が範囲外 -1 (0..255)"), std::string::npos) << log;
    EXPECT_NE(log.find("＠スイッチ破壊処理 の数が上限 255 に達しています"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "[Error]"), 5u) << log;

    beginLog();
    talk->runScript();
    log = endLog();
    EXPECT_EQ(talk->message, "after");
    EXPECT_EQ(services.vars[108], 255);
    EXPECT_EQ(countOf(log, "[Error]"), 1u) << log;
}

// An ending of 0 is the return to the title and stops the music, as ＠タイトル
// does; below 0 it is held at 0 with an Error line.
TEST_F(TalkTest, EndingZeroReturnsToTheTitle) {
    struct Case {
        const char* line;
        size_t errors;
    };
    for (const Case& c : {Case{"＠エンディング、0", 0}, Case{"＠エンディング、-7", 1}}) {
        script("t", {c.line});
        beginLog();
        talk->start("t", "");
        talk->runScript();
        const std::string log = endLog();
        EXPECT_EQ(talk->endState, TalkEndTitle) << c.line;
        EXPECT_EQ(countOf(log, "[Error]"), c.errors) << c.line << log;
    }
}

// "＠背景演出": the numbers with an image set start the cross-fade, those of
// the particle effects (102 to 104) put out every particle, 105 lowers the
// window again; a number without a set only names the effect.
TEST_F(TalkTest, BackgroundEffectLinesStartTheirImageSets) {
    struct Case {
        int n;
        bool fades;
        bool clearsParticles;
        bool raised;
    };
    const Case cases[] = {
        {99, false, false, true}, {100, true, false, true}, {101, false, false, true}, {102, true, true, true},
        {103, true, true, true},  {104, true, true, true},  {105, true, false, false}, {106, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        script("t", {"＠背景演出、" + std::to_string(c.n), "m"});
        talk->start("t", "");
        for (TalkParticle& particle : talk->particles) particle.active = true;
        talk->raisedWindow = true;
        talk->runScript();
        EXPECT_EQ(talk->backgroundEffect, c.n);
        EXPECT_EQ(talk->backgroundEffectFrames, 0);
        EXPECT_EQ(talk->backgroundFade, c.fades ? 64 : 0);
        int active = 0;
        for (const TalkParticle& particle : talk->particles) active += particle.active ? 1 : 0;
        EXPECT_EQ(active, c.clearsParticles ? 0 : 256);
        EXPECT_EQ(talk->raisedWindow, c.raised);
    }
}

// A latent item whose variables make a number past the int range is held at
// the largest item number.
TEST_F(TalkTest, ALatentItemNumberPastTheIntRangeIsHeld) {
    services.vars[201] = 2000000000;
    services.vars[191] = 7;
    script("t", {"＠潜在、0", "", "x"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    const std::string log = endLog();
    EXPECT_NE(log.find("＠潜在 のアイテム番号が範囲外 512000000007"), std::string::npos) << log;
}

// A portrait's x (in columns or pixels) and its scale are held to what a
// talk save keeps of them; a scale that is no number is 1.
TEST_F(TalkTest, PortraitPlacesAndScalesBeyondTheirRangesAreHeldWithAnError) {
    struct Case {
        const char* field;
        int x;
        float scale;
        bool error;
    };
    const Case cases[] = {
        {"5120", 5120, 1.0f, false},      {"-32", -5120, 1.0f, false},        {"-33", -5120, 1.0f, true},
        {"2147483647", 5120, 1.0f, true}, {"-2147483648", -5120, 1.0f, true}, {"左、16.0", 320, 16.0f, false},
        {"左、1e30.", 320, 16.0f, true},  {"左、-1e30.", 320, -16.0f, true},  {"左、nan.", 320, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        script("t", {std::string("＠サユリ、") + c.field + "、普通", "x"});
        beginLog();
        talk->start("t", "");
        talk->clearCharacters();
        talk->runScript();
        const std::string log = endLog();
        ASSERT_EQ(talk->portraits.size(), 1u);
        EXPECT_EQ(static_cast<int>(talk->portraits[0]->x), c.x);
        EXPECT_FLOAT_EQ(talk->portraits[0]->getExtend(), c.scale);
        EXPECT_EQ(log.find("[Error]\t立ち絵の") != std::string::npos, c.error) << log;
    }
}

TEST_F(TalkTest, ResetStartsTheNextTalkWithoutAPausePoint) {
    script("t", {"a/b"});
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->nextPause, 1);
    talk->reset();
    EXPECT_EQ(talk->nextPause, -1);
}

// Portrait lines.

namespace {

struct PlacementCase {
    const char* field;
    int x;
};

}  // namespace

TEST_F(TalkTest, PortraitPositionsAreColumnsBelowSixteen) {
    const PlacementCase cases[] = {{"3", 480}, {"1000", 1000}, {"-1", -160}, {"左", 320}, {"中央", 640}, {"右", 960}};
    for (const PlacementCase& c : cases) {
        script("t", {std::string("＠サユリ、") + c.field + "、普通"});
        talk->start("t", "");
        talk->clearCharacters();
        talk->runScript();
        ASSERT_EQ(talk->portraits.size(), 1u) << c.field;
        EXPECT_EQ(static_cast<int>(talk->portraits[0]->x), c.x) << c.field;
        EXPECT_EQ(talk->portraits[0]->getName(), "Sayuri");
    }
}

TEST_F(TalkTest, APortraitLineSetsTheSpeakerAndChangesOrAddsPortraits) {
    script("t", {"＠ヒカリ", "＠ヒカリ、左、笑う", "＠ヒカリ、怒る", "＠サユリ、右、普通、0.5", "text"});
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->speaker, 0);  // サユリ spoke last
    ASSERT_EQ(talk->portraits.size(), 2u);
    CCutin& hikari = *talk->portraits[0];
    EXPECT_EQ(hikari.charaId, 5);
    EXPECT_EQ(hikari.getExpression(), 2);
    EXPECT_EQ(hikari.expression, 3);  // expression 2 of character 5 is slot 3
    EXPECT_EQ(hikari.changeCountdown, 1);
    EXPECT_EQ(hikari.pendingExpression, 5);
    EXPECT_FLOAT_EQ(talk->portraits[1]->getExtend(), 0.5f);
}

TEST_F(TalkTest, RemovingAnAbsentCharacterOnlyLogs) {
    script("t", {"＠サユリ、左、普通", "＠ヒカリ、消去、to3,10,", "text"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    const std::string log = endLog();
    EXPECT_NE(log.find("[Error]\t会話スクリプト解析エラー 削除できないキャラ Hikari"), std::string::npos) << log;
    ASSERT_EQ(talk->portraits.size(), 1u);
    EXPECT_TRUE(talk->portraits[0]->queue.empty());
    EXPECT_EQ(talk->portraits[0]->changeCountdown, 0);
}

TEST_F(TalkTest, AnUnknownNameLeavesThePortraitAtItsPositionAlone) {
    script("t", {"＠サユリ、左、普通", "＠サユリイ、左、笑う", "＠ダレカ、中央", "text"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    const std::string log = endLog();
    EXPECT_NE(log.find("会話スクリプト解析エラー 存在しないキャラ サユリイ"), std::string::npos) << log;
    ASSERT_EQ(talk->portraits.size(), 1u);
    EXPECT_EQ(talk->portraits[0]->getName(), "Sayuri");
    EXPECT_EQ(talk->portraits[0]->changeCountdown, 0);
}

TEST_F(TalkTest, ASlideQueuesAnXTweenAndAChangeWithoutExpressionPassesMinusOne) {
    script("t", {"＠サユリ、左、普通", "＠サユリ、to6,20,OutCubic", "＠サユリ、右、0.8", "x"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    endLog();
    ASSERT_EQ(talk->portraits.size(), 1u);
    CCutin& sayuri = *talk->portraits[0];
    // "to" without x or expression: only the speaker is set, nothing slides.
    EXPECT_TRUE(sayuri.queue.empty());
    EXPECT_EQ(sayuri.pendingExpression, -1);
    EXPECT_EQ(sayuri.pendingX, 960);
}

TEST_F(TalkTest, ThePortraitSlideMovesX) {
    script("t", {"＠サユリ、左、普通、to6,20,OutCubic", "x"});
    talk->start("t", "");
    talk->runScript();
    ASSERT_EQ(talk->portraits.size(), 1u);
    ASSERT_EQ(talk->portraits[0]->queue.size(), 1u);
    EXPECT_FLOAT_EQ(talk->portraits[0]->queue[0].end.x, 960.0f);
    EXPECT_EQ(talk->portraits[0]->queue[0].frames, 20);
}
