#pragma once
// The xorshift-128 random generator. Every source file owns its own instance
// (engine/constants.h); there is no global generator.
#include <cstdint>

namespace Zorel {

class RandomGen {
public:
    // Seeded from the calendar time, as every file's instance is at start.
    RandomGen();
    explicit RandomGen(uint32_t seedValue) { seed(seedValue); }
    virtual ~RandomGen() = default;

    // x, y, z, w = s1..s4 with s(i) = 1812433253 * (s(i-1) ^ (s(i-1) >> 30)) + i.
    void seed(uint32_t seedValue);

    // One xorshift step; the drawn value is the new w.
    uint32_t step();

    // a + (w mod (b - a + 1)) in unsigned arithmetic, for a <= b. The full
    // 32-bit range (b - a + 1 wrapping to 0) gives a + w instead of dividing by 0.
    int next(int a, int b);

    uint32_t x = 0, y = 0, z = 0, w = 0;
};

}  // namespace Zorel
