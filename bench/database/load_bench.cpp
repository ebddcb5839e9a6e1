// The start-up load of the database: the 21 tables, the interface texts and
// the state and item catalogues, from a data folder with the row counts of
// the full game. The folder is the test fixture grown to size: every table
// gets one row per number its name table knows (or a run of numbers), the
// rows copied round-robin from the fixture's rows with their "no" replaced.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "database/database.h"
#include "database/items.h"
#include "database/latent_items.h"
#include "database/name_tables.h"
#include "database/states.h"
#include "database/text_table.h"
#include "engine/log.h"
#include "platform/sjis.h"

namespace fs = std::filesystem;

namespace {

std::set<int> numbersOf(const NameTable& table) {
    std::set<int> numbers;
    for (const auto& [name, number] : table) numbers.insert(number);
    return numbers;
}

std::set<int> numbersFromZero(int count) {
    std::set<int> numbers;
    for (int number = 0; number < count; ++number) numbers.insert(number);
    return numbers;
}

struct TableSize {
    const char* file;
    std::set<int> numbers;
};

// Row counts of the full game's tables.
std::vector<TableSize> fullSizes() {
    return {
        {"map.csv", numbersOf(mapIds)},
        {"chara.csv", numbersOf(charaIds)},
        {"job.csv", numbersOf(jobIds)},
        {"charadic.csv", numbersOf(charadicIds)},
        {"state.csv", numbersOf(stateIds)},
        {"music.csv", numbersFromZero(83)},
        {"se.csv", numbersFromZero(120)},
        {"voice.csv", numbersOf(voiceIds)},
        {"shop.csv", numbersOf(shopIds)},
        {"terrain.csv", numbersOf(terrainIds)},
        {"part.csv", numbersOf(partIds)},
        {"scenario.csv", numbersOf(scenarioIds)},
        {"skill.csv", numbersOf(skillIds)},
        {"item.csv", numbersOf(itemIds)},
        {"cutin.csv", numbersFromZero(200)},
        {"enchant.csv", numbersOf(enchantIds)},
        {"medal.csv", numbersOf(medalIds)},
        {"gallery.csv", numbersFromZero(120)},
        {"text.csv", numbersOf(textKeyIds)},
        {"ability.csv", numbersOf(abilityIds)},
        {"skillAbility.csv", numbersOf(skillEffectIds)},
    };
}

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The fixture table with one row per number; every fixture table has "no"
// as its first column.
std::string grownTable(const TableSize& size) {
    std::vector<std::string> lines = linesOf(fs::path(ZOREL_FIXTURE_TABLES) / size.file);
    if (lines.size() < 2) throw std::runtime_error(std::string("fixture table without rows: ") + size.file);
    std::ostringstream text;
    text << lines[0] << '\n';
    size_t source = 1;
    for (int number : size.numbers) {
        const std::string& row = lines[source];
        text << number << row.substr(row.find(',')) << '\n';
        source = source + 1 < lines.size() ? source + 1 : 1;
    }
    return text.str();
}

// The data folder, removed when the program ends.
struct DataFolder {
    fs::path root;
    ~DataFolder() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};
DataFolder dataFolder;

// Written once per run; it is the working folder from then on.
void writeDataFolder() {
    if (!dataFolder.root.empty()) return;
    std::string pattern = (fs::temp_directory_path() / "zorel-database-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    dataFolder.root = pattern;
    fs::path folder = dataFolder.root / "data" / "db";
    fs::create_directories(folder);
    for (const TableSize& size : fullSizes()) {
        std::optional<std::string> sjis = platform::FromUtf8(grownTable(size));
        if (!sjis) throw std::runtime_error(std::string("no Shift-JIS form: ") + size.file);
        std::ofstream(folder / size.file, std::ios::binary) << *sjis;
    }
    fs::current_path(dataFolder.root);
}

void clearCatalogues() {
    textTable.clear();
    textTableById.clear();
    stateCatalogue.clear();
    itemCatalogue.clear();
    enchantCatalogue.clear();
    charaItemLists.clear();
}

void BM_StartUpLoad(benchmark::State& state) {
    writeDataFolder();
    // A player's start-up runs without the developer log.
    Zorel::logEnabled = false;
    for (auto _ : state) {
        state.PauseTiming();
        clearCatalogues();
        state.ResumeTiming();
        gameDatabase.load("");
        loadTextTable(gameDatabase.text);
        loadStateCatalogue();
        loadItemCatalogue();
    }
    state.counters["items"] = static_cast<double>(itemCatalogue.size());
    state.counters["itemRows"] = gameDatabase.item.rowCount();
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond);

void BM_TablesOnly(benchmark::State& state) {
    writeDataFolder();
    Zorel::logEnabled = false;
    for (auto _ : state) gameDatabase.load("");
}
BENCHMARK(BM_TablesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
