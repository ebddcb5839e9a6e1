// The game's first run on the demo data, headless, as CI runs it:
//   build/zorel --data build/demo --headless --frames 240 --shot title.png window
// checked by its exit status, its log and the pixels of its screenshots,
// sampled by the colours the demo's pictures are drawn in.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA
    struct Colour {
        int r, g, b;
    };
    Colour at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

Shot readShot(const fs::path& path) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    image.format = PNG_FORMAT_RGBA;
    shot.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, shot.pixels.data(), 0, nullptr)) {
        shot.width = static_cast<int>(image.width);
        shot.height = static_cast<int>(image.height);
    }
    return shot;
}

struct GameRun {
    int status = -1;
    std::string output;  // standard output and error
    Shot shot;
};

// One headless run of the game on the demo data for `frames` frames. A
// build without the game program fails every run instead of leaving the
// tests out.
GameRun runGame(int frames) {
    if (std::string_view(ZOREL_PROGRAM).empty()) {
        GameRun missing;
        missing.output = "this build has no game program (no zorel target), so the first run cannot be checked";
        return missing;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("zorel-first-run-" + std::to_string(getpid()) + "-" + std::to_string(frames));
    fs::create_directories(scratch);
    const fs::path shot = scratch / "title.png", log = scratch / "output.txt";
    std::vector<std::string> args = {ZOREL_PROGRAM,          "--data", ZOREL_DEMO_DIR, "--headless", "--frames",
                                     std::to_string(frames), "--shot", shot.string(),  "window"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    GameRun run;
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    run.shot = readShot(shot);
    fs::remove_all(scratch);
    return run;
}

// A pixel of a picture in `colour` drawn at some opacity over black: the
// same colour scaled by one factor.
bool isFaded(Shot::Colour pixel, Shot::Colour colour) {
    const double factor = static_cast<double>(pixel.b) / colour.b;
    return factor > 0.2 && std::abs(pixel.r - colour.r * factor) < 8 && std::abs(pixel.g - colour.g * factor) < 8;
}

bool isColour(Shot::Colour pixel, Shot::Colour colour) {
    return std::abs(pixel.r - colour.r) < 6 && std::abs(pixel.g - colour.g) < 6 && std::abs(pixel.b - colour.b) < 6;
}

const Shot::Colour loadingColour = {40, 64, 112};
const Shot::Colour backgroundColour = {64, 128, 192};
const Shot::Colour logoColour = {240, 64, 64};
const Shot::Colour heroineColour = {248, 160, 208};

TEST(FirstRun, LoadingSceneShowsItsPicture) {
    const GameRun run = runGame(48);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    ASSERT_EQ(run.shot.height, 720);
    EXPECT_TRUE(isFaded(run.shot.at(640, 360), loadingColour));
    EXPECT_TRUE(isFaded(run.shot.at(100, 680), loadingColour));
}

TEST(FirstRun, ReachesTheTitleWithoutAnErrorInTheLog) {
    const GameRun run = runGame(240);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    ASSERT_EQ(run.shot.height, 720);
    // The frame rate in the bottom-right corner, drawn with the demo's glyph
    // sheets in the style "defaultDisable" (grey 128).
    int grey = 0;
    for (int y = 690; y < 720; ++y)
        for (int x = 1180; x < 1280; ++x) grey += isColour(run.shot.at(x, y), {128, 128, 128});
    EXPECT_GT(grey, 20);
}

// Loading takes at least 64 frames and the logo is full from title frame
// 112, so frame 240 shows the whole title: the background, the logo centred
// on (1000, 220) and the heroine at half scale centred at x = 380.
TEST(FirstRun, TitleShowsBackgroundLogoAndHeroine) {
    const GameRun run = runGame(240);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    EXPECT_TRUE(isColour(run.shot.at(640, 680), backgroundColour));
    EXPECT_TRUE(isColour(run.shot.at(60, 60), backgroundColour));
    EXPECT_TRUE(isColour(run.shot.at(1000, 220), logoColour));
    EXPECT_TRUE(isColour(run.shot.at(1000 - 270, 220), logoColour));
    EXPECT_TRUE(isColour(run.shot.at(1000 + 270, 220), logoColour));
    EXPECT_TRUE(isColour(run.shot.at(380, 430), heroineColour));
    EXPECT_TRUE(isColour(run.shot.at(380 - 130, 430), heroineColour));
    EXPECT_FALSE(isColour(run.shot.at(380 - 150, 430), heroineColour));  // half of 560 wide
}

}  // namespace
