/*
 * Lays out a data folder under the working directory, loads the game tables from it once per
 * program and gives each test its own services and war scene. StageTest::SetUp triggers the
 * installation and then registers the fixture's members globally; TearDown removes them again.
 */
#include "tactical/stage_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "database/database_fixture.h"
#include "platform/sjis.h"
#include "platform/testing_files.h"
#include "tactical/terrain.h"
#include "units/chara_data.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace StageFixture {
namespace {

const fs::path dataFolder = fs::path(testsupport::testData()) / "tactical";

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

std::string dataFile(const std::string& relativePath) {
    std::ifstream in(dataFolder / relativePath, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> dataFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder / folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to give the same list on
    // each run.
    std::sort(names.begin(), names.end());
    return names;
}

void writeStage(const std::string& name, const std::string& bytes) {
    writeFile(fs::current_path() / "data" / "map" / (name + ".tmx"), bytes);
}

void install() {
    // The static runs the block on the first call only. If it throws, it counts as not initialised
    // and the next call tries again.
    static const bool installed = [] {
        // The shared tables go down first, so files of the same name written next replace them.
        // Loading has to wait until both sets are in place.
        DatabaseFixture::installDataFolder();
        for (const std::string& table : dataFiles("db")) {
            // Test tables are kept as UTF-8 and converted to Shift-JIS on the way out; text
            // without such a form stops the setup.
            std::optional<std::string> sjis = platform::FromUtf8(dataFile("db/" + table));
            if (!sjis) throw std::runtime_error("fixture table has no Shift-JIS form: " + table);
            writeFile(fs::current_path() / "data" / "db" / table, *sjis);
        }
        for (const std::string& stage : dataFiles("map"))
            writeFile(fs::current_path() / "data" / "map" / stage, dataFile("map/" + stage));
        DatabaseFixture::loadGameDatabase();
        logOf([] {
            buildCharaTable();
            loadTerrainTable();
        });
        return true;
    }();
    (void)installed;
}

}  // namespace StageFixture

void StageTest::SetUp() {
    StageFixture::install();
    Zorel::setGameServices(&game);
    setWarScene(&war);
    platform::testing::ClearMessageBoxLog();
}

void StageTest::TearDown() {
    // The globals point at members of this fixture, so they are cleared before it is destroyed.
    setWarScene(nullptr);
    Zorel::setGameServices(nullptr);
}
