// The zorel program run headless on the test game folder.
#include <filesystem>
#include <fstream>

#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using ShellFixture::runProgram;

class ProgramTest : public ShellTest {
protected:
    // The pixels of a PNG file of the game folder.
    static platform::testing::Image picture(const std::string& path) {
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        EXPECT_EQ(platform::InitializeKit(), 0);
        const platform::Handle image = platform::LoadGraph(path.c_str());
        platform::testing::Image pixels = platform::testing::ReadPixels(image);
        platform::DeleteGraph(image);
        return pixels;
    }
};

// The game's own command line is refused as the game refuses it: no window,
// no message, status 0. Only the program's options, which the game does not
// have, are answered with the usage line.
TEST_F(ProgramTest, ARefusedCommandLineEndsSilentlyWithStatusZero) {
    const fs::path shot = fs::temp_directory_path() / ("zorel-refused-" + std::to_string(getpid()) + ".png");
    for (const char* arguments : {"Window", "'window '", "-window", "window steam", "", "--headless"}) {
        SCOPED_TRACE(arguments);
        std::string errors;
        EXPECT_EQ(runProgram(std::string(arguments) + " --frames 4 --shot '" + shot.string() + "'", &errors), 0);
        EXPECT_EQ(errors, "");
        EXPECT_FALSE(fs::exists(shot));
    }
    EXPECT_FALSE(fs::exists("config.dat"));
    EXPECT_FALSE(fs::exists("ss"));
}

TEST_F(ProgramTest, ABadOptionEndsWithStatusTwoAndOneUsageLine) {
    for (const char* arguments : {"--frames x window", "--bogus window", "window --frames"}) {
        SCOPED_TRACE(arguments);
        std::string errors;
        EXPECT_EQ(runProgram(arguments, &errors), 2);
        EXPECT_EQ(errors.rfind("usage: ", 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    }
    EXPECT_FALSE(fs::exists("config.dat"));
}

TEST_F(ProgramTest, SixteenFramesShowTheLoadingPictureFadingIn) {
    const fs::path shot = fs::temp_directory_path() / ("zorel-shot-" + std::to_string(getpid()) + ".png");
    fs::remove("config.dat");
    ASSERT_EQ(runProgram("--headless --frames 16 --shot '" + shot.string() + "' window"), 0);
    ASSERT_TRUE(fs::exists(shot));
    fs::copy_file(shot, "shot.png", fs::copy_options::overwrite_existing);
    fs::remove(shot);
    const platform::testing::Image image = picture("shot.png");
    ASSERT_EQ(image.width, 1280);
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {700, 300, 0x142864},  // the picture (40, 80, 200) at opacity 128
        {640, 624, 0x4F5E8B},  // the bar's track, white at opacity 64 over it
        {339, 619, 0xFFFFFF},  // the outline
        {940, 628, 0xFFFFFF},  // its right and bottom edges end before x2 and y2
        {941, 629, 0x142864}, {338, 618, 0x142864},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(platform::testing::PixelNear(image.at(p.x, p.y), 0xFF000000u | p.rgb, 3))
            << p.x << "," << p.y << ": " << std::hex << image.at(p.x, p.y);
    }
    // Closed while still loading: the settings were never read, so the game
    // writes none (it would write a fresh environment's zeros).
    EXPECT_FALSE(fs::exists("config.dat"));
}

TEST_F(ProgramTest, ScriptedInputAndPathsFromTheStartFolder) {
    // Run from the folder above the game folder: --data and --shot are taken
    // relative to it, the screenshot key works inside the game folder.
    const fs::path game = ShellFixture::gameFolder();
    const std::string name = game.filename().string();
    std::ofstream("input.txt") << "# the screenshot key, once the folders exist\n40 press P\n";
    const std::string arguments =
        "--headless --frames 41 --input " + name + "/input.txt --data " + name + " --shot " + name + "-last.png window";
    ASSERT_EQ(runProgram(arguments, nullptr, game.parent_path()), 0);
    EXPECT_TRUE(fs::exists("ss/001.png"));
    EXPECT_FALSE(fs::exists("ss/002.png"));
    EXPECT_TRUE(fs::exists(game.parent_path() / (name + "-last.png")));
    fs::remove(game.parent_path() / (name + "-last.png"));
}

TEST_F(ProgramTest, ABadInputFileIsRefusedWithItsLine) {
    std::ofstream("input.txt") << "1 key P down\n2 jump\n";
    std::string errors;
    EXPECT_EQ(runProgram("--headless --frames 2 --input input.txt window", &errors), 2);
    EXPECT_NE(errors.find("line 2: 2 jump"), std::string::npos) << errors;
}

}  // namespace
