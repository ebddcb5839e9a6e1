#include "script/nesting.h"

#include <pthread.h>

#include "script/vm.h"

namespace PSL {
namespace {

constexpr size_t mostReserve = size_t(1) << 20;

// The lowest address of the calling thread's stack (which grows down) plus
// the room kept free there; null when the thread's attributes cannot be read.
const char* stackLimit() {
    thread_local const char* const limit = []() -> const char* {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
        void* lowest = nullptr;
        size_t size = 0;
        const bool read = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
        pthread_attr_destroy(&attributes);
        if (!read) return nullptr;
        return static_cast<const char*>(lowest) + (size / 4 < mostReserve ? size / 4 : mostReserve);
    }();
    return limit;
}

}  // namespace

bool stackHasRoom() {
    const char* limit = stackLimit();
    const auto* here = static_cast<const char*>(__builtin_frame_address(0));
    return !limit || here > limit;
}

bool boundedStepsSpent() { return PSLVM::stepsAllSpent(); }
void spendBoundedStep() { PSLVM::spendStep(); }

}  // namespace PSL
