/*
 * Checks the random generator's seeding, its xorshift step and the mapping of raw values onto a
 * range. The four state words are public, so tests can set or read them directly, and two
 * generators with equal state can be compared call by call.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(RandomGenTest, SeedFollowsTheRecurrence) {
    Zorel::RandomGen generator(0);
    EXPECT_EQ(generator.x, 1u);
    // With seed 0 the first word is 1, and the second is 1812433253 x 1 + 2 = 1812433255.
    EXPECT_EQ(generator.y, 1812433255u);
    EXPECT_EQ(generator.z, 1900727105u);
    EXPECT_EQ(generator.w, 1208447044u);
}

TEST(RandomGenTest, EqualSeedsGiveEqualSequences) {
    Zorel::RandomGen first(1234), second(99);
    second.seed(1234);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(first.next(0, 1000), second.next(0, 1000));
}

TEST(RandomGenTest, StepIsXorshift128) {
    // One step from a hand-picked state: t = 1 ^ (1 << 11) = 0x801,
    // w = 8 ^ (8 >> 19) ^ 0x801 ^ (0x801 >> 8) = 8 ^ 0 ^ 0x801 ^ 8 = 0x801.
    Zorel::RandomGen generator(0);
    generator.x = 1, generator.y = 2, generator.z = 4, generator.w = 8;
    EXPECT_EQ(generator.step(), 0x801u);
    EXPECT_EQ(generator.x, 2u);
    EXPECT_EQ(generator.y, 4u);
    EXPECT_EQ(generator.z, 8u);
}

TEST(RandomGenTest, NextStaysInsideItsBounds) {
    Zorel::RandomGen generator(42);
    for (int i = 0; i < 2000; ++i) {
        int value = generator.next(0, 255);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 255);
        ASSERT_EQ(generator.next(5, 5), 5);
        int negative = generator.next(-3, 3);
        ASSERT_GE(negative, -3);
        ASSERT_LE(negative, 3);
    }
}

TEST(RandomGenTest, FullRangeDoesNotDivideByZero) {
    Zorel::RandomGen generator(7), copy(7);
    // The count of values, high - low + 1, wraps to 0 in 32 bits for both ranges, so it cannot
    // serve as a divisor; the raw step is added to the low bound instead. The copy advances once
    // per call and stays level.
    EXPECT_EQ(generator.next(0, -1), static_cast<int>(copy.step()));
    EXPECT_EQ(generator.next(INT_MIN, INT_MAX), static_cast<int>(static_cast<uint32_t>(INT_MIN) + copy.step()));
}

}  // namespace
