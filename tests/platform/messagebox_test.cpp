#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/os.h"
#include "platform/testing_files.h"
#include "scoped_env.h"

namespace {

using platform::Answer;
using platform::Buttons;

// Boxes of a program that is not headless, on a video driver without a
// display; the options are put back after each test.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::testing::ClearMessageBoxLog();
        saved_ = platform::CurrentPlatformOptions();
        platform::PlatformOptions windowed = saved_;
        windowed.headless = false;
        platform::ConfigurePlatform(windowed);
    }
    void TearDown() override { platform::ConfigurePlatform(saved_); }

    platform::PlatformOptions saved_;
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

using platformtest::ScopedEnv;

// A display is named but nothing answers there: the box cannot be shown, so
// its text goes to standard error and the answer is the one a box without a
// display takes.
TEST_F(MessageBoxes, ADisplayThatDoesNotAnswerFallsBackToTheTextOnStandardError) {
    std::vector<Answer> answers;
    std::string err;
    {
        ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        ScopedEnv display("DISPLAY", ":31999");
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        platform::testing::QueueMessageBoxAnswer(Answer::Retry);
        ::testing::internal::CaptureStderr();
        answers.push_back(platform::ShowMessageBox("a.psl", "FOPEN_ERROR", Buttons::RetryCancel));
        answers.push_back(platform::ShowMessageBox("a.psl", "FOPEN_ERROR", Buttons::RetryCancel));
        answers.push_back(platform::ShowMessageBox("\x83\x5C", "Error", Buttons::Ok));
        err = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(answers, (std::vector<Answer>{Answer::Retry, Answer::Cancel, Answer::Ok}));
    EXPECT_NE(err.find("[FOPEN_ERROR] a.psl\n[FOPEN_ERROR] a.psl\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[Error] \xE3\x82\xBD\n"), std::string::npos) << err;  // shown as UTF-8
    const auto log = platform::testing::MessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].text, "\x83\x5C");  // logged as given
    EXPECT_EQ(log[1].answer, Answer::Cancel);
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
