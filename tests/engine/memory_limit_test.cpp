// The memory limit the bound-proving tests rely on: the room a body gets does
// not grow with what the process allocated and freed before.
#include "support/memory_limit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

void* volatile kept = nullptr;  // keeps the compiler from leaving allocations out

// Takes `bytes` and touches every page; false when they are not to be had.
bool takes(size_t bytes) {
    void* block = std::malloc(bytes);
    if (!block) return false;
    std::memset(block, 1, bytes);
    kept = block;
    std::free(block);
    return true;
}

TEST(MemoryLimit, BlocksFreedByEarlierWorkAreNoRoom) {
    if (support::sanitizedAllocator) GTEST_SKIP() << "the address-space limit proves nothing under the sanitizer";
    // Done only in the starting run, as earlier tests of the program would:
    // freeing a 24 MiB mapped block makes the allocator take the next 20 MiB
    // from its heap, where it stays as a free block after its release.
    if (!std::getenv(support::memory_limit::runVariable)) {
        ASSERT_TRUE(takes(size_t{24} << 20));
        ASSERT_TRUE(takes(size_t{20} << 20));
    }
    EXPECT_FALSE(support::RunsWithinMemory(8, [] { return takes(size_t{16} << 20); }));
    EXPECT_TRUE(support::RunsWithinMemory(64, [] { return takes(size_t{16} << 20); }));
}

}  // namespace
