#pragma once
// Runs a piece of code in a forked child whose address space may grow only by
// a given amount, so that a reader allocating what a corrupt file declares
// fails the test instead of taking the machine's memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

namespace support {

// Under AddressSanitizer freed blocks stay mapped in its quarantine and an
// allocation past the limit ends the process instead of throwing, so a test
// that proves a bound or a graceful std::bad_alloc skips that proof there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizedAllocator = true;
#else
inline constexpr bool sanitizedAllocator = false;
#endif

// True when `body` returned true in a child limited to `headroomMb` MiB more
// than the test process held when it forked. A child that ran out of memory
// (an uncaught std::bad_alloc, or the sanitizer's report) counts as false.
inline bool RunsWithinMemory(uint64_t headroomMb, const std::function<bool()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        unsigned long long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        uint64_t limit = uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE)) + (headroomMb << 20);
        rlimit memory{limit, limit};
        if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(3);
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            _exit(2);
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace support
