// Loading a large table and reading cells from it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/csv.h"

namespace {

constexpr int rowCount = 10000;
constexpr int columnCount = 40;
const char* const tablePath = "engine_bench_table.csv";

// Writes a table of 10,000 rows and 40 columns: "no", then c1..c39.
void writeTable() {
    std::ofstream out(tablePath, std::ios::binary);
    out << "no";
    for (int c = 1; c < columnCount; ++c) out << ",c" << c;
    out << "\r\n";
    for (int r = 0; r < rowCount; ++r) {
        out << r;
        for (int c = 1; c < columnCount; ++c) out << ',' << (r * 31 + c) % 1000 << "text";
        out << "\r\n";
    }
}

class TableFile {
public:
    TableFile() { writeTable(); }
    ~TableFile() { std::remove(tablePath); }
};

void BM_DbLoad10000x40(benchmark::State& state) {
    TableFile file;
    for (auto _ : state) {
        Zorel::DB table;
        table.load(tablePath);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_DbLoad10000x40)->Unit(benchmark::kMillisecond);

// A million lookups as game code makes them: a number and a column name literal.
void BM_DbGetMillion(benchmark::State& state) {
    TableFile file;
    Zorel::DB table;
    table.load(tablePath);
    const char* const columns[] = {"no", "c1", "c7", "c20", "c39", "c13", "c30", "c2"};
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < 1000000; ++i) {
            int no = static_cast<int>((i * 7919LL) % rowCount);
            sum += table.get(no, columns[i & 7]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_DbGetMillion)->Unit(benchmark::kMillisecond);

}  // namespace
