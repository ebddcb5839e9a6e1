// The start-up load of the database: the 21 tables, the interface texts and
// the state and item catalogues, from a data folder with the row counts of
// the full game, grown from the test fixture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "bench/support/full_size_tables.h"
#include "database/database.h"
#include "database/items.h"
#include "database/latent_items.h"
#include "database/states.h"
#include "database/text_table.h"
#include "engine/log.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

namespace {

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
    benchsupport::writeFullSizeTables(testsupport::testData() + "/database/db", dataFolder.root / "data" / "db");
    fs::current_path(dataFolder.root);
}

void clearCatalogues() {
    textTables().byNumber.clear();
    textTables().byId.clear();
    stateCatalogue().clear();
    itemCatalogue().items.clear();
    itemCatalogue().enchants.clear();
    itemCatalogue().charaItemLists.clear();
}

void BM_StartUpLoad(benchmark::State& state) {
    writeDataFolder();
    // A player's start-up runs without the developer log.
    Zorel::logSettings().enabled = false;
    for (auto _ : state) {
        state.PauseTiming();
        clearCatalogues();
        state.ResumeTiming();
        gameDatabase().load("");
        loadTextTable(gameDatabase().text);
        loadStateCatalogue();
        loadItemCatalogue();
    }
    state.counters["items"] = static_cast<double>(itemCatalogue().items.size());
    state.counters["itemRows"] = gameDatabase().item.rowCount();
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond);

void BM_TablesOnly(benchmark::State& state) {
    writeDataFolder();
    Zorel::logSettings().enabled = false;
    for (auto _ : state) gameDatabase().load("");
}
BENCHMARK(BM_TablesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
