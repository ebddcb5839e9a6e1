// Talk scripts: loading, labels, the line interpreter, portrait lines and
// the pause points of a message.
#include <fstream>

#include "story/talk_fixture.h"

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

TEST_F(TalkTest, LabelsKeepTheFirstOfTwoAndAMissingStartLabelStartsAtLineOne) {
    script("t", {"*a", "first", "*a", "second", "*b"});
    beginLog();
    talk->loadScript("t");
    std::string log = endLog();
    EXPECT_NE(log.find("[Warn]\t同じ名前のラベルが存在 *a 2"), std::string::npos) << log;
    EXPECT_EQ(talk->labels.at("*a"), 0);
    EXPECT_EQ(talk->labels.at("*b"), 4);

    beginLog();
    talk->start("t", "*x");
    log = endLog();
    EXPECT_NE(log.find("[Error]\t存在しないラベル*x"), std::string::npos) << log;
    EXPECT_EQ(talk->currentLine, 1);
    EXPECT_EQ(talk->labels.at("*x"), 0);

    talk->start("t", "*b");
    EXPECT_EQ(talk->currentLine, 5);
}

TEST_F(TalkTest, AMissingScriptPlaysTheFirstScenarioSilently) {
    script("s1_1before", {"opening"});
    beginLog();
    talk->start("no_such_script", "");
    EXPECT_EQ(endLog().find("[Error]"), std::string::npos);
    EXPECT_EQ(talk->scriptName, "s1_1before");
    talk->runScript();
    EXPECT_EQ(talk->message, "opening");
}

TEST_F(TalkTest, ScriptsSplitOnlyAtCarriageReturnLineFeed) {
    std::ofstream("data/scenario/t.txt", std::ios::binary) << "a\nb\r\nc\r\n\r\nd";
    talk->start("t", "");
    ASSERT_EQ(talk->lines.size(), 4u);
    EXPECT_EQ(talk->lines[0], "a\nb");
    EXPECT_EQ(talk->lines[2], "");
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
}

TEST_F(TalkTest, ItemObtainedLinesConsumeTheLineAfterThem) {
    script("t", {"＠？お金", "not read", "after"});
    services.vars[100] = 500;
    talk->start("t", "");
    talk->runScript();
    EXPECT_EQ(talk->message, "　\n　　500円を入手！");
    EXPECT_TRUE(talk->systemMessageShown);
    EXPECT_EQ(talk->speaker, 69);
    EXPECT_EQ(talk->currentLine, 2);
    talk->runScript();
    EXPECT_EQ(talk->message, "after");
}

TEST_F(TalkTest, VariableCommandsOutsideTheTableAreIgnoredWithAnError) {
    script("t", {"＠変数、5,7", "＠変数、1024,1", "＠変数、-1,1", "＠変数で終了、2000", "＠潜在、900", "text"});
    beginLog();
    talk->start("t", "");
    talk->runScript();
    const std::string log = endLog();
    EXPECT_EQ(services.vars[5], 7);
    EXPECT_EQ(talk->message, "text");
    EXPECT_EQ(talk->closeCountdown, 0);
    size_t errors = 0;
    for (size_t at = log.find("[Error]"); at != std::string::npos; at = log.find("[Error]", at + 1)) ++errors;
    EXPECT_EQ(errors, 4u) << log;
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
