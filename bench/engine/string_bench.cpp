// The engine string's "{}" form against the formatting library called directly.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/string.h"

namespace {

// "ボ{}マ" in Shift-JIS: both characters end in a brace byte.
const char* const trailBraceFormat = "\x83\x7B{}\x83\x7D";

void BM_BraceForm(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Zorel::String("HP {}", ++value));
}
BENCHMARK(BM_BraceForm);

void BM_PlainFmtFormat(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(fmt::format(fmt::runtime("HP {}"), ++value));
}
BENCHMARK(BM_PlainFmtFormat);

void BM_BraceFormFourValues(benchmark::State& state) {
    int value = 0;
    const Zorel::String format("{}/{} - {}:{}");
    for (auto _ : state) {
        ++value;
        benchmark::DoNotOptimize(Zorel::String(format, value, value, value, value));
    }
}
BENCHMARK(BM_BraceFormFourValues);

void BM_PlainFmtFormatFourValues(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        ++value;
        benchmark::DoNotOptimize(fmt::format(fmt::runtime("{}/{} - {}:{}"), value, value, value, value));
    }
}
BENCHMARK(BM_PlainFmtFormatFourValues);

// The format whose double-byte characters hide brace bytes takes the escaping path.
void BM_BraceFormShiftJis(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Zorel::String(trailBraceFormat, ++value));
}
BENCHMARK(BM_BraceFormShiftJis);

void BM_PrintfForm(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Zorel::String("HP %d", ++value));
}
BENCHMARK(BM_PrintfForm);

}  // namespace
