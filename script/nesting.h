#pragma once
// Work that nests on the C++ stack is bounded, so that a script cannot run
// the program out of stack:
// - machines run inside machines: a thread resumed by a script, a function
//   called from native code (a constructor run by `new`, a destructor, a
//   library callback). Script calls within one machine do not nest here;
//   their scopes live on the heap.
// - walks through a value's elements and members (copying, storing one value
//   into another, comparing), which a value that holds itself, as a closure
//   can make it, would never end.
// Past the bound, or with little of the thread's stack left (a nested run
// takes far more stack in an instrumented build), the
// step that would go deeper does nothing, with a warning line: a run gives
// nil, a copy stops with nil, a store leaves the target as it is, and a
// comparison finds the values unequal.

#include <cstdio>

namespace PSL {

// Whether more than a quarter of the calling thread's stack, or 1 MiB where
// that is less, is left (true where the stack's bounds cannot be read).
bool stackHasRoom();
// In a run with a bound on its steps (see PSLVM::stepsBounded), each level a
// value walk enters spends a step, and once they are spent no walk goes
// deeper, silently: a value that holds another value several times, or
// itself, makes walks far longer than the run's steps.
bool boundedStepsSpent();
void spendBoundedStep();

template <typename Kind>
class BoundedNesting {
public:
    BoundedNesting() : allowed_(depth_ < Kind::limit && stackHasRoom() && !(Kind::spendsSteps && boundedStepsSpent())) {
        if (allowed_) {
            ++depth_;
            if (Kind::spendsSteps) spendBoundedStep();
        } else if (Kind::spendsSteps && boundedStepsSpent()) {
            // The run is ending: nothing to say.
        } else if (depth_ >= Kind::limit) {
            std::printf(Kind::warning, Kind::limit);
        } else {
            std::printf("runtime warning : nesting stopped with little stack left\n");
        }
    }
    ~BoundedNesting() {
        if (allowed_) --depth_;
    }
    BoundedNesting(const BoundedNesting&) = delete;
    BoundedNesting& operator=(const BoundedNesting&) = delete;

    bool allowed() const { return allowed_; }
    // How many levels are entered now.
    static int depth() { return depth_; }

private:
    static inline thread_local int depth_ = 0;
    const bool allowed_;
};

struct RunNesting {
    static constexpr int limit = 256;
    static constexpr bool spendsSteps = false;
    static constexpr const char* warning = "runtime warning : script runs nested more than %d deep\n";
};
struct ValueNesting {
    static constexpr int limit = 256;
    static constexpr bool spendsSteps = true;
    static constexpr const char* warning = "runtime warning : value nested more than %d deep\n";
};

using NestedRun = BoundedNesting<RunNesting>;
using NestedValue = BoundedNesting<ValueNesting>;

}  // namespace PSL
