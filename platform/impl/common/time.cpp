// Millisecond timer and local date, with a clock tests can set.
#include <atomic>
#include <chrono>
#include <ctime>

#include "platform/testing_gfx.h"
#include "platform/time.h"

namespace platform {
namespace {

std::atomic<bool> testClock{false};
std::atomic<int64_t> testNow{0};

DateRecord breakdown(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace

int GetMillisecondTimer() {
    if (testClock) return int(testNow.load());
    // Milliseconds since the first reading, wrapping as a 32-bit count.
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return int(uint32_t(uint64_t(elapsed)));
}

void GetLocalDateTime(DateRecord* record) {
    if (!record) return;
    std::tm t{};
    if (testClock) {
        const time_t seconds = time_t(testNow.load() / 1000);
        gmtime_r(&seconds, &t);
    } else {
        const time_t now = std::time(nullptr);
        localtime_r(&now, &t);
    }
    *record = breakdown(t);
}

namespace testing {

void SetTimeMs(int64_t ms) {
    testNow = ms;
    testClock = true;
}

void AdvanceTime(int64_t ms) {
    testNow += ms;
    testClock = true;
}

void UseRealTime() { testClock = false; }

}  // namespace testing
}  // namespace platform
