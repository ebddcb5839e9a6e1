/*
 * Checks conversions between seconds, durations and calendar fields in both directions, and that
 * the current date follows the kit's clock. The argument type selects the meaning: a 64-bit
 * integer is seconds since 1970, a float is a duration in milliseconds.
 */
#include "engine/date.h"

#include <gtest/gtest.h>

#include "engine/model.h"
#include "platform/testing_gfx.h"

namespace {

// Starts from the epoch and overwrites the fields, so toSeconds can only be right if it computes
// from the fields.
Zorel::Date at(int year, int month, int day, int hour, int minute, int second) {
    Zorel::Date d(int64_t(0));
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    return d;
}

TEST(DateTest, ToSecondsReadsTheFieldsAsUniversalTime) {
    EXPECT_EQ(at(1970, 1, 1, 0, 0, 0).toSeconds(), 0);
    EXPECT_EQ(at(2000, 3, 1, 0, 0, 0).toSeconds(), 951868800);
    EXPECT_EQ(at(2020, 2, 29, 12, 0, 0).toSeconds(), 1582977600);
    // Past 2038 the 32-bit result wraps instead of overflowing.
    EXPECT_EQ(at(2040, 1, 1, 0, 0, 0).toSeconds(), int32_t(uint32_t(2208988800u)));
    EXPECT_EQ(at(1969, 12, 31, 23, 59, 59).toSeconds(), -1);
}

TEST(DateTest, BreakdownsOfSecondsAndDurations) {
    Zorel::Date epoch(int64_t(0));
    EXPECT_EQ(epoch.year, 1970);
    EXPECT_EQ(epoch.month, 1);
    EXPECT_EQ(epoch.day, 1);
    EXPECT_EQ(epoch.hour + epoch.minute + epoch.second, 0);
    Zorel::Date leap(int64_t(1582977600));
    EXPECT_EQ(leap.month * 100 + leap.day, 229);
    EXPECT_EQ(leap.toSeconds(), 1582977600);

    // 3723004 ms is 3600000 + 120000 + 3000 + 4. A float holds whole numbers exactly up to 2^24,
    // so the last 4 ms survive.
    Zorel::Date span(3723004.0f);
    EXPECT_EQ(span.hour, 1);
    EXPECT_EQ(span.minute, 2);
    EXPECT_EQ(span.second, 3);
    EXPECT_EQ(span.millisecond, 4);
}

TEST(DateTest, NowComesFromTheKitClock) {
    platform::testing::SetTimeMs(int64_t(951868800) * 1000 + 61000);
    Zorel::Date now;
    // Real time is put back at once, so later tests do not run on the fixed clock.
    platform::testing::UseRealTime();
    EXPECT_EQ(now.year, 2000);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.minute, 1);
    EXPECT_EQ(now.second, 1);
    EXPECT_EQ(now.millisecond, 0);
    EXPECT_EQ(Zorel::dayNamesShort[3], "Wed");
    EXPECT_EQ(Zorel::monthNamesLong[11], "December");
}

TEST(HolderTest, LightsAndModelsStartEmpty) {
    Zorel::Light lights[3];
    Zorel::Model models[4];
    EXPECT_FALSE(lights[2].handle);
    EXPECT_FALSE(models[0].handle);
}

}  // namespace
