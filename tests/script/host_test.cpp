// The script host: loading files into the shared global object, the error
// box and its answers, and what a script sees of its host.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scoped.h"
#include "engine/file.h"
#include "platform/file.h"
#include "platform/testing_files.h"
#include "script/bind.h"
#include "script/code.h"
#include "script/host.h"
#include "script/values/base.h"
#include "script/values/pointer.h"
#include "script/values/tuple.h"
#include "tests/script/parser_testing.h"
#include "tests/script/value_testing.h"
#include "tests/support/build_paths.h"

namespace PSL::testing {
namespace {

std::string fixture(const char* name) { return testsupport::testData() + "/script/host/" + name; }

// A scratch folder of this test's own, removed afterwards.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::ClearMessageBoxLog();
        folder_ =
            std::filesystem::temp_directory_path() / ("zorel_host_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        platform::testing::ClearMessageBoxLog();
    }

    std::string write(const char* name, const std::string& text) {
        std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Loads the file with a host of its own, capturing what the load prints.
    static std::string load(const std::string& path) {
        ::testing::internal::CaptureStdout();
        {
            Zorel::psl host;
            host.load(path.c_str());
        }
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

    static variable global(const char* name) {
        Cell* cell = globalObject().value()->findMember(variable::string(name));
        return cell ? variable::shared(cell) : variable(TypeCode::Nil);
    }

    std::filesystem::path folder_;
};

TEST_F(HostTest, ConfigurationValuesAreReadWithGet) {
    Zorel::psl host;
    host.load(fixture("config.psl").c_str());
    variable width = host.get("width");
    EXPECT_EQ(width.type(), TypeCode::Int);
    EXPECT_EQ(width.value()->toInt(), 1280);
    EXPECT_EQ(text(host.get("title")), "Zorel");
    EXPECT_EQ(host.path, fixture("config.psl"));

    variable missing = host.get("neverDefinedByAnyScript");
    EXPECT_EQ(missing.type(), TypeCode::Object);
    EXPECT_EQ(missing.value()->length(), 0);
    EXPECT_NE(globalObject().value()->findMember(variable::string("neverDefinedByAnyScript")), nullptr);
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
}

TEST_F(HostTest, HostsShareTheGlobalsTheyLoad) {
    load(fixture("first.psl"));
    load(fixture("second.psl"));  // reads the first file's global
    // Both hosts are gone; their globals stay.
    EXPECT_EQ(text(global("fromFirst")), "10");
    EXPECT_EQ(text(global("fromSecond")), "15");
}

TEST_F(HostTest, TheTopLevelSeesItsHostAndTheArgumentZero) {
    platform::SetAsyncLoading(0);
    Zorel::loaderOptions().asyncLoadMirror = false;
    load(fixture("inside.psl"));
    EXPECT_EQ(text(global("thisType")), "Cpointer");
    EXPECT_EQ(global("argument").type(), TypeCode::Int);
    EXPECT_EQ(text(global("argument")), "0");
    // Asynchronous loading is on after a load, whatever it was before.
    EXPECT_EQ(platform::GetAsyncLoading(), 1);
    EXPECT_TRUE(Zorel::loaderOptions().asyncLoadMirror);
}

TEST_F(HostTest, AMissingFileLoadsAsAnEmptyScript) {
    std::string output = load((folder_ / "no_such_script.psl").string());
    EXPECT_NE(output.find("[Warn]"), std::string::npos) << output;
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
    EXPECT_EQ(platform::GetAsyncLoading(), 1);
}

// Past the old fixed buffer: every statement runs, the last one included.
TEST_F(HostTest, ALargeScriptIsReadWhole) {
    std::string source = "global counted = 0;\n";
    while (source.size() < 300000) source += "counted = counted + 1; // padding padding padding\n";
    int statements = int(std::count(source.begin(), source.end(), '\n')) - 1;
    source += "global lastLine = 7;\n";
    load(write("large.psl", source));
    EXPECT_EQ(text(global("counted")), std::to_string(statements));
    EXPECT_EQ(text(global("lastLine")), "7");
    auto boxes = platform::testing::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);  // the notice only; the load goes on
    EXPECT_EQ(boxes[0].text, "Size Error");
    EXPECT_EQ(boxes[0].caption, "Error");
}

TEST_F(HostTest, ATextAfterAZeroByteIsNotRead) {
    load(write("nul.psl", std::string("global beforeNul = 1;\n\0global afterNul = 2;\n", 44)));
    EXPECT_EQ(text(global("beforeNul")), "1");
    EXPECT_EQ(global("afterNul").type(), TypeCode::Nil);
}

// An archive reader that serves one script, broken on the first read and
// mended on every later one, as if its author fixed it while the box showed.
struct ChangingScript {
    static inline int reads = 0;
    static inline std::string text;
    static inline int64_t position = 0;
    static constexpr int handle = int(0xF0000002u);

    static int open(const char*, int, int) {
        position = 0;
        return handle;
    }
    static int close(int) { return 0; }
    static int64_t tell(int) { return position; }
    static int seek(int, int64_t offset, int origin) {
        position = (origin == 2 ? int64_t(current().size()) : origin == 1 ? position : 0) + offset;
        return 0;
    }
    static int64_t read(void* buffer, int64_t size, int64_t count, int) {
        const std::string& now = current();
        int64_t n = std::min<int64_t>(size * count, int64_t(now.size()) - position);
        if (n <= 0) {
            ++reads;
            return 0;
        }
        std::memcpy(buffer, now.data() + position, size_t(n));
        position += n;
        return n / size;
    }
    static const std::string& current() {
        static const std::string broken = "global mended = (;", fixed = "global mended = 3;";
        return reads == 0 ? broken : fixed;
    }
    static int zero(int) { return 0; }
    static int one(int) { return 1; }
    static int dir(const char*) { return 0; }
    static int getDir(char*) { return 0; }
    static int getDirSized(char*, size_t) { return 0; }
    static int findFirst(const char*, platform::FindEntry*) { return -1; }
    static int findNext(int, platform::FindEntry*) { return -1; }
};

constexpr platform::ArchiveFileOps changingScriptOps = {
    ChangingScript::open,     ChangingScript::close,  ChangingScript::tell,        ChangingScript::seek,
    ChangingScript::read,     ChangingScript::zero,   ChangingScript::one,         ChangingScript::one,
    ChangingScript::dir,      ChangingScript::getDir, ChangingScript::getDirSized, ChangingScript::findFirst,
    ChangingScript::findNext, ChangingScript::zero,
};

TEST_F(HostTest, RetryAfterAParseErrorReadsTheFileAgain) {
    ChangingScript::reads = 0;  // broken again for this run of the test
    platform::SetArchiveFileOps(&changingScriptOps);
    platform::SetUseArchives(1);
    platform::testing::QueueMessageBoxAnswer(platform::Answer::Retry);
    std::string output = load("data/psl/changing.psl");
    platform::SetUseArchives(0);
    platform::SetArchiveFileOps(nullptr);

    EXPECT_EQ(ChangingScript::reads, 2);
    EXPECT_NE(output.find("loadString"), std::string::npos) << output;  // the compiler's message
    EXPECT_NE(output.find("compile error in data/psl/changing.psl\n"), std::string::npos) << output;
    auto boxes = platform::testing::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "PARSE_ERROR");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].buttons, platform::Buttons::RetryCancel);
    EXPECT_EQ(text(global("mended")), "3");
}

TEST_F(HostTest, CancelAfterAParseErrorEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::testing::QueueMessageBoxAnswer(platform::Answer::Cancel);
            Zorel::psl host;
            host.load(fixture("broken.psl").c_str());
        },
        ::testing::ExitedWithCode(255), "PARSE_ERROR");
    // A failed compile leaves the global object untouched.
    EXPECT_EQ(global("fine").type(), TypeCode::Nil);
}

// Nothing in the game fills the cache, but a form found there runs in place
// of the file, which is then not read at all.
TEST_F(HostTest, ACompiledFormInTheCacheRunsInPlaceOfTheFile) {
    Compiled compiled = compileText("global fromCache = 4; print(\"cached\");");
    ASSERT_EQ(compiled.errors, 0);
    CodeBuffer buffer;
    compiled.function.value()->writeCode(variable::string(), buffer);
    Zorel::psl::cache["data/psl/cached.psl"] = Zorel::Bytes(buffer.data, buffer.data + buffer.length);
    Zorel::psl::cache["data/psl/other.psl"] = Zorel::Bytes{0x41, 0x42};

    EXPECT_EQ(load("data/psl/cached.psl"), "cached");
    EXPECT_EQ(text(global("fromCache")), "4");
    EXPECT_EQ(load("data/psl/other.psl"), "");  // not compiled code: nothing runs, no warning
    EXPECT_EQ(global("this").type(), TypeCode::CPointer);

    Zorel::psl::destroyCache();
    EXPECT_TRUE(Zorel::psl::cache.empty());
}

// The runner, built beside the tests: its status tells how the loads went.
TEST_F(HostTest, TheRunnerReportsAFailedLoadInItsStatus) {
    const std::string runner = testsupport::builtProgram("pslrun");
    ASSERT_TRUE(std::filesystem::exists(runner)) << runner << " is not built";
    auto status = [&](const std::string& arguments) {
        std::string command = runner + " " + arguments + " >/dev/null 2>&1 </dev/null";
        int result = std::system(command.c_str());
        return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    };
    EXPECT_EQ(status(fixture("first.psl") + " " + fixture("second.psl")), 0);
    EXPECT_EQ(status(fixture("first.psl") + " " + fixture("broken.psl")), 255);
    EXPECT_EQ(status((folder_ / "missing.psl").string()), 1);
    EXPECT_EQ(status(""), 1);
}

TEST_F(HostTest, CommonScriptsAccumulateInTheGlobalObject) {
    std::string output;
    {
        testsupport::ScopedWorkingFolder common(fixture("common"));
        ::testing::internal::CaptureStdout();
        Zorel::loadCommonScripts();
        std::fflush(stdout);
        output = ::testing::internal::GetCapturedStdout();
    }

    EXPECT_EQ(output, "define ran\ncommon ran\n");
    EXPECT_EQ(text(global("defineValue")), "1");
    EXPECT_EQ(text(global("commonValue")), "2");
    // The global object's code is now the second file's top level.
    ::testing::internal::CaptureStdout();
    globalObject()(variable(0));
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "common ran\n");
}

// A host destroyed while its run is stopped part-way (a step bound, as a fuzz
// target runs scripts) lets go of what that run holds, and the globals and
// threads it leaves go at exit: under LeakSanitizer nothing is reported when
// the program ends. The second script's threads hold themselves (a local of
// theirs holds the thread), so the global object's members letting go of
// them does not end them, and their machines hold the global object.
TEST_F(HostTest, AHostDestroyedWithItsRunStoppedLeavesNothingBehindAtExit) {
    std::ifstream file(testsupport::sourceDir() + "/tests/psl/long_list_held_at_exit.psl", std::ios::binary);
    const std::string longList((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(longList.empty());
    const std::string selfHeld =
        "Box { destructor() { gone++; } }"
        "f() { local me = threads[arg]; local box = new(Box); yield 1; }"
        "global gone = 0; global threads = [];"
        "for (local i = 0; ; i++) { threads[i] = thread(f); threads[i](i); }";
    for (const std::string* source : {&longList, &selfHeld}) {
        ::testing::internal::CaptureStdout();
        {
            Zorel::psl host;
            ASSERT_EQ(host.vm.loadString(variable::string(source->data(), unsigned(source->size())),
                                         variable::string("loadString")),
                      0);
            PSLVM::stepsBounded = true;
            PSLVM::stepsLeft = 20000;
            host.vm.push(variable(0));
            host.vm.run();
            EXPECT_NE(host.vm.current, nullptr);  // stopped part-way
        }
        PSLVM::stepsBounded = false;
        ::testing::internal::GetCapturedStdout();
    }
}

// The texts of a tuple's elements, each after its type name when asked.
std::vector<std::string> tupleTexts(Cell* tuple, bool withType) {
    std::vector<std::string> texts;
    if (!tuple || tuple->value->typeCode() != int(TypeCode::Tuple)) return texts;
    VariableArray& elements = static_cast<variable::Variable::vRArray*>(tuple->value)->elements;
    for (unsigned i = 0; i < elements.length; ++i) {
        std::string prefix = withType ? std::string(typeName(elements[i].value()->typeCode())) + ":" : "";
        texts.push_back(prefix + text(elements[i]));
    }
    return texts;
}

// A stand-in for the game's registration of native groups.
struct Registry {
    static inline std::vector<std::string> groups;
    static inline bool sharedGlobal = true;
    static variable coreNative(variable&) { return variable(1); }
    static void install(PSLVM* machine, const char* group) {
        groups.push_back(group);
        sharedGlobal = sharedGlobal && machine->global.cell() == globalObject().cell();
        if (std::string(group) == "core") machine->global["coreNative"] = coreNative;
    }
};

class BindTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Registry::groups.clear();
        Registry::sharedGlobal = true;
    }
    void TearDown() override {
        Zorel::psl::bindHook = nullptr;
        HostTest::TearDown();
    }
    // The merged list a bind call returned, as texts.
    static std::vector<std::string> listed(const char* name) {
        variable list = global(name);
        EXPECT_EQ(list.type(), TypeCode::Pointer);
        Cell* tuple = list.value()->target();
        return tupleTexts(tuple, true);
    }
};

TEST_F(BindTest, InstallsTheGroupAndReturnsTheMergedArguments) {
    Zorel::psl::bindHook = Registry::install;
    load(fixture("bind.psl"));
    EXPECT_EQ((std::vector<std::string>{"core", "no such group", ""}), Registry::groups);
    EXPECT_TRUE(Registry::sharedGlobal);
    EXPECT_EQ(text(global("afterCore")), "Cfunction");  // a global right after the call

    std::vector<std::string> merged = listed("merged");
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].rfind("Cpointer:", 0), 0u);
    EXPECT_EQ(merged[1], "string:core");
    EXPECT_EQ(listed("unknown")[1], "string:no such group");
    EXPECT_EQ(listed("defaulted").size(), 1u);  // the one default stands at position 0
    EXPECT_EQ(global("bind").value()->typeCode(), int(TypeCode::BindFunction));
}

TEST_F(BindTest, BeforeTheHookIsSetBindOnlyMergesItsArguments) {
    load(fixture("bind.psl"));
    EXPECT_TRUE(Registry::groups.empty());
    EXPECT_EQ(listed("merged")[1], "string:core");
}

TEST(MergeArguments, CallValuesFirstThenTheDefaultsAfterThem) {
    variable defaults = tuple({variable("d0"), variable("d1"), variable("d2")});
    struct Case {
        variable argument;
        std::vector<std::string> expected;
    } cases[] = {
        {tuple({variable(1), variable(2)}), {"1", "2", "d2"}},
        {variable(7), {"7", "d1", "d2"}},  // a single value is the first
        {variable(), {"d0", "d1", "d2"}},  // empty parentheses
        {tuple({variable(1), variable(2), variable(3), variable(4)}), {"1", "2", "3", "4"}},
    };
    for (Case& c : cases) {
        variable merged = mergeArguments(c.argument, defaults);
        ASSERT_EQ(merged.type(), TypeCode::Pointer);
        EXPECT_EQ(tupleTexts(merged.value()->target(), false), c.expected);
    }
    // A single default fills position 0 only.
    variable merged = mergeArguments(variable(), variable("only"));
    EXPECT_EQ(text(element(variable::shared(merged.value()->target()), 0)), "only");
}

// `this` names the machine of the host that loaded last; once that host is
// gone it names nothing, and bind keeps working for functions that outlive it.
TEST_F(BindTest, ThisNeverOutlivesItsHost) {
    Zorel::psl::bindHook = Registry::install;
    load(fixture("bind.psl"));
    variable self = global("this");
    ASSERT_EQ(self.type(), TypeCode::CPointer);
    EXPECT_EQ(self.value()->toPointer(), nullptr);

    Registry::groups.clear();
    global("GarbageCollection")(variable());  // the collector keeps what bind holds
    variable later = global("later");
    later(variable());
    EXPECT_EQ(Registry::groups, std::vector<std::string>{"core"});
    EXPECT_TRUE(Registry::sharedGlobal);

    // A host still alive keeps its own `this`, and a later host's end leaves a
    // newer host's `this` alone.
    Zorel::psl kept;
    kept.load(fixture("first.psl").c_str());
    { Zorel::psl passing; }
    EXPECT_EQ(global("this").value()->toPointer(), &kept.vm);
}

TEST_F(HostTest, EvalCompilesWithoutRunning) {
    std::string output = load(fixture("eval.psl"));
    EXPECT_EQ(text(global("three")), "[function]");
    EXPECT_EQ(text(global("result")), "3");
    EXPECT_EQ(text(global("ranBeforeCall")), "0");
    EXPECT_EQ(text(global("evalRan")), "5");
    variable broken = global("broken");
    EXPECT_EQ(broken.type(), TypeCode::Object);
    EXPECT_EQ(text(broken), "[null]");
    EXPECT_NE(output.find("error in compile eval"), std::string::npos) << output;
}

TEST_F(HostTest, NewThreadGivesAThreadOfTheBuiltInFactory) {
    Zorel::psl host;
    variable thread = host.newThread();
    ASSERT_EQ(thread.type(), TypeCode::Thread);
    host.load(write("count.psl", "count(x) { local i = 0; while (1) { i = i + x; yield i; } }"));
    substituteInto(thread.cell(), host.get("count").cell());
    EXPECT_EQ(text(thread(variable(2))), "2");
    EXPECT_EQ(text(thread(variable(2))), "4");
}

// The standard input is read only in developer mode; otherwise it counts as
// closed and nothing is consumed.
TEST_F(HostTest, StandardInputIsReadOnlyWhenOpen) {
    std::string input = write("input.txt", "ok\nx");
    ASSERT_NE(std::freopen(input.c_str(), "r", stdin), nullptr);
    Zorel::psl host;
    variable strlib = host.get("strlib");
    auto read = [&](const char* function) { return text(strlib[function](variable())); };

    EXPECT_EQ(read("getchar"), "\xFF");
    EXPECT_EQ(read("gets"), "");
    Zorel::psl::standardInput = true;
    EXPECT_EQ(read("gets"), "ok\n");
    EXPECT_EQ(read("getchar"), "x");
    EXPECT_EQ(read("getchar"), "\xFF");  // the end of input
    EXPECT_EQ(read("gets"), "");
    Zorel::psl::standardInput = false;
}

}  // namespace
}  // namespace PSL::testing
