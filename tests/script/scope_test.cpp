// Scopes: which scopes break, continue, goto and return leave, statics,
// declarations and closures.

#include "script/scope.h"

#include <gtest/gtest.h>

#include "script/values/base.h"
#include "script/vm.h"
#include "tests/script/assembler.h"
#include "tests/script/parser_testing.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

// local i = 0; local s = 0;
// loop { i++; if (i > 10) { break; } if (i % 2) { continue; } s += i; }
// s
TEST(Scopes, BreakAndContinueInsideBlocksInsideALoop) {
    variable function = assemble(
        "POP; PUSH_NULL; LOCAL i; PUSH_INT 0; SUBSTITUTION;"
        "POP; PUSH_NULL; LOCAL s; PUSH_INT 0; SUBSTITUTION;"
        "LOOP 0 {"
        "  POP; VARIABLE i; PINC;"
        "  VARIABLE i; PUSH_INT 10; GT; JRF 1; SCOPE { BREAK };"
        "  VARIABLE i; PUSH_INT 2; MOD; JRF 1; SCOPE { CONTINUE };"
        "  POP; VARIABLE s; VARIABLE i; SADD; JMP 0"
        "};"
        "POP; VARIABLE s");
    PSLVM machine;
    function.value()->call(machine, function.cell());
    machine.push(variable());
    machine.run();
    EXPECT_EQ(machine.stack.length, 1u);
    EXPECT_EQ(text(machine.pop()), "30");
}

// for (i = 0; i < 3; i++) { if (i == 1) continue; n += 10; } with the step
// as restart position: continue in a block resumes at the step.
TEST(Scopes, ContinueResumesAtTheRestartPosition) {
    variable function = assemble(
        "POP; PUSH_NULL; LOCAL n; PUSH_INT 0; SUBSTITUTION;"
        "LOOP 18 {"
        "  POP; PUSH_NULL; LOCAL i; PUSH_INT 0; SUBSTITUTION;"
        "  VARIABLE i; PUSH_INT 3; LT; JF 22;"
        "  VARIABLE i; PUSH_INT 1; EQ; JRF 1; SCOPE { CONTINUE };"
        "  POP; VARIABLE n; PUSH_INT 10; SADD;"
        "  POP; VARIABLE i; PINC; JMP 5"
        "};"
        "POP; VARIABLE n");
    EXPECT_EQ(text(callFunction(function)), "20");
}

TEST(Scopes, BreakOutsideALoopLeavesOnlyTheBlocks) {
    variable function = assemble("POP; PUSH_INT 1; SCOPE { SCOPE { BREAK }; POP; PUSH_INT 2 }; POP; PUSH_INT 3");
    EXPECT_EQ(text(callFunction(function)), "3");
}

TEST(Scopes, ReturnLeavesEveryBlockAndLoopOfTheFunction) {
    variable inner = assemble("POP; PUSH_INT 5; LOOP 0 { SCOPE { LOOP 0 { SCOPE { RETURN } } } }; POP; PUSH_INT 6");
    setMember(globalObject(), "inner", inner);
    variable outer = assemble("POP; VARIABLE inner; PUSH_NULL; CALL; PUSH_INT 1; ADD");
    PSLVM machine;
    outer.value()->call(machine, outer.cell());
    machine.push(variable());
    machine.run();
    EXPECT_EQ(machine.stack.length, 1u);
    EXPECT_EQ(text(machine.pop()), "6");
    globalObject().value()->eraseMember(variable::string("inner"));
}

TEST(Scopes, GotoLeavesTheInnerScopesUpToTheLabel) {
    struct Case {
        const char* source;
        const char* result;
    } cases[] = {
        // A label of the function, from two blocks deep.
        {"POP; PUSH_INT 0; SCOPE { SCOPE { GOTO done }; POP; PUSH_INT 99 }; POP; PUSH_INT 5; done:", "0"},
        // A label of an enclosing block.
        {"POP; PUSH_INT 0; SCOPE { SCOPE { GOTO mid }; POP; PUSH_INT 7; mid:; POP; PUSH_INT 8 }", "8"},
        // Backwards within one code.
        {"POP; PUSH_NULL; LOCAL k; PUSH_INT 0; SUBSTITUTION; again:; POP; VARIABLE k; PINC; VARIABLE k;"
         "PUSH_INT 3; LT; JRF 1; GOTO again",
         "3"},
        // A missing label changes nothing.
        {"POP; PUSH_INT 4; SCOPE { GOTO nowhere; POP; PUSH_INT 6 }", "6"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(callFunction(assemble(c.source))), c.result) << c.source;
}

TEST(Scopes, GotoDoesNotLeaveTheFunction) {
    variable inner = assemble("POP; PUSH_INT 0; GOTO outside; POP; PUSH_INT 1");
    setMember(globalObject(), "inner", inner);
    variable outer = assemble("POP; VARIABLE inner; PUSH_NULL; CALL; POP; PUSH_INT 2; outside:");
    EXPECT_EQ(text(callFunction(outer)), "2");
    globalObject().value()->eraseMember(variable::string("inner"));
}

// static count = 10; count++; count
TEST(Scopes, StaticIsInitialisedOnce) {
    variable function = assemble("POP; PUSH_NULL; STATIC count; PUSH_INT 10; SUBSTITUTION; POP; VARIABLE count; PINC");
    EXPECT_EQ(text(callFunction(function)), "11");
    EXPECT_EQ(text(callFunction(function)), "12");
    EXPECT_EQ(text(function["count"]), "12");
}

TEST(Scopes, ConstructorDeclarationsBecomeInstanceMembers) {
    variable prototype = assemble("POP; PUSH_INT 1; DECLARATION kept; POP; PUSH_INT 2; LOCAL hidden");
    PSLVM machine;
    variable instance;
    prototype.value()->invokeNoArg(instance, machine, prototype.cell());
    EXPECT_EQ(text(instance["kept"]), "1");
    EXPECT_FALSE(instance.value()->hasMember(variable::string("hidden")));
    EXPECT_FALSE(prototype.value()->hasMember(variable::string("kept")));
}

// In a block: local a = 1 (function), local b = 2 (block), local a = 3
// (block, hides the outer a), a null pointer c; then $(closure).
TEST(Scopes, ClosureSharesTheVisibleLocals) {
    setMember(globalObject(), "nullPointer", variable(TypeCode::Pointer));
    variable function = assemble(
        "POP; PUSH_INT 1; LOCAL a; POP; PUSH_INT 100; LOCAL shared;"
        "SCOPE { POP; PUSH_INT 2; LOCAL b; POP; PUSH_INT 3; LOCAL a; POP; VARIABLE nullPointer; INSTANCE; LOCAL c;"
        "  POP; PUSH_CODE { POP; VARIABLE shared }; CLOSURE;"
        "  VARIABLE shared; PUSH_INT 5; SADD; POP }");
    variable closure = callFunction(function);
    EXPECT_EQ(text(closure["a"]), "3");
    EXPECT_EQ(text(closure["b"]), "2");
    EXPECT_FALSE(closure.value()->hasMember(variable::string("c")));
    // Shared, not copied: the later += is seen by the closure.
    EXPECT_EQ(text(callFunction(closure)), "105");
    globalObject().value()->eraseMember(variable::string("nullPointer"));
}

TEST(Scopes, CloneCopiesTheChainAndTheLocals) {
    variable function = assemble("POP; PUSH_INT 1; LOCAL x; SCOPE { POP; PUSH_INT 2; LOCAL y; YIELD }");
    PSLVM machine;
    function.value()->call(machine, function.cell());
    machine.push(variable());
    machine.run();
    ASSERT_NE(machine.current, nullptr);
    auto* copy = machine.current->clone();
    EXPECT_NE(dynamic_cast<variable::Variable::AnonymousScope*>(copy), nullptr);
    ASSERT_NE(copy->parent, nullptr);
    EXPECT_NE(dynamic_cast<variable::Variable::FunctionScope*>(copy->parent), nullptr);
    EXPECT_EQ(copy->position, machine.current->position);
    Cell* y = copy->find(variable::string("y"));
    ASSERT_NE(y, nullptr);
    EXPECT_NE(y, machine.current->find(variable::string("y")));
    EXPECT_EQ(text(variable::shared(copy->find(variable::string("x")))), "1");
    delete copy;
    machine.run();
    machine.pop();
}

// A chain as deep as a thread may be suspended in (a million scopes here) is
// copied and deleted without one C++ call per scope; the copy has the same
// kinds and positions, and locals of its own.
TEST(Scopes, CloneCopiesAChainOfAMillionScopes) {
    using V = variable::Variable;
    variable function = assemble("POP; PUSH_INT 1");
    Code* code = function.value()->getCode();
    constexpr int length = 1000000;
    V::Scope* innermost = nullptr;
    for (int i = 0; i < length; ++i) {
        if (i % 2 == 0) {
            innermost = new V::FunctionScope(code, function.cell(), innermost);
        } else {
            innermost = new V::LoopScope(code, 0, innermost);
        }
        innermost->position = i % 7;
    }
    innermost->declare(variable::string("n"), variable(5).cell(), nullptr);

    V::Scope* copy = innermost->clone();
    int links = 0;
    bool same = true;
    for (const V::Scope *from = innermost, *to = copy; from || to; from = from->parent, to = to->parent, ++links) {
        if (!from || !to || from->position != to->position ||
            (dynamic_cast<const V::LoopScope*>(from) != nullptr) !=
                (dynamic_cast<const V::LoopScope*>(to) != nullptr)) {
            same = false;
            break;
        }
    }
    EXPECT_TRUE(same);
    EXPECT_EQ(links, length);
    Cell* n = copy->find(variable::string("n"));
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n, innermost->find(variable::string("n")));
    EXPECT_EQ(text(variable::shared(n)), "5");
    delete copy;
    delete innermost;
}

// A block with no function around it (a scope without a parent) keeps what
// is declared in it as its own locals, a declaration again re-points the
// name, and a static has no function to live in: the declaration only leaves
// its value on the stack. Its labels are those of its own code.
TEST(Scopes, ABlockWithoutAParentDeclaresIntoItsOwnLocals) {
    variable function = assembleRaw("here:; POP");
    auto* block = new variable::Variable::AnonymousScope(function.value()->getCode(), nullptr);
    PSLVM machine;
    const variable one(1);
    const variable two(2);
    const variable three(3);
    EXPECT_TRUE(block->declare(variable::string("a"), one.cell(), &machine));
    EXPECT_TRUE(block->declareLocal(variable::string("b"), two.cell(), &machine));
    EXPECT_FALSE(block->declare(variable::string("a"), three.cell(), &machine));
    EXPECT_FALSE(block->declareStatic(variable::string("s"), three.cell(), &machine));
    EXPECT_EQ(text(variable::shared(block->find(variable::string("a")))), "3");
    EXPECT_EQ(text(variable::shared(block->find(variable::string("b")))), "2");
    EXPECT_EQ(block->find(variable::string("s")), nullptr);
    std::string pushed;
    while (machine.stack.length > 0) pushed = text(machine.pop()) + pushed;
    EXPECT_EQ(pushed, "1233");
    EXPECT_TRUE(block->ownsLabel(variable::string("here")));
    EXPECT_FALSE(block->ownsLabel(variable::string("elsewhere")));
    delete block;
}

// Every call starts with locals of its own: nothing declared by an earlier
// call is found, and the values a call's locals held are let go when it
// ends (an instance's destructor runs once per call).
TEST(Scopes, LocalsLastOneCall) {
    Compiled compiled = compileText(
        "f(local first) { if (first) local kept = 5; return kept; }\n"
        "Guard { destructor() { scopeTestDestroyed += 1; } }\n"
        "use(local x) { scopeTestGuard g; local y = x; return y; }\n"
        "global scopeTestDestroyed = 0; global scopeTestGuard = Guard;\n"
        "local a = f(1); local b = f(0);\n"
        "local c = use(7); local d = use(8); local e = use(9);\n"
        "return [a, b, c, d, e, scopeTestDestroyed];");
    ASSERT_EQ(compiled.errors, 0) << compiled.output;
    ::testing::internal::CaptureStdout();
    variable result = callFunction(compiled.function);
    std::fflush(stdout);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text(element(result, 0)), "5");
    EXPECT_EQ(element(result, 1).type(), TypeCode::Object);  // undeclared in the second call
    EXPECT_NE(printed.find("undeclared identidier kept"), std::string::npos) << printed;
    EXPECT_EQ(text(element(result, 2)), "7");
    EXPECT_EQ(text(element(result, 3)), "8");
    EXPECT_EQ(text(element(result, 4)), "9");
    EXPECT_EQ(text(element(result, 5)), "3");
    globalObject().value()->eraseMember(variable::string("scopeTestDestroyed"));
    globalObject().value()->eraseMember(variable::string("scopeTestGuard"));
}

}  // namespace
}  // namespace PSL::testing
