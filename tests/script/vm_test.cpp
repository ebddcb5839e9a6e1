// The machine: stack errors, name lookup, runtime messages, the run loop and
// tail calls.

#include "script/vm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script/gc.h"
#include "script/library/globals.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/method.h"
#include "script/values/object.h"
#include "tests/script/assembler.h"
#include "tests/script/value_testing.h"
#include "tests/support/memory_limit.h"

namespace PSL::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

int chainLength(const PSLVM& machine) {
    int length = 0;
    for (auto* scope = machine.current; scope; scope = scope->parent) ++length;
    return length;
}

// Compiles the source into the machine and runs it from the top with the
// argument 0, as the host runs a file; false when it does not compile.
[[nodiscard]] bool loadAndRun(PSLVM& machine, const char* source) {
    if (machine.loadString(variable::string(source), variable::string("test")) != 0) return false;
    machine.push(variable(0));
    machine.run();
    return true;
}

// Lets go of what a run left: its scopes (a run stopped part way) and stack.
void dropRun(PSLVM& machine) {
    delete machine.current;
    machine.current = nullptr;
    while (machine.stack.length > 0) machine.pop();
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
        "g() { g(); }\ng();",
        "h(local a) { h(a + 1); a; }\nh(0);",
        "k(local a, local b) { k(b, a + 1); a; }\nk(1, 2.5);",
        "again: goto again;",
        "t = thread(); t = () { while (1) {} }; t();",
    };
    for (const char* source : endless) {
        PSLVM::stepsBounded = true;
        PSLVM::stepsLeft = 1000;
        CaptureStdout();
        {
            PSLVM machine;
            ASSERT_TRUE(loadAndRun(machine, source)) << source;
            EXPECT_LT(PSLVM::stepsLeft, 0) << source;
            dropRun(machine);
        }
        GetCapturedStdout();
        PSLVM::stepsBounded = false;
    }
    for (const char* name : {"f", "g", "h", "k", "t"}) globalObject().value()->eraseMember(variable::string(name));
    variable function = assemble("POP; PUSH_INT 7");
    PSLVM::stepsLeft = 0;
    EXPECT_EQ(text(callFunction(function)), "7");
}

// `x++` on an undeclared name (an empty object) appends to it and gives a
// copy of the old value, so each round of the thread's loop copies all the
// rounds before it. Copies spend steps too: the thread stops after a few
// hundred rounds, and the outer loop, resuming it, ends with the run.
TEST(Machine, BoundedRunsCountTheValuesCopiesMake) {
    const char* source =
        "gen(local n){ local i = 1; while (i <= n) { x++; } } local t = thread(gen); local v = t(3); "
        "while (t) { v = t(0); }";
    PSLVM::stepsBounded = true;
    PSLVM::stepsLeft = 20000;
    CaptureStdout();
    {
        PSLVM machine{variable()};  // a global object of its own, as the fuzz target has
        defineGlobals(machine);
        ASSERT_TRUE(loadAndRun(machine, source));
        EXPECT_LT(PSLVM::stepsLeft, 0);
        ASSERT_NE(machine.current, nullptr);
        Cell* x = machine.lookup(variable::string("t")).value()->member(variable::string("x"));
        ASSERT_NE(x, nullptr);
        EXPECT_GT(x->value->length(), 10);
        EXPECT_LT(x->value->length(), 1000);
        dropRun(machine);
    }
    GetCapturedStdout();
    PSLVM::stepsBounded = false;
}

// A call of a function whose body works on numbers alone is worked out
// without entering its scope, but spends the call's and the return's steps
// as entering it would, and so does a call taken in one step with its callee
// and its argument: with any number of steps, the run stops at the same
// point, with the same value, as it does with every instruction run apart.
TEST(Machine, CallsWorkedOutWholeSpendTheStepsOfACall) {
    const char* source =
        "sq(local x) { return x * x; } dist(local x, local y) { local s = x * x + y * y; return s / 2; }\n"
        "fib(local n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
        "r = 0; for (local k = 0; k < 3; k++) { r += sq(k) + dist(k, 1.5) - sq(dist(1, k)) + fib(k + 2); } r;";
    // (budget -1 is a run without a bound first: see above.)
    for (long long budget = -1; budget <= 90; ++budget) {
        std::string outcome[2];
        for (int way = 0; way < 2; ++way) {
            Code::runGroups = way == 0;
            for (const char* name : {"sq", "dist", "fib", "r"}) {
                globalObject().value()->eraseMember(variable::string(name));
            }
            PSLVM::stepsBounded = budget >= 0;
            PSLVM::stepsLeft = budget;
            PSLVM machine;
            ASSERT_TRUE(loadAndRun(machine, source));
            outcome[way] = std::to_string(PSLVM::stepsLeft) + (machine.current ? " stopped" : " ended") +
                           ", r = " + text(globalObject()["r"]);
            dropRun(machine);
        }
        Code::runGroups = true;
        PSLVM::stepsBounded = false;
        EXPECT_EQ(outcome[0], outcome[1]) << "steps " << budget;
    }
    for (const char* name : {"sq", "dist", "fib", "r"}) globalObject().value()->eraseMember(variable::string(name));
}

// A parameter is a copy of the argument, whatever its kind: changing it
// inside leaves the caller's value alone, and the function sees the value
// it was given (numbers take a shorter way into the parameter).
TEST(Machine, ParametersAreCopiesOfTheirArguments) {
    const char* source =
        "f(local n) { n += 1; return n; }\n"
        "global a = 5; global b = f(a); global c = 2.5; global d = f(c);\n"
        "global e = \"x\"; global g = f(e); global h = f(f(1)); global k = f();";
    PSLVM machine{variable()};
    CaptureStdout();
    ASSERT_TRUE(loadAndRun(machine, source));
    machine.pop();
    GetCapturedStdout();
    const std::pair<const char*, const char*> expected[] = {{"a", "5"},        {"b", "6"},       {"c", "2.500000"},
                                                            {"d", "3.500000"}, {"e", "x"},       {"g", "x1"},
                                                            {"h", "3"},        {"k", "[Object]"}};
    for (const auto& [name, value] : expected) EXPECT_EQ(text(machine.global[name]), value) << name;
    machine.global = variable(TypeCode::Nil);
}

// A loop's locals table grows while its first round declares them, so a name
// read before the growth sits elsewhere on the next round, and a new loop
// starts small again: every read must still give this round's value.
TEST(Machine, LocalsFoundWhereverTheirTableHasMovedThem) {
    const char* source =
        "global out = \"\";\n"
        "f() {\n"
        "  for (local r = 0; r < 3; r++) {\n"
        "    local a = r * 2; out += a;\n"
        "    local b = 10; local c = 20; local d = 30; local e = a + 1;\n"
        "    out += a; out += e; out += \",\";\n"
        "  }\n"
        "}\n"
        "f(); f();";
    PSLVM machine{variable()};
    ASSERT_TRUE(loadAndRun(machine, source));
    machine.pop();
    EXPECT_EQ(text(machine.global["out"]), "001,223,445,001,223,445,");
    machine.global = variable(TypeCode::Nil);
}

// A scope's locals table may start at the size the code's last scope ended
// with; whatever shows the order of its names must see them as a table grown
// from empty lays them out. These names (inserted in this order) land in
// another order in a table of eight home slots filled directly, so every
// round after the first would differ if it did not: the names a closure
// captures, the order in which the locals' destructors run when the call
// ends, and a copy of a suspended thread made while its table is presized.
TEST(Machine, LocalsTablesShowTheSameOrderInEveryCall) {
    const char* source =
        "global out = \"\";\n"
        "Noisy { int id; destructor() { out += id; } }\n"
        "names(local c) {\n"
        "  local keys = table.keys(c);\n"
        "  local seen = \"\";\n"
        "  for (local i = 0; i < array.length(keys); i++) seen += keys[i];\n"
        "  return seen;\n"
        "}\n"
        "captured() {\n"
        "  local ab = 0; local z = 1; local f = 2; local bb = 3; local g = 4;\n"
        "  return names($() { return 0; });\n"
        "}\n"
        "ending() {\n"
        "  local ab = 0; local z = new(Noisy); local f = 2; local bb = new(Noisy); local g = 4;\n"
        "  z.id = 1; bb.id = 2;\n"
        "}\n"
        "gen() {\n"
        "  local ab = 0; local z = 1; local f = 2; local bb = 3; local g = 4;\n"
        "  yield 0;\n"
        "  yield names($() { return 0; });\n"
        "}\n"
        "for (local r = 0; r < 3; r++) {\n"
        "  out += captured() + \" \";\n"
        "  ending();\n"
        "  local t = thread(gen);\n"
        "  t(0);\n"
        "  local copy = t;\n"
        "  out += \" \" + copy(0) + \" \" + t(0) + \",\";\n"
        "}";
    // Destructors run over the shared globals, where `out` must be.
    PSLVM machine;
    defineGlobals(machine);
    defineLibraries(machine);
    ASSERT_TRUE(loadAndRun(machine, source));
    machine.pop();
    const std::string round = "abfgbbz 21 abfgbbz abfgbbz,";
    EXPECT_EQ(text(machine.global["out"]), round + round + round);
    for (const char* name : {"out", "Noisy", "names", "captured", "ending", "gen"}) {
        globalObject().value()->eraseMember(variable::string(name));
    }
}

// A scope keeps its first locals itself instead of in a locals object; each
// case must give what the locals object gives. The expectations are what the
// machine printed before scopes held any locals.
TEST(Machine, LocalsHeldByTheScopeActAsTheLocalsObject) {
    const char* common =
        "global out = \"\";\n"
        "names(local c) {\n"
        "  local keys = table.keys(c);\n"
        "  local seen = \"\";\n"
        "  for (local i = 0; i < array.length(keys); i++) seen += keys[i] + \".\";\n"
        "  return seen;\n"
        "}\n"
        "Noisy { int id; destructor() { out += \"~\" + id; } }\n";
    const struct {
        const char* what;
        const char* source;
        const char* expected;
    } cases[] = {
        {"more locals than a scope holds, read before and after they move out, then captured",
         "many() {\n"
         "  local ab = 1; local z = 2; local f = 3; local bb = 4; local g = 5; local q1 = 6; local q2 = 7;\n"
         "  local xy = 8; local m = 9; local zz = 10; local k = 11; local ab2 = 12;\n"
         "  out += ab + z;\n"
         "  local last = 13; local after = 14;\n"
         "  out += ab + last + after + ab2;\n"
         "  return names($() { return 0; });\n"
         "}\n"
         "for (local r = 0; r < 2; r++) out += many() + \"|\";",
         "340q1.ab.last.f.g.xy.z.k.m.bb.q2.ab2.after.zz.|340q1.ab.last.f.g.xy.z.k.m.bb.q2.ab2.after.zz.|"},
        {"a global, then a local of the same name, in calls and in loop rounds",
         "global x = 1;\n"
         "f(local k) { out += x; local x = k; out += x; x += 1; out += x; }\n"
         "f(10); f(20); out += x;\n"
         "local v = 1;\n"
         "for (local r = 0; r < 3; r++) { out += v; local v = 5 + r; out += v; }\n"
         "out += v;",
         "110111202111556671"},
        {"the one object among numbers goes at the end; two go in the table's slot order",
         "one() { local a = 1; local n = new(Noisy); n.id = 7; local b = 2.5; out += \"in\"; }\n"
         "two() { local ab = 0; local z = new(Noisy); local f = 2; local bb = new(Noisy); local g = 4;\n"
         "  z.id = 1; bb.id = 2; out += \"in\"; }\n"
         "one(); out += \"after\"; two(); out += \"after\"; one(); two();",
         "in~7afterin~2~1afterin~7in~2~1"},
        {"a re-declared local, @ and an undeclared name",
         "g() { local a = 1; local b = 2; local a = 3; out += a + b; out += names(@); return a; }\n"
         "h() { local a = 1; local zq = 2; undeclaredName; out += names($() { return 0; }); }\n"
         "out += g(); h(); out += g();",
         "53a.zq.undeclaredName.53"},
        {"a suspended thread and a copy of it",
         "gen() { local a = 1; local b = 2; yield a + b; a = 10; yield a + b; b = 20; yield a + b; }\n"
         "local t = thread(gen);\n"
         "out += t(0); local u = t; out += u(0); out += t(0); out += u(0); out += t(0);",
         "312123030"},
        {"numbers re-declared each round, one of them still referred to from an earlier round",
         "global keep;\n"
         "for (local r = 0; r < 3; r++) { local x = r * 2; if (r == 0) keep = &x; out += x; out += keep; out += \",\"; "
         "}\n"
         "pointer q;\n"
         "for (local r = 0; r < 3; r++) { local y = 1.5 * r; if (r == 1) q = &y; local z = y; out += y + z; out += "
         "\"/\"; }\n"
         "out += q; out += \"|\";\n"
         "f(local n) { local s = 0; for (local i = 0; i < n; i++) { local t = i * 1.5; local u = t; t = 100; s += t + "
         "u; }\n"
         "  return s; }\n"
         "out += f(3);",
         "00,20,40,0.000000/3.000000/6.000000/1.500000|303"},
        {"a reference declared each round to an element, written through, then given other objects",
         "global list;\n"
         "for (local i = 0; i < 3; i++) { local o; o.v = i; list[i] = o; }\n"
         "for (local i = 0; i < 3; i++) { pointer p = list[i]; p.v += 10; out += p.v; out += \",\"; }\n"
         "pointer q = list[0]; q = list[1]; q.v = 7; out += list[0].v; out += list[1].v; out += \";\";\n"
         "local other; other.v = 99; pointer r = list[2]; r = other; out += list[2].v; out += r.v;",
         "10,11,12,711;9999"},
        {"calls ending with a parameter named destructor, numbers only, a number and an object, two objects",
         "d(local destructor) { out += destructor; }\n"
         "nums(local a, local b) { local c = a + b; out += c; return c; }\n"
         "mixed(local a, local o) { out += a; }\n"
         "both(local o, local p) { out += \"in\"; }\n"
         "sq(local n) { return n * n; }\n"
         "for (local r = 0; r < 2; r++) {\n"
         "  d(4); d(2.5); out += nums(1, 2.5);\n"
         "  local x = new(Noisy); x.id = 1; mixed(3, x);\n"
         "  local y = new(Noisy); y.id = 2; x = 0; both(new(Noisy), y); y = 0;\n"
         "  out += sq(r + 3); out += \"|\";\n"
         "}",
         "42.500000333in~09|42.50000033~13~2in~016|~1~2"},
        {"a collection while a call runs",
         "keep() { local a = 5; local o; o.v = 6; pointer p = &o; GarbageCollection(); out += a + o.v + p.v; }\n"
         "keep(); keep();",
         "1717"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            PSLVM machine;
            defineGlobals(machine);
            defineLibraries(machine);
            const std::string source = std::string(common) + c.source;
            CaptureStdout();
            const bool ran = loadAndRun(machine, source.c_str());
            GetCapturedStdout();  // the undeclared name's warning
            ASSERT_TRUE(ran);
            machine.pop();
            EXPECT_EQ(text(machine.global["out"]), c.expected);
        }
        for (const char* name : {"out", "names", "Noisy", "many", "x", "f", "one", "two", "g", "h", "gen", "keep",
                                 "list", "d", "nums", "mixed", "both", "sq"}) {
            globalObject().value()->eraseMember(variable::string(name));
        }
    }
}

// A method reads its object's member by name: a later call on the same
// object may read it where the last call found it, but a call on another
// instance reads that one's own, and a member deleted in between leaves the
// name to the next place a lookup looks (here a global).
TEST(Machine, MembersFoundByMethodsFollowTheirObject) {
    const char* source =
        "global out = \"\";\n"
        "Counter { int count = 0; add(local n) { count += n; out += count; out += \",\"; } }\n"
        "Counter a; Counter b;\n"
        "a.add(1); a.add(2); b.add(5); a.add(1); b.add(1);\n"
        "table.delete(a, \"count\"); global count = 100; a.add(1); a.add(1); b.add(1);\n"
        "step(local s) { return $(local x) { return x + s; }; }\n"
        "local p = step(3); local q = step(4);\n"
        "out += p(1); out += q(1); out += p(2);";
    PSLVM machine{variable()};
    defineGlobals(machine);
    defineLibraries(machine);
    ASSERT_TRUE(loadAndRun(machine, source));
    machine.pop();
    EXPECT_EQ(text(machine.global["out"]), "1,3,5,4,6,101,102,7,455");
    machine.global = variable(TypeCode::Nil);
}

// A condition "name < int or name; conditional jump" on two ints is taken in
// one step once the names are remembered: the first call looks the names up,
// the second takes the short way, and both must agree with each other and
// with the general comparison (floats, strings).
TEST(Machine, ConditionsOnRememberedIntsJumpAsTheInstructionsDo) {
    const struct {
        const char* jump;
        const char* right;
        const char* a;
        const char* expected;
    } cases[] = {
        {"JF 7", "PUSH_INT 3", "2", "yes"},   {"JF 7", "PUSH_INT 3", "5", "no"},
        {"JT 7", "PUSH_INT 3", "2", "no"},    {"JT 7", "PUSH_INT 3", "5", "yes"},
        {"JRF 2", "PUSH_INT 3", "2", "yes"},  {"JRF 2", "PUSH_INT 3", "5", "no"},
        {"JF 7", "VARIABLE b", "2", "yes"},   {"JF 7", "VARIABLE b", "4", "no"},
        {"JF 7", "PUSH_INT 3", "2.5", "yes"}, {"JF 7", "PUSH_INT 3", "\"2\"", "yes"},
    };
    setMember(globalObject(), "b", variable(3));
    for (const auto& c : cases) {
        std::string code = std::string("POP; VARIABLE a; ") + c.right + "; LT; " + c.jump +
                           "; PUSH_STRING \"yes\"; RETURN; PUSH_STRING \"no\"";
        std::string a = c.a;
        if (a.front() == '"') {
            setMember(globalObject(), "a", variable(a.substr(1, a.size() - 2).c_str()));
        } else if (a.find('.') != std::string::npos) {
            setMember(globalObject(), "a", variable(std::stod(a)));
        } else {
            setMember(globalObject(), "a", variable(std::stoi(a)));
        }
        variable function = assemble(code.c_str());
        for (int call = 0; call < 2; ++call) EXPECT_EQ(text(callFunction(function)), c.expected) << code << " a=" << a;
    }
    for (const char* name : {"a", "b"}) globalObject().value()->eraseMember(variable::string(name));
}

// A name instruction remembers what it found; every change that could make
// the same lookup find something else must be seen on the next run. The
// instruction runs again and again in one scope: "again: POP; VARIABLE x;
// YIELD; GOTO again".
TEST(Machine, RememberedLookupsSeeEveryChange) {
    setMember(globalObject(), "x", variable("global"));
    variable function = assemble("again: POP; VARIABLE x; YIELD; GOTO again");
    PSLVM machine;
    function.value()->call(machine, function.cell());
    machine.push(variable());
    auto next = [&machine] {
        machine.run();
        return text(machine.top());
    };
    EXPECT_EQ(next(), "global");
    EXPECT_EQ(next(), "global");

    setMember(globalObject(), "x", variable("other cell"));  // the key now names another cell
    EXPECT_EQ(next(), "other cell");
    auto* globals = static_cast<variable::Variable::vObject*>(globalObject().value());
    variable& entry = globals->members.getOrInsert(variable::string("x"));
    variable before = entry;
    entry = variable("through the entry");  // re-pointed through the entry's own handle
    EXPECT_EQ(next(), "through the entry");
    entry = before;
    EXPECT_EQ(next(), "other cell");
    setMember(function, "x", variable("member"));  // a new key nearer than the global
    EXPECT_EQ(next(), "member");
    function.value()->eraseMember(variable::string("x"));
    EXPECT_EQ(next(), "other cell");

    variable elsewhere(TypeCode::Object);  // the machine given another global object
    setMember(elsewhere, "x", variable("elsewhere"));
    variable saved = machine.global;
    machine.global = elsewhere;
    EXPECT_EQ(next(), "elsewhere");
    machine.global = saved;
    EXPECT_EQ(next(), "other cell");

    // A global object that dies, and an empty one that may take its memory:
    // the name is now undeclared (and becomes a local).
    {
        variable first(TypeCode::Object);
        setMember(first, "x", variable("first"));
        machine.global = first;
        EXPECT_EQ(next(), "first");
        machine.global = saved;
    }
    machine.global = variable(TypeCode::Object);
    CaptureStdout();
    EXPECT_EQ(next(), "[null]");
    EXPECT_NE(GetCapturedStdout().find("undeclared identidier x"), std::string::npos);
    machine.global = saved;

    delete machine.current;
    machine.current = nullptr;
    while (machine.stack.length) machine.drop();
    globalObject().value()->eraseMember(variable::string("x"));
}

// A loop body declares its local again on every round: each round's x is a
// new cell in the same entry of the scope's locals, and the lookup after the
// declaration must give this round's cell.
TEST(Machine, RememberedLookupsFollowALocalDeclaredAgain) {
    setMember(globalObject(), "y", variable("1"));
    variable function =
        assemble("again: POP; PUSH_NULL; LOCAL x; VARIABLE y; SUBSTITUTION; POP; VARIABLE x; YIELD; GOTO again");
    PSLVM machine;
    function.value()->call(machine, function.cell());
    machine.push(variable());
    std::vector<variable> cells;
    for (const char* value : {"1", "2", "3"}) {
        setMember(globalObject(), "y", variable(value));
        machine.run();
        EXPECT_EQ(text(machine.top()), value);
        cells.push_back(machine.top());
    }
    EXPECT_NE(cells[0].cell(), cells[1].cell());
    EXPECT_EQ(text(cells[0]), "1");  // the first round's cell kept its value
    delete machine.current;
    machine.current = nullptr;
    while (machine.stack.length) machine.drop();
    globalObject().value()->eraseMember(variable::string("y"));
}

// Copies of a function share its code, so one instruction runs in the scope
// of each; a new scope (even one at the address of an old one) looks again.
TEST(Machine, RememberedLookupsAreTiedToTheirScope) {
    variable first = assemble("POP; VARIABLE x");
    setMember(first, "x", variable("first"));
    variable second = first.clone();
    setMember(second, "x", variable("second"));
    ASSERT_EQ(first.value()->getCode(), second.value()->getCode());
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(text(callFunction(first)), "first");
        EXPECT_EQ(text(callFunction(second)), "second");
    }
}

// A method bound to an empty object finds the global; when the bound cell's
// object gives way to one that has the name, the next lookup finds that.
TEST(Machine, RememberedLookupsSeeAReplacedObject) {
    setMember(globalObject(), "x", variable("global"));
    variable function = assemble("again: POP; VARIABLE x; YIELD; GOTO again");
    variable bound(TypeCode::Object);
    variable method = variable::adopted(newCell(new variable::Variable::vMethod(function.cell(), bound.cell())));
    PSLVM machine;
    method.value()->call(machine, method.cell());
    machine.push(variable());
    machine.run();
    EXPECT_EQ(text(machine.top()), "global");

    variable replacement(TypeCode::Object);
    setMember(replacement, "x", variable("bound"));
    substituteInto(bound.cell(), replacement.cell());
    machine.run();
    EXPECT_EQ(text(machine.top()), "bound");

    delete machine.current;
    machine.current = nullptr;
    while (machine.stack.length) machine.drop();
    globalObject().value()->eraseMember(variable::string("x"));
}

// One activation runs the same block again and again: when `flag` is set the
// block declares a local x (and a global keeps a pointer to its locals, so
// they outlive the block); the next block, without the local, must find the
// global again.
TEST(Machine, RememberedLookupsForgetTheLocalsOfEndedBlocks) {
    setMember(globalObject(), "x", variable("global"));
    setMember(globalObject(), "flag", variable(0));
    setMember(globalObject(), "keep", variable());
    variable function = assemble(
        "again: POP; SCOPE { POP; VARIABLE flag; JRF 8; PUSH_STRING \"block\"; LOCAL x; POP;"
        "  VARIABLE keep; LOCALINDEX -1; REF; SUBSTITUTION; POP; VARIABLE x; YIELD }; GOTO again");
    PSLVM machine;
    function.value()->call(machine, function.cell());
    machine.push(variable());
    for (int flag : {0, 1, 0, 1, 1, 0}) {
        globalObject()["flag"] = flag;
        machine.run();
        EXPECT_EQ(text(machine.top()), flag ? "block" : "global") << flag;
    }
    delete machine.current;
    machine.current = nullptr;
    while (machine.stack.length) machine.drop();
    for (const char* name : {"x", "flag", "keep"}) globalObject().value()->eraseMember(variable::string(name));
}

// A name found among a scope's locals is tried at the same place in the next
// activation (how many scopes out, which slot) before a full lookup. Each
// call below is a new activation; the place must be given up when the slot
// now holds another name ("x" and "z" share a home slot), or when a block
// on the way now declares the name itself.
TEST(Machine, RememberedLocalsAreCheckedInEachNewActivation) {
    setMember(globalObject(), "x", variable("global"));
    const struct {
        const char* code;
        std::vector<std::pair<int, const char*>> calls;  // argument, result
    } cases[] = {
        {"PUSH_NULL; LOCAL a; ARGUMENT; VARIABLE a; JRF 4; POP; PUSH_STRING \"local x\"; LOCAL x; JR 3;"
         "POP; PUSH_STRING \"local z\"; LOCAL z; POP; VARIABLE x",
         {{1, "local x"}, {0, "global"}, {1, "local x"}, {1, "local x"}, {0, "global"}}},
        {"PUSH_NULL; LOCAL a; ARGUMENT; POP; PUSH_STRING \"function x\"; LOCAL x;"
         "SCOPE { POP; VARIABLE a; JRF 4; PUSH_STRING \"block x\"; LOCAL x; POP; JR 3;"
         "  PUSH_STRING \"block y\"; LOCAL y; POP; VARIABLE x }",
         {{0, "function x"}, {1, "block x"}, {0, "function x"}, {0, "function x"}, {1, "block x"}}},
    };
    for (const auto& c : cases) {
        variable function = assemble(c.code);
        for (const auto& [argument, expected] : c.calls) {
            EXPECT_EQ(text(callFunction(function, variable(argument))), expected) << c.code << " a=" << argument;
        }
    }
    globalObject().value()->eraseMember(variable::string("x"));
}

// A number argument becomes the parameter's own cell only when nothing but
// the stack held it; a constant, a named value or the cell an assignment
// leaves must keep its value when the callee changes its parameter.
TEST(Machine, ParametersNeverChangeWhatTheCallerStillHolds) {
    setMember(globalObject(), "f", assemble("PUSH_NULL; LOCAL n; ARGUMENT; POP; VARIABLE n; PUSH_INT 1; SADD"));
    const struct {
        const char* caller;
        const char* result;
        const char* x;
        const char* y;
    } cases[] = {
        {"POP; VARIABLE f; PUSH_INT 5; CALL", "6", "5", "0"},
        {"POP; VARIABLE f; PUSH_FLOAT 0.5; CALL", "1.500000", "5", "0"},
        {"POP; VARIABLE f; VARIABLE x; CALL", "6", "5", "0"},
        {"POP; VARIABLE f; VARIABLE x; PUSH_INT 2; ADD; CALL", "8", "5", "0"},
        {"POP; VARIABLE f; PUSH_FLOAT 0.5; VARIABLE x; MUL; CALL", "3.500000", "5", "0"},
        {"POP; VARIABLE f; VARIABLE y; VARIABLE x; PUSH_INT 1; ADD; SUBSTITUTION; CALL", "7", "5", "6"},
        {"POP; VARIABLE f; VARIABLE y; VARIABLE x; PUSH_INT 1; ADD; SUBSTITUTION; CALL; POP; VARIABLE y", "6", "5",
         "6"},
    };
    for (const auto& c : cases) {
        variable caller = assemble(c.caller);
        for (int call = 0; call < 2; ++call) {
            setMember(globalObject(), "x", variable(5));
            setMember(globalObject(), "y", variable(0));
            EXPECT_EQ(text(callFunction(caller)), c.result) << c.caller;
            EXPECT_EQ(text(globalObject()["x"]), c.x) << c.caller;
            EXPECT_EQ(text(globalObject()["y"]), c.y) << c.caller;
        }
    }
    for (const char* name : {"f", "x", "y"}) globalObject().value()->eraseMember(variable::string(name));
}

// A loop's step and jump back, "VARIABLE i; INC; JMP t" with the condition
// "VARIABLE i; x; compare; jump; POP" at t, runs as one step while the loop
// goes on; the round that leaves the loop must leave the step's value as
// the instructions do (it is the function's result here). Each code runs
// as it is and under a step bound, which runs every instruction.
TEST(Machine, LoopStepsJumpingBackGiveWhatTheInstructionsGive) {
    setMember(globalObject(), "limit", variable(3));
    setMember(globalObject(), "rounds", variable(0));
    const std::string body = "VARIABLE rounds; PUSH_INT 1; SADD; POP; ";
    const struct {
        std::string code;
        const char* result;
        int rounds;
    } cases[] = {
        {"POP; PUSH_NULL; LOCAL i; PUSH_INT 0; SUBSTITUTION; VARIABLE i; PUSH_INT 3; LT; JF 17; POP; " + body +
             "VARIABLE i; INC; JMP 5",
         "2", 3},
        {"POP; PUSH_NULL; LOCAL i; PUSH_INT 0; SUBSTITUTION; VARIABLE i; VARIABLE limit; LT; JF 17; POP; " + body +
             "VARIABLE i; PINC; JMP 5",
         "3", 3},
        {"POP; PUSH_NULL; LOCAL i; PUSH_INT 5; SUBSTITUTION; VARIABLE i; PUSH_INT 0; LE; JT 17; POP; " + body +
             "VARIABLE i; DEC; JMP 5",
         "1", 5},
        {"POP; PUSH_NULL; LOCAL i; PUSH_INT 5; SUBSTITUTION; VARIABLE i; PUSH_INT 2; GT; JRF 8; POP; " + body +
             "VARIABLE i; PDEC; JMP 5",
         "2", 3},
        // Values the shortcuts leave alone: a float step, a float limit.
        {"POP; PUSH_NULL; LOCAL i; PUSH_FLOAT 0.5; SUBSTITUTION; VARIABLE i; PUSH_INT 3; LT; JF 17; POP; " + body +
             "VARIABLE i; INC; JMP 5",
         "2.500000", 3},
        {"POP; PUSH_NULL; LOCAL i; PUSH_INT 0; SUBSTITUTION; VARIABLE i; PUSH_FLOAT 2.5; LT; JF 17; POP; " + body +
             "VARIABLE i; INC; JMP 5",
         "1", 2},  // an int compares with the float's int part
    };
    for (bool bounded : {false, true}) {
        PSLVM::stepsBounded = bounded;
        PSLVM::stepsLeft = 1000000;
        for (const auto& c : cases) {
            variable function = assembleRaw(c.code);
            for (int call = 0; call < 2; ++call) {
                globalObject()["rounds"] = 0;
                CaptureStdout();
                EXPECT_EQ(text(callFunction(function)), c.result) << c.code << (bounded ? " bounded" : "");
                EXPECT_EQ(GetCapturedStdout(), "") << c.code;
                EXPECT_EQ(text(globalObject()["rounds"]), std::to_string(c.rounds)) << c.code;
            }
        }
    }
    PSLVM::stepsBounded = false;
    for (const char* name : {"limit", "rounds"}) globalObject().value()->eraseMember(variable::string(name));
}

// Calls, returns and loop rounds each spend one step, however the run loop
// takes them, and so does each level of a walk through a value (a copy, a
// store, a comparison): a fixed program spends a fixed number. (It runs
// once unbounded first: what a process sets up on first use may copy values,
// which spends steps too.)
TEST(Machine, BoundedRunsSpendOneStepPerCallReturnAndRound) {
    const char* source =
        "h(local n) { local s = 0; for (local i = 0; i < n; i++) s += i; return s; }\n"
        "local total = 0; for (local k = 0; k < 4; k++) total += h(k); h(2); total;";
    for (bool bounded : {false, true}) {
        PSLVM::stepsBounded = bounded;
        PSLVM::stepsLeft = 100000;
        PSLVM machine;
        ASSERT_TRUE(loadAndRun(machine, source));
        EXPECT_EQ(machine.current, nullptr);
        EXPECT_EQ(text(machine.pop()), "4");
    }
    EXPECT_EQ(100000 - PSLVM::stepsLeft, 37);
    PSLVM::stepsBounded = false;
    globalObject().value()->eraseMember(variable::string("h"));
}

// Work that grows with what a script holds costs steps in proportion: a
// loop that grows an array by += pays its length each round, and a
// collection pays for every cell it tries. Under a budget of 20,000 steps
// such loops stop after a few hundred rounds instead of 20,000, each of
// which looked through the whole array or every live cell.
TEST(Machine, BoundedRunsPayForGrowingArraysAndCollections) {
    struct Case {
        const char* name;
        const char* source;
        int mostRounds;
    } cases[] = {
        {"+= on a growing array", "global grown; global rounds = 0; for (;;) { grown += 1; rounds++; }", 400},
        {"collections beside a growing ring",
         "global rounds = 0; local ring; for (;;) { local next; next.peer = ring; ring = next; "
         "GarbageCollection(); rounds++; }",
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PSLVM::stepsBounded = true;
        PSLVM::stepsLeft = 20000;
        {
            PSLVM machine;
            defineLibraries(machine);
            ASSERT_TRUE(loadAndRun(machine, c.source));
            while (machine.stack.length > 0) machine.pop();
        }
        PSLVM::stepsBounded = false;
        const int rounds = globalObject()["rounds"].value()->toInt();
        EXPECT_GT(rounds, 10);
        EXPECT_LT(rounds, c.mostRounds);
        for (const char* name : {"grown", "rounds"}) globalObject().value()->eraseMember(variable::string(name));
    }
    collectGarbage(Pool::instance().cells());
}

// A native call's argument list goes right after the call, its elements the
// last first (an instance only the list holds is destroyed then), and the
// next list is made as new; a list something else holds (a tuple variable,
// which LIST pushes into) stays whole. A new number the native returns is
// the result as a copy would be. Expectations taken from the machine before
// lists were kept between calls.
TEST(Machine, NativeCallsLetGoOfTheirArgumentListsAsBefore) {
    const char* source =
        "Pair { int id = 0; destructor() { print(\"gone\"); print(id); print(\" \"); } }\n"
        "make(local n) { local p = new(Pair); p.id = n; return p; }\n"
        "print(strlib.at(make(1), make(2))); print(\" \");\n"
        "print(strlib.at(\"xyz\", 1)); print(\" \");\n"
        "local kept = (make(3), \"ab\"); print(strlib.at(kept, 1)); print(\" \"); print(kept); print(\" \");\n"
        "kept = 0; print(\" \");\n"
        "for (local i = 0; i < 3; i++) { print(strlib.at(\"abc\", i)); print(math.max(i, make(4 + i).id)); "
        "print(\" \"); }\n";
    CaptureStdout();
    {
        PSLVM machine;
        defineGlobals(machine);
        defineLibraries(machine);
        ASSERT_TRUE(loadAndRun(machine, source));
        machine.pop();
    }
    EXPECT_EQ(GetCapturedStdout(),
              "gone2 gone1 91 121 79 [Object]  97gone4 [Object] 98gone5 [Object] 99gone6 [Object] gone3 ");
    for (const char* name : {"Pair", "make"}) globalObject().value()->eraseMember(variable::string(name));
}

// Calls nest down to the machine's bound in every way a script calls (a
// function, one given numbers, a method, a constructor): the call that would
// go deeper gives nil with a warning line, every level before it returns as
// usual, and the run ends. Without the bound such a recursion runs until
// memory runs out, which the limit here makes a failure. (Each call is
// followed by a statement: a call that ends its function is a tail call,
// which leaves no scope behind.)
TEST(Machine, CallsNestDownToTheBoundAndTheRunGoesOn) {
    const char* endless[] = {
        "global deepest = 0; f(local n) { deepest = n; f(n + 1); n; } f(1);",
        "global deepest = 0; k(local a, local b) { deepest = a; k(a + 1, b); a; } k(1, 2);",
        "global deepest = 0; Walker() { go(local n) { deepest = n; go(n + 1); n; } } local w = new(Walker); w.go(1);",
        "global deepest = 0; Deep() { deepest++; Deep inner; } Deep d;",
    };
    for (const char* source : endless) {
        EXPECT_TRUE(support::RunsWithinMemory(512, [source] {
            CaptureStdout();
            PSLVM machine;
            defineGlobals(machine);
            defineLibraries(machine);
            const bool ran = loadAndRun(machine, source);
            const bool ended = machine.current == nullptr;
            dropRun(machine);
            const std::string output = GetCapturedStdout();
            const int deepest = globalObject()["deepest"].value()->toInt();
            const bool warned =
                output.find("runtime warning : script calls nested more than 100000 deep\n") != std::string::npos;
            // The chain also holds the top level's scope (and a block's).
            const bool reached = deepest > 100000 - 10 && deepest <= 100000;
            if (!(ran && ended && warned && reached))
                std::fprintf(stderr, "deepest %d\n%.300s\n", deepest, output.c_str());
            return ran && ended && warned && reached;
        })) << source;
    }
}

// Memory running out in a run (texts kept until none fits; a text doubled
// each round) ends that run with an error line
// and nil as its result; the memory its scopes held is let go, and the next
// run goes on as usual.
TEST(Machine, RunningOutOfMemoryEndsTheRunWithAnError) {
    if (support::sanitizedAllocator) GTEST_SKIP() << "the sanitizer's allocator ends the process instead of throwing";
    const char* greedy[] = {
        "global texts = []; for (local i = 0; ; ++i) texts[i] = \"x\" * 40000000;",
        "local s = \"xxxxxxxx\"; for (;;) s += s;",
    };
    for (const char* source : greedy) {
        EXPECT_TRUE(support::RunsWithinMemory(400, [source] {
            CaptureStdout();
            PSLVM machine;
            defineGlobals(machine);
            defineLibraries(machine);
            const bool ran = loadAndRun(machine, source);
            const bool ended = machine.current == nullptr && machine.stack.length == 1;
            const bool nil = machine.pop().type() == TypeCode::Nil;
            globalObject().value()->eraseMember(variable::string("texts"));
            const bool after = loadAndRun(machine, "global after = 6 * 7;") && machine.current == nullptr;
            dropRun(machine);
            const std::string output = GetCapturedStdout();
            const bool reported = output.find("runtime error : out of memory, the run ends\n") != std::string::npos;
            const bool next = after && globalObject()["after"].value()->toInt() == 42;
            if (!(ran && ended && nil && reported && next)) std::fprintf(stderr, "%.300s\n", output.c_str());
            return ran && ended && nil && reported && next;
        })) << source;
    }
}

// A machine over a global object of its own, its run stopped part-way,
// lets that object go when it goes: a suspended thread the object holds
// (whose machine holds the object) is ended with it, and everything the
// object held is destroyed, each instance's destructor run once. The
// destructors run over the shared global object, where they count.
TEST(Machine, AMachineOverItsOwnGlobalsLetsThemGoWhenStoppedPartWay) {
    struct Case {
        const char* source;
        long long steps;  // a bound on the run's steps, or -1
    };
    const Case cases[] = {
        {"Box() { destructor() { gone++; } } global made = 1; global box = new(Box);"
         "f() { yield 1; } global t = thread(f); t(0);",
         -1},
        {"Box() { destructor() { gone++; } } global made = 1; global box = new(Box);"
         "f() { local mine = box; yield 1; } global t = thread(f); t(0); global u = t; u(0);",
         -1},
        {"Box() { destructor() { gone++; } } global made = 0; global list = [];"
         "for (local i = 0; ; ++i) { list[i] = new(Box); made++; }",
         20000},  // (stopped where a box may be made and not yet counted)
    };
    for (const Case& c : cases) {
        setMember(globalObject(), "gone", variable(0));
        int made = -1;
        CaptureStdout();
        {
            PSLVM machine{variable()};
            defineGlobals(machine);
            defineLibraries(machine);
            PSLVM::stepsBounded = c.steps >= 0;
            PSLVM::stepsLeft = c.steps;
            ASSERT_TRUE(loadAndRun(machine, c.source)) << c.source;
            PSLVM::stepsBounded = false;
            made = machine.global["made"].value()->toInt();
        }
        GetCapturedStdout();
        EXPECT_GT(made, 0) << c.source;
        const int gone = globalObject()["gone"].value()->toInt();
        EXPECT_GE(gone, made) << c.source;
        EXPECT_LE(gone, c.steps < 0 ? made : made + 1) << c.source;
    }
    globalObject().value()->eraseMember(variable::string("gone"));
}

// A native that keeps its argument list keeps it whole: the next list is a
// new one.
variable heldList;
variable holdArgument(variable& argument) {
    heldList = variable::shared(argument.cell());
    return variable(0);
}

TEST(Machine, ArgumentListsANativeKeepsStayWhole) {
    variable hold;
    hold = &holdArgument;
    setMember(globalObject(), "hold", hold);
    {
        PSLVM machine;
        defineGlobals(machine);
        defineLibraries(machine);
        const char* source = "hold(8, \"x\"); strlib.at(\"ab\", 1); strlib.at(\"cd\", 0);";
        ASSERT_TRUE(loadAndRun(machine, source));
        machine.pop();
    }
    ASSERT_EQ(heldList.value()->length(), 2);
    EXPECT_EQ(text(element(heldList, 0)), "8");
    EXPECT_EQ(text(element(heldList, 1)), "x");
    heldList = variable();
    globalObject().value()->eraseMember(variable::string("hold"));
}

}  // namespace
}  // namespace PSL::testing
