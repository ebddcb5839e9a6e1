// The machine: stack errors, name lookup, runtime messages, the run loop and
// tail calls.

#include "script/vm.h"

#include <gtest/gtest.h>

#include "script/scope.h"
#include "script/values/base.h"
#include "tests/script/assembler.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

int chainLength(const PSLVM& machine) {
    int length = 0;
    for (auto* scope = machine.current; scope; scope = scope->parent) ++length;
    return length;
}

TEST(Machine, WithoutScopeRunReturnsAtOnce) {
    PSLVM machine;
    machine.run();
    EXPECT_EQ(machine.current, nullptr);
    EXPECT_EQ(machine.stack.length, 0u);
}

TEST(Machine, StackErrorsAreReportedAndExecutionGoesOn) {
    CaptureStdout();
    {
        PSLVM machine;
        variable popped = machine.pop();
        EXPECT_EQ(popped.type(), TypeCode::Object);
        EXPECT_EQ(text(popped), "[null]");
        machine.push(variable(1));
        machine.push(variable(2));
        machine.push(variable(3));
    }
    EXPECT_EQ(GetCapturedStdout(),
              " : runtime error : pop empty stack\n"
              " : runtime warning : 3 stack remained when deleting env\n");
}

TEST(Machine, UndeclaredNameIsReportedOnceAndBecomesALocal) {
    variable function = assemble("POP; VARIABLE nowhere; POP; VARIABLE nowhere; PUSH_INT 4; SUBSTITUTION");
    CaptureStdout();
    variable result = callFunction(function);
    EXPECT_EQ(GetCapturedStdout(), " : runtime warning : undeclared identidier nowhere\n");
    EXPECT_EQ(text(result), "4");
    EXPECT_FALSE(globalObject().value()->hasMember(variable::string("nowhere")));
}

TEST(Machine, MessagesNameTheLabelBeforeThePosition) {
    variable function = assemble("first:; POP; second:; VARIABLE unknownOne; POP; PUSH_INT 0");
    CaptureStdout();
    callFunction(function);
    EXPECT_EQ(GetCapturedStdout(), "second : runtime warning : undeclared identidier unknownOne\n");
}

TEST(Machine, LookupFindsLocalsThenFunctionMembersThenGlobals) {
    variable function = assemble("POP; VARIABLE shadowed");
    setMember(function, "shadowed", variable("member"));
    setMember(globalObject(), "shadowed", variable("global"));
    EXPECT_EQ(text(callFunction(function)), "member");
    variable onlyGlobal = assemble("POP; VARIABLE shadowed");
    EXPECT_EQ(text(callFunction(onlyGlobal)), "global");
    variable local = assemble("POP; PUSH_STRING \"local\"; LOCAL shadowed; POP; VARIABLE shadowed");
    setMember(local, "shadowed", variable("member"));
    EXPECT_EQ(text(callFunction(local)), "local");
    globalObject().value()->eraseMember(variable::string("shadowed"));
}

TEST(Machine, EmptyScriptReturnsItsArgument) {
    variable script = assemble("PUSH_NULL; LOCAL arg; ARGUMENT");
    EXPECT_EQ(text(callFunction(script, variable(42))), "42");
}

TEST(Machine, BareReturnGivesTheLastStatementsValue) {
    variable function = assemble("POP; PUSH_INT 8; RETURN; POP; PUSH_INT 9");
    EXPECT_EQ(text(callFunction(function)), "8");
}

// countdown(n): if (n) return countdown(n - 1); with a yield on entry so the
// test can look at the machine on every call.
TEST(Machine, TailCallsKeepTheChainShortAndTheStackFlat) {
    variable countdown = assemble(
        "PUSH_NULL; LOCAL n; ARGUMENT; POP; PUSH_NULL; YIELD;"
        "VARIABLE n; JRF 7; POP; VARIABLE countdown; VARIABLE n; PUSH_INT 1; SUB; CALL; RETURN");
    setMember(globalObject(), "countdown", countdown);
    PSLVM machine;
    countdown.value()->call(machine, countdown.cell());
    machine.push(variable(100000));
    int calls = 0;
    for (machine.run(); machine.current; machine.run()) {
        ++calls;
        ASSERT_EQ(chainLength(machine), 1);
        ASSERT_EQ(machine.stack.length, 1u);
    }
    EXPECT_EQ(calls, 100001);
    EXPECT_EQ(machine.stack.length, 1u);
    machine.pop();
    globalObject().value()->eraseMember(variable::string("countdown"));
}

// A call that ends its code hands its result straight back as well.
TEST(Machine, CallAtTheEndOfTheCodeIsATailCall) {
    variable twice = assemble("PUSH_NULL; LOCAL x; ARGUMENT; POP; VARIABLE x; PUSH_INT 2; MUL");
    setMember(globalObject(), "twice", twice);
    variable outer = assemble("POP; VARIABLE twice; PUSH_INT 21; CALL");
    EXPECT_EQ(text(callFunction(outer)), "42");
    variable skipped = assemble("POP; VARIABLE twice; PUSH_INT 4; CALL; RETURN");
    EXPECT_EQ(listing(skipped).find("RETURN") != std::string::npos, true);
    EXPECT_EQ(text(callFunction(skipped)), "8");
    globalObject().value()->eraseMember(variable::string("twice"));
}

TEST(Machine, YieldStopsTheRunAndTheNextRunGoesOn) {
    variable function = assemble("POP; PUSH_INT 1; YIELD; POP; PUSH_INT 2");
    PSLVM machine;
    function.value()->call(machine, function.cell());
    machine.push(variable());
    machine.run();
    ASSERT_NE(machine.current, nullptr);
    EXPECT_EQ(text(machine.top()), "1");
    machine.run();
    EXPECT_EQ(machine.current, nullptr);
    EXPECT_EQ(text(machine.pop()), "2");
}

// A bounded run ends an endless loop, an endless tail call and an endless goto
// like a yield once its steps are spent; unbounded runs are not touched.
TEST(Machine, BoundedRunsStopWhenTheirStepsAreSpent) {
    const char* endless[] = {
        "while (1) {}",
        "f() { return f(); }\nf();",
        "again: goto again;",
        "t = thread(); t = () { while (1) {} }; t();",
    };
    for (const char* source : endless) {
        PSLVM::stepsBounded = true;
        PSLVM::stepsLeft = 1000;
        CaptureStdout();
        {
            PSLVM machine;
            ASSERT_EQ(machine.loadString(variable::string(source), variable::string("test")), 0) << source;
            machine.push(variable(0));
            machine.run();
            EXPECT_LT(PSLVM::stepsLeft, 0) << source;
            delete machine.current;
            machine.current = nullptr;
            while (machine.stack.length > 0) machine.pop();
        }
        GetCapturedStdout();
        PSLVM::stepsBounded = false;
    }
    for (const char* name : {"f", "t"}) globalObject().value()->eraseMember(variable::string(name));
    variable function = assemble("POP; PUSH_INT 7");
    PSLVM::stepsLeft = 0;
    EXPECT_EQ(text(callFunction(function)), "7");
}

}  // namespace
}  // namespace PSL::testing
