// Running out of memory in a script, on command. This program replaces the
// global operator new with one that fails the K-th allocation after it is
// armed (and, when asked, the next few as well), which is why it is a
// program of its own: the other script tests allocate as usual.
//
// A failed allocation during a run ends that run with the out-of-memory line;
// the values the run let go of on the way out, and the machine that goes
// afterwards, release whatever they held in C++ destructors, where destructor
// methods of script objects run. Each K of every allocation point of a few
// scripts is tried: the program must live through every one of them, every
// destructor method run at most once, and a run after it must work as usual.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "script/library/globals.h"
#include "script/values/base.h"
#include "script/vm.h"

namespace {

bool armed = false;
long long allocationsBeforeFailing = 0;  // while armed: the ones that still succeed
int failuresLeft = 0;                    // failures in a row once they start
long long allocationsSeen = 0;           // while armed

bool failedOnce = false;

bool failsNow() {
    if (!armed) return false;
    ++allocationsSeen;
    if (allocationsBeforeFailing > 0) {
        --allocationsBeforeFailing;
        return false;
    }
    if (failuresLeft == 0) return false;
    --failuresLeft;
    failedOnce = true;
    return true;
}

}  // namespace

// A process in which an allocation failed may leave behind what a half-made
// step had taken (the run ends, the program goes on; what it cannot let go
// of is not looked for here). LeakSanitizer looks at every other process of
// this program, the runs without a failure among them.
extern "C" int __lsan_is_turned_off() { return failedOnce ? 1 : 0; }

void* operator new(std::size_t size) {
    if (failsNow()) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// (g++ takes the free of a block from operator new for a mismatch; here
// operator new is malloc.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace PSL::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

int globalInt(const char* name) {
    Cell* cell = globalObject().value()->findMember(variable::string(name));
    return cell ? cell->value->toInt() : -1;
}

void setGlobalInt(const char* name, int value) {
    const variable number(value);
    globalObject().value()->setMember(variable::string(name), number.cell());
}

struct Outcome {
    long long allocations = 0;  // seen from arming to the machine's end
    bool ranOutOfMemory = false;
    int made = 0;
    int gone = 0;
    int runEndedLines = 0;         // "out of memory, the run ends"
    int skippedLines = 0;          // "out of memory, N destructor methods skipped"
    long long skippedCounted = 0;  // the N of those lines, added up
};

// Counts the out-of-memory lines of a run's output.
void countOutOfMemoryLines(const std::string& output, Outcome& outcome) {
    const std::string runEnds = "runtime error : out of memory, the run ends\n";
    const std::string skipped = "runtime error : out of memory, ";
    const std::string skippedEnd = " destructor methods skipped\n";
    for (size_t at = output.find(runEnds); at != std::string::npos; at = output.find(runEnds, at + 1))
        ++outcome.runEndedLines;
    for (size_t at = output.find(skipped); at != std::string::npos; at = output.find(skipped, at + 1)) {
        const size_t number = at + skipped.size();
        const size_t end = output.find(skippedEnd, number);
        if (end == std::string::npos || output.find('\n', number) < end) continue;
        ++outcome.skippedLines;
        outcome.skippedCounted += std::atoll(output.substr(number, end - number).c_str());
    }
}

// Runs the source from the top on a machine over a global object of its own,
// as the host runs a file, with the allocator armed from the run's start to
// the machine's end: the allocation after `before` more fails, and `failures`
// in a row with it (none when 0).
Outcome runFailing(const char* source, long long before, int failures) {
    setGlobalInt("made", 0);
    setGlobalInt("gone", 0);
    Outcome outcome;
    CaptureStdout();
    {
        PSLVM machine{variable()};
        defineGlobals(machine);
        defineLibraries(machine);
        if (machine.loadString(variable::string(source), variable::string("test")) != 0) {
            GetCapturedStdout();
            ADD_FAILURE() << "does not compile: " << source;
            return outcome;
        }
        machine.push(variable(0));
        allocationsSeen = 0;
        allocationsBeforeFailing = before;
        failuresLeft = before < 0 ? 0 : failures;
        armed = true;
        machine.run();
        machine.pop();
    }
    armed = false;
    outcome.allocations = allocationsSeen;
    const std::string output = GetCapturedStdout();
    outcome.ranOutOfMemory = output.find("runtime error : out of memory, the run ends\n") != std::string::npos;
    countOutOfMemoryLines(output, outcome);
    outcome.made = globalInt("made");
    outcome.gone = globalInt("gone");
    return outcome;
}

// Holders whose destructor method allocates (a list, a text) kept in lists,
// released while the run goes on, at the end of the run, and when the run
// is ended by running out.
const char* const holderScripts[] = {
    // Lists of holders that a local keeps: they go when the run ends.
    "Holder() { made++; destructor() { local t = [1, 2, 3]; local s = \"z\" * 40; gone++; } }"
    "local lists = [];"
    "for (local j = 0; j < 6; j++) {"
    "  local list = [];"
    "  for (local i = 0; i < 60; i++) { list[i] = new(Holder); }"
    "  lists[j] = list;"
    "}",
    // Holders dropped one by one and a list of them replaced while the run goes on.
    "Holder() { made++; destructor() { local t = [1, 2, 3]; local s = \"z\" * 40; gone++; } }"
    "local list = [];"
    "for (local i = 0; i < 300; i++) { local h = new(Holder); list[i % 7] = h; }"
    "list = 0;"
    "local rest = [];"
    "for (local i = 0; i < 120; i++) { rest[i] = new(Holder); }"
    "rest = \"done\";",
    // Holders held by a global, holding each other in a chain, with a thread
    // suspended over the machine's globals.
    "Holder() { made++; destructor() { local t = [1, 2, 3]; local s = \"z\" * 40; gone++; } }"
    "global first = new(Holder);"
    "local cur = first;"
    "for (local i = 0; i < 200; i++) { cur.next = new(Holder); cur = cur.next; }"
    "f() { local mine = new(Holder); yield 1; } global t = thread(f); t(0);",
    // Holders in rings that only a collection frees, collected twice.
    "Holder() { made++; destructor() { local t = [1, 2, 3]; local s = \"z\" * 40; gone++; } }"
    "for (local i = 0; i < 150; i++) { local h = new(Holder); h.me = h; h.list = [h, h]; }"
    "GarbageCollection();"
    "local ring = new(Holder); ring.next = new(Holder); ring.next.next = ring; ring = 0;"
    "GarbageCollection();",
};

// What a run in a process of its own found, sent back through a pipe.
struct Report {
    Outcome failed;
    bool afterWorks = false;
};

// Runs the source failing as runFailing does, then once more without
// failing, in a process of its own: each starts as cold as a program's
// first run, its pool and lists still to be made, so that the allocation
// points are those of a first run. The process then ends through exit, as
// a program does, with its exit-time teardown. False when it did not end
// with status 0 (an abort is a signal).
bool runInChild(const char* source, long long before, int failures, Report& report) {
    int channel[2];
    if (::pipe(channel) != 0) return false;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        Report found;
        found.failed = runFailing(source, before, failures);
        const Outcome after = runFailing(source, 0, 0);
        // (Its collections also free the rings the failed run left.)
        found.afterWorks = !after.ranOutOfMemory && after.made > 0 && after.gone >= after.made;
        const ssize_t written = ::write(channel[1], &found, sizeof found);
        std::exit(written == ssize_t(sizeof found) ? 0 : 1);
    }
    ::close(channel[1]);
    const ssize_t read = child > 0 ? ::read(channel[0], &report, sizeof report) : 0;
    ::close(channel[0]);
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child) return false;
    return read == ssize_t(sizeof report) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every allocation point of each script, failed alone and as the first of
// four in a row: the program lives on to its exit, no destructor runs twice,
// a run that ran out says so, and the next run works.
TEST(OutOfMemory, EveryAllocationOfARunWithDestructorMethodsMayFail) {
    for (const char* source : holderScripts) {
        Report whole;
        ASSERT_TRUE(runInChild(source, -1, 0, whole)) << source;
        ASSERT_FALSE(whole.failed.ranOutOfMemory) << source;
        ASSERT_GT(whole.failed.made, 0) << source;
        EXPECT_EQ(whole.failed.gone, whole.failed.made) << source;
        ASSERT_GT(whole.failed.allocations, 0) << source;
        int endedRuns = 0;
        for (const int failures : {1, 4}) {
            for (long long k = 0; k < whole.failed.allocations; ++k) {
                Report report;
                ASSERT_TRUE(runInChild(source, k, failures, report))
                    << source << "\nfailing allocation " << k << " x" << failures;
                // (An instance whose constructor ran out before counting it
                // is counted as it goes.)
                EXPECT_LE(report.failed.gone, report.failed.made + 1)
                    << source << "\nfailing allocation " << k << " x" << failures;
                EXPECT_TRUE(report.afterWorks) << source << "\nafter failing allocation " << k << " x" << failures;
                if (report.failed.ranOutOfMemory) ++endedRuns;
            }
        }
        EXPECT_GT(endedRuns, 0) << source;  // the failures reached the runs
    }
}

// Memory running out for good once a run has made a list of holders: the
// run ends with its line, once, and the release of the list, where not one
// destructor method can start, says in one line how many it skipped.
TEST(OutOfMemory, DestructorMethodsSkippedInOneReleaseAreCountedInOneLine) {
    constexpr int holders = 200;
    const char* const source =
        "Holder() { made++; destructor() { local t = [1, 2, 3]; gone++; } }"
        "local list = [];"
        "for (local i = 0; i < 200; i++) { list[i] = new(Holder); }"
        "local s = \"z\" * 40;"
        "s = s + s;";
    Report whole;
    ASSERT_TRUE(runInChild(source, -1, 0, whole));
    ASSERT_EQ(whole.failed.made, holders);
    ASSERT_EQ(whole.failed.gone, holders);
    // The fewest allocations that let the run make every holder: from the
    // next one on, every allocation fails.
    long long low = 0, high = whole.failed.allocations;
    while (low < high) {
        const long long middle = (low + high) / 2;
        Report report;
        ASSERT_TRUE(runInChild(source, middle, 1 << 30, report)) << middle;
        if (report.failed.made >= holders)
            high = middle;
        else
            low = middle + 1;
    }
    Report report;
    ASSERT_TRUE(runInChild(source, low, 1 << 30, report)) << low;
    EXPECT_EQ(report.failed.made, holders);
    EXPECT_EQ(report.failed.gone, 0) << "no destructor method could start";
    EXPECT_EQ(report.failed.runEndedLines, 1);
    EXPECT_EQ(report.failed.skippedLines, 1);
    EXPECT_EQ(report.failed.skippedCounted, holders);
    EXPECT_TRUE(report.afterWorks);
}

}  // namespace
}  // namespace PSL::testing
