// The campaign in the real game on the demo data, headless, in a scratch
// folder of its own (the data folder linked in, the saves written beside it):
//   1. title, New Game, normal; the prologue talks and the first scenario's
//      talk skipped through with Ctrl and clicks (the cards cut short, the
//      choice answered, a movie skipped with Escape), the intermission's
//      battle entry and its ticket question, the map S1_1 opened and played
//      up to the player's first turn, which writes its turn save;
//   2. that turn save copied to the suspend save and resumed with Continue;
//      Hyakka steps down a cell and waits; the war menu's suspend entry,
//      answered "no" (the map goes on) and then "yes": the game writes the
//      suspend save and shows the title;
//   3. Continue resumes that suspend save: Hyakka where she waited, the file
//      gone; Sayuri walks up to the guard beside her and attacks it; the fight
//      scene plays and hands back to the map, which plays its victory;
//   4. a broken suspend save (a file cut short) refused on Continue: the
//      failure dialog over the title, the file moved aside as it was (so the
//      next Continue opens the load screen), and the save tool saying the
//      moved file is damaged.
// Checked by the developer log, the save files and the pixels of screenshots
// taken with the game's P key, sampled where the demo's pictures are flat.
// The frames of part 1 follow the demo's talks: a longer prologue moves the
// map's opening clicks (kept in a wide window) later.
#include "support/game_run.h"

#include "demo_run.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string zorelProgram = testsupport::builtProgram("zorel");

using testsupport::Colour;
using testsupport::near;
using testsupport::readShot;
using testsupport::Shot;

// Sayuri's body under the victory's dimming: red, far below its full colour.
bool dimmedRed(Colour pixel) {
    return pixel.r >= 30 && pixel.r <= 120 && pixel.g * 2 < pixel.r && pixel.b * 2 < pixel.r;
}

// A scratch game folder: the demo's data folder in developer mode (whose log
// the tests read) linked in, removed at the end.
class GameFolder {
public:
    GameFolder() {
        std::string pattern = (fs::temp_directory_path() / "zorel-campaign-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        root = pattern;
        fs::create_directory_symlink(fs::path(testsupport::developerDemoDir()) / "data", root / "data");
    }
    ~GameFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    fs::path root;
};

struct GameRun {
    int status = -1;
    std::string output;
    std::vector<Shot> shots;  // the P shots in order
};

// Runs the game in the folder for that many frames with the input script.
GameRun runGame(const fs::path& folder, int frames, const std::string& input) {
    const fs::path log = folder / "output.txt", script = folder / "input.txt";
    std::ofstream(script) << input;
    fs::remove_all(folder / "ss");
    std::vector<std::string> args = {zorelProgram,           "--data",  folder.string(), "--headless", "--frames",
                                     std::to_string(frames), "--input", script.string(), "window"};
    GameRun run;
    run.status = testsupport::spawnGame(args, log);
    std::ifstream in(log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The warnings go to the other stream and may land inside a line of the log.
    run.output = std::regex_replace(text.str(), std::regex(R"(\[Warn\][^\n]*\n)"), "");
    for (int n = 1; fs::exists(folder / "ss" / (std::string(n < 10 ? "00" : "0") + std::to_string(n) + ".png")); ++n)
        run.shots.push_back(readShot(folder / "ss" / (std::string(n < 10 ? "00" : "0") + std::to_string(n) + ".png")));
    return run;
}

// What the save tool says of a file.
std::string saveInfo(const fs::path& file) {
    const std::string saveinfo = testsupport::builtProgram("saveinfo");
    if (saveinfo.empty()) return "saveinfo not built";
    const fs::path out = file.parent_path() / "saveinfo.txt";
    const std::string command = saveinfo + " '" + file.string() + "' >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? demorun::readText(out) : std::string();
}

// The demo's colours on the map (tools/demodata): the battler sheets' bodies
// and the grass; the fight's floor and backdrop.
const Colour sayuriBody = {208, 72, 96};
const Colour hyakkaBody = {72, 120, 208};
const Colour soldierBody = {112, 112, 80};
const Colour grass = {96, 176, 80};
// Hyakka on the map once she has acted: drawn at half her colour.
const Colour actedHyakkaBody = {36, 60, 104};

// Part 1: the title's intro skipped, New Game, normal (the first diamond);
// from then on Ctrl is held and three clicks go round every nine frames: the
// second choice bar (which also advances a talk and cuts a card short), the
// intermission's battle entry, the question dialog's first button; Escape
// skips a movie. Once the map is open, clicks step through its opening panel.
constexpr int mapOpen = 1480;  // the hand-over to S1_1, give or take 20
// The opening talk's bout runs its full wait, Ctrl or not.
constexpr int firstTurn = mapOpen + 900;

std::string newGameInput() {
    std::ostringstream in;
    in << "250 click 640 360\n350 click 293 353\n450 click 304 294\n470 key 29 down\n";
    const int spots[3][2] = {{1056, 298}, {1056, 573}, {576, 424}};
    int k = 0;
    for (int frame = 480; frame < mapOpen - 10; frame += 3, ++k)
        in << frame << " click " << spots[k % 3][0] << ' ' << spots[k % 3][1] << '\n';
    for (int frame = 485; frame < mapOpen - 10; frame += 10) in << frame << " press Escape\n";
    in << "1430 press P\n";  // the intermission, its menu just shown
    for (int frame = mapOpen + 100; frame < mapOpen + 300; frame += 6) in << frame << " click 640 600\n";
    // Ctrl also carries the turn's talk through; the shot is taken after it.
    in << firstTurn + 40 << " key 29 up\n";
    in << firstTurn + 60 << " press P\n";  // the first turn
    return in.str();
}

// Part 2: Continue from the copied turn save; Hyakka (2, 10) steps down to
// (2, 11) and waits. A click off the map opens the war menu: its fifth
// diamond, the suspend, asks; "no" (the second button) keeps the map, then
// the same again with "yes" (the first) returns to the title.
constexpr int suspendEnd = 880;
std::string suspendInput() {
    std::ostringstream in;
    in << "250 click 640 360\n350 click 163 483\n420 click 576 424\n";
    in << "460 click 544 360\n480 click 544 424\n540 click 257 499\n";   // Hyakka down a cell, wait
    in << "600 click 1200 100\n640 click 459 609\n670 press P\n";        // the question
    in << "680 click 704 424\n710 press P\n";                            // no: the map
    in << "730 click 1200 100\n770 click 459 609\n800 click 576 424\n";  // yes
    in << suspendEnd - 10 << " press P\n";                               // the title
    return in.str();
}

// Part 3: Continue (first title button, then the dialog's first button);
// the loaded map is at rest by frame 440.
constexpr int attack = 460;
std::string continueInput() {
    std::ostringstream in;
    in << "250 click 640 360\n350 click 163 483\n420 click 576 424\n";
    in << attack - 5 << " press P\n";         // the map, loaded
    in << attack << " click 480 360\n";       // Sayuri on (1, 10)
    in << attack + 10 << " click 544 296\n";  // walks to (2, 9)
    in << attack + 60 << " click 388 413\n";  // the command menu's attack entry
    in << attack + 80 << " click 544 296\n";  // the guard on (2, 8), the view moved down a row
    in << attack + 170 << " press P\n";       // inside the fight
    in << attack + 330 << " press P\n";       // back on the map
    return in.str();
}

TEST(CampaignRun, NewGameReachesTheFirstMapAndItsTurnSaveResumesIntoAFight) {
    GameFolder folder;

    // ---- 1. New game to S1_1, turn 1 ---------------------------------------------------
    const GameRun story = runGame(folder.root, firstTurn + 70, newGameInput());
    ASSERT_EQ(story.status, 0) << story.output;
    EXPECT_EQ(story.output.find("[Error]"), std::string::npos) << story.output;
    const std::string& log = story.output;
    size_t at = 0;
    for (const char* line : {"scenario: set part 0, scenario 0", "talk closed 2", "scenario: set part 0, scenario 1",
                             "scenario: stage save in slot 1", "talk closed 2", "scenario: set part 0, scenario 2",
                             "scenario: stage save in slot 2", "talk closed 1", "intermission: enter scenario 2",
                             "intermission: hand over map 0 with 2 units", "talk S1_1 line"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after offset " << at << "\n" << log;
        at = found;
    }
    const fs::path saves = folder.root / "save";
    EXPECT_TRUE(fs::exists(saves / "__stagesave" / "01.png"));
    EXPECT_TRUE(fs::exists(saves / "__stagesave" / "02.png"));
    ASSERT_TRUE(fs::exists(saves / "__turnsave" / "01.png"));
    EXPECT_TRUE(fs::exists(saves / "save.png"));

    ASSERT_EQ(story.shots.size(), 2u);
    // The intermission: the battle and sortie diamonds of its menu over its
    // dark background (the battle entry is taken at once, so the screen is
    // already fading).
    const Shot& intermission = story.shots[0];
    ASSERT_EQ(intermission.width, 1280);
    for (const Colour diamond : {intermission.at(1056, 573), intermission.at(1023, 377)})
        EXPECT_TRUE(diamond.b > 90 && diamond.b > diamond.r + 50) << diamond.r << ' ' << diamond.g << ' ' << diamond.b;
    const Colour back = intermission.at(640, 200);
    EXPECT_TRUE(back.r < 90 && back.r >= back.g && back.g >= back.b) << back.r << ' ' << back.g << ' ' << back.b;
    // The map at the first turn: Sayuri (1, 10), Hyakka (2, 10) and the guard
    // (2, 8) on their cells, grass between them.
    const Shot& map = story.shots[1];
    EXPECT_TRUE(near(map.at(480, 360), sayuriBody));
    EXPECT_TRUE(near(map.at(544, 360), hyakkaBody));
    EXPECT_TRUE(near(map.at(544, 236), soldierBody));
    EXPECT_TRUE(near(map.at(608, 300), grass));

    // ---- 2. Continue from the turn save, Hyakka moves, the war menu suspends ----------------
    fs::copy_file(saves / "__turnsave" / "01.png", saves / "suspend.png");
    const GameRun suspend = runGame(folder.root, suspendEnd, suspendInput());
    ASSERT_EQ(suspend.status, 0) << suspend.output;
    EXPECT_EQ(suspend.output.find("[Error]"), std::string::npos) << suspend.output;
    const std::vector<std::string> suspended = demorun::linesWith(suspend.output, "war: suspended");
    ASSERT_EQ(suspended.size(), 1u) << "one suspend, after the second question\n" << suspend.output;
    EXPECT_NE(suspended[0].find("on turn 1"), std::string::npos) << suspended[0];
    ASSERT_TRUE(fs::exists(saves / "suspend.png"));
    const std::string info = saveInfo(saves / "suspend.png");
    EXPECT_NE(info.find("kind 2 (war map), turn 1"), std::string::npos) << info;
    EXPECT_NE(info.find("party of 3: (0, level 3) (1, level 3) (2, level 3)"), std::string::npos) << info;
    ASSERT_EQ(suspend.shots.size(), 3u);
    // The question: the dark dialog over the map with its two buttons.
    const Shot& question = suspend.shots[0];
    const Colour dialog = question.at(490, 440);
    EXPECT_TRUE(dialog.r < 80 && dialog.g < 80 && dialog.b < 110) << dialog.r << ' ' << dialog.g << ' ' << dialog.b;
    for (const Colour button : {question.at(560, 424), question.at(720, 424)})
        EXPECT_TRUE(button.r > 150 && button.b < 120) << button.r << ' ' << button.g << ' ' << button.b;
    // "No": the map goes on, the view a row lower on Hyakka waiting on her
    // new cell (drawn at half her colour), Sayuri on hers.
    const Shot& goesOn = suspend.shots[1];
    EXPECT_FALSE(near(goesOn.at(490, 440), dialog));
    EXPECT_TRUE(near(goesOn.at(480, 296), sayuriBody));
    EXPECT_TRUE(near(goesOn.at(544, 360), actedHyakkaBody));
    // "Yes": the title's blue back.
    const Colour titleBack = suspend.shots[2].at(100, 100);
    EXPECT_TRUE(titleBack.b > titleBack.r + 50 && titleBack.b > 150)
        << titleBack.r << ' ' << titleBack.g << ' ' << titleBack.b;

    // ---- 3. Continue from the suspend save, Sayuri attacks the guard --------------------
    const GameRun fight = runGame(folder.root, attack + 340, continueInput());
    ASSERT_EQ(fight.status, 0) << fight.output;
    EXPECT_EQ(fight.output.find("[Error]"), std::string::npos) << fight.output;
    EXPECT_FALSE(fs::exists(saves / "suspend.png"));
    // The turn's talk is not played again; the attack is.
    EXPECT_EQ(fight.output.find("talk S1_1 line"), std::string::npos) << fight.output;
    EXPECT_NE(fight.output.find("通常攻撃を開始"), std::string::npos) << fight.output;

    ASSERT_EQ(fight.shots.size(), 3u);
    // The map as it was suspended: Hyakka waiting a cell below her start.
    const Shot& resumed = fight.shots[0];
    EXPECT_TRUE(near(resumed.at(480, 360), sayuriBody));
    EXPECT_TRUE(near(resumed.at(544, 424), actedHyakkaBody));
    EXPECT_FALSE(near(resumed.at(544, 360), hyakkaBody)) << "nobody on Hyakka's first cell";
    EXPECT_TRUE(near(resumed.at(544, 236), soldierBody));
    // Inside the fight: backdrop above, floor below the horizon, Sayuri on
    // the left, the guard on the right.
    const Shot& exchange = fight.shots[1];
    EXPECT_TRUE(near(exchange.at(640, 250), {48, 105, 131}, 24)) << "backdrop";
    EXPECT_TRUE(near(exchange.at(300, 450), {128, 160, 88}, 24)) << "floor";
    EXPECT_TRUE(near(exchange.at(200, 500), sayuriBody));
    EXPECT_TRUE(near(exchange.at(1070, 500), soldierBody));
    // Back on the map, the view a row lower again: the guard on (2, 8), the
    // only enemy on the map (the reinforcement comes only for the fire
    // blade), has fallen, so the map plays its victory: the map dimmed under
    // the first banner, Sayuri dark red on (2, 9).
    const Shot& after = fight.shots[2];
    EXPECT_TRUE(dimmedRed(after.at(544, 424)));
    EXPECT_TRUE(near(after.at(544, 400), {193, 164, 16}, 24)) << "the victory banner";
    for (int y = 330; y < 392; y += 4) EXPECT_FALSE(near(after.at(544, y), soldierBody)) << y;
}

TEST(CampaignRun, ABrokenSuspendSaveIsRefusedOverTheTitleAndMovedAside) {
    GameFolder folder;
    const fs::path saves = folder.root / "save";
    fs::create_directories(saves);
    // A save picture cut short: its first hundred bytes.
    std::string bytes;
    {
        std::ifstream in(fs::path(testsupport::demoDir()) / "data" / "system" / "savebutton.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 100u);
    bytes.resize(100);
    std::ofstream(saves / "suspend.png", std::ios::binary) << bytes;

    // Continue, the resume question's first button, then a shot of the title
    // with the failure dialog over it.
    const testsupport::GameRun run = testsupport::runGame(
        {zorelProgram, folder.root.string(), 480, "250 click 640 360\n350 click 163 483\n420 click 576 424\n"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("save/suspend.png"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[Warn]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("talk S1_1"), std::string::npos) << run.output;
    ASSERT_EQ(run.shot.width, 1280);
    // The title's blue back and its menu, the dark dialog in the middle with
    // its orange OK button.
    const Colour back = run.shot.at(100, 100), frame = run.shot.at(490, 440), ok = run.shot.at(590, 424);
    EXPECT_TRUE(back.b > back.r + 50 && back.b > 150) << back.r << ' ' << back.g << ' ' << back.b;
    EXPECT_TRUE(frame.r < 80 && frame.g < 80 && frame.b < 110) << frame.r << ' ' << frame.g << ' ' << frame.b;
    EXPECT_TRUE(ok.r > 150 && ok.g < 140 && ok.b < 90) << ok.r << ' ' << ok.g << ' ' << ok.b;

    // The file is moved aside as it was, under a name the game never loads.
    EXPECT_FALSE(fs::exists(saves / "suspend.png"));
    std::ifstream kept(saves / "suspend_damaged.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes);

    if (const std::string saveinfo = testsupport::builtProgram("saveinfo"); !saveinfo.empty()) {
        const std::string command = saveinfo + " '" + (saves / "suspend_damaged.png").string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}

// Runs the game in the folder with the file-size limit at `limit` bytes. Its
// output comes through a pipe, which the limit does not touch, so the log is
// whole however the game's own writes fare.
testsupport::GameRun runUnderFileSizeLimit(const fs::path& folder, int frames, const std::string& input, rlim_t limit) {
    const fs::path script = folder / "input.txt";
    std::ofstream(script) << input;
    std::vector<std::string> args = {zorelProgram,           "--data",  folder.string(), "--headless", "--frames",
                                     std::to_string(frames), "--input", script.string(), "window"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    testsupport::GameRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // The child starts with the limit; this process writes nothing meanwhile.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited{limit, previous.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
    pid_t child = 0;
    const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    setrlimit(RLIMIT_FSIZE, &previous);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        run.output.append(buffer, size_t(got));
    }
    close(pipeFds[0]);
    int status = 0;
    if (started && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

std::vector<std::string> namesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Past the file-size limit the saves fail as writes do (the failure said,
// the old files kept, no temporary left), and the game plays on instead of
// being ended by the signal. Start-up removes the temporaries a save killed
// halfway left behind, and only those.
TEST(CampaignRun, AFileSizeLimitFailsTheSavesWithoutEndingTheGame) {
    GameFolder folder;
    const fs::path saves = folder.root / "save";
    const std::vector<std::string> stale = {"save.png.tmpAb12Cd", "default/07.png.tmp0ZyX9w",
                                            "__turnsave/01.png.tmpqqqqqq", "mine/00.png.tmpABCDEF"};
    const std::vector<std::string> kept = {"default/07.png.tmp",       "default/07.png.tmpAb12Cd.bak",
                                           "default/07.txt.tmpAb12Cd", "default/07.png.tmpAb1-Cd",
                                           "default/notes.txt",        "save.png"};
    for (const std::string& name : stale) {
        fs::create_directories((saves / name).parent_path());
        std::ofstream(saves / name) << "half a save";
    }
    for (const std::string& name : kept) std::ofstream(saves / name) << "not a temporary";

    const testsupport::GameRun run = runUnderFileSizeLimit(folder.root, 1200, newGameInput(), 4096);
    ASSERT_EQ(run.status, 0) << "the game was ended\n" << run.output;
    EXPECT_NE(run.output.find("scenario: stage save in slot 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ファイルを書き込めませんでした (ファイルサイズの上限を超えました)"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("save/__stagesave/01.png"), std::string::npos) << run.output;

    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesUnder(saves), expected) << "stale temporaries gone, nothing new, the old files kept";
    std::ifstream old(saves / "save.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "not a temporary");
}

}  // namespace
