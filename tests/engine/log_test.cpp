/*
 * Checks the text that the String log methods write to standard output, the message box that
 * errors add, and the switch that silences both. The switch and the box log are shared by the
 * whole process, so tests restore or clear them.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include "platform/testing_files.h"

namespace {

class LogTest : public testing::Test {
protected:
    // One test turns logging off; without this, later tests would capture empty output.
    void TearDown() override { Zorel::logSettings().enabled = true; }

    static std::string captured(void (Zorel::String::*write)() const, const Zorel::String& message) {
        testing::internal::CaptureStdout();
        (message.*write)();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(LogTest, IsOnFromProgramLoad) { EXPECT_TRUE(Zorel::logSettings().enabled); }

TEST_F(LogTest, LinesCarryTheirLevelATabAndTheBytesUnchanged) {
    EXPECT_EQ(captured(&Zorel::String::logInfo, "読み込み"), "[Info]\t読み込み\n");
    EXPECT_EQ(captured(&Zorel::String::logWarn, "w"), "[Warn]\tw\n");
}

TEST_F(LogTest, MessageEndsAtItsFirstNul) {
    // The explicit length of 5 carries the NUL and the letters after it into the message; a plain
    // literal would already end at "ab".
    Zorel::String message(std::string("ab\0cd", 5));
    EXPECT_EQ(captured(&Zorel::String::logInfo, message), "[Info]\tab\n");
}

TEST_F(LogTest, ErrorAlsoShowsABoxCaptionedError) {
    platform::testing::ClearMessageBoxLog();
    EXPECT_EQ(captured(&Zorel::String::logError, "テーブルがありません"), "[Error]\tテーブルがありません\n");
    auto boxes = platform::testing::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "テーブルがありません");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].buttons, platform::Buttons::Ok);
}

TEST_F(LogTest, SwitchedOffWritesNothingAndShowsNoBox) {
    // Boxes from earlier tests would otherwise be counted here.
    platform::testing::ClearMessageBoxLog();
    Zorel::logSettings().enabled = false;
    EXPECT_EQ(captured(&Zorel::String::logInfo, "x"), "");
    EXPECT_EQ(captured(&Zorel::String::logWarn, "x"), "");
    EXPECT_EQ(captured(&Zorel::String::logError, "x"), "");
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
}

}  // namespace
