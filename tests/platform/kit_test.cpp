/*
 * Starts the kit twice and shuts it down twice, with its options set beforehand, expecting 0 from
 * both starts and an uninitialized kit afterwards.
 */
#include "platform/kit.h"

#include <gtest/gtest.h>

namespace {

TEST(Kit, InitializeAndShutdownAreIdempotent) {
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    EXPECT_EQ(platform::InitializeKit(), 0);
    EXPECT_TRUE(platform::IsKitInitialized());
    EXPECT_EQ(platform::InitializeKit(), 0);
    platform::ShutdownKit();
    platform::ShutdownKit();
    EXPECT_FALSE(platform::IsKitInitialized());
}

}  // namespace
