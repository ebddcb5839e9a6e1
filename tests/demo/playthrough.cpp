// The demo played as a person plays it, headless, along demo/playthrough.txt:
//   zorel --data SCRATCH --headless --frames N --input demo/playthrough.txt window
// in a scratch game folder whose data/ is the demo's. Checked: the exit
// status, the log (no error, no warning outside the allowed list, the lines
// that mark each passage in their order) and, at each checkpoint screenshot
// the file takes with P, a few pixels that tell the screen apart. The frames
// of every checkpoint are printed, so that a passage that takes longer shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_run.h"
#include "support/game_run.h"

namespace fs = std::filesystem;
using testsupport::Colour;
using testsupport::Shot;

namespace {

// Warnings the demo's own data may cause, each with the reason it cannot be
// avoided. None so far: a warning the demo causes is a hole in the demo.
struct AllowedWarning {
    const char* text;
    const char* reason;
};
const std::vector<AllowedWarning> allowedWarnings = {};

// The lines that mark each passage, in the order the playthrough meets them.
const char* const passages[] = {
    "scenario: set part 0, scenario 0",            // New Game: the prologue
    "talk closed",                                 // the first talk ends
    "scenario: set part 0, scenario 1",            // the second prologue scenario
    "scenario: stage save in slot 1",              // its stage save
    "scenario: set part 0, scenario 2",            // the first stage's scenario S1_1
    "scenario: stage save in slot 2",              // its stage save
    "intermission: enter scenario 2",              // the talk hands over to the intermission
    "intermission: hand over map 0 with 2 units",  // the sortie hands the party to the war map
    "war: turn save 1",                            // the first turn's save
    "talk tre line",                               // Hyakka opens the treasure tile
    "炎刃を開始",                                  // Sayuri's skill on the guard
    "talk S1_1 line",                              // its fight-start event brings the reinforcement
    "ターゲットキャラあり サユリ",                 // the enemy's turn: the reinforcement attacks Sayuri
    "通常攻撃を開始",                              // her counter
    "talk s1_1after line",                         // victory: the map hands over to the after-talk
    "scenario: set part 0, scenario 3",            // the next scenario
    "scenario: stage save in slot 3",              // its stage save
    "intermission: enter scenario 3",              // the talk hands over to its intermission
};

// One screen probe: the pixel at (x, y) is one of up to two colours (a menu
// entry may be drawn hovered).
struct Probe {
    int x, y;
    Colour colour;
    Colour other;
    const char* what;
};

struct Checkpoint {
    const char* screen;
    std::vector<Probe> probes;
};

constexpr Colour same{-100, -100, -100};

// The battler sheets' flat body colours (tools/demodata), on the map and in
// the fight scene.
constexpr Colour sayuriBody{208, 72, 96};
constexpr Colour hyakkaBody{72, 120, 208};
constexpr Colour soldierBody{112, 112, 80};

// Checkpoint n is the screenshot ss/00n.png, in the order of the P presses.
const std::vector<Checkpoint> checkpoints = {
    {"title menu",
     {{640, 680, {64, 128, 192}, same, "the title's background"},
      {1000, 300, {240, 64, 64}, same, "the logo"},
      {293, 280, {48, 160, 160}, {72, 208, 208}, "the New Game diamond"}}},
    {"difficulty menu",
     {{304, 230, {160, 160, 48}, {208, 208, 72}, "the first difficulty's diamond"},
      {436, 480, {160, 160, 48}, {208, 208, 72}, "the second difficulty's diamond"}}},
    {"talk: message window, portraits and a choice",
     {{640, 700, {48, 55, 106}, same, "the message window"},
      {100, 238, {30, 30, 70}, same, "the first choice's bar"},
      {120, 450, {232, 120, 150}, same, "Sayuri's stand picture"},
      {1150, 450, {110, 160, 230}, same, "Hyakka's stand picture"}}},
    {"title card of S1_1",
     {{1040, 540, {48, 32, 96}, same, "the chapter plate"},
      {500, 610, {96, 24, 24}, same, "the scenario title plate"}}},
    {"intermission menu",
     {{1056, 500, {40, 64, 128}, {64, 112, 200}, "the Sortie diamond"},
      {20, 480, {40, 120, 160}, same, "the stage picture of S1_1"}}},
    {"question before the sortie",
     {{530, 424, {200, 96, 48}, {240, 144, 72}, "the Yes button"},
      {700, 424, {200, 96, 48}, {240, 144, 72}, "the No button"}}},
    {"war map of S1_1 with its title",
     {{640, 620, {160, 128, 64}, same, "the stage title's diamond"}, {1200, 200, {90, 158, 76}, same, "grass cells"}}},
    {"war map of S1_1 with its opening talk",
     {{1200, 440, {93, 170, 77}, same, "a grass cell of the map, sharp again"},
      {1100, 60, {77, 39, 62}, same, "the turn panel"},
      {120, 450, {232, 120, 150}, same, "Sayuri's stand picture"},
      {640, 700, {28, 43, 76}, same, "the message window over the map"}}},
    {"war map of S1_1, first turn: the units on their cells",
     {{480, 360, sayuriBody, same, "Sayuri on (1, 10)"},
      {544, 360, hyakkaBody, same, "Hyakka on (2, 10)"},
      {544, 236, soldierBody, same, "the guard on (2, 8)"}}},
    {"the treasure tile's talk over the map",
     {{640, 650, {28, 44, 76}, same, "the message window"},
      {480, 360, {36, 60, 104}, same, "Hyakka on the treasure tile, drawn as having acted"}}},
    {"the fight-start event's talk",
     {{1150, 450, {110, 160, 230}, same, "Hyakka's stand picture"},
      {960, 250, {205, 225, 252}, same, "its expression plate"},
      {544, 360, sayuriBody, same, "Sayuri on (2, 9), next to the guard"}}},
    {"the fight: Sayuri's fire blade on the guard",
     {{640, 250, {48, 105, 131}, same, "the backdrop"},
      {300, 450, {128, 160, 88}, same, "the floor"},
      {200, 500, sayuriBody, same, "Sayuri on the left"},
      {1070, 500, soldierBody, same, "the guard on the right"},
      {300, 100, {48, 88, 136}, same, "the panel of Hyakka's assist under Sayuri's"}}},
    {"the fight: the critical's cut-in",
     {{630, 150, {160, 48, 80}, same, "Sayuri's cut-in picture"}, {200, 500, sayuriBody, same, "Sayuri"}}},
    {"the enemy's turn: the counter list",
     {{268, 177, {72, 112, 200}, same, "the weapon row's icon"},
      {268, 222, {72, 112, 200}, same, "the fire blade row's icon"}}},
    {"the counter's fight",
     {{640, 250, {48, 105, 131}, same, "the backdrop"},
      {200, 500, sayuriBody, same, "Sayuri on the left"},
      {1070, 500, soldierBody, same, "the reinforcement on the right"}}},
    {"victory over S1_1",
     {{480, 320, {255, 215, 0}, same, "the victory banner's first plate"},
      {650, 300, {194, 176, 10}, same, "its third plate, fading in"}}},
    {"intermission of scenario 3 with its catch-up dialog",
     {{1056, 573, {94, 112, 160}, same, "the Sortie diamond behind the dialog"},
      {640, 250, {32, 40, 72}, same, "the dialog that Sayuri learned a skill"},
      {640, 654, {200, 96, 48}, same, "its OK button"}}},
};

std::string readText(const fs::path& path) { return demorun::readText(path); }

// The frames of the script's "press P" lines, and its last frame.
struct Script {
    std::vector<int> shots;
    int last = 0;
};

Script readScript(const std::string& text) {
    demorun::Script script = demorun::readScript(text);
    return {std::move(script.shots), script.last};
}

struct Playthrough {
    int status = -1;
    std::string output;
    Script script;
    std::vector<Shot> shots;
    std::vector<double> shotSeconds;  // when each checkpoint's file was written, from the start
    double seconds = 0;
};

// The passages between checkpoints: the frames each one plays and the time
// it took, read from the screenshots' write times (a checkpoint is written in
// the frame of its P press), so a passage that became slower shows.
void printPassages(const Playthrough& run, const std::vector<const char*>& screens) {
    demorun::printPassages("playthrough", {run.script.shots, run.script.last}, run.seconds, run.shotSeconds, screens);
}

// Runs the game once for every test of this program.
const Playthrough& playthrough() {
    static const Playthrough run = [] {
        Playthrough result;
        const fs::path input = fs::path(ZOREL_SOURCE_DIR) / "demo" / "playthrough.txt";
        result.script = readScript(readText(input));
        const fs::path folder = fs::temp_directory_path() / ("zorel-playthrough-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_directory_symlink(fs::path(ZOREL_DEMO_DIR) / "data", folder / "data");
        const auto begin = std::chrono::steady_clock::now();
        const fs::file_time_type started = fs::file_time_type::clock::now();
        testsupport::GameRun game =
            testsupport::runGame({ZOREL_PROGRAM, folder.string(), result.script.last + 10, readText(input)});
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        result.status = game.status;
        result.output = std::move(game.output);
        for (size_t n = 1; n <= result.script.shots.size(); ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%03zu.png", n);
            result.shots.push_back(testsupport::readShot(folder / "ss" / name));
            std::error_code missing;
            const fs::file_time_type written = fs::last_write_time(folder / "ss" / name, missing);
            if (!missing) result.shotSeconds.push_back(std::chrono::duration<double>(written - started).count());
        }
        std::vector<const char*> screens;
        for (const Checkpoint& checkpoint : checkpoints) screens.push_back(checkpoint.screen);
        printPassages(result, screens);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return result;
    }();
    return run;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& mark) {
    return demorun::linesWith(text, mark);
}

bool matches(Colour pixel, Colour colour) { return demorun::matches(pixel, colour); }

TEST(Playthrough, EndsWithStatusZero) { EXPECT_EQ(playthrough().status, 0) << playthrough().output; }

TEST(Playthrough, LogsNoErrorAndOnlyAllowedWarnings) {
    EXPECT_TRUE(linesWith(playthrough().output, "[Error]").empty()) << playthrough().output;
    for (const std::string& line : linesWith(playthrough().output, "[Warn]")) {
        bool allowed = false;
        for (const AllowedWarning& warning : allowedWarnings)
            allowed = allowed || line.find(warning.text) != std::string::npos;
        EXPECT_TRUE(allowed) << "a warning the demo's data causes: " << line;
    }
}

TEST(Playthrough, PassesEveryPassageInOrder) {
    const std::string& log = playthrough().output;
    size_t at = 0;
    for (const char* passage : passages) {
        const size_t found = log.find(passage, at);
        ASSERT_NE(found, std::string::npos) << "the passage \"" << passage << "\" is missing after byte " << at;
        at = found + 1;
    }
}

TEST(Playthrough, EachCheckpointShowsItsScreen) {
    const Playthrough& run = playthrough();
    ASSERT_EQ(run.script.shots.size(), checkpoints.size()) << "one checkpoint per P press of the script";
    for (size_t n = 0; n < checkpoints.size(); ++n) {
        const Shot& shot = run.shots[n];
        const Checkpoint& checkpoint = checkpoints[n];
        ASSERT_EQ(shot.width, 1280) << "no screenshot " << n + 1 << " (" << checkpoint.screen << ")";
        ASSERT_EQ(shot.height, 720);
        for (const Probe& probe : checkpoint.probes) {
            const Colour pixel = shot.at(probe.x, probe.y);
            EXPECT_TRUE(matches(pixel, probe.colour) || matches(pixel, probe.other))
                << "checkpoint " << n + 1 << " (" << checkpoint.screen << ", frame " << run.script.shots[n]
                << "): " << probe.what << " at (" << probe.x << ", " << probe.y << ") is " << pixel.r << "," << pixel.g
                << "," << pixel.b;
        }
    }
}

// A game closed while it is still loading, before it has read the settings
// file, leaves the saved settings as they were instead of writing zeros.
TEST(ClosedWhileLoading, KeepsTheSavedSettings) {
    const fs::path folder = fs::temp_directory_path() / ("zorel-closed-loading-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directory_symlink(fs::path(ZOREL_DEMO_DIR) / "data", folder / "data");
    std::string saved(32, '\0');
    for (size_t i = 0; i < saved.size(); ++i) saved[i] = static_cast<char>(i % 3 == 0 ? 50 : 1);
    std::ofstream(folder / "config.dat", std::ios::binary) << saved;
    const testsupport::GameRun run = testsupport::runGame({ZOREL_PROGRAM, folder.string(), 10, ""});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readText(folder / "config.dat"), saved);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
