#pragma once
// Runs a piece of code in a forked child whose address space may grow only by
// a given amount, so that a reader allocating what a corrupt file declares
// fails the test instead of taking the machine's memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The bytes this process maps, read without the allocator.
inline uint64_t MappedBytes() {
    char text[64] = {};
    const int file = open("/proc/self/statm", O_RDONLY);
    if (file < 0) return 0;
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    return got > 0 ? std::strtoull(text, nullptr, 10) * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

// True when `body` returned true in a child limited to `headroomMb` MiB more
// than the test process held when it forked. A child that ran out of memory
// (an uncaught std::bad_alloc, or the sanitizer's report) counts as false.
inline bool RunsWithinMemory(uint64_t headroomMb, const std::function<bool()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        rlimit hard{};
        if (getrlimit(RLIMIT_AS, &hard) != 0) _exit(3);
        if (!sanitizedAllocator) {
            // Blocks that earlier code of the process freed and the allocator
            // kept are room the address space does not show: they are taken
            // up first, with the address space held where it is, so that the
            // body has the headroom and no more, after any test.
            rlimit held{MappedBytes(), hard.rlim_max};
            if (setrlimit(RLIMIT_AS, &held) != 0) _exit(3);
            void* (*volatile take)(size_t) = std::malloc;  // kept: an unused block may be optimised away
            for (size_t size = size_t{1} << 30; size >= 16; size /= 2) {
                while (take(size)) {}
            }
        }
        uint64_t limit = MappedBytes() + (headroomMb << 20);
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
