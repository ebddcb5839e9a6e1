#pragma once
// Shared set-up of the tests that draw: a headless kit per test, small
// pictures made on the fly, and pixel checks that say where and what failed.
// Colours are 0xAARRGGBB throughout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "platform/window.h"

namespace testsupport {

class HeadlessKit : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
    }
    void TearDown() override {
        platform::testing::EnableDrawLog(false);
        platform::testing::ClearDrawLog();
        platform::testing::SetSyncLoads(true);
        platform::SetAsyncLoading(0);
        platform::ShutdownKit();
    }

    // A file path unique to the running test.
    static std::string tempPath(const char* name) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("gfx_") + info->test_suite_name() + "_" + info->name() + "_" + name;
    }

    // Writes an opaque picture whose pixels come from fn(x, y) (0xRRGGBB).
    template <class Fn>
    static bool writePicture(const char* path, int w, int h, Fn fn) {
        platform::testing::Image image;
        image.width = w;
        image.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.pixels.push_back(0xFF000000u | fn(x, y));
        return platform::testing::SavePng(image, path);
    }

    // Writes a w x h picture (straight 0xAARRGGBB per pixel from fn) and loads it.
    template <class Fn>
    platform::Handle picture(int w, int h, Fn fn, const char* name = "picture.png") {
        platform::testing::Image image;
        image.width = w;
        image.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.pixels.push_back(premultiply(fn(x, y)));
        std::string path = tempPath(name);
        EXPECT_TRUE(platform::testing::SavePng(image, path.c_str()));
        return platform::LoadGraph(path.c_str());
    }
    platform::Handle solid(int w, int h, uint32_t argb) {
        return picture(w, h, [=](int, int) { return argb; });
    }

    static uint32_t premultiply(uint32_t argb) {
        const uint32_t a = argb >> 24;
        auto c = [&](int shift) { return (((argb >> shift) & 255) * a + 127) / 255; };
        return a << 24 | c(16) << 16 | c(8) << 8 | c(0);
    }

    // Fills the whole current target with an opaque colour.
    static void fill(int r, int g, int b) {
        platform::SetBlendMode(0, 255);
        platform::DrawRect(0, 0, 4096, 4096, platform::GetColor(r, g, b), 1);
        platform::SetBlendMode(17, 255);
    }
};

// One expected pixel of a probe table.
struct Probe {
    int x;
    int y;
    uint32_t colour;
};

inline ::testing::AssertionResult PixelIs(const platform::testing::Image& image, int x, int y, uint32_t expected,
                                          int tolerance = 2) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") outside " << image.width << "x" << image.height;
    const uint32_t actual = image.at(x, y);
    if (platform::testing::PixelNear(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, expected %08X", x, y, actual, expected);
    return ::testing::AssertionFailure() << text;
}

// Checks every probe and reports all that differ, not just the first.
inline ::testing::AssertionResult PixelsAre(const platform::testing::Image& image, std::initializer_list<Probe> probes,
                                            int tolerance = 2) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool failed = false;
    for (const Probe& probe : probes) {
        ::testing::AssertionResult one = PixelIs(image, probe.x, probe.y, probe.colour, tolerance);
        if (one) continue;
        if (!failed) result = ::testing::AssertionFailure();
        failed = true;
        result << "\n  " << one.message();
    }
    return result;
}

}  // namespace testsupport
