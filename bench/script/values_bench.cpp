// Script values: pooled creation against the general heap, and member lookup
// against the standard hash map.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/values/base.h"
#include "script/values/member_table.h"

namespace {

constexpr int valueCount = 1000000;

// Create and release a million int values through the pool (a cell and a
// value object each).
void PoolIntValues(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < valueCount; ++i) {
            PSL::variable value(i);
            benchmark::DoNotOptimize(value.cell());
        }
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}
BENCHMARK(PoolIntValues)->Unit(benchmark::kMillisecond);

// The same two objects per value from plain new and delete.
struct HeapValue {
    virtual ~HeapValue() = default;
};
struct HeapInt : HeapValue {
    explicit HeapInt(int v) : value(v) {}
    int value;
};
struct HeapCell {
    HeapValue* value;
    uint32_t refcount;
};

void NewDeleteIntValues(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < valueCount; ++i) {
            auto* cell = new HeapCell{new HeapInt(i), 1};
            benchmark::DoNotOptimize(cell);
            delete cell->value;
            delete cell;
        }
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}
BENCHMARK(NewDeleteIntValues)->Unit(benchmark::kMillisecond);

// 2,000 member names of the shape scripts use.
std::vector<std::string> memberNames() {
    std::vector<std::string> names;
    const char* stems[] = {"hp", "attack", "defense", "speed", "name", "image", "x", "y", "state", "motion"};
    for (int i = 0; names.size() < 2000; ++i) names.push_back(std::string(stems[i % 10]) + std::to_string(i));
    return names;
}

// The table's placement is fixed by its two-byte hash, so many names of one
// shape share home slots; the argument is the number of names.
void MemberTableLookup(benchmark::State& state) {
    std::vector<std::string> names = memberNames();
    names.resize(size_t(state.range(0)));
    std::vector<PSL::variable::string> keys;
    PSL::MemberTable table;
    for (size_t i = 0; i < names.size(); ++i) {
        keys.emplace_back(names[i].c_str());
        table.set(keys.back(), PSL::variable(int(i)));
    }
    for (auto _ : state) {
        for (const auto& key : keys) benchmark::DoNotOptimize(table.find(key));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(MemberTableLookup)->Arg(20)->Arg(2000);

void UnorderedMapLookup(benchmark::State& state) {
    std::vector<std::string> names = memberNames();
    names.resize(size_t(state.range(0)));
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < names.size(); ++i) map[names[i]] = int(i);
    for (auto _ : state) {
        for (const auto& name : names) benchmark::DoNotOptimize(map.find(name));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(UnorderedMapLookup)->Arg(20)->Arg(2000);

}  // namespace
