/*
 * Starts the platform kit without a window or audible sound for each drawing test and shuts it
 * down afterwards. Tests can write their own pictures and compare pixels of what was drawn.
 */
#pragma once
// Engine drawing tests run on the headless kit.
#include <gtest/gtest.h>

#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"

namespace enginetest {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration has to be in place before InitializeKit; synchronous loading means a
        // picture is ready once its load call returns.
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
    }
    void TearDown() override {
        // Logging and asynchronous loading are reset so that a test's choice does not reach the
        // next one.
        platform::testing::EnableDrawLog(false);
        platform::testing::ClearDrawLog();
        platform::SetAsyncLoading(0);
        platform::ShutdownKit();
    }

    // Writes a picture whose pixels come from fn(x, y) (opaque 0xRRGGBB).
    template <class Fn>
    static bool writePicture(const char* path, int w, int h, Fn fn) {
        platform::testing::Image image;
        image.width = w;
        image.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.pixels.push_back(0xFF000000u | fn(x, y));
        return platform::testing::SavePng(image, path);
    }
};

inline bool PixelIs(const platform::testing::Image& image, int x, int y, uint32_t rgb) {
    // A point outside the picture is a mismatch rather than a read out of bounds.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    return platform::testing::PixelNear(image.at(x, y), 0xFF000000u | rgb, 2);
}

}  // namespace enginetest
