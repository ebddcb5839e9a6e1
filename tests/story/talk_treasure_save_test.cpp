// Two talk rules met on the treasure and the save of the walkthrough: the
// found-treasure messages without their plate row name no speaker, and a save
// made from the screen of "＠セーブ" resumes after that command.
#include <fstream>
#include <string>

#include "database/database.h"
#include "story/talk_fixture.h"

namespace {

// The stand-picture table without the row the treasure messages take their
// plate from (69), for the test's span; the fixture's table after it.
class WithoutPlateRow {
public:
    WithoutPlateRow() {
        std::ofstream("cutin_without_69.csv", std::ios::binary) << "no,base,emo,emoyhosei,name,id,nameno,talky\n"
                                                                   "0,c0_base,c0_emo,0,サユリ,Sayuri,0,40\n";
        gameDatabase().cutin.load("cutin_without_69.csv");
    }
    ~WithoutPlateRow() { gameDatabase().cutin.load("data/db/cutin.csv"); }
    WithoutPlateRow(const WithoutPlateRow&) = delete;
    WithoutPlateRow& operator=(const WithoutPlateRow&) = delete;
};

// The message after Sayuri's line; a missing row would read as her row 0.
TEST_F(TalkTest, TreasureMessagesWithoutTheirPlateRowNameNoSpeaker) {
    ASSERT_EQ(gameDatabase().cutin.get(69, "nameno").toInt(), 69) << "the fixture's row";
    services.vars[100] = 300;
    for (const char* command : {"＠？お金", "＠？アイテム"}) {
        SCOPED_TRACE(command);
        WithoutPlateRow table;
        script("t", {"＠サユリ", "hello", "", command, "", "after"});
        talk->start("t", "");
        talk->runScript();
        ASSERT_EQ(talk->speaker, 0);
        talk->runScript();
        EXPECT_TRUE(talk->systemMessageShown);
        EXPECT_EQ(talk->speaker, -1);
        ASSERT_FALSE(talk->backlog.empty());
        EXPECT_EQ(talk->backlog.back().speaker, -1);
    }
    EXPECT_EQ(gameDatabase().cutin.get(69, "nameno").toInt(), 69) << "the fixture's row again";
}

// The prologue's shape: the choice jumps to a label whose message opens the
// save screen. A save then stores the line after the command, and the talk
// resumed there shows the same message without opening the screen again.
TEST_F(TalkTest, SaveCommandResumesAfterItself) {
    script("t", {"*record", "＠セーブ", "＠サユリ、左、普通", "safe now", "", "next"});
    talk->start("t", "");
    calls.calls.clear();
    talk->runScript();
    ASSERT_EQ(talk->message, "safe now");
    EXPECT_EQ(calls.calls, std::vector<std::string>{"save+load"});
    EXPECT_EQ(talk->messageStartLine, 2);

    talk->start("t", "");
    talk->currentLine = 2;
    calls.calls.clear();
    talk->runScript();
    EXPECT_EQ(talk->message, "safe now");
    EXPECT_EQ(talk->messageStartLine, 2);
    EXPECT_TRUE(calls.calls.empty()) << calls.calls.front();
    talk->runScript();
    EXPECT_EQ(talk->message, "next");
    EXPECT_EQ(talk->messageStartLine, 5) << "other messages start where they begin";
}

}  // namespace
