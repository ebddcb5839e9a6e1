// The same programs in PSL and in Lua 5.4: PSL loaded and run in this
// process by a script host (Psl), and as a whole process through pslrun
// (PslProcess, start-up included, as Lua's runs are); Lua as an external
// `lua5.4` command (skipped when it is missing). Each reports the CPU time of
// one run: this process's for Psl, the child's for PslProcess and Lua. Each
// run's output is checked against the expected result, so the two languages
// are known to compute the same thing.
//
// The table, scan and stringmap programs also run at other sizes (the _n suffix): the
// program's first "local n = " line is rewritten into a scratch copy, so the
// time can be seen to grow in step with n.
//
// On a shared machine, mix the two languages' repetitions:
//   lua_compare --benchmark_enable_random_interleaving=true --benchmark_repetitions=10

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/kit.h"
#include "script/host.h"
#include "tests/support/build_paths.h"

namespace {

std::string programPath(const char* name, const char* extension) {
    return testsupport::sourceDir() + "/bench/script/programs/" + name + "." + extension;
}

// Scratch copies by key, removed when the program ends.
struct ScratchCopies : std::map<std::string, std::string> {
    ~ScratchCopies() {
        std::error_code ignored;
        for (const auto& [key, path] : *this) std::filesystem::remove(path, ignored);
    }
};

// The program itself for size 0; else a scratch copy (made once) whose first
// "local n = <digits>" reads n instead.
std::string sizedProgram(const char* name, const char* extension, int n) {
    std::string path = programPath(name, extension);
    if (n == 0) return path;
    static ScratchCopies made;
    std::string key = std::string(name) + "." + std::to_string(n) + "." + extension;
    auto found = made.find(key);
    if (found != made.end()) return found->second;

    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const std::string marker = "local n = ";
    std::size_t at = source.find(marker);
    if (at != std::string::npos) {
        std::size_t digits = at + marker.size();
        std::size_t end = source.find_first_not_of("0123456789", digits);
        source.replace(digits, end - digits, std::to_string(n));
    }
    std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("lua_compare_" + std::to_string(getpid()) + "_" + key);
    std::ofstream(copy, std::ios::binary) << source;
    made[key] = copy.string();
    return copy.string();
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double childSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Standard output goes to a scratch file while a script runs; `finish` puts
// it back and gives what was printed.
class CapturedOutput {
public:
    CapturedOutput() : file_(std::tmpfile()) {
        if (!file_) return;  // the output then stays on stdout and reads back empty
        std::fflush(stdout);
        saved_ = dup(fileno(stdout));
        dup2(fileno(file_), fileno(stdout));
    }
    ~CapturedOutput() {
        if (file_) std::fclose(file_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string finish() {
        if (!file_) return std::string();
        std::fflush(stdout);
        dup2(saved_, fileno(stdout));
        close(saved_);
        std::string text;
        std::rewind(file_);
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
        return text;
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

// Loads the file with a script host of its own, as the game and pslrun do:
// read, compile, merge into the global object and run the top level.
std::string runPsl(const std::string& path) {
    CapturedOutput output;
    {
        Zorel::psl host;
        host.load(path.c_str());
    }
    return output.finish();
}

void Psl(benchmark::State& state, const char* name, const char* expected, int n = 0) {
    static const bool headless = [] {
        platform::PlatformOptions options;
        options.headless = true;  // a message box goes to stderr instead of waiting
        platform::ConfigurePlatform(options);
        return true;
    }();
    benchmark::DoNotOptimize(headless);
    const std::string path = sizedProgram(name, "psl", n);
    for (auto _ : state) {
        double start = processSeconds();
        std::string printed = runPsl(path);
        state.SetIterationTime(processSeconds() - start);
        if (printed != expected) {
            state.SkipWithError(("unexpected output: " + printed).c_str());
            break;
        }
    }
}

bool luaInstalled() {
    static const bool installed = std::system("command -v lua5.4 >/dev/null 2>&1") == 0;
    return installed;
}

// The program run by a command of its own, timed by the child's CPU time.
void External(benchmark::State& state, const std::string& command, const char* expected) {
    for (auto _ : state) {
        double start = childSeconds();
        std::FILE* pipe = popen(command.c_str(), "r");
        std::string printed;
        char buffer[256];
        for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, n);
        int status = pipe ? pclose(pipe) : -1;
        state.SetIterationTime(childSeconds() - start);
        if (status != 0 || printed != expected) {
            state.SkipWithError((command + " failed or printed: " + printed).c_str());
            break;
        }
    }
}

void Lua(benchmark::State& state, const char* name, const char* expected, int n = 0) {
    if (!luaInstalled()) {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    External(state, "lua5.4 " + sizedProgram(name, "lua", n), expected);
}

void PslProcess(benchmark::State& state, const char* name, const char* expected, int n = 0) {
    External(state, testsupport::builtProgram("pslrun") + " " + sizedProgram(name, "psl", n), expected);
}

#define COMPARE(name, expected)                                                                           \
    BENCHMARK_CAPTURE(Psl, name, #name, expected)->UseManualTime()->Unit(benchmark::kMillisecond);        \
    BENCHMARK_CAPTURE(PslProcess, name, #name, expected)->UseManualTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Lua, name, #name, expected)->UseManualTime()->Unit(benchmark::kMillisecond)

COMPARE(fib, "832040\n");
COMPARE(loop, "20000000\n");
COMPARE(method, "3000000\n");
COMPARE(string, "488890\n");
COMPARE(coroutine, "8400000\n");
COMPARE(table, "840003\n");
COMPARE(scan, "96352545 209715\n");
COMPARE(nbody, "6021705 260050202\n");
COMPARE(spectral, "1274223601\n");
COMPARE(quicksort, "1 0 32778 65535\n");
COMPARE(closure, "3\n");
COMPARE(spectralcall, "1274223601\n");
COMPARE(nbodyobject, "6021705 260050202\n");
COMPARE(stringmap, "840003 0 100000\n");
COMPARE(binarytrees, "65535 507904 520192 523264 524032 524224 524272 32767\n");
COMPARE(longlist, "1000000\n");
COMPARE(longtext, "1226686 20001 1\n");

// The same programs at other sizes.
#define SCALED(name, n, expected)                                                                                  \
    BENCHMARK_CAPTURE(Psl, name##_##n, #name, expected, n)->UseManualTime()->Unit(benchmark::kMillisecond);        \
    BENCHMARK_CAPTURE(PslProcess, name##_##n, #name, expected, n)->UseManualTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Lua, name##_##n, #name, expected, n)->UseManualTime()->Unit(benchmark::kMillisecond)

SCALED(table, 50000, "971253\n");
SCALED(table, 100000, "935003\n");
SCALED(table, 400000, "560003\n");
SCALED(scan, 262144, "24088186 52428\n");
SCALED(scan, 524288, "48176340 104857\n");
SCALED(stringmap, 50000, "971253 0 25000\n");
SCALED(stringmap, 100000, "935003 0 50000\n");

}  // namespace
