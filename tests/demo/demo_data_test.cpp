// The generated demo data folder (build/demo/data): the bytes the game's
// readers rely on, the picture sizes its screens cut, a clean database load,
// and a generator that gives the same bytes every time.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bindings/effect.h"
#include "bindings/natives.h"
#include "database/database.h"
#include "database/item_icons.h"
#include "database/items.h"
#include "database/states.h"
#include "database/text_table.h"
#include "engine/font.h"
#include "engine/log.h"
#include "engine/text_style.h"
#include "support/game_run.h"
#include "support/scoped.h"
#include "platform/base64.h"
#include "platform/sjis.h"
#include "script/host.h"
#include "tactical/map.h"
#include "tactical/terrain.h"
#include "tests/support/build_paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path sourceFolder = fs::path(testsupport::sourceDir()) / "demo";
const fs::path dataFolder = fs::path(testsupport::demoDir()) / "data";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Runs a program and returns its exit status (-1 when it did not exit).
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(DemoData, HoldsExactlyTheTwentyOneTables) {
    std::set<std::string> names;
    for (const fs::path& file : filesIn(dataFolder / "db", ".csv")) names.insert(file.filename().string());
    const std::set<std::string> expected = {
        "map.csv",   "chara.csv",   "job.csv",     "charadic.csv", "state.csv",    "music.csv",   "se.csv",
        "voice.csv", "shop.csv",    "terrain.csv", "part.csv",     "scenario.csv", "skill.csv",   "item.csv",
        "cutin.csv", "enchant.csv", "medal.csv",   "gallery.csv",  "text.csv",     "ability.csv", "skillAbility.csv"};
    EXPECT_EQ(names, expected);
}

// Shift-JIS that turns back into the source exactly, LF line ends only, the
// last line included (the table reader drops a last line without one).
TEST(DemoData, TablesConvertBackToTheirSourcesAndEndEveryLineWithLf) {
    for (const fs::path& file : filesIn(dataFolder / "db", ".csv")) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = readFile(file);
        std::optional<std::string> utf8 = platform::ToUtf8(bytes);
        ASSERT_TRUE(utf8);
        EXPECT_EQ(*utf8, readFile(sourceFolder / "db" / file.filename()));
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), '\n');
        const std::vector<std::string> lines = splitLines(bytes);
        ASSERT_GE(lines.size(), 2u) << "a header and at least one data row";
        std::istringstream header(lines[0]);
        bool hasNo = false;
        for (std::string column; std::getline(header, column, ',');) {
            EXPECT_LE(column.size(), 15u) << column;
            hasNo = hasNo || column == "no";
        }
        EXPECT_TRUE(hasNo);
    }
}

// Talk files are split at CR LF only, and the effect viewer reads the
// effect script's lines up to the one that is exactly "}" and CR.
TEST(DemoData, ScriptsAndTalkFilesEndEveryLineWithCrLf) {
    std::vector<fs::path> files = filesIn(dataFolder / "psl", ".psl");
    for (const fs::path& talk : filesIn(dataFolder / "scenario", ".txt")) files.push_back(talk);
    EXPECT_GE(files.size(), 7u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = readFile(file);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
            } else if (bytes[i] == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
            }
        }
        EXPECT_TRUE(platform::ToUtf8(bytes));
    }
}

TEST(DemoData, ConfigurationAndGlobalScriptsAreThere) {
    for (const char* name : {"zorel.psl", "define.psl", "common.psl", "font.psl", "effect.psl"})
        EXPECT_TRUE(fs::is_regular_file(dataFolder / "psl" / name)) << name;
    const std::string config = readFile(dataFolder / "psl" / "zorel.psl");
    // The demo a player starts runs without developer mode.
    for (const char* line : {"global dev = 0;", "global width = 1280;", "global height = 720;",
                             "global debugLoader = 1;", "global ver = 1;"})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    // No server address is configured, so boot makes no network request.
    EXPECT_EQ(config.find("http"), std::string::npos);
    for (const char* absent : {"patcher.dat", "launcher.dat", "dlc1.dat"})
        EXPECT_FALSE(fs::exists(dataFolder / absent)) << absent;
}

// The developer's demo is the same data with the developer flag set: its
// configuration script differs in that one line, and every other file is the
// demo's own.
TEST(DemoData, TheDeveloperFolderDiffersOnlyInTheDeveloperFlag) {
    const fs::path developer = fs::path(testsupport::developerDemoDir()) / "data";
    std::string expected = readFile(dataFolder / "psl" / "zorel.psl");
    const size_t at = expected.find("global dev = 0;");
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, 15, "global dev = 1;");
    EXPECT_EQ(readFile(developer / "psl" / "zorel.psl"), expected);
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dataFolder)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), dataFolder);
        if (relative == fs::path("psl") / "zorel.psl") continue;
        ASSERT_TRUE(fs::exists(developer / relative)) << relative;
        EXPECT_TRUE(fs::equivalent(developer / relative, entry.path())) << relative;
        ++files;
    }
    EXPECT_GT(files, 100u);
}

// The viewer's rule: a line that starts with a tab and a lower-case letter,
// or whose second byte is an upper-case letter, names an effect by the text
// before its "(" less its first byte.
TEST(DemoData, EffectScriptNamesEveryEffectBeforeItsClosingLine) {
    const std::string text = readFile(dataFolder / "psl" / "effect.psl");
    std::vector<std::string> names;
    bool closed = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (line == "}\r") {
            closed = true;
            break;
        }
        const bool taken = (line.size() > 1 && line[0] == '\t' && line[1] >= 'a' && line[1] <= 'z') ||
                           (line.size() > 1 && line[1] >= 'A' && line[1] <= 'Z');
        if (taken) names.push_back(line.substr(1, line.find('(') - 1));
    }
    EXPECT_TRUE(closed);
    std::set<std::string> defined(names.begin(), names.end());
    for (const char* name :
         {"Magic", "Wait30", "WaitKyrie", "WaitSanctus", "Kirie", "Resshou", "Zunda", "Crash", "EmotionUP"})
        EXPECT_TRUE(defined.count(name)) << name;
    // The skills' effects are played by name.
    const std::vector<std::string> skillRows = splitLines(readFile(sourceFolder / "db" / "skill.csv"));
    std::vector<std::string> header;
    std::istringstream headerLine(skillRows[0]);
    for (std::string column; std::getline(headerLine, column, ',');) header.push_back(column);
    const size_t effectColumn = std::find(header.begin(), header.end(), "effect") - header.begin();
    for (size_t row = 1; row < skillRows.size(); ++row) {
        std::istringstream cells(skillRows[row]);
        std::string cell;
        for (size_t column = 0; column <= effectColumn; ++column) std::getline(cells, cell, ',');
        if (!cell.empty()) {
            EXPECT_TRUE(defined.count(cell)) << cell;
        }
    }
}

TEST(DemoData, GeneratedScriptsCompile) {
    for (const fs::path& file : filesIn(dataFolder / "psl", ".psl")) {
        SCOPED_TRACE(file.string());
        // pslrun ends with 255 when a file does not compile.
        EXPECT_EQ(run({testsupport::builtProgram("pslrun"), file.string()}), 0);
    }
}

// The stage: its terrain layer decodes to one 32-bit gid per cell, each the
// gid of a terrain row, and its objects place two party members and two
// soldiers with their properties.
TEST(DemoData, StageLayerDecodesToWidthTimesHeightCells) {
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile((dataFolder / "map" / "S1_1.tmx").c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* map = document.FirstChildElement("map");
    ASSERT_NE(map, nullptr);
    const int width = map->IntAttribute("width"), height = map->IntAttribute("height");
    EXPECT_LT(width, 48);
    EXPECT_LT(height, 48);
    const std::vector<uint8_t> bytes =
        platform::Base64Decode(map->FirstChildElement("layer")->FirstChildElement("data")->GetText());
    ASSERT_EQ(bytes.size(), static_cast<size_t>(width) * height * 4);

    std::set<uint32_t> terrainRows;
    for (const std::string& line : splitLines(readFile(sourceFolder / "db" / "terrain.csv")))
        if (line[0] >= '0' && line[0] <= '9') terrainRows.insert(std::stoul(line));
    for (size_t at = 0; at < bytes.size(); at += 4) {
        const uint32_t gid = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
        ASSERT_TRUE(gid >= 1 && terrainRows.count(gid - 1)) << "cell " << at / 4 << " gid " << gid;
    }

    std::multiset<int> gids;
    int soldiersWithProperties = 0;
    for (const tinyxml2::XMLElement* object = map->FirstChildElement("objectgroup")->FirstChildElement("object");
         object; object = object->NextSiblingElement("object")) {
        gids.insert(object->IntAttribute("gid"));
        const tinyxml2::XMLElement* properties = object->FirstChildElement("properties");
        std::set<std::string> names;
        for (const tinyxml2::XMLElement* property = properties ? properties->FirstChildElement("property") : nullptr;
             property; property = property->NextSiblingElement("property"))
            names.insert(property->Attribute("name"));
        if (object->IntAttribute("gid") == 105 && names.count("ai") && names.count("lv") && names.count("uid"))
            ++soldiersWithProperties;
    }
    EXPECT_EQ(gids, (std::multiset<int>{66, 67, 105, 105}));
    EXPECT_EQ(soldiersWithProperties, 2);

    const std::string events = readFile(dataFolder / "scenario" / "S1_1.txt");
    EXPECT_EQ(events.rfind("*warstart\r\n", 0), 0u);
    EXPECT_NE(events.find("\r\n*player(1)\r\n"), std::string::npos);
}

// Width and height from a PNG's header chunk.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {-1, -1};
    auto word = [&bytes](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 | int(uint8_t(bytes[at + 2])) << 8 |
               int(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

TEST(DemoData, PicturesHaveTheSizesTheScreensCutThemTo) {
    struct Case {
        const char* path;
        int width, height;
    };
    const Case cases[] = {
        {"system2/loading.png", 1280, 720},     {"system2/dialogbutton.png", 512, 64},
        {"system2/awakeicon.png", 1120, 840},   {"system/subwindow.png", 96, 96},
        {"system/handle.png", 24, 72},          {"system/bar.png", 24, 72},
        {"system/toasticon.png", 128, 128},     {"system/titleback.png", 1280, 1700},
        {"system/titledia.png", 1500, 600},     {"system/rankdia.png", 600, 600},
        {"system/attri.png", 384, 48},          {"system/heart.png", 160, 32},
        {"system3/item.png", 384, 1536},        {"system3/fav.png", 192, 24},
        {"system3/skill.png", 370, 37},         {"transition/white.png", 1280, 720},
        {"transition/cloud.png", 1280, 720},    {"battler/yurika_summer.png", 480, 240},
        {"system/subwindowback.png", 192, 128}, {"system3/face2.png", 1920, 1792},
        {"system2/state3.png", 192, 192},       {"system3/stone.png", 480, 288},
        {"system/condition.png", 320, 192},     {"system/masushadow/a64.png", 64, 64},
        {"music2/s1_1.png", 1792, 1536},  // the 16 x 12 stage inside six cells of scenery
    };
    for (const Case& c : cases) EXPECT_EQ(pngSize(dataFolder / c.path), std::make_pair(c.width, c.height)) << c.path;
    // Present, whatever their size.
    for (const char* path : {"system2/subwindowback2.png",
                             "system2/configbar.png",
                             "system2/configcur.png",
                             "system2/configsep.png",
                             "system2/configcheck.png",
                             "system2/configcheck2.png",
                             "system2/configbox.png",
                             "system2/configok.png",
                             "system2/configcancel.png",
                             "system/toast.png",
                             "system/titlelogo.png",
                             "system/titlesayuri.png",
                             "system/square.png",
                             "system3/titlelogo2.png",
                             "system3/titlelogo3.png",
                             "system3/titlelogo4.png",
                             "system3/oldfont.png",
                             "system3/warning.png",
                             "chara2/titlesayuri2.png",
                             "battler/duskwyn1.png",
                             "music2/s1_1.png",
                             "font/atlus.png"})
        EXPECT_GT(pngSize(dataFolder / path).first, 0) << path;
}

// Pictures the screens write words over or beside keep their ink where the
// screens leave room for it, on every cell: a unit window's face stays within
// 112 pixels of the screen edge (the name and HP begin 120 pixels in, on
// either side, the right-hand face mirrored); a sortie face stays inside the
// diamond that tells it from its neighbours 30 pixels away; the emotion plate
// leaves the right-hand window's name clear; an attribute icon keeps to the
// middle of its cell, clear of the skill window's range label beside it; a
// ticket leaves the right of its cell to a shop row's price; the shop's marks
// stand left of the row's item icon; the options' separator ends before the
// right column.
TEST(DemoData, PicturesKeepTheirInkWhereTheScreensLeaveRoom) {
    struct Case {
        const char* path;
        int cellWidth, cellHeight;
        bool (*allowed)(int x, int y);  // within a cell
    };
    const Case cases[] = {
        {"system3/face1.png", 192, 256, [](int x, int) { return x < 116; }},
        {"system3/face2.png", 192, 256, [](int x, int) { return x < 116; }},
        {"system3/face3.png", 192, 256, [](int x, int) { return x < 116; }},
        {"system3/imface.png", 64, 64, [](int x, int y) { return std::abs(x - 32) + std::abs(y - 32) < 30; }},
        {"system/ticket.png", 48, 48, [](int x, int) { return x < 30; }},
        {"system/attri.png", 48, 48, [](int x, int y) { return x >= 8 && x < 40 && y >= 8 && y < 40; }},
        {"system3/new.png", 96, 24, [](int x, int) { return x < 28; }},
        {"system2/configsep.png", 0, 0, [](int x, int) { return x + 17 < 540; }},
        // The right-hand window's emotion plate stands at x 751, its name at 850.
        {"system/emotion1.png", 0, 0, [](int x, int) { return x + 751 < 846; }},
        {"system/emotion2.png", 0, 0, [](int x, int) { return x + 751 < 846; }},
    };
    for (const Case& c : cases) {
        const testsupport::Shot picture = testsupport::readShot(dataFolder / c.path);
        ASSERT_GT(picture.width, 0) << c.path;
        const int w = c.cellWidth ? c.cellWidth : picture.width, h = c.cellHeight ? c.cellHeight : picture.height;
        int stray = 0, ink = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                if (picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4 + 3] == 0) continue;
                ++ink;
                if (!c.allowed(x % w, y % h)) ++stray;
            }
        EXPECT_GT(ink, 0) << c.path;
        EXPECT_EQ(stray, 0) << c.path;
    }
}

// The turn banners fly over the darkened map added onto it: large words on a
// clear ground, which adds nothing.
TEST(DemoData, TurnBannersAreWordsOnAClearGround) {
    for (const char* path : {"system/turn1.png", "system/turn2.png", "system/turn3.png"}) {
        const testsupport::Shot banner = testsupport::readShot(dataFolder / path);
        ASSERT_EQ(std::make_pair(banner.width, banner.height), std::make_pair(420, 80)) << path;
        int left = banner.width, right = 0, top = banner.height, bottom = 0, clear = 0;
        for (int y = 0; y < banner.height; ++y)
            for (int x = 0; x < banner.width; ++x) {
                if (banner.pixels[(static_cast<size_t>(y) * banner.width + x) * 4 + 3] == 0) {
                    ++clear;
                    continue;
                }
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_GT(clear, banner.width * banner.height / 2) << path;
        EXPECT_GT(right - left, 200) << path << ": the words are small";
        EXPECT_GT(bottom - top, 48) << path << ": the words are small";
    }
}

// The panels' second back picture lies behind the save screen's slots, the
// options' rows, the gallery's lists and the dialogs' words: a faint shade
// fading out to its edges, never a box that covers or frames them.
TEST(DemoData, PanelBackPictureIsAFaintShade) {
    const testsupport::Shot back = testsupport::readShot(dataFolder / "system2/subwindowback2.png");
    ASSERT_EQ(back.width, 256);
    ASSERT_EQ(back.height, 128);
    auto alpha = [&](int x, int y) { return int(back.pixels[(static_cast<size_t>(y) * back.width + x) * 4 + 3]); };
    int most = 0;
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x) most = std::max(most, alpha(x, y));
    EXPECT_GT(most, 0) << "not drawn at all";
    EXPECT_LE(most, 64) << "opaque enough to hide what the panel shows over it";
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{255, 0}, std::pair{0, 127}, std::pair{255, 127},
                               std::pair{128, 0}, std::pair{0, 64}})
        EXPECT_EQ(alpha(x, y), 0) << "an edge at (" << x << ", " << y << ")";
}

// Every sound the tables name exists: music.csv's tracks under music3/,
// se.csv's effects under sound/, and the voices of voice.csv.
TEST(DemoData, EverySoundTheTablesNameIsThere) {
    int tracks = 0, effects = 0;
    for (const std::string& line : splitLines(readFile(sourceFolder / "db" / "music.csv"))) {
        if (line.rfind("no,", 0) == 0) continue;
        const std::string name =
            line.substr(line.find(',') + 1, line.find(',', line.find(',') + 1) - line.find(',') - 1);
        EXPECT_EQ(readFile(dataFolder / "music3" / (name + ".wav")).substr(0, 4), "RIFF") << name;
        ++tracks;
    }
    for (const std::string& line : splitLines(readFile(sourceFolder / "db" / "se.csv"))) {
        if (line.rfind("no,", 0) == 0) continue;
        const std::string name =
            line.substr(line.find(',') + 1, line.find(',', line.find(',') + 1) - line.find(',') - 1);
        EXPECT_EQ(readFile(dataFolder / "sound" / name).substr(8, 4), "WAVE") << name;
        ++effects;
    }
    EXPECT_EQ(tracks, 32);  // spare tracks fill the rows up to 31, the ending song
    EXPECT_EQ(effects, 73);
    for (const char* voice : {"sayuri-01.wav", "sayuri2-01.wav", "hyakka-04.wav"})
        EXPECT_TRUE(fs::is_regular_file(dataFolder / "voice" / voice)) << voice;
}

// The game's start-up load of the demo's tables, run in the working folder.
TEST(DemoData, DatabaseLoadWritesNoError) {
    std::string log;
    {
        testsupport::ScopedWorkingFolder demo(testsupport::demoDir());
        testsupport::ScopedValue<bool> logging(Zorel::logSettings().enabled, true);
        setItemIconLoaders({[](const Zorel::String&, int, int, int, int, int, Zorel::Sprite*) {},
                            [](const Zorel::String&) { return Zorel::Sprite(); }});
        testsupport::ScopedUndo loaders([] { setItemIconLoaders(defaultItemIconLoaders()); });
        testing::internal::CaptureStdout();
        gameDatabase().load("");
        loadTextTable(gameDatabase().text);
        loadStateCatalogue();
        loadItemCatalogue();
        log = testing::internal::GetCapturedStdout();
    }

    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[Warn]"), std::string::npos) << log;
    for (int key = 0; key <= 53; ++key) EXPECT_FALSE(textById(key).empty()) << "text " << key;
    EXPECT_EQ(platform::ToUtf8(std::string(gameDatabase().map.get(0, "name"))), "S1_1");
    EXPECT_EQ(platform::ToUtf8(std::string(gameDatabase().chara.get(116, "id"))), "Soldier1");
    EXPECT_EQ(gameDatabase().medal.rowCount(), 72);
    EXPECT_EQ(gameDatabase().state.rowCount(), 92);
    EXPECT_EQ(gameDatabase().se.rowCount(), 73);
    EXPECT_EQ(gameDatabase().music.rowCount(), 32);
}

// The demo stage through the game's stage loader: its size, terrain,
// markers and the two soldiers with their properties.
TEST(DemoData, StageLoadsWithTheGamesLoader) {
    testsupport::ScopedWorkingFolder demo(testsupport::demoDir());
    // The loader is a plain function: the pictures it was asked for live in a
    // static, emptied for this run (a repeated run would see the last one's).
    static std::vector<std::string> images;
    images.clear();
    setStageImageLoader([](const Zorel::String& path) {
        images.push_back(std::string(path));
        return Zorel::Sprite();
    });
    testsupport::ScopedUndo loader([] { setStageImageLoader(nullptr); });
    testing::internal::CaptureStdout();
    gameDatabase().load("");
    loadTerrainTable();
    CMap map;
    const bool loaded = map.loadStage(0, 0);
    const std::string log = testing::internal::GetCapturedStdout();
    const bool pictureThere = fs::is_regular_file("data/music2/s1_1.png");

    ASSERT_TRUE(loaded) << log;
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    EXPECT_EQ(images, std::vector<std::string>{"data/music2/s1_1.png"});
    EXPECT_TRUE(pictureThere);
    EXPECT_EQ(map.width, 16);
    EXPECT_EQ(map.height, 12);
    EXPECT_EQ(map.tileAt(13, 1), 11u);  // the fort
    EXPECT_EQ(map.tileAt(1, 9), 13u);   // a hidden treasure
    EXPECT_EQ(platform::ToUtf8(std::string(terrainRow(11).name)), "砦");
    ASSERT_EQ(map.placementSlots.size(), 2u);
    EXPECT_EQ(map.placementSlots[0].slot, 0);
    EXPECT_EQ(map.placementSlots[1].slot, 1);
    ASSERT_EQ(map.spawnRecords.size(), 2u);
    for (const SpawnRecord& soldier : map.spawnRecords) EXPECT_EQ(soldier.charaId, 116);
    EXPECT_EQ(map.spawnRecords[0].level, 1);
    EXPECT_EQ(map.spawnRecords[0].uid, "guard1");
    EXPECT_TRUE(map.spawnRecords[0].reserve);  // the reinforcement of the fight-start event
    EXPECT_EQ(map.spawnRecords[1].level, 1);
    EXPECT_EQ(map.spawnRecords[1].uid, "guard2");
    EXPECT_EQ(map.spawnRecords[1].aiType, 5);  // Guard
}

// The font script with the game's natives: the font it registers and every
// style the screens draw with.
TEST(DemoData, FontScriptRegistersEveryStyleTheScreensUse) {
    {
        testsupport::ScopedWorkingFolder demo(testsupport::demoDir());
        testsupport::ScopedValue bind(Zorel::psl::bindHook, registerScriptNatives);
        Zorel::psl host;
        host.load("data/psl/font.psl");
    }

    const BitmapFont* font = lookupFont("gothic");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs.size(), 6400u);
    EXPECT_GT(font->hanWidth['A'], 0);
    const char* styles[] = {
        // the shell and its widgets
        "config", "configSelect", "dialog", "menuTitle", "menuItem", "menuItemSelect", "menuItemDisable", "notice",
        "noticeTitle", "default", "defaultDisable", "titleRankSelectBase", "titleRankSelectHeader",
        "titleRankSelectRule",
        // the talk scene in its three text types
        "talk0", "talk1", "talk2", "choice0", "choice1", "choice2", "choice0Select", "choice1Select", "choice2Select",
        "talkPlace", "talkTime",
        // unit windows, war map, intermission, saves, gallery, ending
        "windowName", "windowLabel", "windowValue", "windowDetail", "windowFlavor", "windowEnchant", "windowEmpty",
        "charaWindowName", "charaWindowHeader", "charaWindowLargeNum", "charaWindowSmallNum", "charaWindowEmotionNum",
        "charaDetailStatus", "charaDetailStatusNum", "charaDetailStatusSub", "charaDetailSkill", "charaDetailItem",
        "warTurnLabel", "warTurnNum", "warTerrainName", "warTerrainLabel", "warTerrainNum", "warTitleCondition",
        "warTitleConditionRank", "warSkill", "warBattleSkill", "warBattleSkillSmall", "warBattleLargeNum",
        "warClearMVP", "troopTitle", "troopHead", "troopMain", "trooper", "trooperSelect", "trooperCache",
        "trooperSmallCache", "imItemName", "imItemNameSelect", "imItemHave", "imItemHaveSelect", "imStorageLabel",
        "imStorageLabelSelect", "imCharaNum", "imTicket", "saveMain", "saveMain2", "saveSub", "saveTab", "savePage",
        "savePageSelect", "galleryMenu", "galleryItem", "galleryItemNoSelect", "endingLyric"};
    for (const char* name : styles) {
        const TextStyle* style = lookupStyle(name);
        ASSERT_NE(style, nullptr) << name;
        EXPECT_EQ(style->font, "gothic") << name;
        EXPECT_GT(style->size, 0) << name;
    }
}

// Every character the demo's texts use (tables, talk files, scripts) has a
// glyph the game draws: the font script run with the game's natives gives it
// a glyph number, that number lies in a sheet the font atlas holds (the extra
// sheet for the characters the script registers), and the cell has ink.
TEST(DemoData, EveryCharacterOfTheTextsHasAGlyphInTheFontAtlas) {
    testsupport::ScopedValue extra(fontRegistry().otherText, Zorel::String());
    {
        testsupport::ScopedWorkingFolder demo(testsupport::demoDir());
        testsupport::ScopedValue bind(Zorel::psl::bindHook, registerScriptNatives);
        Zorel::psl host;
        host.load("data/psl/font.psl");
    }
    EXPECT_FALSE(fontRegistry().otherText.empty()) << "the font script registers no extra characters";

    // The atlas's rectangle of each sheet.
    tinyxml2::XMLDocument xml;
    ASSERT_EQ(xml.LoadFile((dataFolder / "font/atlus.xml").c_str()), tinyxml2::XML_SUCCESS);
    std::map<std::string, std::pair<int, int>> corners;
    for (const tinyxml2::XMLElement* sprite = xml.RootElement()->FirstChildElement("sprite"); sprite;
         sprite = sprite->NextSiblingElement("sprite"))
        corners[sprite->Attribute("n")] = {sprite->IntAttribute("x"), sprite->IntAttribute("y")};
    const testsupport::Shot atlas = testsupport::readShot(dataFolder / "font/atlus.png");
    ASSERT_GT(atlas.width, 0);
    const int cell = 32;
    auto inked = [&](int glyph) {
        for (const GlyphSheet& sheet : glyphSheets) {
            const int index = glyph - sheet.firstGlyph;
            if (index < 0 || index >= sheet.columns * sheet.rows) continue;
            const auto corner = corners.find(std::string("gothic") + sheet.suffix);
            if (corner == corners.end()) return false;
            const int x0 = corner->second.first + index % sheet.columns * cell;
            const int y0 = corner->second.second + index / sheet.columns * cell;
            for (int y = y0; y < y0 + cell; ++y)
                for (int x = x0; x < x0 + cell; ++x)
                    if (atlas.pixels[(static_cast<size_t>(y) * atlas.width + x) * 4 + 3] > 0) return true;
            return false;
        }
        return false;
    };

    std::set<std::string> missing;
    std::vector<fs::path> files = filesIn(dataFolder / "db", ".csv");
    for (const fs::path& file : filesIn(dataFolder / "scenario", ".txt")) files.push_back(file);
    for (const fs::path& file : filesIn(dataFolder / "psl", ".psl")) files.push_back(file);
    ASSERT_GT(files.size(), 30u);
    for (const fs::path& file : files) {
        const std::string text = readFile(file);
        const int length = static_cast<int>(text.size());
        for (int i = 0; i < length; ++i) {
            if (!isDoubleByteAt(text.data(), length, i)) continue;
            const std::string character = text.substr(static_cast<size_t>(i), 2);
            ++i;
            if (character == "\x81\x40") continue;  // the full-width space is blank
            const int glyph =
                doubleByteGlyph(static_cast<unsigned char>(character[0]), static_cast<unsigned char>(character[1]));
            if (glyph < 0 || !inked(glyph))
                missing.insert(platform::ToUtf8(character).value_or("?") + " in " + file.filename().string());
        }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string list;
        for (const std::string& entry : missing) list += entry + "\n";
        return list;
    }();
}

// Every effect the viewer lists runs to its end without a script complaint,
// drawing with the pictures it loads.
TEST(DemoData, EveryEffectRunsToItsEnd) {
    testsupport::ScopedWorkingFolder demo(testsupport::demoDir());
    testsupport::ScopedValue bind(Zorel::psl::bindHook, registerScriptNatives);
    CEffect* manager = new CEffect();
    Zorel::setEffectSlot(&manager);
    testing::internal::CaptureStdout();
    manager->init();
    manager->loadViewer();
    const std::vector<Zorel::String> names = manager->effectNames;
    int unfinished = 0;
    for (const Zorel::String& name : names) {
        manager->start(name, 100, 100, 400, 300, 0, false);
        int frames = 0;
        for (; manager->isRunning() && frames < 600; ++frames) manager->update();
        if (manager->isRunning()) ++unfinished;
        while (manager->isRunning()) manager->tasks.clear();
    }
    const std::string output = testing::internal::GetCapturedStdout();
    Zorel::setEffectSlot(nullptr);
    delete manager;

    EXPECT_EQ(names.size(), 11u);
    EXPECT_EQ(unfinished, 0);
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
}

// Two generator runs from the same sources write the same files, byte for byte.
TEST(DemoData, TwoGeneratorRunsGiveIdenticalBytes) {
    const fs::path again = fs::temp_directory_path() / ("zorel-demodata-" + std::to_string(getpid()));
    const fs::path developer = again.string() + "-dev";
    fs::remove_all(again);
    ASSERT_EQ(run({testsupport::builtProgram("demodata"), sourceFolder.string(), again.string(),
                   testsupport::builtProgram("fontsheet"), testsupport::demoFont(), developer.string()}),
              0);
    fs::remove_all(developer);
    std::map<std::string, std::string> first, second;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dataFolder))
        if (entry.is_regular_file()) first[fs::relative(entry.path(), dataFolder).string()] = readFile(entry.path());
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(again / "data"))
        if (entry.is_regular_file())
            second[fs::relative(entry.path(), again / "data").string()] = readFile(entry.path());
    fs::remove_all(again);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        auto other = second.find(path);
        ASSERT_NE(other, second.end()) << path;
        EXPECT_TRUE(other->second == bytes) << path << " differs";
    }
}

// A name in a demo table that leads out of the output folder stops the
// generator before anything is written there.
TEST(DemoData, NamesLeadingOutOfTheOutputFolderAreRefused) {
    const fs::path root = fs::temp_directory_path() / ("zorel-demodata-names-" + std::to_string(getpid()));
    for (const std::string& name : {std::string("../escaped.wav"), (root / "absolute.wav").string()}) {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(sourceFolder, root / "source", fs::copy_options::recursive);
        std::string table = readFile(root / "source" / "db" / "se.csv");
        const size_t firstRow = table.find('\n') + 1;
        const size_t field = table.find(',', firstRow) + 1;
        table.replace(field, table.find_first_of(",\r\n", field) - field, name);
        std::ofstream(root / "source" / "db" / "se.csv", std::ios::binary) << table;
        EXPECT_EQ(run({testsupport::builtProgram("demodata"), (root / "source").string(), (root / "out").string(),
                       testsupport::builtProgram("fontsheet"), testsupport::demoFont(), (root / "out-dev").string()}),
                  1)
            << name;
        EXPECT_FALSE(fs::exists(root / "out" / "data" / "escaped.wav")) << name;
        EXPECT_FALSE(fs::exists(root / "out" / "escaped.wav")) << name;
        EXPECT_FALSE(fs::exists(root / "absolute.wav")) << name;
    }
    fs::remove_all(root);
}

}  // namespace

// Windows stretch the frame's middle piece over their whole inside and its
// edge pieces along their sides: no mark of the picture's cells may show.
TEST(DemoData, WindowFrameHasNoStrayMarksInside) {
    const testsupport::Shot frame = testsupport::readShot(dataFolder / "system/subwindow.png");
    ASSERT_EQ(frame.width, 96);
    ASSERT_EQ(frame.height, 96);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto inside = pixel(48, 48);
    for (int y = 2; y < 94; ++y)
        for (int x = 2; x < 94; ++x) ASSERT_EQ(pixel(x, y), inside) << "a mark at (" << x << ", " << y << ")";
    EXPECT_NE(pixel(0, 48), inside) << "no rim";
}
