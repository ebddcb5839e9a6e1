#pragma once
// What the scripted demo runs share: reading an input file, its checkpoint
// frames, the game folder a run plays in, the log's lines and the pixel
// probes of a checkpoint screenshot.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "tests/support/build_paths.h"

namespace demorun {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The frames of an input script's "press P" lines, and its last frame.
struct Script {
    std::vector<int> shots;
    int last = 0;
};

inline Script readScript(const std::string& text) {
    Script script;
    std::istringstream lines(text);
    std::string line;
    const std::regex press(R"(^\s*(\d+)\s+press\s+P\s*$)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, press)) script.shots.push_back(std::stoi(match[1]));
        const int frame = std::atoi(line.c_str());
        if (frame > script.last) script.last = frame;
    }
    return script;
}

// The lines of a file up to and including the first line that starts with
// `mark`; the whole file when no line does.
inline std::string linesUpTo(const std::string& text, const std::string& mark) {
    std::istringstream lines(text);
    std::string line, kept;
    while (std::getline(lines, line)) {
        kept += line + "\n";
        if (line.rfind(mark, 0) == 0) break;
    }
    return kept;
}

inline std::vector<std::string> linesWith(const std::string& text, const std::string& mark) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(mark) != std::string::npos) found.push_back(line);
    return found;
}

// The first of the marks that the log lacks after the one before it; empty
// when every mark is there in that order.
inline std::string missingPassage(const std::string& log, const std::vector<std::string>& marks) {
    size_t at = 0;
    for (const std::string& mark : marks) {
        const size_t found = log.find(mark, at);
        if (found == std::string::npos) return mark;
        at = found + 1;
    }
    return {};
}

// One screen probe: the pixel at (x, y) is one of up to two colours (a menu
// entry may be drawn hovered).
struct Probe {
    int x, y;
    testsupport::Colour colour;
    testsupport::Colour other;
    const char* what;
};

constexpr testsupport::Colour same{-100, -100, -100};

// The battler sheets' flat body colours (tools/demodata), on the map and in
// the fight scene.
namespace bodies {
constexpr testsupport::Colour sayuriBody{208, 72, 96};
constexpr testsupport::Colour hyakkaBody{72, 120, 208};
constexpr testsupport::Colour soldierBody{112, 112, 80};
constexpr testsupport::Colour captainBody{160, 72, 64};
// Sayuri on the map once she has acted: drawn at half her colour.
constexpr testsupport::Colour actedSayuriBody{104, 36, 48};
}  // namespace bodies

inline bool matches(testsupport::Colour pixel, testsupport::Colour colour) {
    return colour.r >= 0 && testsupport::near(pixel, colour, 8);
}

// The passages between checkpoints of a run: the frames each one plays and
// the time it took, read from the screenshots' write times (a checkpoint is
// written in the frame of its P press), so a passage that became slower shows.
inline void printPassages(const char* run, const Script& script, double seconds, const std::vector<double>& shotSeconds,
                          const std::vector<const char*>& screens) {
    std::printf("%s: %d frames in %.1f s\n", run, script.last + 10, seconds);
    std::printf("  %-4s %-6s %-7s %-8s %-9s %s\n", "#", "frame", "frames", "seconds", "ms/frame", "checkpoint");
    int frame = 0;
    double at = 0;
    for (size_t n = 0; n < script.shots.size(); ++n) {
        const int frames = script.shots[n] - frame;
        const double passage = n < shotSeconds.size() ? shotSeconds[n] - at : 0;
        std::printf("  %-4zu %-6d %-7d %-8.1f %-9.1f %s\n", n + 1, script.shots[n], frames, passage,
                    frames > 0 ? 1000 * passage / frames : 0.0, n < screens.size() ? screens[n] : "?");
        frame = script.shots[n];
        if (n < shotSeconds.size()) at = shotSeconds[n];
    }
}

// A scratch game folder whose data/ is the demo's; removed with the object.
class GameFolder {
public:
    GameFolder(const std::string& name, const std::filesystem::path& demo)
        : root(std::filesystem::temp_directory_path() / ("zorel-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::filesystem::create_directory_symlink(demo / "data", root / "data");
    }
    ~GameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;
    const std::filesystem::path& path() const { return root; }

private:
    std::filesystem::path root;
};

// One headless run of an input file: its status, log, the checkpoint
// screenshots it took (ss/001.png .. in the order of the P presses) and
// when each was written, from the start.
struct Played {
    int status = -1;
    std::string output;
    Script script;
    std::vector<testsupport::Shot> shots;
    std::vector<double> shotSeconds;
    double seconds = 0;
};

// Plays the input text in the game folder (the program from the build).
inline Played playInput(const std::filesystem::path& folder, const std::string& input) {
    namespace fs = std::filesystem;
    Played run;
    run.script = readScript(input);
    const auto begin = std::chrono::steady_clock::now();
    const fs::file_time_type started = fs::file_time_type::clock::now();
    testsupport::GameRun game =
        testsupport::runGame({testsupport::builtProgram("zorel"), folder.string(), run.script.last + 10, input});
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.status = game.status;
    run.output = std::move(game.output);
    for (size_t n = 1; n <= run.script.shots.size(); ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%03zu.png", n);
        run.shots.push_back(testsupport::readShot(folder / "ss" / name));
        std::error_code missing;
        const fs::file_time_type written = fs::last_write_time(folder / "ss" / name, missing);
        if (!missing) run.shotSeconds.push_back(std::chrono::duration<double>(written - started).count());
    }
    return run;
}

}  // namespace demorun
