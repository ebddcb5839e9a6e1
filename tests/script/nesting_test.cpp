// Nested runs and value walks stop while the thread still has stack left.

#include "script/nesting.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>

namespace PSL {
namespace {

// Goes one frame of about 4 KiB deeper for as long as stackHasRoom says so,
// and gives how deep it went.
int deepestWithRoom(int depth) {
    if (!stackHasRoom()) return depth;
    volatile char frame[4096];
    std::memset(const_cast<char*>(frame), depth & 0xff, sizeof frame);
    const int deepest = deepestWithRoom(depth + 1);
    return deepest + (frame[depth % sizeof frame] == char(depth & 0xff) ? 0 : 1);
}

void* measure(void* depth) {
    *static_cast<int*>(depth) = deepestWithRoom(0);
    return nullptr;
}

// On a thread of 1 MiB, a quarter of it is kept: the walk stops after
// about 3/4 MiB of frames, long before the stack runs out.
TEST(Nesting, StopsWithAQuarterOfASmallStackLeft) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    int depth = -1;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, measure, &depth), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_GT(depth, 100);  // 3/4 MiB is room for some 190 frames of 4 KiB
    EXPECT_LT(depth, 200);
}

}  // namespace
}  // namespace PSL
