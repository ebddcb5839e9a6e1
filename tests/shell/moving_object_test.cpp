/*
 * Checks how queued moves carry an object's position, alpha and extend from value to value, and
 * how decimal text becomes a float. The table test gives each case a fresh object, lets it queue
 * moves as channel lists or as text, steps the object frame by frame, then compares its values and
 * the segments left. Separate tests cover alpha at the int limits, an empty queue and number
 * parsing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "engine/easing.h"
#include "shell/moving_object.h"

#include <climits>

namespace {

using Setup = std::function<void(CMovingObject&)>;

struct TweenCase {
    const char* name;
    Setup setup;
    // Counts only the steps the test loop runs after setup; a setup may step or finish the object
    // itself, as the finish case does with 0 here.
    int steps;
    MoveValues expected;
    size_t queued;  // segments left after the steps
};

// The object starts at x 10, y 20, extend 1 and alpha 255.
CMovingObject startingObject() {
    CMovingObject object;
    // With 0 frames the values are set at once and nothing is queued, so a case's queue count
    // holds only its own segments.
    object.addMove(0, nullptr,
                   {{MoveChannel::X, 10}, {MoveChannel::Y, 20}, {MoveChannel::Extend, 1}, {MoveChannel::Alpha, 255}});
    return object;
}

// Leaves z at the default of MoveValues, so each case also expects that z was not moved.
MoveValues at(float x, float y, int alpha, float extend = 1) {
    MoveValues v;
    v.x = x;
    v.y = y;
    v.alpha = alpha;
    v.extend = extend;
    return v;
}

TEST(MovingObjectTest, TweenCases) {
    const TweenCase cases[] = {
        {"alpha halfway truncates",
         [](CMovingObject& o) {
             // Without an easing function the move is linear: 255 to 0 over 2 frames gives 127.5
             // after one step, stored as 127.
             o.addMove(2, nullptr, {{MoveChannel::Alpha, 0}});
         },
         1, at(10, 20, 127), 1},
        {"alpha at its end",
         [](CMovingObject& o) {
             o.addMove(2, nullptr, {{MoveChannel::Alpha, 0}});
         },
         2, at(10, 20, 0), 0},
        {"one-frame segment ends on its first step",
         [](CMovingObject& o) {
             o.addMove(1, nullptr, {{MoveChannel::X, 50}});
         },
         1, at(50, 20, 255), 0},
        {"10 + 5 frames: first end after step 10",
         [](CMovingObject& o) {
             o.addMove(10, nullptr, {{MoveChannel::X, 110}});
             o.addMove(5, nullptr, {{MoveChannel::Y, 70}});
         },
         10, at(110, 20, 255), 1},
        {"10 + 5 frames: step 11 starts from the first end",
         [](CMovingObject& o) {
             // The second segment runs x from 110 back to 10 and y from 20 to 70. Its first of 5
             // steps covers a fifth of each: x 110 - 20 = 90, y 20 + 10 = 30.
             o.addMove(10, nullptr, {{MoveChannel::X, 110}});
             o.addMove(5, nullptr, {{MoveChannel::Y, 70}});
         },
         11, at(90, 30, 255), 1},
        // The second segment's x target is the x of the moment it was queued.
        {"10 + 5 frames: done after step 15, x moved back",
         [](CMovingObject& o) {
             o.addMove(10, nullptr, {{MoveChannel::X, 110}});
             o.addMove(5, nullptr, {{MoveChannel::Y, 70}});
         },
         15, at(10, 70, 255), 0},
        {"channel 8 and -1 name nothing",
         [](CMovingObject& o) {
             // Unknown channels are ignored, but the segment still takes its one frame and then
             // leaves the queue.
             o.addMove(1, nullptr, {{static_cast<MoveChannel>(8), 99}, {static_cast<MoveChannel>(-1), 99}});
         },
         1, at(10, 20, 255), 0},
        {"a channel named twice takes the last value",
         [](CMovingObject& o) {
             o.addMove(0, nullptr, {{MoveChannel::X, 1}, {MoveChannel::X, 2}});
         },
         0, at(2, 20, 255), 0},
        {"text names are whole and case-sensitive",
         [](CMovingObject& o) { o.addMoveText("X:99,:99,xx:99,alpha,y:,,", 1, nullptr); }, 1, at(10, 20, 255), 0},
        {"text with spaces and a trailing comma",
         [](CMovingObject& o) { o.addMoveText(" x : 1 0 0 , alpha:0 , extend:2.5,", 4, nullptr); }, 4,
         at(100, 20, 0, 2.5f), 0},
        {"text with 0 frames sets x, y, z only",
         [](CMovingObject& o) { o.addMoveText("x:-1.5e2,alpha:0,extend:3", 0, nullptr); }, 0, at(-150, 20, 255), 0},
        {"empty text pauses: still queued after 19 steps", [](CMovingObject& o) { o.addMoveText("", 20, nullptr); }, 19,
         at(10, 20, 255), 1},
        {"empty text pauses: gone after 20 steps", [](CMovingObject& o) { o.addMoveText("", 20, nullptr); }, 20,
         at(10, 20, 255), 0},
        {"finish jumps to the third segment's end",
         [](CMovingObject& o) {
             // Each segment holds targets for the channels it does not name, taken when it was
             // queued. The third therefore ends at x 10 and y 20, and neither x 1 nor y 2 survives
             // the jump.
             o.addMove(10, nullptr, {{MoveChannel::X, 1}});
             o.addMove(10, nullptr, {{MoveChannel::Y, 2}});
             o.addMove(10, Zorel::easeOutCubic, {{MoveChannel::Alpha, 3}});
             o.step();
             o.finish();
         },
         0, at(10, 20, 3), 0},
        {"negative frames set the values at once",
         [](CMovingObject& o) {
             // A channel list sets alpha at once too, while the text form in the next case leaves
             // alpha at 255.
             o.addMove(-5, nullptr, {{MoveChannel::X, 40}, {MoveChannel::Alpha, 9}});
         },
         0, at(40, 20, 9), 0},
        {"negative frames in a text set x, y, z at once",
         [](CMovingObject& o) { o.addMoveText("y:7,alpha:9", -1, nullptr); }, 0, at(10, 7, 255), 0},
        // A 0-frame move during a running segment lasts until the next step.
        {"set values are overwritten by the running segment",
         [](CMovingObject& o) {
             // The step computes x from the segment's own start, 10 + 40 / 4 = 20. Starting from
             // the 1000 set in between would give 762.5.
             o.addMove(4, nullptr, {{MoveChannel::X, 50}});
             o.addMove(0, nullptr, {{MoveChannel::X, 1000}});
         },
         1, at(20, 20, 255), 1},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMovingObject object = startingObject();
        c.setup(object);
        // Steps run after the whole setup, so moves queued together are all waiting before the
        // first frame.
        for (int i = 0; i < c.steps; ++i) object.step();
        EXPECT_FLOAT_EQ(object.x, c.expected.x);
        EXPECT_FLOAT_EQ(object.y, c.expected.y);
        EXPECT_FLOAT_EQ(object.z, c.expected.z);
        EXPECT_FLOAT_EQ(object.extend, c.expected.extend);
        EXPECT_EQ(object.alpha, c.expected.alpha);
        // Tells a finished segment from one that merely shows its end values: a segment must leave
        // the queue on its last step, not one step later.
        EXPECT_EQ(object.queue.size(), c.queued);
        EXPECT_FLOAT_EQ(object.getExtend(), object.extend);
    }
}

// Alpha is an int: a target at the end of the int range is a float of 2^31
// on the way, which must stop at the range's end instead of wrapping.
TEST(MovingObjectTest, AlphaBeyondTheIntRangeStopsAtItsEnd) {
    // The 300 case shows that alpha is not held to 0..255; only the int range limits it.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"alpha:2147483647", INT_MAX},
        {"alpha:-2147483648", INT_MIN},
        {"alpha:300", 300},
    };
    for (const auto& c : cases) {
        CMovingObject object = startingObject();
        object.alpha = 0;  // from 0 the curve's last value is the target's float exactly
        object.addMoveText(c.text, 3, nullptr);
        for (int i = 0; i < 3; ++i) object.step();
        EXPECT_EQ(object.alpha, c.expected) << c.text;
    }
    CMovingObject object = startingObject();
    // Here the target is far outside the int range, not just rounded up to 2^31. Converting such a
    // float to int without a limit is undefined in C++.
    object.addMove(1, nullptr, {{MoveChannel::Alpha, 1e30f}});
    object.step();
    EXPECT_EQ(object.alpha, INT_MAX);
}

// Callers may step or finish an idle object every frame, so neither call may need a queued
// segment.
TEST(MovingObjectTest, StepAndFinishOnAnEmptyQueueChangeNothing) {
    CMovingObject object = startingObject();
    object.step();
    object.finish();
    EXPECT_FLOAT_EQ(object.x, 10);
    EXPECT_EQ(object.alpha, 255);
}

// Reading stops at the first character that does not fit, keeping what came before: "7e+" gives 7
// and "1,5" gives 1. Unlike strtof, hexadecimal and "inf" are not accepted, so "0x10" gives 0.
TEST(MovingObjectTest, DecimalNumbersAreReadAlike) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"12.5", 12.5f}, {"  -3", -3.0f}, {"+.5", 0.5f}, {"1e3", 1000.0f},    {"2.5E-1", 0.25f}, {"7e", 7.0f},
        {"7e+", 7.0f},   {"4px", 4.0f},   {"abc", 0.0f}, {"", 0.0f},          {"-", 0.0f},       {".", 0.0f},
        {"0x10", 0.0f},  {"inf", 0.0f},   {"1,5", 1.0f}, {"1e99", HUGE_VALF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(Zorel::parseDecimal(c.text), c.value);
    }
    // Beyond what a float or even a double holds.
    const std::string zeros(400, '0');
    // EXPECT_EQ demands exactly zero; EXPECT_FLOAT_EQ would let the smallest nonzero floats pass
    // as well.
    EXPECT_EQ(Zorel::parseDecimal(("0." + zeros + "1").c_str()), 0.0f);
    EXPECT_EQ(Zorel::parseDecimal(("-1" + zeros).c_str()), -HUGE_VALF);
    // This exponent does not fit a 32-bit int, so it must not wrap round while its digits are
    // collected.
    EXPECT_EQ(Zorel::parseDecimal("1e-99999999999"), 0.0f);
    EXPECT_EQ(Zorel::parseDecimal(("0.0" + zeros + "1e-10").c_str()), 0.0f);
    EXPECT_EQ(Zorel::parseDecimal(("0.0" + zeros + "1e500").c_str()), HUGE_VALF);
    // The digits alone are 1e-402, too small for a double, and 1e400 is too large for one. Only
    // combining both exponents before scaling gives 1e-2.
    EXPECT_FLOAT_EQ(Zorel::parseDecimal(("0.0" + zeros + "1e400").c_str()), 0.01f);
    EXPECT_EQ(Zorel::parseDecimal(("0.0" + zeros + "1e999").c_str()), HUGE_VALF);
    // Below the smallest normal float, about 1.2e-38, a value must still come out as a subnormal
    // instead of zero.
    EXPECT_FLOAT_EQ(Zorel::parseDecimal("1e-40"), 1e-40f);
}

}  // namespace
