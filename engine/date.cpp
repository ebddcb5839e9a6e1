/*
 * Fills a date from the local clock, from UTC seconds or from a duration, and turns its fields
 * back into seconds. `toSeconds` applies no time zone, so it reverses the seconds constructor,
 * while a date taken from the clock yields local time counted as if it were UTC.
 */
#include "engine/date.h"

#include <ctime>

#include "platform/time.h"

namespace Zorel {

const String dayNamesShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const String dayNamesLong[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const String monthNamesShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const String monthNamesLong[12] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

Date::Date() {
    platform::DateRecord now;
    platform::GetLocalDateTime(&now);
    year = now.year;
    month = now.month;
    day = now.day;
    hour = now.hour;
    minute = now.min;
    second = now.sec;
}

Date::Date(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    std::tm parts{};
    // If the conversion fails, all fields keep their initial 0.
    if (!gmtime_r(&t, &parts)) return;
    year = parts.tm_year + 1900;
    month = parts.tm_mon + 1;
    day = parts.tm_mday;
    hour = parts.tm_hour;
    minute = parts.tm_min;
    second = parts.tm_sec;
}

Date::Date(float milliseconds) {
    float rest = milliseconds;
    // Each unit is cut off and subtracted before the next: 3,661,500 ms gives 1 hour, 1 minute, 1
    // second and 500 ms.
    hour = static_cast<int>(rest / 3600000.0f);
    rest -= static_cast<float>(hour) * 3600000.0f;
    minute = static_cast<int>(rest / 60000.0f);
    rest -= static_cast<float>(minute) * 60000.0f;
    second = static_cast<int>(rest / 1000.0f);
    rest -= static_cast<float>(second) * 1000.0f;
    millisecond = static_cast<int>(rest);
}

// Days counted from a March-based year, then seconds less the same sum for
// 1970-01-01 (719,591 days = 62,172,662,400 s). Stored stamps hold the
// 32-bit result, so the sum wraps like unsigned 32-bit arithmetic.
int Date::toSeconds() const {
    int y = year, m = month;
    // January and February count as months 13 and 14 of the previous year, which puts the leap day
    // at the year's end.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const int days = 306 * (m + 1) / 10 + y / 400 + 365 * y - y / 100 + day + y / 4;
    uint32_t total = static_cast<uint32_t>(days);
    total = ((total * 24u + static_cast<uint32_t>(hour)) * 60u + static_cast<uint32_t>(minute)) * 60u +
            static_cast<uint32_t>(second);
    // 1970-01-01 sums to 719,591 days, so the subtraction gives 0 even though both sides have
    // wrapped.
    total -= static_cast<uint32_t>(62172662400ULL);
    return static_cast<int>(total);
}

}  // namespace Zorel
