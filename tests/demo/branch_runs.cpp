// Three runs that start where the demo's playthrough left its saves (the CTest
// fixture demo_saves: demo.playthrough plays in <build>/tests/demo/
// playthrough-game and keeps that folder). Each copies the saves into a game
// folder of its own and starts the game fresh there, headless, as a person
// plays it.
//
// Resume: the title's Continue loads the first manual save the playthrough
// made in the second stage, then the war menu's save screen loads the second
// one, made after the turn's first action. Each map after a load is the map
// of the playthrough's screenshots before that save: the same units on the
// same cells with the same HP, drawn as having acted or not, the same turn
// and the same broken wall.
//
// Defeat: the stage save of the second stage loaded, the stage played into
// and its turn limit run out; the defeat hands the game back to the title,
// whose Continue still loads the saves that existed.
//
// Ending: the stage save of the ending scenario loaded; its talk starts the
// staff roll, which runs with its song to the last picture and returns to
// the title at the song's end; the gallery's movie page, opened by the
// medal the last stage earned, plays the roll again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_run.h"
#include "support/game_run.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;
using demorun::Probe;
using demorun::same;
using testsupport::Colour;
using testsupport::Shot;

namespace {

const fs::path playthroughGame = fs::path(testsupport::buildDir()) / "tests" / "demo" / "playthrough-game";

using demorun::Played;

// A game folder of its own holding a copy of the playthrough's saves.
struct CopiedGame {
    demorun::GameFolder folder;
    explicit CopiedGame(const std::string& name) : folder(name, testsupport::developerDemoDir()) {
        std::error_code failed;
        fs::copy(playthroughGame / "save", folder.path() / "save", fs::copy_options::recursive, failed);
    }
};

// Plays the input file demo/<file> in the game folder and prints the frames
// of its passages, one per named checkpoint.
Played play(const fs::path& folder, const char* file, const std::vector<const char*>& screens) {
    const Played run =
        demorun::playInput(folder, demorun::readText(fs::path(testsupport::sourceDir()) / "demo" / file));
    demorun::printPassages(file, run.script, run.seconds, run.shotSeconds, screens);
    return run;
}

// No error, and no warning: a warning the demo's data causes is a hole in it.
std::string errorsAndWarnings(const std::string& log) {
    std::string found;
    for (const char* mark : {"[Error]", "[Warn]"})
        for (const std::string& line : demorun::linesWith(log, mark)) found += line + "\n";
    return found;
}

// What saveinfo prints about a save file; empty in a build without it.
std::string saveInfo(const fs::path& file) {
    const std::string saveinfo = testsupport::builtProgram("saveinfo");
    if (saveinfo.empty()) return "saveinfo not built";
    const fs::path out = fs::temp_directory_path() / ("zorel-saveinfo-" + std::to_string(getpid()) + ".txt");
    const std::string command = saveinfo + " '" + file.string() + "' >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string text = WIFEXITED(status) ? demorun::readText(out) : std::string();
    std::error_code ignored;
    fs::remove(out, ignored);
    return text;
}

// The probes of a screenshot that fail, one line each.
std::string failedProbes(const Shot& shot, const std::vector<Probe>& probes, const std::string& screen) {
    if (shot.width != 1280 || shot.height != 720) return "no screenshot of " + screen + "\n";
    std::string failed;
    for (const Probe& probe : probes) {
        const Colour pixel = shot.at(probe.x, probe.y);
        if (demorun::matches(pixel, probe.colour) || demorun::matches(pixel, probe.other)) continue;
        failed += screen + ": " + probe.what + " at (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                  ") is " + std::to_string(pixel.r) + "," + std::to_string(pixel.g) + "," + std::to_string(pixel.b) +
                  "\n";
    }
    return failed;
}

// The pixels of a rectangle that differ between two screenshots by more than
// a little in some channel; -1 when either is missing.
int differingPixels(const Shot& a, const Shot& b, int left, int top, int right, int bottom) {
    if (a.width != 1280 || b.width != 1280 || a.height != 720 || b.height != 720) return -1;
    int differing = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) differing += testsupport::near(a.at(x, y), b.at(x, y), 8) ? 0 : 1;
    return differing;
}

}  // namespace

// ---- demo.defeat ---------------------------------------------------------------

namespace {

struct Checkpoint {
    const char* screen;
    std::vector<Probe> probes;
};

using namespace demorun::bodies;

// Checkpoint n is the screenshot ss/00n.png, in the order of demo/defeat.txt's P presses.
const std::vector<Checkpoint> defeatCheckpoints = {
    {"the intermission of S1_2's scenario, loaded from its stage save, with the catch-up dialog",
     {{1056, 573, {94, 112, 160}, same, "the Sortie diamond behind the dialog"},
      {640, 250, {32, 40, 72}, same, "the dialog"},
      {640, 654, {200, 96, 48}, same, "its OK button"}}},
    {"the first turn of S1_2",
     {{544, 360, sayuriBody, same, "Sayuri on (2, 7)"}, {608, 360, hyakkaBody, same, "Hyakka on (3, 7)"}}},
    {"the defeat's mask over the map in the fourth turn",
     {{800, 40, {38, 75, 157}, same, "a water cell, darkened by the mask"},
      {480, 560, {40, 56, 40}, same, "the backdrop beside the map"}}},
    {"the title after the defeat",
     {{640, 680, {64, 128, 192}, same, "the title's background"}, {1000, 300, {240, 64, 64}, same, "the logo"}}},
    {"Continue: the saves for loading, on the stage saves' page it used last",
     {{208, 200, {64, 64, 64}, same, "the empty first slot"},
      {1136, 336, {48, 144, 80}, same, "the Load button of S1_2's stage save"}}},
    {"the stage saves, the question before loading S1_2's",
     {{576, 424, {200, 96, 48}, same, "the Yes button"},
      {1136, 336, {109, 199, 139}, same, "the Load button behind the question"}}},
    {"the title card of S1_2's scenario",
     {{1040, 540, {48, 32, 96}, same, "the chapter plate"},
      {500, 610, {96, 24, 24}, same, "the scenario title plate"}}},
};

// The log lines that mark each passage, in their order.
const std::vector<std::string> defeatPassages = {
    "scenario: set part 0, scenario 3",            // the stage save loaded: the scenario starts again
    "intermission: enter scenario 3",              // its talk hands over to the intermission
    "intermission: hand over map 1 with 2 units",  // the sortie
    "war: turn save 1",
    "全エネミー動作終了、ターンエンド",  // the enemy's first turn
    "war: turn save 2",
    "talk S1_2 line 8",  // the second turn's talk
    "全エネミー動作終了、ターンエンド",
    "war: turn save 3",
    "全エネミー動作終了、ターンエンド",  // the third enemy turn ends: the fourth turn loses the stage
    "war: map ends, to the title",
    "scenario: set part 0, scenario 3",  // loaded again from the title
};

std::string bytesOf(const fs::path& file) { return demorun::readText(file); }

struct DefeatRun {
    Played run;
    std::vector<std::pair<fs::path, std::string>> savesBefore;  // every save file the playthrough left, and its bytes
    std::vector<std::pair<fs::path, std::string>> savesAfter;
};

const DefeatRun& defeatRun() {
    static const DefeatRun result = [] {
        DefeatRun defeat;
        CopiedGame game("defeat");
        std::error_code missing;
        for (const auto& entry : fs::recursive_directory_iterator(game.folder.path() / "save", missing)) {
            const std::string folder = entry.path().parent_path().filename().string();
            if (entry.is_regular_file() && folder != "__turnsave")
                defeat.savesBefore.emplace_back(entry.path(), bytesOf(entry.path()));
        }
        std::vector<const char*> screens;
        for (const Checkpoint& checkpoint : defeatCheckpoints) screens.push_back(checkpoint.screen);
        defeat.run = play(game.folder.path(), "defeat.txt", screens);
        for (const auto& [file, bytes] : defeat.savesBefore) defeat.savesAfter.emplace_back(file, bytesOf(file));
        return defeat;
    }();
    return result;
}

TEST(Defeat, TheFixtureHoldsTheStageSaveOfTheSecondStage) {
    EXPECT_TRUE(fs::exists(playthroughGame / "save" / "__stagesave" / "03.png"))
        << "demo.playthrough leaves its saves in " << playthroughGame << "; run it first";
}

TEST(Defeat, EndsWithStatusZeroAndACleanLog) {
    const Played& run = defeatRun().run;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(errorsAndWarnings(run.output), "");
}

TEST(Defeat, LosesTheStageAtTheFourthTurnAndGoesBackToTheTitle) {
    const std::string& log = defeatRun().run.output;
    EXPECT_EQ(demorun::missingPassage(log, defeatPassages), "") << log;
    EXPECT_EQ(log.find("war: turn save 4"), std::string::npos) << "the fourth turn lost the stage before its save";
    EXPECT_EQ(log.find("talk dead"), std::string::npos) << "nobody fell, so there is no defeat talk";
    EXPECT_EQ(log.find("war: map ends, cleared"), std::string::npos);
}

TEST(Defeat, EachCheckpointShowsItsScreen) {
    const Played& run = defeatRun().run;
    ASSERT_EQ(run.shots.size(), defeatCheckpoints.size()) << "one checkpoint per P press of demo/defeat.txt";
    std::string failed;
    for (size_t n = 0; n < defeatCheckpoints.size(); ++n)
        failed += failedProbes(run.shots[n], defeatCheckpoints[n].probes,
                               "checkpoint " + std::to_string(n + 1) + " (" + defeatCheckpoints[n].screen + ")");
    EXPECT_EQ(failed, "");
}

// The defeat deletes and rewrites no save: the stage saves and the manual
// saves the playthrough left are there byte for byte (the turn saves of the
// lost stage are the stage's own).
TEST(Defeat, KeepsEverySaveThatExisted) {
    const DefeatRun& defeat = defeatRun();
    ASSERT_FALSE(defeat.savesBefore.empty());
    for (size_t n = 0; n < defeat.savesBefore.size(); ++n) {
        const fs::path& file = defeat.savesBefore[n].first;
        if (file.filename() == "save.png") continue;  // the system save: play time, medals, last slot
        EXPECT_TRUE(defeat.savesAfter[n].second == defeat.savesBefore[n].second) << file << " changed";
    }
}

}  // namespace

// ---- demo.resume ---------------------------------------------------------------

namespace {

struct UnitCell {
    const char* who;
    int x, y;
    Colour body;  // its colour at the cell's centre
};

struct Rect {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// One of the playthrough's manual saves in the second stage: its file, the
// screenshots the playthrough took just before it (each matched by one of
// the resume run's shots after loading it), where the units stood then, the
// camera's y (its x is fixed at 256 on this 8-cell-wide map) and the panels
// that must come back the same.
struct ManualSave {
    const char* what;
    fs::path file;
    std::vector<fs::path> shotsBefore;
    std::vector<UnitCell> units;
    int cameraY;
    std::vector<Rect> panels;
};

const Rect infoWindow{0, 440, 430, 694};
const Rect turnPanel{1030, 0, 1280, 66};
const Rect terrainPanel{0, 0, 240, 98};

const std::vector<ManualSave> manualSaves = {
    // Turn 1 before any action, the mouse on Sayuri; the captain on (3, 1)
    // is above the view.
    {"the first manual save (turn 1, before any action)",
     fs::path("save") / "default" / "00.png",
     {fs::path("ss") / "028.png"},
     {{"Sayuri on (2, 7)", 2, 7, sayuriBody},
      {"Hyakka on (3, 7)", 3, 7, hyakkaBody},
      {"the gate guard on (3, 4)", 3, 4, soldierBody}},
     480,
     {infoWindow, turnPanel, terrainPanel}},
    // Turn 1 after Sayuri's skill: she has acted on the spring with 24 HP
    // left, the guard has 35, the wall is broken. The mouse on the broken
    // wall (the terrain panel names it), then on Sayuri (her info window,
    // her reach over the broken wall).
    {"the second manual save (turn 1, after the wall-breaking skill)",
     fs::path("save") / "default" / "04.png",
     {fs::path("ss") / "031.png", fs::path("ss") / "032.png"},
     {{"Sayuri on the spring (3, 5), drawn as having acted", 3, 5, actedSayuriBody},
      {"Hyakka on (3, 7)", 3, 7, hyakkaBody},
      {"the gate guard on (3, 4)", 3, 4, soldierBody},
      {"the captain on (3, 1)", 3, 1, captainBody}},
     352,
     {turnPanel, terrainPanel}},
};

// A unit's picture on the map: its cell and the name plate above it. Its
// idle frames differ from moment to moment, so the comparison leaves it out
// and probes its colours instead.
Rect unitPicture(const UnitCell& unit, int cameraY) {
    const int left = 64 * unit.x + 384, top = 64 * unit.y + 360 - cameraY;
    return {left, top - 24, left + 64, top + 64};
}

Probe bodyProbe(const UnitCell& unit, int cameraY) {
    return {64 * unit.x + 384 + 32, 64 * unit.y + 360 - cameraY + 32, unit.body, same, unit.who};
}

// The line of tips along the bottom (with the frame counter): the turn's
// start shows a tip before the save; a load starts no turn.
const Rect tipsLine{0, 694, 1280, 720};

struct ResumeRun {
    Played run;
    std::vector<Shot> before;           // the playthrough's shots before the saves, in order
    std::vector<std::string> saveInfo;  // saveinfo on each manual save
};

const ResumeRun& resumeRun() {
    static const ResumeRun result = [] {
        ResumeRun resume;
        for (const ManualSave& save : manualSaves) {
            for (const fs::path& shot : save.shotsBefore)
                resume.before.push_back(testsupport::readShot(playthroughGame / shot));
            resume.saveInfo.push_back(saveInfo(playthroughGame / save.file));
        }
        CopiedGame game("resume");
        resume.run =
            play(game.folder.path(), "resume.txt",
                 {"the war map after the first load, the mouse on Sayuri",
                  "the war map after the second load, the mouse on the broken wall", "the same, the mouse on Sayuri"});
        return resume;
    }();
    return result;
}

// Calls check(save, its n-th shot before, the run's shot after, a name for both).
template <class Check>
void forEachShotPair(Check check) {
    const ResumeRun& resume = resumeRun();
    ASSERT_EQ(resume.run.shots.size(), resume.before.size()) << "one shot after a load per shot before a save";
    size_t n = 0;
    for (const ManualSave& save : manualSaves)
        for (size_t k = 0; k < save.shotsBefore.size(); ++k, ++n)
            check(save, resume.before[n], resume.run.shots[n],
                  std::string(save.what) + ", " + save.shotsBefore[k].string());
}

TEST(Resume, TheFixtureHoldsTheManualSavesAndTheShotsBeforeThem) {
    for (size_t i = 0; i < manualSaves.size(); ++i) {
        const ManualSave& save = manualSaves[i];
        EXPECT_TRUE(fs::exists(playthroughGame / save.file))
            << "demo.playthrough leaves its saves in " << playthroughGame;
        // A war map save of S1_2's scenario in its first turn.
        EXPECT_NE(resumeRun().saveInfo[i].find("scenario 3,"), std::string::npos) << resumeRun().saveInfo[i];
        EXPECT_NE(resumeRun().saveInfo[i].find("kind 2 (war map), turn 1"), std::string::npos)
            << resumeRun().saveInfo[i];
    }
    for (const Shot& shot : resumeRun().before) EXPECT_EQ(shot.width, 1280) << "a shot before a save is missing";
}

TEST(Resume, EndsWithStatusZeroAndACleanLog) {
    const Played& run = resumeRun().run;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(errorsAndWarnings(run.output), "");
    // A manual save is not a turn save: loading it fires no player-turn event
    // (the turn's talk would show again) and writes no turn save.
    EXPECT_EQ(run.output.find("talk S1_2"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("war: turn save"), std::string::npos) << run.output;
}

// Everything but the units' pictures and the line of tips is the same
// picture: every cell of the map (with the reach drawn from the hovered
// unit), the turn panel with its number, the terrain panel with the name of
// the hovered cell and the info window with the unit's HP and MP.
TEST(Resume, TheLoadedMapIsTheMapBeforeTheSave) {
    forEachShotPair([](const ManualSave& save, const Shot& before, const Shot& after, const std::string& shot) {
        ASSERT_EQ(after.width, 1280) << shot;
        ASSERT_EQ(before.width, 1280) << shot;
        std::vector<Rect> left;
        for (const UnitCell& unit : save.units) left.push_back(unitPicture(unit, save.cameraY));
        left.push_back(tipsLine);
        int differing = 0;
        std::string where;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                bool skipped = false;
                for (const Rect& rect : left) skipped = skipped || rect.contains(x, y);
                if (skipped || testsupport::near(after.at(x, y), before.at(x, y), 8)) continue;
                if (differing++ < 5) where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        EXPECT_EQ(differing, 0) << shot << ": pixels that differ from the shot before the save, e.g." << where;
        for (const Rect& r : save.panels)
            EXPECT_EQ(differingPixels(after, before, r.left, r.top, r.right, r.bottom), 0)
                << shot << ": the panel at (" << r.left << ", " << r.top << ")";
    });
}

// Each unit is drawn on its saved cell after the load as before the save,
// with its body colour at the cell's centre (Sayuri darker once she has
// acted).
TEST(Resume, EveryUnitStandsOnItsSavedCell) {
    forEachShotPair([](const ManualSave& save, const Shot& before, const Shot& after, const std::string& shot) {
        std::vector<Probe> probes;
        for (const UnitCell& unit : save.units) probes.push_back(bodyProbe(unit, save.cameraY));
        EXPECT_EQ(failedProbes(before, probes, "before the save, " + shot), "");
        EXPECT_EQ(failedProbes(after, probes, "after the load, " + shot), "");
    });
}

// What the turn's first action changed comes back with the second save:
// Sayuri's HP, and her reach over the broken wall's cells, which a wall
// keeps out. (The terrain panel naming the wall's cell as broken ground is
// compared with the shot before the save above.)
TEST(Resume, TheSecondSaveBringsBackWhatTheTurnsActionChanged) {
    const ResumeRun& resume = resumeRun();
    ASSERT_EQ(resume.run.shots.size(), 3u);
    const std::vector<Probe> changed = {
        {530, 236, {84, 99, 159}, same, "the broken wall's left cell inside Sayuri's reach"},
        {690, 236, {81, 96, 157}, same, "the broken wall's right cell inside Sayuri's reach"},
        {135, 683, {224, 64, 64}, same, "Sayuri's HP bar: the 24 HP the guard left her"},
        {150, 683, {24, 24, 32}, same, "and no more"},
    };
    EXPECT_EQ(failedProbes(resume.run.shots[2], changed, "after the second load, the mouse on Sayuri"), "");
}

}  // namespace

// ---- demo.ending ---------------------------------------------------------------

namespace {

// A box that holds at least `least` and at most `most` light pixels (each
// channel above 90): written text, where single pixels of a glyph would be
// brittle.
struct LitBox {
    int x0, y0, x1, y1;
    int least, most;
    const char* what;
};

struct EndingCheckpoint {
    const char* screen;
    std::vector<Probe> probes;
    std::vector<LitBox> lit;
};

int lightPixels(const Shot& shot, const LitBox& box) {
    int lit = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const Colour pixel = shot.at(x, y);
            lit += pixel.r > 90 && pixel.g > 90 && pixel.b > 90 ? 1 : 0;
        }
    return lit;
}

// Checkpoint n is the screenshot ss/00n.png, in the order of demo/ending.txt's P presses.
const std::vector<EndingCheckpoint> endingCheckpoints = {
    {"the staff roll one minute into its song",
     {{640, 20, {0, 0, 0}, same, "the black above the roll"}},
     {{320, 200, 960, 660, 1000, 100000, "the second staff picture"},
      {320, 668, 960, 700, 300, 100000, "a lyric line"}}},
    {"the staff roll at its end: the last picture's thanks",
     {{640, 20, {0, 0, 0}, same, "the black above the roll"}},
     {{320, 440, 960, 660, 1000, 100000, "the thanks on the last staff picture"},
      {320, 668, 960, 700, 0, 0, "no lyric line after the song's last"}}},
    {"the title menu after the roll",
     {{640, 680, {64, 128, 192}, same, "the title's background"},
      {1000, 300, {240, 64, 64}, same, "the logo"},
      {293, 280, {48, 160, 160}, {72, 208, 208}, "the New Game diamond"}},
     {}},
    {"the gallery's movies: the ending's row",
     {},
     {{224, 30, 400, 52, 40, 100000, "the opening movie"},
      {224, 62, 400, 84, 40, 100000, "the ending, opened by the last chapter's medal"}}},
    {"the ending played again from the gallery", {{640, 300, {136, 136, 136}, same, "the white turning black"}}, {}},
};

const std::vector<std::string> endingPassages = {
    "scenario: set part 0, scenario 4",  // the stage save of the ending scenario loaded
    "talk endingbefore line",            // its talk
    "ending: variant 2",                 // the staff roll
    "ending: back to the title",         // the song's end returns to the title
    "ending: variant 2",                 // the gallery's ending row
};

struct EndingRun {
    Played run;
    std::string systemSave;  // saveinfo on the system save the playthrough left
};

const EndingRun& endingRun() {
    static const EndingRun result = [] {
        EndingRun ending;
        ending.systemSave = saveInfo(playthroughGame / "save" / "save.png");
        CopiedGame game("ending");
        std::vector<const char*> screens;
        for (const EndingCheckpoint& checkpoint : endingCheckpoints) screens.push_back(checkpoint.screen);
        ending.run = play(game.folder.path(), "ending.txt", screens);
        return ending;
    }();
    return result;
}

TEST(Ending, TheFixtureHoldsTheEndingsStageSaveAndTheLastChaptersMedal) {
    EXPECT_TRUE(fs::exists(playthroughGame / "save" / "__stagesave" / "04.png"))
        << "demo.playthrough leaves its saves in " << playthroughGame << "; run it first";
    // S1_2 is the demo's last stage: winning it earns medal 69, which opens
    // the gallery's ending.
    const std::string& info = endingRun().systemSave;
    const size_t medals = info.find("medals:");
    ASSERT_NE(medals, std::string::npos) << info;
    const std::string held = info.substr(medals, info.find('\n', medals) - medals) + " ";
    EXPECT_NE(held.find(" 69 "), std::string::npos) << held;
}

TEST(Ending, EndsWithStatusZeroAndACleanLog) {
    const Played& run = endingRun().run;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(errorsAndWarnings(run.output), "");
}

TEST(Ending, TheRollRunsWithItsSongToTheTitleAndTheGalleryPlaysItAgain) {
    const std::string& log = endingRun().run.output;
    EXPECT_EQ(demorun::missingPassage(log, endingPassages), "") << log;
}

TEST(Ending, EachCheckpointShowsItsScreen) {
    const Played& run = endingRun().run;
    ASSERT_EQ(run.shots.size(), endingCheckpoints.size()) << "one checkpoint per P press of demo/ending.txt";
    std::string failed;
    for (size_t n = 0; n < endingCheckpoints.size(); ++n) {
        const EndingCheckpoint& checkpoint = endingCheckpoints[n];
        const std::string screen = "checkpoint " + std::to_string(n + 1) + " (" + checkpoint.screen + ")";
        failed += failedProbes(run.shots[n], checkpoint.probes, screen);
        if (run.shots[n].width != 1280) continue;
        for (const LitBox& box : checkpoint.lit) {
            const int lit = lightPixels(run.shots[n], box);
            if (lit < box.least || lit > box.most)
                failed += screen + ": " + box.what + ": " + std::to_string(lit) + " light pixels, expected " +
                          std::to_string(box.least) + ".." + std::to_string(box.most) + "\n";
        }
    }
    EXPECT_EQ(failed, "");
}

}  // namespace
