#pragma once
// Test hooks of the file layer and the message boxes; used only by tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os.h"

namespace platform::testing {

// Answers for the next message boxes shown without a display, in order.
void QueueMessageBoxAnswer(Answer answer);

struct MessageBoxRecord {
    std::string text;  // Shift-JIS, as passed
    std::string caption;
    Buttons buttons = Buttons::Ok;
    Answer answer = Answer::Ok;
};
// Every box shown since the last clear.
std::vector<MessageBoxRecord> MessageBoxLog();
void ClearMessageBoxLog();  // also drops queued answers

// From now on fs::WriteFileCreateAlways fails once `bytes` bytes of a file
// have been written (as a full disk would), until ClearWriteFailure.
void FailWritesAfter(int64_t bytes);
void ClearWriteFailure();

// Lines written with WriteKitLog since the last clear.
std::vector<std::string> KitLog();
void ClearKitLog();

// Accepts handles again, as the kit's start does. Shutting the kit down
// refuses every handle from then on, so a test that searches folders or loads
// sounds without starting the kit opens them first, whatever ran before it.
void OpenHandles();

}  // namespace platform::testing
