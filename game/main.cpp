// The game program.
//   zorel [--headless] [--frames N] [--shot FILE] [--input FILE] [--data DIR] fullscreen|window|steam
// --headless runs without a visible window or sound; --frames ends the run
// after N frames; --shot saves the frame presented last as a PNG; --input
// plays keys and mouse from a file (format in the README); --data names the
// game folder. Paths may be absolute or relative to the folder the program
// started in. The words that are left form the game's command line; start-up
// accepts exactly one of "fullscreen", "window" and "steam", and anything
// else ends the program silently with status 0, as the game does.
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/startup.h"
#include "game/wiring.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/input_script.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    bool headless = false;
    int frames = -1;
    std::string shot;
    std::string input;
    std::string data;
    // The game's command line: the words that are not options, joined by
    // blanks.
    std::string commandLine;
};

bool readCount(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 1000000000) return false;
    out = static_cast<int>(value);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(arg, "--headless")) {
            o.headless = true;
        } else if (!std::strcmp(arg, "--frames") && hasValue) {
            if (!readCount(argv[++i], o.frames)) return false;
        } else if (!std::strcmp(arg, "--shot") && hasValue) {
            o.shot = argv[++i];
        } else if (!std::strcmp(arg, "--input") && hasValue) {
            o.input = argv[++i];
        } else if (!std::strcmp(arg, "--data") && hasValue) {
            o.data = argv[++i];
        } else if (!std::strncmp(arg, "--", 2)) {
            return false;
        } else {
            if (!o.commandLine.empty()) o.commandLine += ' ';
            o.commandLine += arg;
        }
    }
    return true;
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--headless] [--frames N] [--shot FILE] [--input FILE] [--data DIR] "
                 "fullscreen|window|steam\n",
                 program);
    return 2;
}

// A path the user gave, made absolute against the folder the program started in.
std::string fromStartFolder(const std::string& path) {
    return path.empty() ? path : fs::absolute(fs::path(path)).lexically_normal().string();
}

bool loadInputScript(const std::string& path, Zorel::InputScript& script) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zorel: cannot read the input file %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (!script.parse(in, error)) {
        std::fprintf(stderr, "zorel: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void configureKit(bool headless) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    platform::PlatformOptions kit;
    kit.headless = headless || (driver && !std::strcmp(driver, "offscreen"));
    kit.pace60 = !kit.headless;
    // Headless frames are not paced in real time, so a loader thread would
    // finish after a number of frames that depends on the machine's load:
    // loads are synchronous there, and a scripted run meets each screen at
    // the same frame every time.
    kit.syncLoads = kit.headless;
    kit.audio = kit.headless ? platform::AudioBackend::Null : platform::AudioBackend::Sdl;
    kit.consoleUtf8 = true;  // the log and the scripts write Shift-JIS; terminals read UTF-8
    platform::ConfigurePlatform(kit);
}

}  // namespace

int main(int argc, char** argv) {
    // Past the file-size limit a write fails with EFBIG and the save reports
    // it, instead of the signal ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    Options options;
    if (!parse(argc, argv, options)) return usage(argv[0]);
    options.shot = fromStartFolder(options.shot);
    options.input = fromStartFolder(options.input);

    auto script = std::make_shared<Zorel::InputScript>();
    if (!options.input.empty() && !loadInputScript(options.input, *script)) return 2;
    if (!options.data.empty()) {
        std::error_code error;
        fs::current_path(options.data, error);
        if (error) {
            std::fprintf(stderr, "zorel: cannot enter the game folder %s\n", options.data.c_str());
            return 1;
        }
    }

    configureKit(options.headless);
    GameWiring wiring;
    Zorel::LoopControl control;
    control.maxFrames = options.frames;
    if (!options.input.empty()) {
        control.scriptInput = [script](int frame, Zorel::InputRecords& input) { script->apply(frame, input); };
    }
    Zorel::setLoopControl(control);
    {
        CFrameWork framework;
        createGameEnv(options.commandLine.c_str());
        runMainLoop([&wiring] { return startUp(wiring.parts); });
        // A refused command line opened no window: there is nothing to save.
        if (!options.shot.empty() && platform::IsKitInitialized()) {
            platform::SelectDrawTarget(platform::kBackBuffer);
            if (platform::SaveDrawTargetPngToUserPath(0, 0, 1280, 720, options.shot.c_str()) != 0) {
                std::fprintf(stderr, "zorel: the picture could not be written to %s\n", options.shot.c_str());
            }
        }
    }
    return 0;
}
