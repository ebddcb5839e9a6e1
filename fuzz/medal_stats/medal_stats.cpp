// The game server's medal statistics reply: parsed, then every medal's rate
// text built, as the gallery's medal page shows them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/fuzz.h"
#include "saves/medal_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MedalStatistics statistics = parseMedalStatistics(Zorel::fuzz::textOf(data, size));
    if (statistics.counts.size() > medalReplyLimit) std::abort();
    for (int medal = -1; medal <= int(statistics.counts.size()); ++medal) (void)statistics.rateText(medal);
    return 0;
}
