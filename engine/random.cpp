/*
 * Holds the state in four words that seeding fills, step advances and next maps onto a range.
 */
#include "engine/random.h"

#include <ctime>

namespace Zorel {

RandomGen::RandomGen() { seed(static_cast<uint32_t>(static_cast<int64_t>(std::time(nullptr)))); }

void RandomGen::seed(uint32_t seedValue) {
    uint32_t* words[] = {&x, &y, &z, &w};
    uint32_t previous = seedValue;
    for (uint32_t i = 1; i <= 4; ++i) {
        // Adding i keeps seed 0 from yielding four zero words, a state xorshift never leaves.
        previous = 1812433253u * (previous ^ (previous >> 30)) + i;
        *words[i - 1] = previous;
    }
}

uint32_t RandomGen::step() {
    uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

int RandomGen::next(int a, int b) {
    uint32_t value = step();
    // For a = -2 and b = 3 this is 6.
    uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    if (range != 0) value %= range;
    return static_cast<int>(static_cast<uint32_t>(a) + value);
}

}  // namespace Zorel
