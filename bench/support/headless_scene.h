#pragma once
// Shared set-up of the benches that draw on whatever GL the machine gives
// (headless: Mesa's software rasteriser): a scratch game folder that is the
// working folder while the kit runs, plain pictures written on the fly, the
// test font with a set of text styles, and a wait for the GPU after a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <sstream>
#include <string>

#include "engine/font.h"
#include "engine/text_style.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"

namespace benchsupport {

// Writes a picture whose pixels come from fn(x, y) as 0xAARRGGBB; the folders
// on its path are made.
template <class Fn>
void writePicture(const std::string& path, int w, int h, Fn fn) {
    platform::testing::Image image;
    image.width = w;
    image.height = h;
    image.pixels.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.pixels.push_back(fn(x, y));
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    platform::testing::SavePng(image, path.c_str());
}

// An opaque picture of one colour (0xRRGGBB).
inline void writeSolid(const std::string& path, int w, int h, uint32_t rgb) {
    writePicture(path, w, h, [rgb](int, int) { return 0xFF000000u | rgb; });
}

// The three pictures of the sub-window frame, for benches that open windows.
inline void writeSubWindowPictures() {
    writeSolid("data/system/subwindow.png", 96, 96, 0x182848);
    writeSolid("data/system/subwindowback.png", 64, 32, 0x304860);
    writeSolid("data/system2/subwindowback2.png", 128, 64, 0x304860);
}

// Copies the test font into data/font, loads it as "gothic" with its half-width
// list, and registers each style in white at the given size.
inline void loadTestFont(const std::filesystem::path& fonts, std::span<const char* const> styles, int size) {
    namespace fs = std::filesystem;
    fs::create_directories("data/font");
    for (const fs::directory_entry& entry : fs::directory_iterator(fonts))
        fs::copy_file(entry.path(), "data/font" / entry.path().filename(), fs::copy_options::overwrite_existing);
    loadFont("gothic", 24, 24, false, 24, 32);
    std::ifstream widths("data/font/gothic_han.txt");
    std::stringstream list;
    list << widths.rdbuf();
    setHanFontSeparate("gothic", list.str());
    for (const char* style : styles) registerStyle(style, "gothic", size, 255, 255, 255);
}
inline void loadTestFont(const std::filesystem::path& fonts, std::initializer_list<const char*> styles, int size) {
    loadTestFont(fonts, std::span<const char* const>(styles.begin(), styles.size()), size);
}

// A headless kit over a scratch folder named after the bench and the process.
// A bench's scene derives from it; the derived destructor releases the
// scene's own pictures before this one shuts the kit down.
class HeadlessScene {
public:
    explicit HeadlessScene(const char* name) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        folder = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        platform::InitializeKit();
        probe = platform::CreateRenderGraph(1, 1, 1);
    }
    HeadlessScene(const HeadlessScene&) = delete;
    HeadlessScene& operator=(const HeadlessScene&) = delete;
    ~HeadlessScene() {
        platform::ShutdownKit();
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    // Waits for the GPU: a one-pixel copy read back.
    void finish() {
        platform::CopyDrawTargetToGraph(0, 0, 1, 1, probe);
        benchmark::DoNotOptimize(platform::testing::ReadPixels(probe));
    }

    std::filesystem::path folder;
    platform::Handle probe = -1;
};

}  // namespace benchsupport
