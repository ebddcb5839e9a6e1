#pragma once
// Runs a piece of code under a limit on how far the address space may grow,
// so that a reader allocating what a corrupt file declares fails the test
// instead of taking the machine's memory.
//
// The code runs in a fresh run of the same test: the test program is started
// again with a filter for the current test, and that run sets the limit at the
// same call, runs the code and reports back through a pipe. The room the code
// gets is thus the same in any order of tests. (A forked child would inherit
// the blocks its allocator keeps free after earlier tests of the process:
// they lie inside the mapped address space, so they would be room on top of
// the limit, and a load meant to fail could fit in them.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace support {

// Under AddressSanitizer freed blocks stay mapped in its quarantine and an
// allocation past the limit ends the process instead of throwing, so a test
// that proves a bound or a graceful std::bad_alloc skips that proof there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizedAllocator = true;
#else
inline constexpr bool sanitizedAllocator = false;
#endif

namespace memory_limit {

// Set in the fresh run: "<call>:<fd>", the call of the test to run limited
// and the pipe to report on.
inline constexpr char runVariable[] = "ZOREL_MEMORY_LIMIT_RUN";

// What the fresh run reports.
enum Report : char { held = 'y', returnedFalse = 'n', outOfMemory = 'm', threw = 'x', noLimit = 'l' };

// The calls the current test made so far; set back to 0 as each test starts,
// also when one test repeats.
inline int& callsOfThisTest() {
    static int calls = [] {
        struct Restart final : ::testing::EmptyTestEventListener {
            void OnTestStart(const ::testing::TestInfo&) override { callsOfThisTest() = 0; }
        };
        ::testing::UnitTest::GetInstance()->listeners().Append(new Restart);
        return 0;
    }();
    return calls;
}

inline uint64_t mappedBytes() {
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

inline void writeReport(int fd, Report report) {
    const char byte = report;
    while (write(fd, &byte, 1) < 0 && errno == EINTR) {}
    close(fd);
}

// In the fresh run: the body under a soft limit of what the process maps now
// plus the headroom. The limit is lifted again afterwards, so the rest of the
// test and its clean-up run as usual.
inline void runLimited(uint64_t headroomMb, const std::function<bool()>& body, int fd) {
    rlimit previous{};
    if (getrlimit(RLIMIT_AS, &previous) != 0) return writeReport(fd, noLimit);
    const uint64_t limit = mappedBytes() + (headroomMb << 20);
    if (previous.rlim_max != RLIM_INFINITY && limit > previous.rlim_max) return writeReport(fd, noLimit);
    rlimit limited{limit, previous.rlim_max};
    if (setrlimit(RLIMIT_AS, &limited) != 0) return writeReport(fd, noLimit);
    Report report = returnedFalse;
    try {
        report = body() ? held : returnedFalse;
    } catch (const std::bad_alloc&) {
        report = outOfMemory;
    } catch (...) {
        report = threw;
    }
    setrlimit(RLIMIT_AS, &previous);
    writeReport(fd, report);
}

inline const char* describe(int report) {
    switch (report) {
    case returnedFalse:
        return "the code returned false";
    case outOfMemory:
        return "the code ran out of memory (an uncaught std::bad_alloc)";
    case threw:
        return "the code threw";
    case noLimit:
        return "the memory limit could not be set";
    default:
        return "the fresh run ended before it reached the call";
    }
}

// Starts this test again in a fresh process that runs `call` limited; true
// when it reports that the body returned true.
inline bool runInFreshProcess(int call) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return false;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;

    // Everything the child needs is built before the fork: after it, only
    // calls that are safe in a child of a threaded process.
    std::string filter = "--gtest_filter=" + name;
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data(), filter.data(), nullptr};
    std::string run = std::string(runVariable) + "=" + std::to_string(call) + ":" + std::to_string(pipeFds[1]);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) {
        // The fresh run is one plain run of one test: no sharding, no report
        // files of its own over the starting run's, no outer fresh-run request.
        const std::string_view text = *variable;
        if (text.starts_with("GTEST_") || text.starts_with("XML_OUTPUT_FILE=") ||
            text.starts_with("TEST_PREMATURE_EXIT_FILE=") || text.starts_with(std::string(runVariable) + "="))
            continue;
        envp.push_back(*variable);
    }
    envp.push_back(run.data());
    envp.push_back(nullptr);
    const char* folder = ::testing::UnitTest::GetInstance()->original_working_dir();

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The test program starts where it was started; its own output is not
        // wanted, only the report.
        if (chdir(folder) != 0) _exit(127);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        fcntl(pipeFds[1], F_SETFD, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    int report = -1;
    if (child > 0) {
        char byte = 0;
        ssize_t got;
        while ((got = read(pipeFds[0], &byte, 1)) < 0 && errno == EINTR) {}
        if (got == 1) report = byte;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    close(pipeFds[0]);
    if (report == held) return true;
    std::fprintf(stderr, "memory-limited run %d of %s: %s\n", call, name.c_str(), describe(report));
    return false;
}

}  // namespace memory_limit

// True when `body` returned true with its address space limited to
// `headroomMb` MiB more than this test held at this call, in a fresh run of
// the test. A run that ran out of memory (an uncaught std::bad_alloc) counts
// as false. In that fresh run every call returns true: the starting run
// judges them.
inline bool RunsWithinMemory(uint64_t headroomMb, const std::function<bool()>& body) {
    const int call = ++memory_limit::callsOfThisTest();
    if (const char* run = std::getenv(memory_limit::runVariable)) {
        int wanted = 0;
        int fd = -1;
        if (std::sscanf(run, "%d:%d", &wanted, &fd) == 2 && wanted == call)
            memory_limit::runLimited(headroomMb, body, fd);
        return true;
    }
    return memory_limit::runInFreshProcess(call);
}

}  // namespace support
