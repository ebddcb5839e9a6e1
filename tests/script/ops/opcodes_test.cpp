// Instructions whose effects are easy to get subtly wrong: the conditional
// jumps, positions from the end, lists, steps, and references to literals.

#include <gtest/gtest.h>

#include "script/ops/opcode.h"
#include "script/values/base.h"
#include "script/vm.h"
#include "tests/script/assembler.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

TEST(Instructions, ResultsOfSmallPrograms) {
    struct Case {
        const char* source;
        const char* result;
    } cases[] = {
        // JRT keeps a true value and jumps, drops a false one and falls through.
        {"POP; PUSH_INT 7; JRT 2; PUSH_INT 1; POP", "7"},
        {"POP; PUSH_INT 0; JRT 1; PUSH_INT 9", "9"},
        // JRF always drops its value.
        {"POP; PUSH_INT 5; PUSH_INT 0; JRF 1; PUSH_INT 8", "5"},
        {"POP; PUSH_INT 5; PUSH_INT 1; JRF 1; POP; PUSH_INT 8", "8"},
        // a && b: an empty object when a is false, b when a is true.
        {"POP; PUSH_INT 0; JRF 2; PUSH_INT 4; JR 1; PUSH_NULL", "[null]"},
        {"POP; PUSH_INT 1; JRF 2; PUSH_INT 4; JR 1; PUSH_NULL", "4"},
        // SET_INDEX from the end.
        {"POP; PUSH_NULL; PUSH_INT 1; ARRAY_PUSH; PUSH_INT 2; ARRAY_PUSH; PUSH_INT 9; SET_INDEX -1; PUSH_INT 1; INDEX",
         "9"},
        {"POP; PUSH_NULL; PUSH_INT 1; ARRAY_PUSH; PUSH_INT 2; ARRAY_PUSH; PUSH_INT 9; SET_INDEX -5; PUSH_INT 0; INDEX",
         "9"},
        // MEMBER on a value without members gives the value itself.
        {"POP; PUSH_INT 3; MEMBER x", "3"},
        {"POP; PUSH_NULL; PUSH_INT 6; SET_MEMBER x; MEMBER x", "6"},
        // INC leaves the old value, PINC the variable itself.
        {"POP; PUSH_NULL; LOCAL v; PUSH_INT 5; SUBSTITUTION; POP; VARIABLE v; INC", "5"},
        {"POP; PUSH_NULL; LOCAL v; PUSH_INT 5; SUBSTITUTION; POP; VARIABLE v; INC; POP; VARIABLE v", "6"},
        {"POP; PUSH_NULL; LOCAL v; PUSH_INT 5; SUBSTITUTION; POP; VARIABLE v; PINC", "6"},
        // Locals by position.
        {"POP; LOCALINDEX 2; PUSH_INT 4; SUBSTITUTION; POP; LOCALINDEX 2", "4"},
        {"POP; PUSH_INT 2; PUSH_INT 3; LIST; PUSH_INT 4; LIST; MEMBER nothing", "[tuple]"},
        {"POP; PUSH_INT 2; PARENTHESES", "2"},
        {"POP; PUSH_INT 1; PUSH_INT 2; BAND", "1"},
        {"POP; PUSH_INT 0; PUSH_INT 2; BOR", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(callFunction(assembleRaw(c.source))), c.result) << c.source;
}

// A comparison followed by a conditional jump: both outcomes of each jump,
// for ints and for a float, and comparisons whose value is kept.
TEST(Instructions, ComparisonsFeedTheJumpAfterThem) {
    struct Case {
        const char* source;
        const char* result;
    } cases[] = {
        {"POP; PUSH_INT 1; PUSH_INT 2; LT; JF 7; PUSH_INT 10; JMP 8; PUSH_INT 20", "10"},
        {"POP; PUSH_INT 3; PUSH_INT 2; LT; JF 7; PUSH_INT 10; JMP 8; PUSH_INT 20", "20"},
        {"POP; PUSH_INT 2; PUSH_INT 2; EQ; JT 7; PUSH_INT 10; JMP 8; PUSH_INT 20", "20"},
        {"POP; PUSH_INT 2; PUSH_INT 2; NEQ; JT 7; PUSH_INT 10; JMP 8; PUSH_INT 20", "10"},
        {"POP; PUSH_INT 2; PUSH_INT 1; GE; JRF 2; PUSH_INT 10; JR 1; PUSH_INT 20", "10"},
        {"POP; PUSH_INT 1; PUSH_INT 2; GE; JRF 2; PUSH_INT 10; JR 1; PUSH_INT 20", "20"},
        {"POP; PUSH_INT -1; PUSH_INT 0; LE; JRF 2; PUSH_INT 10; JR 1; PUSH_INT 20", "10"},
        {"POP; PUSH_FLOAT 1.5; PUSH_INT 2; LT; JF 7; PUSH_INT 10; JMP 8; PUSH_INT 20", "10"},
        {"POP; PUSH_FLOAT 2.5; PUSH_INT 2; GT; JRF 2; PUSH_INT 10; JR 1; PUSH_INT 20", "10"},
        {"POP; PUSH_INT 1; PUSH_INT 2; GT", "0"},
        {"POP; PUSH_INT 1; PUSH_INT 2; LE; JRT 1; PUSH_INT 9", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(callFunction(assembleRaw(c.source))), c.result) << c.source;
}

TEST(Instructions, ListAppendsToTheSameTuple) {
    variable result = callFunction(assembleRaw("POP; PUSH_INT 1; PUSH_INT 2; LIST; PUSH_INT 3; LIST"));
    ASSERT_EQ(result.type(), TypeCode::Tuple);
    EXPECT_EQ(result.value()->length(), 3);
    EXPECT_EQ(text(element(result, 2)), "3");
}

// An object literal's element is a copy of the value pushed: whatever still
// reaches the value, or anything in it, afterwards changes the value and not
// the element. A value only the stack holds may go in itself.
TEST(Instructions, ObjectLiteralElementsAreCopies) {
    using V = variable::Variable;
    auto pushInto = [](const variable& value) {
        PSLVM machine;
        machine.push(variable());
        machine.push(value);
        V::ARRAY_PUSH().Exec(machine);
        return machine.pop();
    };
    // A value held here.
    variable held(5);
    variable literal = pushInto(held);
    held = 6;
    EXPECT_EQ(text(element(literal, 0)), "5");

    // An object only the stack holds, one of whose elements a reference still reaches.
    variable inner;
    inner.value()->push(variable(1).cell());
    variable reference = variable::shared(inner.value()->element(0)).pointer();
    Cell* innerCell = inner.cell();
    retain(innerCell);
    inner = variable();  // the stack's reference below is the only one
    PSLVM machine;
    machine.push(variable());
    machine.push(variable::adopted(innerCell));
    V::ARRAY_PUSH().Exec(machine);
    variable object = machine.pop();
    reference = 9;
    EXPECT_EQ(text(element(element(object, 0), 0)), "1");

    // A tree of empty objects and numbers that only the stack holds.
    variable tree;
    tree.value()->push(variable().cell());
    tree.value()->push(variable(2.5).cell());
    Cell* treeCell = tree.cell();
    retain(treeCell);
    tree = variable();
    PSLVM second;
    second.push(variable());
    second.push(variable::adopted(treeCell));
    V::ARRAY_PUSH().Exec(second);
    variable outer = second.pop();
    EXPECT_EQ(element(outer, 0).value()->length(), 2);
    EXPECT_EQ(text(element(element(outer, 0), 1)), "2.500000");
}

TEST(Instructions, NamesForEveryByte) {
    EXPECT_STREQ(ops::opcodeName(2), "PUSH_INT");
    EXPECT_STREQ(ops::opcodeName(26), "GOTO");
    EXPECT_STREQ(ops::opcodeName(81), "PARENTHESES");
    for (int unused : {0, 1, 28, 33, 45, 82, 255}) EXPECT_EQ(ops::opcodeName(unused), nullptr) << unused;
}

// Writing through a reference must reach a copy of a literal, never the
// constant inside the compiled code.
TEST(Instructions, ReferencesToLiteralsTakeACopy) {
    variable function = assembleRaw("POP; PUSH_INT 5; REF; PUSH_INT 7; SUBSTITUTION; DEREF");
    EXPECT_EQ(text(callFunction(function)), "7");
    EXPECT_EQ(text(callFunction(function)), "7");
    EXPECT_EQ(listing(function), "POP; PUSH_INT 5; REF; PUSH_INT 7; SUBSTITUTION; DEREF");

    // A pointer parameter bound to a literal argument.
    setMember(globalObject(), "pointer", variable(TypeCode::Pointer));
    variable setter =
        assemble("VARIABLE pointer; INSTANCE; LOCAL p; ARGUMENT; POP; VARIABLE p; PUSH_INT 9; SUBSTITUTION");
    setMember(globalObject(), "setter", setter);
    variable caller = assemble("POP; VARIABLE setter; PUSH_INT 3; CALL; POP; PUSH_INT 3");
    EXPECT_EQ(text(callFunction(caller)), "3");
    EXPECT_EQ(listing(caller), "POP; VARIABLE setter; PUSH_INT 3; CALL; POP; PUSH_INT 3");
    // A variable argument is still passed by reference.
    variable byReference = assemble(
        "POP; PUSH_NULL; LOCAL x; PUSH_INT 1; SUBSTITUTION; POP; VARIABLE setter; VARIABLE x; CALL; POP; VARIABLE x");
    EXPECT_EQ(text(callFunction(byReference)), "9");

    // An object literal's member does not share the constant either.
    variable literal = assembleRaw("POP; PUSH_NULL; PUSH_INT 1; SET_MEMBER a; MEMBER a; PUSH_INT 2; SADD");
    EXPECT_EQ(text(callFunction(literal)), "3");
    EXPECT_EQ(text(callFunction(literal)), "3");
    globalObject().value()->eraseMember(variable::string("setter"));
    globalObject().value()->eraseMember(variable::string("pointer"));
}

}  // namespace
}  // namespace PSL::testing
