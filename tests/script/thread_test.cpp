#include "script/values/thread.h"

#include <gtest/gtest.h>

#include "script/values/variable.h"
#include "script/vm.h"
#include "tests/script/assembler.h"
#include "tests/script/parser_testing.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

using vThread = variable::Variable::vThread;

variable emptyThread() { return variable::adopted(newCell(new vThread)); }

// t = f, as a script writes it: the thread becomes ready to run f.
variable threadOf(const variable& function) {
    variable thread = emptyThread();
    substituteInto(thread.cell(), function.cell());
    return thread;
}

variable compileUnit(const char* source) {
    Compiled compiled = compileText(source);
    EXPECT_EQ(compiled.errors, 0) << compiled.output;
    return compiled.function;
}

const char* const generator = "gen(local n) { local i = 1; while (i <= n) { yield i; i++; } }";

TEST(ThreadTest, GeneratorYieldsEachValueThenFinishes) {
    variable thread = threadOf(definedIn(compileUnit(generator), "gen"));
    EXPECT_TRUE(thread.value()->toBool());
    EXPECT_EQ(text(thread(variable(3))), "1");
    EXPECT_EQ(text(thread(variable(0))), "2");
    EXPECT_EQ(text(thread(variable(0))), "3");
    EXPECT_TRUE(thread.value()->toBool());
    thread(variable(0));
    EXPECT_FALSE(thread.value()->toBool());
    EXPECT_EQ(thread(variable(0)).type(), TypeCode::Nil);  // a finished thread runs nothing
}

TEST(ThreadTest, CopyOfASuspendedThreadRunsOnItsOwn) {
    variable thread = threadOf(definedIn(compileUnit(generator), "gen"));
    EXPECT_EQ(text(thread(variable(5))), "1");
    variable copy = thread.clone();
    EXPECT_EQ(copy.type(), TypeCode::Thread);
    EXPECT_EQ(text(copy(variable(0))), "2");
    EXPECT_EQ(text(copy(variable(0))), "3");
    EXPECT_EQ(text(thread(variable(0))), "2");
    EXPECT_EQ(text(copy(variable(0))), "4");
}

// A finished thread lets go of the global object it ran over, so a global
// object that holds such a thread goes with its last outside handle (and
// with it everything it holds).
TEST(ThreadTest, AFinishedThreadKeepsNoHoldOnTheGlobalObject) {
    variable unit = compileUnit("f(local x) { yield x; }");
    variable probe(TypeCode::Object);
    {
        variable global(TypeCode::Object);
        global.value()->setMember(variable::string("probe"), probe.cell());
        variable thread = threadOf(definedIn(unit, "f"));
        global.value()->setMember(variable::string("t"), thread.cell());
        PSLVM caller(global);
        variable out;
        EXPECT_EQ(text(thread.value()->invoke(out, caller, variable(7), thread.cell())), "7");
        thread.value()->invoke(out, caller, variable(0), thread.cell());
        EXPECT_FALSE(thread.value()->toBool());
    }
    EXPECT_EQ(probe.cell()->refcount, 1u);
}

TEST(ThreadTest, ResumeArgumentIsTheValueOfYield) {
    variable unit = compileUnit("f(x) { local got = yield x * 10; yield got + 1; }");
    variable thread = threadOf(definedIn(unit, "f"));
    EXPECT_EQ(text(thread(variable(1))), "10");
    EXPECT_EQ(text(thread(variable(2))), "3");
}

TEST(ThreadTest, StatesAndTheirTexts) {
    variable empty = emptyThread();
    EXPECT_FALSE(empty.value()->toBool());
    EXPECT_EQ(empty.value()->toInt(), 0);
    EXPECT_EQ(text(empty), "[Thread]");
    EXPECT_EQ(empty(variable(1)).type(), TypeCode::Nil);

    variable unusable = threadOf(variable(7));  // a value without code
    EXPECT_FALSE(unusable.value()->toBool());
    EXPECT_EQ(unusable.value()->toInt(), 1);
    EXPECT_EQ(unusable.value()->element(0), nullptr);
    EXPECT_EQ(text(variable::shared(unusable.value()->element(1))), "7");

    // := makes the cell a plain copy of the right value.
    variable replaced = emptyThread();
    assignInto(replaced.cell(), variable(7).cell());
    EXPECT_EQ(replaced.type(), TypeCode::Int);
}

TEST(ThreadTest, MemberReadsTheSuspendedThreadsVariables) {
    variable thread = threadOf(definedIn(compileUnit(generator), "gen"));
    EXPECT_EQ(thread.value()->member(variable::string("i")), nullptr);  // not started
    thread(variable(3));
    thread(variable(0));
    Cell* counter = thread.value()->member(variable::string("i"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->value->toInt(), 2);
}

TEST(ThreadTest, SubstitutingAFunctionRestartsTheThread) {
    variable unit = compileUnit("a() { yield 'a1'; yield 'a2'; } b() { yield 'b1'; }");
    variable thread = threadOf(definedIn(unit, "a"));
    EXPECT_EQ(text(thread(variable(0))), "a1");
    substituteInto(thread.cell(), definedIn(unit, "b").cell());
    EXPECT_EQ(thread.type(), TypeCode::Thread);
    EXPECT_EQ(text(thread(variable(0))), "b1");
}

// From a script: calling a dead thread makes a new ready one for the
// argument and leaves the dead one as it was.
TEST(ThreadTest, ScriptsResumeThreadsAndMakeThemFromDeadOnes) {
    variable unit = compileUnit(
        "f(x) { yield x * 10; return 5; }\n"
        "local t = arg(f); local a = t(1); local b = t(2);\n"
        "return [a, b, t, t(f)];");
    variable empty = emptyThread();
    variable result = callFunction(unit, empty);
    EXPECT_EQ(text(element(result, 0)), "10");
    EXPECT_EQ(text(element(result, 1)), "5");
    EXPECT_FALSE(element(result, 2).value()->toBool());  // finished
    EXPECT_TRUE(element(result, 3).value()->toBool());   // new and ready
    EXPECT_FALSE(empty.value()->toBool());
}

// A thread that resumes or replaces itself from its own code must not pull
// the machine it runs on from under itself.
TEST(ThreadTest, AThreadCannotResumeOrDropItsOwnRunningMachine) {
    variable unit = compileUnit(
        "again() { yield zorelSelfThread(0); yield 'after'; }\n"
        "swap() { zorelSelfThread = zorelOtherFunction; yield 'still running'; }\n"
        "other() { yield 'other'; }");
    variable thread = threadOf(definedIn(unit, "again"));
    globalObject().value()->setMember(variable::string("zorelSelfThread"), thread.cell());
    EXPECT_EQ(thread(variable(0)).type(), TypeCode::Nil);
    EXPECT_EQ(text(thread(variable(0))), "after");

    substituteInto(thread.cell(), definedIn(unit, "swap").cell());
    globalObject().value()->setMember(variable::string("zorelOtherFunction"), definedIn(unit, "other").cell());
    EXPECT_EQ(text(thread(variable(0))), "still running");
    EXPECT_EQ(text(thread(variable(0))), "other");
    globalObject().value()->eraseMember(variable::string("zorelSelfThread"));
    globalObject().value()->eraseMember(variable::string("zorelOtherFunction"));
}

}  // namespace
}  // namespace PSL::testing
