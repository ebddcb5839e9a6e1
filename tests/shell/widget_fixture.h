#pragma once
// The shared widgets run on the headless kit in a scratch game folder: small
// generated pictures stand in for the game's, the test font draws the text
// styles, sound effects are short WAV files whose playing state the test
// reads, and the fake game services carry the mouse of each frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "engine/fake_game_services.h"
#include "engine/font.h"
#include "engine/sound_tables.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "platform/audio_fixtures.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/kit.h"
#include "platform/sound.h"
#include "platform/testing_gfx.h"
#include "tests/support/build_paths.h"

namespace shelltest {

namespace pt = platform::testing;

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("zorel_widgets_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "data/system");
        std::filesystem::create_directories(folder / "data/system2");
        std::filesystem::create_directories(folder / "data/sound");
        std::filesystem::create_directories(folder / "data/font");
        std::filesystem::current_path(folder);
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
        registerFont();
        loadSounds();
    }
    void TearDown() override {
        Zorel::soundTables().seTable.clear();
        clearTextCache();
        fontRegistry().fonts.clear();
        textStyles().table.clear();
        platform::SetAsyncLoading(0);
        platform::ShutdownKit();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // Writes a picture whose straight 0xAARRGGBB pixels come from fn(x, y);
    // the file holds them premultiplied, as the game's pictures are.
    template <class Fn>
    static void writePicture(const std::string& path, int w, int h, Fn fn) {
        pt::Image image;
        image.width = w;
        image.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t argb = fn(x, y), a = argb >> 24;
                auto c = [&](int shift) { return (((argb >> shift) & 255) * a + 127) / 255; };
                image.pixels.push_back(a << 24 | c(16) << 16 | c(8) << 8 | c(0));
            }
        ASSERT_TRUE(pt::SavePng(image, path.c_str())) << path;
    }
    // Cells of cw x ch laid out nx across, each one opaque colour.
    static void writeCells(const std::string& path, int nx, int ny, int cw, int ch,
                           std::initializer_list<uint32_t> colours) {
        const std::vector<uint32_t> list(colours);
        writePicture(path, nx * cw, ny * ch,
                     [&](int x, int y) { return 0xFF000000u | list[(y / ch * nx + x / cw) % list.size()]; });
    }

    // The sub-window frame: a 3-pixel light border round a dark centre.
    static constexpr uint32_t frameBorder = 0xC8D8F0;
    static constexpr uint32_t frameFill = 0x182848;
    static void writeSubWindowPictures() {
        writePicture("data/system/subwindow.png", 96, 96, [](int x, int y) {
            const bool border = x < 3 || y < 3 || x >= 93 || y >= 93;
            return 0xFF000000u | (border ? frameBorder : frameFill);
        });
        writePicture("data/system/subwindowback.png", 64, 32, [](int, int) { return 0xFF304860u; });
        writePicture("data/system2/subwindowback2.png", 128, 64, [](int, int) { return 0xFF304860u; });
    }
    static void writeScrollPictures() {
        writeCells("data/system/handle.png", 1, 3, 24, 24, {0xE0E0E0, 0xB0B0B0, 0xE0E0E0});
        writeCells("data/system/bar.png", 1, 3, 24, 24, {0x404040, 0x303030, 0x404040});
    }

    static constexpr uint32_t textColour = 0xFFFFFF;
    // What the font script does: the test font under every widget style.
    static void registerFont() {
        for (const auto& entry : std::filesystem::directory_iterator(testsupport::testData() + "/fonts"))
            std::filesystem::copy_file(entry.path(), "data/font" / entry.path().filename());
        loadFont("gothic", 24, 24, false, 24, 32);
        std::ifstream widths("data/font/gothic_han.txt");
        std::stringstream list;
        list << widths.rdbuf();
        setHanFontSeparate("gothic", list.str());
        for (const char* style : {"dialog", "menuTitle", "menuItem", "menuItemSelect", "notice", "noticeTitle"})
            registerStyle(style, "gothic", 24, 255, 255, 255);
        registerStyle("menuItemDisable", "gothic", 24, 128, 128, 128);
    }

    // Sound effects 0..63, each its own short sound.
    static void loadSounds() {
        audio_fixtures::WriteFile("data/sound/se.wav",
                                  audio_fixtures::WavBytes(std::vector<int16_t>(4410, 1000), 1, 44100));
        Zorel::soundTables().seTable.clear();
        for (int i = 0; i < 64; ++i)
            Zorel::soundTables().seTable.emplace_back(platform::LoadSound("data/sound/se.wav"), 44100, 1.0f);
    }
    static bool sePlaying(int n) { return platform::IsSoundPlaying(Zorel::soundTables().seTable[n].kitHandle()) == 1; }
    static void stopSe(int n) { platform::StopSoundHandle(Zorel::soundTables().seTable[n].kitHandle()); }

    // One frame of mouse input: the buttons of the last frame become the
    // previous ones, as the frame loop does.
    void mouse(int x, int y, bool left = false, bool right = false, int wheel = 0) {
        Zorel::InputRecords& in = game.inputRecords;
        in.prevMouseButtons = in.mouseButtons;
        in.mouseButtons = {left, right, false};
        in.mouseX = x;
        in.mouseY = y;
        in.mouseWheel = wheel;
    }

    static void clearScreen() {
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::SetBlendMode(0, 255);
        platform::DrawRect(0, 0, 1280, 720, platform::GetColor(0, 0, 0), 1);
        platform::SetBlendMode(17, 255);
    }
    static pt::Image screen() { return pt::ReadPixels(platform::kBackBuffer); }
    // Saves the screen beside the test program for a look by eye.
    pt::Image snapshot(const std::string& name) const {
        pt::Image image = screen();
        if (pt::SavePng(image, name.c_str()))
            std::filesystem::copy_file(name, previous / name, std::filesystem::copy_options::overwrite_existing);
        return image;
    }

    Zorel::FakeGameServices game;
    std::filesystem::path previous;
    std::filesystem::path folder;
};

inline uint32_t rgb(const pt::Image& image, int x, int y) { return image.at(x, y) & 0xFFFFFF; }

inline ::testing::AssertionResult PixelIs(const pt::Image& image, int x, int y, uint32_t expected, int tolerance = 2) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") outside the picture";
    if (pt::PixelNear(image.at(x, y), 0xFF000000u | expected, tolerance)) return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, expected %06X", x, y, rgb(image, x, y), expected);
    return ::testing::AssertionFailure() << text;
}

}  // namespace shelltest
