#pragma once
// Shared value types of the platform layer. ASCII only: game code (Shift-JIS
// literals) and the platform (plain UTF-8) both include this.
#include <cstdint>

namespace platform {

using Handle = int;
constexpr Handle kFail = -1;
constexpr Handle kBackBuffer = -2;

struct FloatColor {
    float r = 0, g = 0, b = 0, a = 0;
};

struct DateRecord {
    int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0;
};

struct FindEntry {
    char name[261] = {};
    bool folder = false;  // of a symbolic link: whether it leads to a folder
    bool link = false;    // a symbolic link (size, dates and folder are its target's)
    int64_t size = 0;
    DateRecord created;
    DateRecord written;
    int64_t writtenNanos = 0;  // the last write, nanoseconds since 1970-01-01 UTC
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Mat4 {
    float m[4][4] = {};
};

struct Vertex3D {
    float x = 0, y = 0, z = 0;
    uint32_t argb = 0;
    float u = 0, v = 0;
};

enum class Filter { Mono = 0, Gauss = 1, Downscale = 2, Hsb = 5, Resample = 16 };

}  // namespace platform
