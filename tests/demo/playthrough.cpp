// The demo played as a person plays it, headless, along demo/playthrough.txt:
//   zorel --data FOLDER --headless --frames N --input demo/playthrough.txt window
// in the game folder playthrough-game beside this program, whose data/ is the
// demo's; the folder stays after the run with its saves and screenshots. Checked: the exit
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
#include "tests/support/build_paths.h"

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
    "scenario: set part 0, scenario 0",  // New Game: the prologue
    "talk closed",                       // the first talk ends
    "scenario: set part 0, scenario 1",  // the second prologue scenario
    "scenario: stage save in slot 1",    // its stage save
    "talk prologue2before line",         // Norvi joins; the card, the items, the question
    "save: slot 2 written",              // the question's first answer saves in slot 3
    "scenario: set part 0, scenario 2",  // the first stage's scenario S1_1
    "scenario: stage save in slot 2",    // its stage save
    "intermission: enter scenario 2",    // the talk hands over to the intermission
    // The shop: the hood bought with armour tickets, and what is left.
    "intermission: bought フード for 200 tickets of kind 1, 50 left",
    // The storage's armours: the three worn hoods and the bought one.
    "intermission: 4 owned items of type 1: フード(サユリ), フード(ヒャッカ), フード(ノルヴィ), フード,",
    "talk enchant line",  // the enchanting's first visit plays its talk
    // The fire mark in the bought hood's slot, paid with enchanting tickets.
    "intermission: 炎の刻印 in slot 0 of 炎の刻印 フード, 50 tickets of kind 3 left",
    // The storage shows the hood with its mark.
    "intermission: 4 owned items of type 1: フード(サユリ), フード(ヒャッカ), フード(ノルヴィ), 炎の刻印 "
    "フード+炎の刻印,",
    "intermission: hand over map 0 with 2 units",  // the sortie hands the party to the war map
    "talk S1_1 line 1",                            // the opening talk over the map
    "talk S1_1 line 14",                           // after Norvi's bout: the camera back on Sayuri
    "war: turn save 1",                            // the first turn's save
    "talk tre line",                               // Hyakka opens the treasure tile
    "炎刃を開始",                                  // Sayuri's skill on the guard
    "talk S1_1 line",                              // its fight-start event brings the reinforcement
    "ターゲットキャラあり サユリ",                 // the enemy's turn: the reinforcement attacks Sayuri
    "通常攻撃を開始",                              // her counter
    "war: victory on turn 1",                      // the last enemy falls
    "talk s1_1after line",                         // victory: the map hands over to the after-talk
    "scenario: set part 0, scenario 3",            // the next scenario
    "scenario: stage save in slot 3",              // its stage save
    "intermission: enter scenario 3",              // the talk hands over to its intermission
    "intermission: hand over map 1 with 2 units",  // the sortie hands the party to S1_2
    "war: turn save 1",                            // S1_2's first turn
    "save: slot 0 written",                        // the manual save from the war menu
    "砕岩斬を開始",                                // Sayuri's skill on the guard breaks the wall
    "save: slot 4 written",                        // the manual save after it
    "通常攻撃を開始",                              // Hyakka finishes the guard
    "全エネミー動作終了、ターンエンド",            // the captain's turn ends
    "war: turn save 2",                            // the second turn
    "talk S1_2 line 8",                            // its talk starts the captain's music
    "癒しの祈りを開始",                            // Hyakka prays for both
    "双華斬を開始",                                // the pair skill fells him
    "war: victory on turn 2",                      // S1_2 won
    "talk s1_2after line",                         // the after-talk
    "scenario: set part 0, scenario 4",            // the ending scenario
    "scenario: stage save in slot 4",              // its stage save
    "talk endingbefore line",                      // its talk
    "ending: variant 2",                           // the ending with the staff roll
};

using demorun::Probe;
using demorun::same;

// A box with at least `least` and at most `most` light pixels (each channel
// above `above`): written text, where single pixels of a glyph would be
// brittle. A chosen menu entry is written whiter than the others.
struct LitBox {
    int x0, y0, x1, y1;
    int least, most;
    const char* what;
    int above = 90;
    // Counts dark pixels instead (each channel below `above`): dark text on
    // the intermission's white list panel.
    bool dark = false;
};

struct Checkpoint {
    const char* screen;
    std::vector<Probe> probes;
    std::vector<LitBox> lit = {};
};

using namespace demorun::bodies;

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
    {"the second prologue talk: the question whether to save, the charm's toast",
     {{100, 238, {30, 30, 70}, same, "the first bar (save)"},
      {100, 298, {30, 30, 70}, same, "the second bar"},
      {1040, 56, {232, 168, 40}, same, "the item toast's icon"},
      {640, 650, {38, 61, 86}, same, "the message window with the question"}}},
    {"the save screen the question opened, the new save in slot 3",
     {{784, 200, {72, 112, 72}, same, "slot 3's thumbnail: the talk's background"},
      {846, 336, {48, 144, 80}, same, "slot 3's Load button, lit"},
      {140, 336, {48, 96, 176}, same, "slot 1's Save button"},
      {200, 200, {64, 64, 64}, same, "slot 1, empty"}}},
    {"title card of S1_1",
     {{1040, 540, {48, 32, 96}, same, "the chapter plate"},
      {500, 610, {96, 24, 24}, same, "the scenario title plate"}}},
    {"intermission menu",
     {{1056, 500, {40, 64, 128}, {64, 112, 200}, "the Sortie diamond"},
      {20, 480, {40, 120, 160}, same, "the stage picture of S1_1"}}},
    {"the shop's armours with the ticket counts",
     {{830, 65, {248, 216, 96}, same, "the armour ticket's icon"},
      {1125, 125, {248, 216, 96}, same, "the hood row's ticket icon"},
      {716, 160, {88, 136, 72}, same, "the hood's item icon"}},
     {{744, 130, 820, 155, 30, 100000, "the hood's name, dark on the white panel", 90, true},
      {688, 190, 1200, 300, 0, 0, "no second row", 90, true}}},
    {"the hood bought",
     {{830, 65, {248, 216, 96}, same, "the armour ticket's icon"},
      {716, 160, {88, 136, 72}, same, "the hood's item icon"}},
     {{744, 130, 820, 155, 30, 100000, "the hood's name", 90, true}}},
    {"the storage's armours: three worn hoods and the bought one",
     {{672, 143, {232, 200, 168}, same, "Sayuri's face beside her hood"},
      {672, 189, {232, 200, 168}, same, "Hyakka's face beside hers"},
      {672, 235, {232, 200, 168}, same, "Norvi's face beside hers"},
      {672, 281, {255, 255, 255}, same, "no face beside the bought hood: it is in the bag"},
      {716, 281, {88, 136, 72}, same, "the bought hood's icon"}},
     {{744, 268, 820, 293, 30, 100000, "the bought hood's name", 90, true},
      {688, 314, 1000, 400, 0, 0, "no fifth row", 90, true}}},
    {"the fire mark given: back at the stones",
     {{1042, 65, {248, 216, 96}, same, "the enchanting ticket's icon"},
      {1125, 125, {248, 216, 96}, same, "the stone row's ticket icon"},
      {716, 160, {88, 136, 72}, same, "the stone's item icon"}},
     {{744, 130, 840, 155, 30, 100000, "the stone's name", 90, true}}},
    {"the storage: the marked hood's detail window",
     {{988, 347, {88, 136, 72}, same, "the hood's icon in the window"},
      {1200, 470, {56, 72, 112}, same, "the window's ground"},
      {672, 281, {255, 255, 255}, same, "no face beside the marked hood"}},
     {{1015, 330, 1240, 366, 400, 100000, "its name, with the mark before it"}}},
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
    {"Norvi's bout, started by the opening talk",
     {{640, 250, {48, 105, 131}, same, "the backdrop"},
      {300, 450, {128, 160, 88}, same, "the floor"},
      {200, 500, hyakkaBody, same, "Norvi on the left (Hyakka's battler sheet)"},
      {1070, 500, soldierBody, same, "the soldier on the right"}}},
    {"the map again under the talk after the bout",
     {{120, 450, {232, 120, 150}, same, "Sayuri's stand picture"},
      {1150, 450, {110, 160, 230}, same, "Hyakka's stand picture"},
      {672, 360, {209, 186, 116}, same, "a sand cell of the map, the fight gone"},
      {600, 480, {93, 170, 77}, same, "a grass cell"}}},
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
      {300, 100, {48, 88, 136}, same, "the panel of Hyakka's assist under Sayuri's"},
      {150, 600, {40, 56, 96}, same, "Sayuri's window beside her face, which leaves her name clear"},
      {1090, 600, {96, 40, 56}, same, "the guard's window beside his face, which leaves his name clear"}}},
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
    {"war map of S1_2 with its title and conditions",
     {{640, 620, {160, 128, 64}, same, "the stage title's diamond"},
      {500, 160, {64, 96, 128}, same, "the win condition's bar"},
      {500, 392, {64, 96, 128}, same, "the lose condition's bar"}},
     {{470, 460, 810, 485, 150, 100000, "the lose condition (Sayuri falls or turn 4 comes)"}}},
    {"war map of S1_2, first turn: the units on their cells, Sayuri hovered",
     {{544, 360, sayuriBody, same, "Sayuri on (2, 7)"},
      {608, 360, hyakkaBody, same, "Hyakka on (3, 7)"},
      {608, 168, soldierBody, same, "the guard on (3, 4)"},
      {608, 100, {112, 96, 80}, same, "the rock wall on (3, 3)"},
      {416, 40, {48, 96, 200}, same, "water on (0, 2)"},
      {608, 232, {105, 176, 213}, same, "the spring on (3, 5), inside Sayuri's reach"},
      {250, 683, {224, 64, 64}, same, "Sayuri's info window: her HP bar full"}}},
    {"save screen from the war menu with the new save's thumbnail",
     {{163, 150, {48, 96, 200}, same, "the thumbnail: water of the map"},
      {201, 174, {120, 231, 175}, same, "the thumbnail: the spring"},
      {270, 336, {48, 144, 80}, same, "the first slot's Load button, lit"},
      {496, 148, {64, 64, 64}, same, "the second slot, empty"}}},
    {"the fight: Sayuri's wall-breaking skill on the guard",
     {{640, 250, {48, 105, 131}, same, "the backdrop"},
      {200, 500, sayuriBody, same, "Sayuri on the left"},
      {1070, 500, soldierBody, same, "the guard on the right"}}},
    {"war map of S1_2 after the skill: the cursor on the broken wall",
     {{578, 230, {255, 255, 96}, same, "the cursor on the wall's middle cell (3, 3)"},
      {608, 360, actedSayuriBody, same, "Sayuri on the spring (3, 5), drawn as having acted"},
      {608, 296, soldierBody, same, "the guard on (3, 4)"},
      {608, 100, captainBody, same, "the captain on (3, 1)"}}},
    {"war map of S1_2 after the skill: Sayuri hovered before the second manual save",
     {{530, 236, {84, 99, 159}, same, "the broken wall's left cell inside Sayuri's reach"},
      {690, 236, {81, 96, 157}, same, "the broken wall's right cell inside Sayuri's reach"},
      {135, 683, {224, 64, 64}, same, "Sayuri's HP bar: the 24 HP the guard left her"},
      {150, 683, {24, 24, 32}, same, "and no more"}}},
    {"war map of S1_2, second turn: healed on the spring, the wall broken",
     {{530, 236, {84, 99, 159}, same, "the broken wall's left cell inside Sayuri's reach"},
      {690, 236, {81, 96, 157}, same, "the broken wall's right cell inside Sayuri's reach"},
      {672, 290, hyakkaBody, same, "Hyakka on (4, 4)"},
      {155, 683, {224, 64, 64}, same, "Sayuri's HP bar past the 24 HP the guard left her"},
      {170, 683, {24, 24, 32}, same, "and short of full"}}},
    {"Hyakka's prayer on the map, no fight scene: Sayuri healed first",
     {{608, 104, {40, 56, 40}, same, "no fight scene: the ground beside the map"},
      {600, 586, {224, 64, 64}, same, "Sayuri's HP bar under her on (3, 5)"},
      {664, 394, {112, 96, 80}, same, "no bar under Hyakka yet"}}},
    {"Hyakka's prayer: Hyakka, the second target",
     {{664, 394, {224, 64, 64}, same, "Hyakka's HP bar under her on (4, 2)"},
      {600, 586, {96, 176, 80}, same, "Sayuri's bar gone"}}},
    {"the pair skill's cut-in: Hyakka's picture over Sayuri's",
     {{630, 150, hyakkaBody, same, "Hyakka's cut-in picture"},
      {480, 320, sayuriBody, same, "Sayuri's cut-in picture"},
      {1070, 500, captainBody, same, "the captain on the right"}}},
    {"victory over S1_2",
     {{480, 320, {255, 215, 0}, same, "the victory banner's first plate"},
      {800, 320, {255, 215, 0}, same, "its fourth plate"}}},
    {"the after-talk of S1_2 with the notice of the medal",
     {{120, 450, {237, 151, 174}, same, "Sayuri's stand picture"},
      {640, 700, {73, 82, 110}, same, "the message window"},
      {1040, 50, {232, 168, 40}, same, "the medal's icon in the notice"}}},
    {"the staff roll",
     {{640, 300, {0, 0, 0}, same, "the black behind the roll"}},
     {{320, 500, 960, 650, 1000, 100000, "the first staff picture, risen into view"},
      {320, 670, 960, 700, 300, 100000, "the first lyric line"}}},
    {"title menu after the ending",
     {{640, 680, {64, 128, 192}, same, "the title's background"},
      {1000, 300, {240, 64, 64}, same, "the logo"},
      {293, 280, {48, 160, 160}, {72, 208, 208}, "the New Game diamond"}}},
    {"Continue: the save screen for loading, the manual saves' thumbnails",
     {{163, 150, {48, 96, 200}, same, "the thumbnail: water of the map"},
      {270, 336, {48, 144, 80}, same, "the first slot's Load button"},
      {140, 336, {110, 110, 110}, same, "its Save button, greyed"},
      {270, 584, {48, 144, 80}, same, "the Load button of the second manual save (slot 4)"},
      {496, 148, {64, 64, 64}, same, "the second slot, empty"}}},
    {"the save screen's stage-save tab: one save per scenario",
     {{558, 336, {48, 144, 80}, same, "slot 1's Load button (the second prologue scenario)"},
      {846, 336, {48, 144, 80}, same, "slot 2's (S1_1)"},
      {1134, 336, {48, 144, 80}, same, "slot 3's (S1_2)"},
      {270, 584, {48, 144, 80}, same, "slot 4's (the ending scenario)"},
      {558, 584, {110, 110, 110}, same, "slot 5, empty"}}},
    {"gallery: medals",
     {},
     {{32, 34, 120, 56, 50, 100000, "the medals entry, chosen", 200},
      {224, 30, 700, 52, 200, 100000, "the first medal's row"},
      {280, 126, 700, 148, 200, 100000, "the fourth medal's row (S1_2 won without a loss)"}}},
    {"gallery: cards",
     {},
     {{32, 82, 125, 104, 50, 100000, "the cards entry, chosen", 200},
      {224, 30, 400, 52, 40, 100000, "Sayuri's card"},
      {224, 62, 400, 84, 40, 100000, "Hyakka's card"}}},
    {"gallery: music room",
     {},
     {{32, 130, 80, 152, 50, 100000, "the music entry, chosen", 200},
      {224, 30, 400, 52, 40, 100000, "the first track"},
      {280, 222, 400, 244, 40, 100000, "the seventh track, the ending's song"},
      {280, 254, 400, 276, 0, 0, "no eighth track"}}},
    {"gallery: movies",
     {},
     {{32, 178, 120, 200, 50, 100000, "the movies entry, chosen", 200},
      {224, 30, 400, 52, 40, 100000, "the opening movie"},
      {224, 62, 400, 84, 40, 100000, "the ending, opened by the last chapter's medal"},
      {224, 94, 400, 116, 0, 0, "no third row"}}},
    {"options from the title",
     {{930, 622, {48, 144, 80}, same, "the OK button"},
      {1070, 622, {144, 56, 56}, same, "the Cancel button"},
      {450, 158, {240, 200, 64}, same, "the music volume's knob"}},
     {{150, 365, 615, 390, 500, 100000, "the sample of the text speed", 200}}},
    {"title menu at the end",
     {{640, 680, {64, 128, 192}, same, "the title's background"}, {1000, 300, {240, 64, 64}, same, "the logo"}}},
};

std::string readText(const fs::path& path) { return demorun::readText(path); }

using Playthrough = demorun::Played;

// The passages between checkpoints: the frames each one plays and the time
// it took, read from the screenshots' write times (a checkpoint is written in
// the frame of its P press), so a passage that became slower shows.
void printPassages(const Playthrough& run, const std::vector<const char*>& screens) {
    demorun::printPassages("playthrough", run.script, run.seconds, run.shotSeconds, screens);
}

// The game folder of the run, beside this program, made anew at each start
// and left behind: the runs that load its saves start from there.
fs::path gameFolder() { return fs::read_symlink("/proc/self/exe").parent_path() / "playthrough-game"; }

// Runs the game once for every test of this program.
const Playthrough& playthrough() {
    static const Playthrough run = [] {
        const fs::path input = fs::path(testsupport::sourceDir()) / "demo" / "playthrough.txt";
        const fs::path folder = gameFolder();
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_directory_symlink(fs::path(testsupport::developerDemoDir()) / "data", folder / "data");
        Playthrough result = demorun::playInput(folder, readText(input));
        std::vector<const char*> screens;
        for (const Checkpoint& checkpoint : checkpoints) screens.push_back(checkpoint.screen);
        printPassages(result, screens);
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
        for (const LitBox& box : checkpoint.lit) {
            int lit = 0;
            for (int y = box.y0; y < box.y1; ++y)
                for (int x = box.x0; x < box.x1; ++x) {
                    const Colour pixel = shot.at(x, y);
                    const bool light = pixel.r > box.above && pixel.g > box.above && pixel.b > box.above;
                    const bool dark = pixel.r < box.above && pixel.g < box.above && pixel.b < box.above;
                    lit += (box.dark ? dark : light) ? 1 : 0;
                }
            EXPECT_TRUE(lit >= box.least && lit <= box.most)
                << "checkpoint " << n + 1 << " (" << checkpoint.screen << ", frame " << run.script.shots[n]
                << "): " << box.what << ": " << lit << (box.dark ? " dark" : " light") << " pixels in (" << box.x0
                << ", " << box.y0 << ")-(" << box.x1 << ", " << box.y1 << "), expected " << box.least << ".."
                << box.most;
        }
    }
}

// A game closed while it is still loading, before it has read the settings
// file, leaves the saved settings as they were instead of writing zeros.
TEST(ClosedWhileLoading, KeepsTheSavedSettings) {
    const fs::path folder = fs::temp_directory_path() / ("zorel-closed-loading-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directory_symlink(fs::path(testsupport::developerDemoDir()) / "data", folder / "data");
    std::string saved(32, '\0');
    for (size_t i = 0; i < saved.size(); ++i) saved[i] = static_cast<char>(i % 3 == 0 ? 50 : 1);
    std::ofstream(folder / "config.dat", std::ios::binary) << saved;
    const testsupport::GameRun run =
        testsupport::runGame({testsupport::builtProgram("zorel"), folder.string(), 10, ""});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readText(folder / "config.dat"), saved);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
