#pragma once
// One headless run of the game program, as CI runs it:
//   zorel --data DIR --headless --frames N [--input FILE] --shot FILE window
// with what it printed (standard output and error together), its exit status
// and the pixels of its last-frame screenshot. Tests check the log's lines and
// sample the screenshot where the demo's pictures are flat colour.
//
// A test program that runs the game gets the program's path from its
// CMakeLists.txt (empty when the build has no game program); a run with an
// empty path fails, saying so, instead of the test vanishing.
#include <png.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct Colour {
    int r, g, b;
};

// A screenshot, RGBA. Empty (0 x 0) when the file is missing or unreadable.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Colour at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

inline Shot readShot(const std::filesystem::path& path) {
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

// Each channel within `tolerance` of the expected colour.
inline bool near(Colour pixel, Colour expected, int tolerance = 6) {
    return std::abs(pixel.r - expected.r) <= tolerance && std::abs(pixel.g - expected.g) <= tolerance &&
           std::abs(pixel.b - expected.b) <= tolerance;
}

// A picture's colour drawn at opacity a (0..255) over another colour.
inline Colour over(Colour top, int a, Colour under) {
    auto mix = [a](int t, int u) { return (t * a + u * (255 - a)) / 255; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

struct GameRun {
    int status = -1;     // the exit status; -1 when it did not start or did not exit normally
    std::string output;  // standard output and error
    Shot shot;           // the screenshot of the last frame
};

struct GameRunSpec {
    std::string program;  // the game program; empty in a build without it
    std::string data;     // the data folder (--data)
    int frames = 0;       // --frames
    std::string input;    // the input script's text (--input); none when empty
};

// Runs the program with those arguments (the first is the program), its
// standard output and error into the log file, and waits for it. The exit
// status; -1 when it did not start or did not exit normally.
inline int spawnGame(std::vector<std::string> args, const std::filesystem::path& log) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    int status = 0;
    int result = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(child, &status, 0) == child && WIFEXITED(status))
        result = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// Runs the game once in a scratch folder of its own, which is removed after.
inline GameRun runGame(const GameRunSpec& spec) {
    GameRun run;
    if (spec.program.empty()) {
        run.output = "this build has no game program (no zorel target), so the game cannot be run";
        return run;
    }
    static std::atomic<int> runs{0};
    namespace fs = std::filesystem;
    const fs::path scratch =
        fs::temp_directory_path() / ("zorel-game-run-" + std::to_string(getpid()) + "-" + std::to_string(runs++));
    fs::create_directories(scratch);
    const fs::path shot = scratch / "shot.png", log = scratch / "output.txt", script = scratch / "input.txt";
    std::vector<std::string> args = {spec.program, "--data",   spec.data,
                                     "--headless", "--frames", std::to_string(spec.frames)};
    if (!spec.input.empty()) {
        std::ofstream(script, std::ios::binary) << spec.input;
        args.insert(args.end(), {"--input", script.string()});
    }
    args.insert(args.end(), {"--shot", shot.string(), "window"});
    run.status = spawnGame(args, log);
    std::ifstream in(log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    run.shot = readShot(shot);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return run;
}

}  // namespace testsupport
