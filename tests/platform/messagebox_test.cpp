#include <cstdlib>

#include <gtest/gtest.h>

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
