/*
 * Checks the easing curves, both by name through a table and by direct call. A curve takes the
 * elapsed time, the duration, the start value and the end value, in that order. The tests pin the
 * end points, the handling of empty durations, chosen points in between, the shapes of the back
 * and bounce curves, and the lookup of names.
 */
#include "engine/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const curveNames[] = {
    "Linear",    "InQuad",    "OutQuad",    "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",  "InOutQuint", "InSine",
    "OutSine",   "InOutSine", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",    "OutBack",    "InOutBack", "InBounce",  "OutBounce",  "InOutBounce",
};

// One constant table serves all tests here, since looking up a curve does not change it.
const Zorel::EasingTable table;

TEST(EasingTest, EveryCurveStartsAtStartAndEndsAtEnd) {
    for (const char* name : curveNames) {
        Zorel::EaseFunction curve = table[name];
        for (float d : {1.0f, 30.0f, 45.0f}) {
            EXPECT_NEAR(curve(0.0f, d, 10.0f, 20.0f), 10.0f, 1e-4f) << name << " d=" << d;
            EXPECT_NEAR(curve(d, d, 10.0f, 20.0f), 20.0f, 1e-4f) << name << " d=" << d;
            // A falling range must work as well as a rising one.
            EXPECT_NEAR(curve(d, d, 5.0f, -5.0f), -5.0f, 1e-4f) << name << " d=" << d;
        }
    }
}

TEST(EasingTest, AnEmptyDurationGivesTheEndValue) {
    // With nothing to divide by, the result must be exactly the end value, whatever the time is,
    // so this compares without a tolerance.
    for (const char* name : curveNames) {
        Zorel::EaseFunction curve = table[name];
        for (float d : {0.0f, -1.0f})
            for (float t : {0.0f, 1.0f, -1.0f}) EXPECT_EQ(curve(t, d, 3.0f, 8.0f), 8.0f) << name;
    }
}

TEST(EasingTest, CurvesBetweenTheirEnds) {
    struct Case {
        const char* name;
        float t;
        float expected;
    } cases[] = {
        // d = 30, start 0, end 100.
        {"Linear", 15, 50},
        {"InQuad", 15, 25},
        {"OutQuad", 15, 75},
        {"InOutQuad", 15, 50},
        {"InOutQuad", 7.5f, 12.5f},
        {"InCubic", 15, 12.5f},
        {"OutCubic", 15, 87.5f},
        {"InOutCubic", 7.5f, 6.25f},
        {"InOutCubic", 22.5f, 93.75f},
        {"InQuart", 15, 6.25f},
        {"OutQuart", 15, 93.75f},
        {"InOutQuart", 22.5f, 96.875f},
        {"InQuint", 15, 3.125f},
        {"OutQuint", 15, 96.875f},
        {"InOutQuint", 22.5f, 98.4375f},
        {"InSine", 15, 29.28932f},
        {"OutSine", 15, 70.71068f},
        {"InOutSine", 15, 50},
        {"InExpo", 15, 3.125f},
        {"OutExpo", 15, 96.875f},
        {"InOutExpo", 15, 50},
        {"InOutExpo", 7.5f, 1.5625f},
        {"InCirc", 15, 13.39746f},
        {"OutCirc", 15, 86.60254f},
        {"InOutCirc", 7.5f, 6.69873f},
        {"InBack", 15, 0},
        {"OutBack", 15, 100},
        {"InOutBack", 7.5f, -3.28125f},
        {"OutBounce", 15, 76.5625f},
        {"InBounce", 15, 23.4375f},
        {"InOutBounce", 7.5f, 11.71875f},
        {"InOutBounce", 22.5f, 88.28125f},
    };
    // Expected values follow from x = t / d. OutBounce at x = 0.5 gives 76.5625, so InBounce
    // mirrors it to 100 - 76.5625 = 23.4375, and InOutBounce at a quarter of the time gives half
    // of that, 11.71875. InOutBack does not follow this halving: InBack is 0 at the middle, yet
    // InOutBack is -3.28125 at a quarter.
    for (const Case& c : cases) EXPECT_NEAR(table[c.name](c.t, 30, 0, 100), c.expected, 1e-3f) << c.name;
}

TEST(EasingTest, InOutQuadSwitchesBranchExactlyAtTheMiddle) {
    // At x = 1 both branches meet at start + h.
    EXPECT_FLOAT_EQ(Zorel::easeInOutQuad(10, 20, 4, 8), 6.0f);
    // Just before the middle the first branch must still be below the meeting point; a jump there
    // would show as a visible jerk.
    EXPECT_LT(Zorel::easeInOutQuad(9.99f, 20, 4, 8), 6.0f);
}

TEST(EasingTest, BackCurvesOvershoot) {
    float lowest = 0;
    float highest = 0;
    for (int t = 0; t <= 30; ++t) {
        // Whole steps of t are enough, because t = 10 of 30 hits the lowest point at x = 1/3
        // exactly.
        lowest = std::min(lowest, Zorel::easeInBack(static_cast<float>(t), 30, 0, 100));
        highest = std::max(highest, Zorel::easeOutBack(static_cast<float>(t), 30, 0, 100));
    }
    // The value fits x * x * (2x - 1): 1/9 times -1/3 is -1/27 of the range.
    EXPECT_NEAR(Zorel::easeInBack(10, 30, 0, 100), -100.0f / 27, 1e-3f);  // the dip at x = 1/3
    EXPECT_NEAR(lowest, -100.0f / 27, 1e-3f);
    EXPECT_GT(highest, 100.0f);
}

TEST(EasingTest, BounceArcsTouchTheEnd) {
    // A duration of 11 puts the contacts on whole times: the arcs end at 4/11, 8/11 and 10/11.
    // Halfway between them, at 6, 9 and 10.5, the curve dips to 75, 93.75 and 98.4375, each gap to
    // 100 being a quarter of the one before.
    EXPECT_NEAR(Zorel::easeOutBounce(4, 11, 0, 100), 100, 1e-3f);
    EXPECT_NEAR(Zorel::easeOutBounce(8, 11, 0, 100), 100, 1e-3f);
    EXPECT_NEAR(Zorel::easeOutBounce(10, 11, 0, 100), 100, 1e-3f);
    EXPECT_NEAR(Zorel::easeOutBounce(6, 11, 0, 100), 75, 1e-3f);
    EXPECT_NEAR(Zorel::easeOutBounce(9, 11, 0, 100), 93.75f, 1e-3f);
    EXPECT_NEAR(Zorel::easeOutBounce(10.5f, 11, 0, 100), 98.4375f, 1e-3f);
    EXPECT_FLOAT_EQ(Zorel::easeInBounce(0, 7, 10, 20), 10);
    EXPECT_FLOAT_EQ(Zorel::easeInBounce(7, 7, 10, 20), 20);
}

TEST(EasingTest, TableFindsCurvesByExactName) {
    // These compare function addresses, so a different curve that happened to give equal numbers
    // would not pass.
    EXPECT_EQ(table[""], table["Linear"]);
    EXPECT_EQ(table["Linear"], &Zorel::easeLinear);
    EXPECT_EQ(table["OutCubic"], &Zorel::easeOutCubic);
    EXPECT_EQ(table["InOutBounce"], &Zorel::easeInOutBounce);
    // Unknown names, other cases included, are linear rather than an empty curve.
    EXPECT_EQ(table["outcubic"], &Zorel::easeLinear);
    EXPECT_EQ(table["Nothing"], &Zorel::easeLinear);
}

TEST(EasingTest, Pow2IsTwoToThePower) {
    EXPECT_FLOAT_EQ(pow2f(3), 8);
    EXPECT_FLOAT_EQ(pow2f(-1), 0.5f);
}

}  // namespace
