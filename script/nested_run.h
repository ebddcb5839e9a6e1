#pragma once
// Machines run inside machines on the C++ stack: a thread resumed by a
// script, a function called from native code (a constructor run by `new`, a
// destructor, a library callback). Each such run takes its share of the
// stack, so their nesting is bounded: past the bound the call runs nothing
// and gives nil, with a warning line, where it would otherwise run out of
// stack and bring the whole program down. Script calls within one machine
// do not nest here; their scopes live on the heap.

#include <cstdio>

namespace PSL {

class NestedRun {
public:
    static constexpr int limit = 256;

    NestedRun() : allowed_(depth_ < limit) {
        if (allowed_) {
            ++depth_;
        } else {
            std::printf("runtime warning : script runs nested more than %d deep\n", limit);
        }
    }
    ~NestedRun() {
        if (allowed_) --depth_;
    }
    NestedRun(const NestedRun&) = delete;
    NestedRun& operator=(const NestedRun&) = delete;

    bool allowed() const { return allowed_; }

private:
    static inline thread_local int depth_ = 0;
    const bool allowed_;
};

}  // namespace PSL
