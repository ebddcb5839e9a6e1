#pragma once
// Zorel::Date: a date and time value (medal stamps, play times).
#include <cstdint>

#include "engine/string.h"

namespace Zorel {

class Date {
public:
    // The local date and time now; millisecond 0.
    Date();
    // The UTC breakdown of seconds since 1970-01-01 00:00:00.
    explicit Date(int64_t seconds);
    // Hours, minutes, seconds and milliseconds of a duration; the date
    // fields carry no meaning.
    explicit Date(float milliseconds);
    virtual ~Date() = default;

    // The fields read as universal time (no time zone), in seconds since
    // 1970, wrapping at 32 bits.
    int toSeconds() const;

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

extern const String dayNamesShort[7];
extern const String dayNamesLong[7];
extern const String monthNamesShort[12];
extern const String monthNamesLong[12];

}  // namespace Zorel
