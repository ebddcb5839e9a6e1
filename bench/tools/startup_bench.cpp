// Whole-process start-up of the programs that neither draw nor play:
// pslrun on a one-line script and saveinfo on a small system save (as a new
// game writes it, on a 1x1 picture), beside
// `lua5.4 -e 'print(1)'` (skipped when it is missing). Every iteration starts
// the program as a child of run_child; its CPU time (user and system) is the
// iteration's time and its peak resident memory the "peak_MiB" counter, both
// read from wait4. Each benchmark repeats nine times and reports the mean, median and
// spread; compare the medians:
//   build/bench/tools/startup_bench
// On a busy machine, interleave the three:
//   startup_bench --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "saves/save_files.h"
#include "saves/system_save.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "tests/support/build_paths.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder of this run: a one-line script and a system save.
struct Scratch {
    Scratch() : folder(fs::temp_directory_path() / ("zorel-startup-" + std::to_string(getpid()))) {
        fs::create_directories(folder / "save");
        std::ofstream(folder / "one.psl") << "print(1);\n";
        // A 1x1 picture carries the save chunk, as the screen picture does in the game.
        static const unsigned char png[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
            0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
            0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        GameEnv env;
        gameEnv = &env;
        CPlayer player;
        // The game writes only below its folder: the scratch folder is that folder for the write.
        const fs::path before = fs::current_path();
        fs::current_path(folder);
        Zorel::Bytes block = buildSystemSave(player);
        scrambleSaveBytes(block);
        saved = writeSaveFile(systemSavePath(), Zorel::Bytes(png, png + sizeof png), block);
        fs::current_path(before);
        gameEnv = nullptr;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    bool saved = false;
};

Scratch& scratch() {
    static Scratch made;
    return made;
}

struct Usage {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

// Runs the program through run_child and reads what it reports.
Usage runChild(const std::vector<std::string>& words) {
    std::string command = testsupport::builtProgram("run_child");
    for (const std::string& word : words) command += " '" + word + "'";
    Usage usage;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return usage;
    int status = -1;
    double cpu = 0;
    long peakKiB = 0;
    const bool read = std::fscanf(pipe, "%d %lf %ld", &status, &cpu, &peakKiB) == 3;
    const bool ended = pclose(pipe) == 0;
    usage.ok = read && ended && status == 0;
    usage.cpuSeconds = cpu;
    usage.peakMiB = double(peakKiB) / 1024.0;
    return usage;
}

void Startup(benchmark::State& state, const std::vector<std::string>& words) {
    double peak = 0;
    for (auto _ : state) {
        const Usage usage = runChild(words);
        if (!usage.ok) {
            state.SkipWithError(("failed: " + words[0]).c_str());
            return;
        }
        state.SetIterationTime(usage.cpuSeconds);
        peak += usage.peakMiB;
    }
    state.counters["peak_MiB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
}

void Pslrun(benchmark::State& state) {
    Startup(state, {testsupport::builtProgram("pslrun"), (scratch().folder / "one.psl").string()});
}

void Saveinfo(benchmark::State& state) {
    if (!scratch().saved) {
        state.SkipWithError("the small save could not be written");
        return;
    }
    Startup(state, {testsupport::builtProgram("saveinfo"), (scratch().folder / systemSavePath().c_str()).string()});
}

void Lua(benchmark::State& state) {
    if (std::system("command -v lua5.4 >/dev/null 2>&1") != 0) {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    Startup(state, {"lua5.4", "-e", "print(1)"});
}

BENCHMARK(Pslrun)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->MinTime(0.2);
BENCHMARK(Saveinfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->MinTime(0.2);
BENCHMARK(Lua)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->MinTime(0.2);

}  // namespace
