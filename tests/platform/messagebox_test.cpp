#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/os.h"
#include "platform/testing_files.h"

namespace {

using platform::Answer;
using platform::Buttons;

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::testing::ClearMessageBoxLog();
    }
};

TEST_F(MessageBoxes, WithoutADisplayRetryCancelTakesTheQueueThenCancel) {
    platform::testing::QueueMessageBoxAnswer(Answer::Retry);
    EXPECT_EQ(platform::ShowMessageBox("error", "Error", Buttons::Ok), Answer::Ok);  // leaves the queue
    EXPECT_EQ(platform::ShowMessageBox("a.psl", "FOPEN_ERROR", Buttons::RetryCancel), Answer::Retry);
    EXPECT_EQ(platform::ShowMessageBox("a.psl", "FOPEN_ERROR", Buttons::RetryCancel), Answer::Cancel);
    const auto log = platform::testing::MessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].caption, "FOPEN_ERROR");
    EXPECT_EQ(log[1].buttons, Buttons::RetryCancel);
    EXPECT_EQ(log[2].answer, Answer::Cancel);
}

TEST_F(MessageBoxes, TextsAreLoggedAsGivenEvenWhenTheyDoNotConvert) {
    const char* caption = "\x92\x76\x96\xBD\x93\x49\x82\xC8\x83\x47\x83\x89\x81\x5B";  // "致命的なエラー"
    const char* text = "bad \x81 byte";
    EXPECT_EQ(platform::ShowMessageBox(text, caption, Buttons::Ok), Answer::Ok);
    EXPECT_EQ(platform::ShowMessageBox(nullptr, nullptr, Buttons::Ok), Answer::Ok);
    const auto log = platform::testing::MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].caption, caption);
    EXPECT_EQ(log[0].text, text);
    EXPECT_EQ(log[1].text, "");
}

}  // namespace

namespace {

std::string consoleOutput(bool utf8, const char* text) {
    platform::PlatformOptions options = platform::CurrentPlatformOptions();
    const platform::PlatformOptions saved = options;
    options.consoleUtf8 = utf8;
    platform::ConfigurePlatform(options);
    ::testing::internal::CaptureStdout();
    platform::ConsoleWrite(text);
    std::fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    platform::ConfigurePlatform(saved);
    return out;
}

// The log and the scripts write Shift-JIS; a terminal reads UTF-8 when the
// program asks for it, and a broken byte never loses the line.
TEST(Console, WritesShiftJisAsItIsOrAsUtf8) {
    const char* sjis = "[Info]\t\x97\x4C\x8C\xF8\n";  // 有効
    EXPECT_EQ(consoleOutput(false, sjis), sjis);
    EXPECT_EQ(consoleOutput(true, sjis), "[Info]\t\xE6\x9C\x89\xE5\x8A\xB9\n");
    EXPECT_EQ(consoleOutput(true, "ab\x81\n"), "ab\x81\n");
}

}  // namespace
