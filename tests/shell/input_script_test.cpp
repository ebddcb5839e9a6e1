/*
 * Parses short input scripts and checks the input records they produce frame by frame. Each script
 * line gives a frame number, an event and its arguments; parse takes the whole text and apply then
 * fills the record of one frame. Keys, buttons and the mouse position stay until a later line
 * changes them, while a press, a click and a wheel turn last one frame.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/input.h"
#include "shell/input_script.h"

namespace {

using Zorel::InputRecords;
using Zorel::InputScript;

TEST(InputScriptTest, EventsApplyInTheirFramesAndStatesStay) {
    InputScript script;
    std::string error;
    // The lines need not be sorted by frame: the mouse line for frame 2 follows a line for frame
    // 4.
    ASSERT_TRUE(
        script.parse("# comment\n"
                     "2 key F12 down\n"
                     "3 press 25   # P by its code\n"
                     "4 key F12 up\n"
                     "2 mouse 100 200\n"
                     "5 click 640 360\n"
                     "5 wheel -2\n"
                     "6 button right down\n",
                     error))
        << error;
    // Index 0 stays unused so that the index is the frame number. Each frame gets a fresh record,
    // so a key still down in frame 3 comes from the script's memory, not from the record.
    std::vector<InputRecords> frames(7);
    for (int frame = 1; frame <= 6; ++frame) script.apply(frame, frames[static_cast<size_t>(frame)]);
    EXPECT_FALSE(frames[1].keyState[platform::key::F12]);
    EXPECT_TRUE(frames[2].keyState[platform::key::F12]);
    EXPECT_TRUE(frames[3].keyState[platform::key::F12]);
    EXPECT_FALSE(frames[4].keyState[platform::key::F12]);
    EXPECT_TRUE(frames[3].keyState[platform::key::P]);
    EXPECT_FALSE(frames[4].keyState[platform::key::P]);
    EXPECT_EQ(frames[2].mouseX, 100);
    EXPECT_EQ(frames[4].mouseY, 200);
    EXPECT_EQ(frames[5].mouseX, 640);
    EXPECT_TRUE(frames[5].mouseButtons[0]);
    EXPECT_FALSE(frames[6].mouseButtons[0]);
    EXPECT_TRUE(frames[6].mouseButtons[1]);
    EXPECT_EQ(frames[5].mouseWheel, -2);
    EXPECT_EQ(frames[6].mouseWheel, 0);
}

TEST(InputScriptTest, BadLinesAreRefusedWithTheirNumber) {
    // Frames count from 1, key codes end at 255, and the last frame number does not fit an int.
    const char* bad[] = {"x key P down",   "0 key P down",  "1 key P sideways", "1 key NoSuchKey down",
                         "1 key 256 down", "1 press P now", "1 mouse 10",       "1 button up down",
                         "1 wheel many",   "1 dance",       "1 click 1 2 3",    "99999999999 key P down"};
    for (const char* line : bad) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.parse(std::string("1 key A down\n") + line + "\n", error)) << line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(InputScriptTest, KeyNames) {
    EXPECT_EQ(Zorel::keyCodeByName("P"), platform::key::P);
    EXPECT_EQ(Zorel::keyCodeByName("F5"), platform::key::F5);
    EXPECT_EQ(Zorel::keyCodeByName("Left"), platform::key::Left);
    EXPECT_EQ(Zorel::keyCodeByName("88"), 88);
    // Names are matched with their case, and -1 is the answer for an unknown name.
    EXPECT_EQ(Zorel::keyCodeByName("p"), -1);
    EXPECT_EQ(Zorel::keyCodeByName("-1"), -1);
}

// Wheel lines of one frame add up; many large turns stop at the int range
// instead of overflowing.
TEST(InputScriptTest, WheelTurnsOfOneFrameAddUpWithinTheIntRange) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("3 wheel 999999999\n3 wheel 999999999\n3 wheel 999999999\n4 wheel 2\n4 wheel -5\n", error))
        << error;
    InputRecords third;
    script.apply(3, third);
    // The sum is 2999999997, above the int limit of 2147483647.
    EXPECT_EQ(third.mouseWheel, INT_MAX);
    InputRecords fourth;
    script.apply(4, fourth);
    EXPECT_EQ(fourth.mouseWheel, -3);
}

}  // namespace
