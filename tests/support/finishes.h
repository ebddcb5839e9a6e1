#pragma once
// Runs a piece of code in a forked child that is stopped after a few seconds,
// so that a call which blocks forever fails the test instead of hanging it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace support {

// True when `body` returned true in a child within `seconds` seconds.
inline bool FinishesWithin(unsigned seconds, const std::function<bool()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        alarm(seconds);  // the default action ends the child
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            _exit(2);
        }
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace support
