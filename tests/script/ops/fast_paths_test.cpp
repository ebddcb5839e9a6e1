// Every operator instruction on every pair of value kinds: what the machine
// computes (with its shortcuts for ints) must equal what the value operations
// compute on their own.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "script/code.h"
#include "script/library/globals.h"
#include "script/ops/opcode.h"
#include "script/values/base.h"
#include "script/vm.h"
#include "tests/script/assembler.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

using V = variable::Variable;

struct Sample {
    const char* name;
    std::function<variable()> make;  // a fresh value each time
};

std::vector<Sample> samples() {
    return {
        {"int 0", [] { return variable(0); }},
        {"int 7", [] { return variable(7); }},
        {"int -1", [] { return variable(-1); }},
        {"int min", [] { return variable(INT_MIN); }},
        {"int 33", [] { return variable(33); }},
        {"hex 0xFFFFFFF0", [] { return variable(0xFFFFFFF0u); }},
        {"float 2.5", [] { return variable(2.5); }},
        {"string \"12\"", [] { return variable("12"); }},
        {"empty object", [] { return variable(); }},
        {"object of one element",
         [] {
             variable object;
             object.value()->push(variable(5).cell());
             return object;
         }},
        {"tuple of one int", [] { return tuple({variable(3)}); }},
        {"pointer to an int", [] { return variable(4).pointer(); }},
    };
}

// The kind and text of a result, the way two results are compared.
std::string describe(const variable& value) { return std::to_string(value.value()->typeCode()) + " " + text(value); }

// Runs one instruction on a machine holding the two operands and returns
// what it leaves on top. With `rightOnlyOnStack` the right operand is a copy
// that only the stack holds, as a result of the instruction before is.
variable runInstruction(V::OpCode&& instruction, const variable& left, const variable& right,
                        bool rightOnlyOnStack = false) {
    PSLVM machine;
    machine.push(left);
    if (rightOnlyOnStack) {
        machine.pushNew(cloneCell(right.cell()));
    } else {
        machine.push(right);
    }
    instruction.Exec(machine);
    return machine.pop();
}

struct Operator {
    std::string name;
    std::function<variable(const variable&, const variable&)> machine;
    std::function<variable(const variable&, const variable&)> values;
    // The machine with a right operand only the stack holds (arithmetic
    // operators only: the others leave it alone).
    std::function<variable(const variable&, const variable&)> temporaryRight = nullptr;
};

std::vector<Operator> operators() {
    std::vector<Operator> list;
#define PSL_ARITHMETIC_CASES(member, symbol, binaryInstruction, compoundInstruction, ...)                           \
    list.push_back(                                                                                                 \
        {#binaryInstruction,                                                                                        \
         [](const variable& l, const variable& r) { return runInstruction(V::binaryInstruction(), l, r); },         \
         [](const variable& l, const variable& r) { return l symbol r; },                                           \
         [](const variable& l, const variable& r) { return runInstruction(V::binaryInstruction(), l, r, true); }}); \
    list.push_back(                                                                                                 \
        {#compoundInstruction,                                                                                      \
         [](const variable& l, const variable& r) { return runInstruction(V::compoundInstruction(), l, r); },       \
         [](const variable& l, const variable& r) {                                                                 \
             l.value()->member(r.cell());                                                                           \
             l.value()->setOwner(l.cell());                                                                         \
             return l;                                                                                              \
         }});
    PSL_COMPOUND_OPERATORS(PSL_ARITHMETIC_CASES)
#undef PSL_ARITHMETIC_CASES
#define PSL_COMPARISON_CASES(member, symbol, instruction)                                                           \
    list.push_back(                                                                                                 \
        {#instruction, [](const variable& l, const variable& r) { return runInstruction(V::instruction(), l, r); }, \
         [](const variable& l, const variable& r) { return variable(l.value()->member(r.cell()) ? 1 : 0); }});
    PSL_COMPARISONS(PSL_COMPARISON_CASES)
#undef PSL_COMPARISON_CASES
    list.push_back({"SUBSTITUTION",
                    [](const variable& l, const variable& r) { return runInstruction(V::SUBSTITUTION(), l, r); },
                    [](const variable& l, const variable& r) {
                        substituteInto(l.cell(), r.cell());
                        return l;
                    }});
    return list;
}

TEST(FastPaths, EveryOperatorAgreesWithTheValueOperations) {
    const std::vector<Sample> all = samples();
    int compared = 0;
    for (const Operator& op : operators()) {
        for (const Sample& left : all) {
            for (const Sample& right : all) {
                const std::string fast = describe(op.machine(left.make(), right.make()));
                const std::string general = describe(op.values(left.make(), right.make()));
                EXPECT_EQ(fast, general) << op.name << " of " << left.name << " and " << right.name;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 27 * 12 * 12);
}

// A parameter list given a list of values (ARGUMENT with a tuple on both
// sides, as a call of f(local a, local b) makes it), against the tuple's own
// substitute: every parameter kind with every argument kind in the first
// place, and an int, a float or a string beside them.
TEST(FastPaths, ParameterListsAgreeWithTheTuplesSubstitute) {
    const std::vector<Sample> all = samples();
    const std::vector<Sample> seconds = {all[1], all[6], all[7]};
    auto parameters = [](const variable& pattern) {
        std::string out;
        for (unsigned i = 0; i < 2; ++i) out += describe(variable::shared(pattern.value()->element(i))) + "; ";
        return out;
    };
    for (const Sample& parameter : all) {
        for (const Sample& argument : all) {
            for (const Sample& second : seconds) {
                variable fastPattern = tuple({parameter.make(), variable()});
                variable generalPattern = tuple({parameter.make(), variable()});
                PSLVM machine;
                machine.push(tuple({argument.make(), second.make()}));
                machine.push(fastPattern);
                V::ARGUMENT().Exec(machine);
                variable left = machine.pop();
                substituteInto(generalPattern.cell(), tuple({argument.make(), second.make()}).cell());
                EXPECT_EQ(parameters(fastPattern), parameters(generalPattern))
                    << parameter.name << " given " << argument.name << " and " << second.name;
                EXPECT_EQ(left.cell(), fastPattern.cell());
            }
        }
    }
}

// A call whose argument (one, or a list ending right before CALL) goes into
// a function whose code starts with a parameter list of plain locals: the
// run loop declares the parameters from the numbers directly (at the
// caller's CALL or LIST, or at the callee's parameter list when the call
// was made apart). "JR 0" (a jump to
// the next instruction) between LIST and CALL, and inside the parameter
// list, keeps each step apart, and every combination must give the same:
// the parameters' values (each changed by the callee), and the named
// arguments and literal constants untouched, call after call.
TEST(FastPaths, CallsWithNumberArgumentsAgreeWithTheStepsApart) {
    const std::vector<std::string> arguments = {
        "PUSH_INT 3",
        "PUSH_FLOAT 2.5",
        "VARIABLE x",
        "VARIABLE y",
        "VARIABLE x; PUSH_INT 1; ADD",
        "VARIABLE y; PUSH_FLOAT 1.5; MUL",
        "PUSH_HEX 0x10",
        "PUSH_STRING \"7\"",
        "PUSH_NULL",
        "PUSH_INT 4; PARENTHESES",
    };
    struct Callee {
        std::vector<const char*> names;
        const char* body;
    };
    const std::vector<Callee> callees = {
        {{"a"}, "POP; VARIABLE a; PUSH_INT 10; SADD; POP; VARIABLE a; PUSH_INT 1000; MUL"},
        // No POP after the list: the first statement is an if, and the list's
        // value stays the frame's until the next statement.
        {{"a"}, "VARIABLE a; PUSH_INT 4; LT; JRF 3; POP; VARIABLE a; RETURN; VARIABLE a; PUSH_INT 10; SADD"},
        {{"a", "b"}, "VARIABLE a; PUSH_INT 4; LT; JRF 3; POP; VARIABLE b; RETURN; VARIABLE a; VARIABLE b; ADD"},
        {{"a", "b"}, "POP; VARIABLE a; PUSH_INT 10; SADD; POP; VARIABLE a; PUSH_INT 1000; MUL; VARIABLE b; ADD"},
        {{"a", "a"}, "POP; VARIABLE a; PUSH_INT 10; SADD"},
        // No POP after the list, and the list of the parameters is the result
        // (also with the first parameter re-declared, which only the list
        // still holds).
        {{"a", "b"}, "JR 0"},
        {{"a", "a"}, "JR 0"},
        {{"a", "b", "c"}, "VARIABLE a; PUSH_INT 4; LT; JRF 5; POP; VARIABLE a; PUSH_INT 10; SADD; RETURN"},
        {{"a", "b", "c"},
         "POP; VARIABLE c; PUSH_INT 10; SADD; POP; VARIABLE a; PUSH_INT 1000; MUL; VARIABLE b; PUSH_INT 100; MUL; ADD; "
         "VARIABLE c; ADD"},
    };
    auto prologue = [](const Callee& callee, bool apart) {
        std::string code;
        for (std::size_t i = 0; i < callee.names.size(); ++i) {
            code += std::string("PUSH_NULL; ") + (apart && i == 0 ? "JR 0; " : "") + "LOCAL " + callee.names[i] + "; ";
            if (i != 0) code += "LIST; ";
        }
        return code + "ARGUMENT; " + callee.body;
    };
    auto caller = [](const std::vector<std::string>& list, bool apart) {
        std::string code = "POP; VARIABLE r; VARIABLE f; " + list[0] + "; ";
        for (std::size_t i = 1; i < list.size(); ++i) code += list[i] + "; LIST; ";
        return code + (apart ? "JR 0; " : "") + "CALL; SUBSTITUTION; POP; VARIABLE r";
    };
    std::vector<std::vector<std::string>> lists;
    for (const std::string& first : arguments) {
        lists.push_back({first});
        for (const std::string& second : arguments) lists.push_back({first, second});
        for (const std::string& last : {arguments[0], arguments[4], arguments[7]}) {
            lists.push_back({first, arguments[5], last});
        }
    }
    for (const Callee& callee : callees) {
        for (const std::vector<std::string>& list : lists) {
            std::string expected;
            // Both apart first: the general path, then the callee's list, the
            // caller's, and both run together.
            for (int variant = 0; variant < 4; ++variant) {
                const bool callerApart = variant < 2;
                const bool calleeApart = variant % 2 == 0;
                setMember(globalObject(), "f", assembleRaw(prologue(callee, calleeApart)));
                variable function = assembleRaw(caller(list, callerApart));
                std::string outcomes;
                for (int call = 0; call < 3; ++call) {
                    setMember(globalObject(), "x", variable(5));
                    setMember(globalObject(), "y", variable(0.5));
                    setMember(globalObject(), "r", variable());
                    outcomes += describe(callFunction(function)) + " x: " + describe(globalObject()["x"]) +
                                " y: " + describe(globalObject()["y"]) + "; ";
                }
                if (variant == 0) {
                    expected = outcomes;
                } else {
                    EXPECT_EQ(outcomes, expected)
                        << caller(list, callerApart) << " into " << prologue(callee, calleeApart);
                }
            }
        }
    }
    for (const char* name : {"f", "r", "x", "y"}) globalObject().value()->eraseMember(variable::string(name));
}

// ++ and -- as instructions, against += 1 and -= 1 on the values; postfix
// leaves the old value, and the target changes in both forms.
TEST(FastPaths, StepsAgreeWithAddingAndSubtractingOne) {
    struct Step {
        const char* name;
        std::function<V::OpCode*()> make;
        bool postfix;
        void (V::vBase::*operation)(Cell*);
    } steps[] = {
        {"INC", [] { return new V::INC; }, true, &V::vBase::addAssign},
        {"DEC", [] { return new V::DEC; }, true, &V::vBase::subAssign},
        {"PINC", [] { return new V::PINC; }, false, &V::vBase::addAssign},
        {"PDEC", [] { return new V::PDEC; }, false, &V::vBase::subAssign},
    };
    for (const Step& step : steps) {
        for (const Sample& sample : samples()) {
            variable target = sample.make();
            PSLVM machine;
            machine.push(target);
            V::OpCode* instruction = step.make();
            instruction->Exec(machine);
            delete instruction;
            variable left = machine.pop();

            variable expectedTarget = sample.make();
            variable old = expectedTarget.clone();
            variable one(1);
            (expectedTarget.value()->*step.operation)(one.cell());
            expectedTarget.value()->setOwner(expectedTarget.cell());

            const std::string where = std::string(step.name) + " of " + sample.name;
            EXPECT_EQ(describe(target), describe(expectedTarget)) << where;
            EXPECT_EQ(describe(left), describe(step.postfix ? old : expectedTarget)) << where;
        }
    }
}

// Floats on the left (the machine's float shortcut) against every right value
// kind, with a zero and a negative float among them.
TEST(FastPaths, FloatArithmeticAgreesWithTheValueOperations) {
    std::vector<Sample> rights = samples();
    rights.push_back({"float -0.75", [] { return variable(-0.75); }});
    rights.push_back({"float 0", [] { return variable(0.0); }});
    const std::vector<Sample> lefts = {{"float -0.75", [] { return variable(-0.75); }},
                                       {"float 0", [] { return variable(0.0); }},
                                       {"float 1e300", [] { return variable(1e300); }}};
    for (const Operator& op : operators()) {
        for (const Sample& left : lefts) {
            for (const Sample& right : rights) {
                EXPECT_EQ(describe(op.machine(left.make(), right.make())),
                          describe(op.values(left.make(), right.make())))
                    << op.name << " of " << left.name << " and " << right.name;
            }
        }
    }
}

// The right operand only the stack holds (a result of the instruction
// before) and the left one held elsewhere (a named value or a constant): the
// machine may compute into the right operand's own value, and must still give
// the value operations' result, of the left operand's kind, and leave the
// left operand as they do.
TEST(FastPaths, TemporaryRightOperandsAgreeWithTheValueOperations) {
    std::vector<Sample> all = samples();
    all.push_back({"float -0.75", [] { return variable(-0.75); }});
    all.push_back({"float 1e300", [] { return variable(1e300); }});
    int compared = 0;
    for (const Operator& op : operators()) {
        if (!op.temporaryRight) continue;
        for (const Sample& left : all) {
            for (const Sample& right : all) {
                const variable held = left.make();
                const variable heldApart = left.make();
                const std::string fast = describe(op.temporaryRight(held, right.make()));
                EXPECT_EQ(fast, describe(op.values(heldApart, right.make())))
                    << op.name << " of " << left.name << " and " << right.name;
                EXPECT_EQ(describe(held), describe(heldApart))
                    << op.name << " of " << left.name << " and " << right.name;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 10 * 14 * 14);
}

// INDEX with an int position: the element's own cell, whether the position
// is inside the elements, from the end, or past the end (which extends them).
TEST(FastPaths, IndexGivesTheElementsOwnCell) {
    for (bool throughReference : {false, true}) {
        for (int position : {0, 2, -1, -7, 3, 5}) {
            variable object;
            for (int i = 0; i < 3; ++i) object.value()->push(variable(10 + i).cell());
            variable indexed = throughReference ? object.pointer() : object;
            variable found = runInstruction(V::INDEX(), indexed, variable(position));
            variable expected = indexed[variable(position)];
            EXPECT_EQ(found.cell(), expected.cell()) << position << (throughReference ? " through a reference" : "");
            EXPECT_EQ(object.value()->length(), position >= 3 ? position + 1 : 3) << position;
        }
    }
}

// A number result that only the stack holds becomes the next result in
// place; constants and named values never do. Each code runs twice, so a
// constant changed by the first run would show in the second, and the named
// value must keep its own.
TEST(FastPaths, ResultsOnlyTheStackHoldsAreReused) {
    setMember(globalObject(), "x", variable(2.5));
    setMember(globalObject(), "n", variable(7));
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"POP; VARIABLE x; PUSH_FLOAT 2.0; MUL; PUSH_FLOAT 0.25; ADD; PUSH_INT 2; DIV", "2.625000"},
        {"POP; VARIABLE x; VARIABLE x; MUL; VARIABLE x; SUB", "3.750000"},
        {"POP; VARIABLE n; PUSH_INT 7; MUL; PUSH_INT 2; SUB; PUSH_INT 3; MOD", "2"},
        {"POP; VARIABLE n; PUSH_INT 1; SUB; VARIABLE n; ADD", "13"},
        {"POP; VARIABLE n; PUSH_FLOAT 0.5; ADD; PUSH_INT 2; MUL", "14"},  // an int left keeps its class
        // A named or constant left with a right that only the stack holds:
        // the result may take the right's place, in the operands' order.
        {"POP; PUSH_FLOAT 1.0; VARIABLE x; PUSH_FLOAT 1.5; ADD; DIV", "0.250000"},
        {"POP; PUSH_FLOAT 1.0; VARIABLE n; PUSH_INT 1; ADD; DIV", "0.125000"},
        {"POP; PUSH_INT 10; VARIABLE n; PUSH_INT 1; SUB; SUB", "4"},
        {"POP; VARIABLE n; VARIABLE n; PUSH_INT 1; ADD; MUL", "56"},
        {"POP; VARIABLE x; VARIABLE x; PUSH_FLOAT 0.5; SUB; SUB", "0.500000"},
        {"POP; VARIABLE n; VARIABLE x; PUSH_FLOAT 1.0; ADD; SUB", "4"},
        // A result given to a new local moves there; a constant or a named
        // value is copied, and changing the local leaves it alone.
        {"POP; PUSH_NULL; LOCAL y; VARIABLE x; PUSH_FLOAT 1.0; ADD; SUBSTITUTION; PUSH_FLOAT 2.0; SMUL", "7.000000"},
        {"POP; PUSH_NULL; LOCAL y; VARIABLE n; PUSH_INT 1; SUB; SUBSTITUTION; PUSH_INT 2; SMUL", "12"},
        {"POP; PUSH_NULL; LOCAL y; PUSH_FLOAT 1.5; SUBSTITUTION; PUSH_FLOAT 2.0; SMUL", "3.000000"},
        {"POP; PUSH_NULL; LOCAL y; VARIABLE x; SUBSTITUTION; PUSH_FLOAT 2.0; SMUL", "5.000000"},
        {"POP; PUSH_NULL; LOCAL y; VARIABLE n; SUBSTITUTION; PUSH_INT 2; SMUL", "14"},
    };
    for (const auto& c : cases) {
        variable function = assemble(c.code);
        const std::string listed = listing(function);
        for (int run = 0; run < 2; ++run) EXPECT_EQ(text(callFunction(function)), c.expected) << c.code;
        EXPECT_EQ(listing(function), listed) << c.code;
    }
    EXPECT_EQ(text(globalObject()["x"]), "2.500000");
    EXPECT_EQ(text(globalObject()["n"]), "7");
    for (const char* name : {"x", "n"}) globalObject().value()->eraseMember(variable::string(name));
}

// The run loop runs a remembered name together with what follows it ("a b
// op", "a 3 op", "a b INDEX", "a ++", "a b < jump"). The first call of each
// code looks its names up and runs one instruction at a time; the later
// calls take the joined paths. Every call starts from fresh values and must
// give the same result and leave `a` the same.
variable objectWithMember() {
    variable object;
    setMember(object, "m", variable(1.5));
    return object;
}

TEST(FastPaths, NamesRunWithTheNextInstructionsAsOneAtATime) {
    const std::vector<Sample> values = {
        {"int 7", [] { return variable(7); }},
        {"int min", [] { return variable(INT_MIN); }},
        {"int 0", [] { return variable(0); }},
        {"int 2", [] { return variable(2); }},
        {"float 2.5", [] { return variable(2.5); }},
        {"float 0", [] { return variable(0.0); }},
        {"hex 0xFFFFFFF0", [] { return variable(0xFFFFFFF0u); }},
        {"string \"12\"", [] { return variable("12"); }},
        {"empty object", [] { return variable(); }},
        {"object of three elements",
         [] {
             variable object;
             for (int i = 0; i < 3; ++i) object.value()->push(variable(10 + i).cell());
             return object;
         }},
        {"object with a member m", [] { return objectWithMember(); }},
        {"reference to an object with a member m", [] { return objectWithMember().pointer(); }},
        {"reference to an object of three elements",
         [] {
             variable object;
             for (int i = 0; i < 3; ++i) object.value()->push(variable(10 + i).cell());
             return object.pointer();
         }},
        {"reference to nothing", [] { return variable(TypeCode::Pointer); }},
    };
    std::vector<std::string> codes;
    for (const char* member : {"m", "n"}) {
        codes.push_back(std::string("POP; VARIABLE a; MEMBER ") + member);
        codes.push_back(std::string("POP; VARIABLE a; MEMBER ") + member +
                        "; PUSH_INT 1; SADD; POP; VARIABLE a; MEMBER " + member);
    }
    for (const char* right : {"VARIABLE b", "PUSH_INT 3", "PUSH_FLOAT 0.5"}) {
        std::vector<std::string> operations = {"INDEX"};
#define PSL_OPERATION_NAMES(member, symbol, binaryInstruction, compoundInstruction, ...) \
    operations.push_back(#binaryInstruction);                                            \
    operations.push_back(#compoundInstruction);
        PSL_COMPOUND_OPERATORS(PSL_OPERATION_NAMES)
#undef PSL_OPERATION_NAMES
        for (const std::string& operation : operations) {
            codes.push_back(std::string("POP; VARIABLE a; ") + right + "; " + operation);
            codes.push_back(std::string("POP; VARIABLE a; ") + right + "; " + operation + "; POP; VARIABLE a");
        }
        for (const char* comparison : {"LT", "EQ", "GE"}) {
            for (const char* jump : {"JF 8", "JT 8", "JRF 2"}) {
                codes.push_back(std::string("POP; VARIABLE a; ") + right + "; " + comparison + "; " + jump +
                                "; PUSH_STRING \"yes\"; RETURN; PUSH_STRING \"no\"");
            }
        }
    }
    for (const char* step : {"INC", "DEC", "PINC", "PDEC"}) {
        codes.push_back(std::string("POP; VARIABLE a; ") + step);
        codes.push_back(std::string("POP; VARIABLE a; ") + step + "; POP; VARIABLE a");
    }
    for (const std::string& code : codes) {
        for (const Sample& a : values) {
            for (const Sample& b : values) {
                variable function = assembleRaw(code);  // nothing remembered yet
                std::string first;
                for (int call = 0; call < 3; ++call) {
                    setMember(globalObject(), "a", a.make());
                    setMember(globalObject(), "b", b.make());
                    const std::string result = describe(callFunction(function));
                    const std::string outcome = result + " / a: " + describe(globalObject()["a"]);
                    if (call == 0) {
                        first = outcome;
                    } else {
                        EXPECT_EQ(outcome, first) << code << " a=" << a.name << " b=" << b.name;
                    }
                }
            }
        }
    }
    for (const char* name : {"a", "b"}) globalObject().value()->eraseMember(variable::string(name));
}

// "x c op" and "x name op" with x on the stack's top (a named value, or a
// result only the stack holds): the run loop puts c or the name's value
// straight into the arithmetic. The same code with "JR 0" after every
// instruction runs each one apart, and must give the same.
TEST(FastPaths, OperandsJoinTheArithmeticOnTheTop) {
    const std::vector<Sample> values = {
        {"int 7", [] { return variable(7); }},
        {"int min", [] { return variable(INT_MIN); }},
        {"int 0", [] { return variable(0); }},
        {"float 2.5", [] { return variable(2.5); }},
        {"float 0", [] { return variable(0.0); }},
        {"hex 0xFFFFFFF0", [] { return variable(0xFFFFFFF0u); }},
        {"string \"12\"", [] { return variable("12"); }},
        {"empty object", [] { return variable(); }},
    };
    auto apart = [](const std::string& code) {
        std::string out;
        for (size_t start = 0; start < code.size();) {
            size_t end = code.find(';', start);
            if (end == std::string::npos) end = code.size();
            out += code.substr(start, end - start) + "; JR 0;";
            start = end + 1;
        }
        return out;
    };
    std::vector<std::string> operations;
#define PSL_OPERATION_NAMES(member, symbol, binaryInstruction, ...) operations.push_back(#binaryInstruction);
    PSL_COMPOUND_OPERATORS(PSL_OPERATION_NAMES)
#undef PSL_OPERATION_NAMES
    for (const char* left : {"VARIABLE a; JR 0", "VARIABLE a; PUSH_FLOAT 1.5; MUL", "VARIABLE a; PUSH_INT 2; MUL"}) {
        for (const char* right : {"PUSH_INT 3", "PUSH_FLOAT 0.5", "VARIABLE b"}) {
            for (const std::string& operation : operations) {
                const std::string code = std::string("POP; ") + left + "; " + right + "; " + operation;
                for (const Sample& a : values) {
                    for (const Sample& b : values) {
                        variable joined = assembleRaw(code);
                        variable separate = assembleRaw(apart(code));
                        for (int call = 0; call < 2; ++call) {
                            std::string outcome[2];
                            for (int way = 0; way < 2; ++way) {
                                setMember(globalObject(), "a", a.make());
                                setMember(globalObject(), "b", b.make());
                                const std::string result = describe(callFunction(way == 0 ? joined : separate));
                                outcome[way] = result + " / a: " + describe(globalObject()["a"]);
                            }
                            EXPECT_EQ(outcome[0], outcome[1]) << code << " a=" << a.name << " b=" << b.name;
                        }
                    }
                }
            }
        }
    }
    for (const char* name : {"a", "b"}) globalObject().value()->eraseMember(variable::string(name));
}

// A name and the instructions after it that the run loop runs as one group
// (a condition on two ints or on an element, a loop's step with the jump back
// to its condition, an index, an operation): every program must end the same
// with the groups as without them, where each instruction runs on its own,
// whatever kinds the values have (the groups' shortcuts are for ints; other
// values, elements past the end and references go the general way). Every
// loop is kept short by a guard `g`.
TEST(FastPaths, GroupsAgreeWithTheInstructionsOneAtATime) {
    auto objectOf = [](std::initializer_list<variable> items) {
        variable object;
        for (const variable& item : items) object.value()->push(item.cell());
        return object;
    };
    const std::vector<Sample> arrays = {
        {"ints",
         [&] {
             return objectOf({variable(1), variable(2), variable(3), variable(7), variable(9)});
         }},
        {"a float among ints",
         [&] {
             return objectOf({variable(1), variable(2.5), variable(3), variable(9)});
         }},
        {"a string among ints",
         [&] {
             return objectOf({variable(1), variable("2"), variable(3), variable(9)});
         }},
        {"two ints",
         [&] {
             return objectOf({variable(1), variable(2)});
         }},
        {"a reference to ints",
         [&] {
             return objectOf({variable(1), variable(2), variable(3), variable(7), variable(9)}).pointer();
         }},
        {"int 5", [] { return variable(5); }},
    };
    const std::vector<Sample> operands = {
        {"int 3", [] { return variable(3); }},       {"int 0", [] { return variable(0); }},
        {"float 3.5", [] { return variable(3.5); }}, {"string \"3\"", [] { return variable("3"); }},
        {"empty object", [] { return variable(); }},
    };
    const char* programs[] = {
        "local i = 0; while (a[i] < p) { if (++g > 12) break; i++; } r = i;",
        "local i = 0; while (a[i] <= p) { if (++g > 12) break; ++i; } r = i;",
        "local j = 4; while (a[j] > p) { if (++g > 12) break; j--; } r = j;",
        "local i = 0; while (a[2] > i) { if (++g > 12) break; i++; } r = i;",
        "local s = 0; for (local k = 0; a[k] < p; k++) { if (++g > 12) break; s += a[k]; } r = s;",
        "local i = 0; while (i < p) { if (++g > 12) break; i++; } r = i;",
        "local i = 0; while (i < 3) { while (a[i] < p) { if (++g > 12) break; i++; } i++; } r = i;",
        "local i = 0; while (a[i] < p && i < 3) { if (++g > 12) break; i++; } r = i;",
        "local i = 1; if (a[i] < p) r = 1; else r = 2;",
        "local i = 1; if (a[i] != p) r = 1;",
        "local i = 1; r = a[i] < p;",
        "local i = 2; r = a[i]; r += p;",
        "local i = 0; while (i <= 2) { if (++g > 12) break; r = a[i]; i += 1; }",
        "local x = p; x += 2; x *= a; r = x;",
        "local i = 0; r = i - p; r = p + i;",
        // An arithmetic result taken at once by a compound assignment or by
        // "=" (a new local's empty object, a number of the same kind, other
        // targets going the general way).
        "local t = a[1]; t -= p * p; r = t;",
        "local t = p; t *= a[1] + a[2]; r = t;",
        "local x = a[1] * p; r = x;",
        "local y = a[1] - a[2]; r = y;",
        "for (local k = 0; k < 3; k++) { local x = p * a[k]; if (k == 1) { x = x - p; r = x; } }",
        "T { float v; int n; } T o; o.v = p; o.n = a[1]; o.v -= p * a[2]; o.n += a[1] * p; r = o.v; r += o.n;",
        "pointer q = a; q -= p * p; r = a;",
        // "local x = e;" with e of names, members and number constants,
        // worked out without a cell for any step; x declared again in each
        // round, taking a value of another kind, held by a reference as
        // well, or named in e itself.
        "local b = 1.5; local x = b - p * p + 2; r = x;",
        "T { float v; int n; } T o; o.v = p; o.n = 4; local x = o.v * o.n - p; r = x;",
        "local s = \"\"; for (local k = 0; k < 3; k++) { local e = a[k]; local y = e * 2; local z = 2 * e; s += y; "
        "s += z; s += \",\"; } r = s;",
        "pointer q; for (local k = 0; k < 3; k++) { local x = p + k; g = 0; if (k == 0) q = x; } print(q);",
        // Elements at a name or an int constant: past the end, of a value
        // that has none, at a position that is no int.
        "local i = 1; for (local k = 0; k < 3; k++) { local x = a[i] + a[3] * p; r = x; }",
        "local q = 0; for (local k = 0; k < 3; k++) { local x = a[q] - a[p]; r = x; r += a[q]; }",
        "for (local k = 0; k < 3; k++) { local y = a[k] * 2; local z = y - a[k + 1]; r = z; }",
        "local x = 1; for (local k = 0; k < 2; k++) { local x = a[x] + 1; r = x; }",
        // "name op= e;" and "name = e;" with e of two or more operators on
        // numbers: e worked out as plain numbers straight into the name's
        // value (an int taking a float, a reference, an empty object, a
        // division by zero, the name itself in e, values that are no
        // numbers going the general way).
        "local s = 0.5; for (local k = 0; k < 3; k++) s += a[k] / ((k + p) * (k + 1) / 2 + 1); r = s;",
        "local t = 1; for (local k = 0; k < 3; k++) { t = t * p + a[1] - 2; r = t; t -= p * p * 2; r += t; }",
        "for (local k = 0; k < 3; k++) { r = p * 2 + k; g = a + p * 2; }",
        "local i = 3; for (local k = 0; k < 3; k++) { i += p * 0.5 + 1; r = i; i = p / 2 + 0.5; r += i; }",
        "local t = 7; for (local k = 0; k < 3; k++) { t /= p * 2 - p - p; r = t; t %= a[0] - p + 1; r += t; }",
        "pointer q = r; for (local k = 0; k < 3; k++) { q = p * 2 + k; q += a[1] * p - 1; } r += 1;",
        "for (local k = 0; k < 2; k++) { local x = p; local x = x + 1; print(x); print(\" \"); }",
        // A reference declared again in each round: emptied in place when
        // nothing else holds it and its target goes without running anything.
        "for (local k = 0; k < 3; k++) { pointer q = a[k]; q += p; } r = a[0]; r += a[1];",
        "for (local k = 0; k < 3; k++) { pointer q = p * 2; r = q; }",
        "D { destructor() { g += 1; } } for (local k = 0; k < 3; k++) { pointer q = new(D); r = g; }",
        // Calls of a function whose body works on numbers alone, worked out
        // without a scope when given numbers: kinds mixed, dividing by zero,
        // one, two and three parameters, results changed after the call, a
        // function value only the stack holds. And bodies that must run as
        // instructions: a name that is no parameter or local, a parameter
        // named as a global, a local declared again, a returned name or
        // constant (the caller gets the local's or the constant's own cell),
        // the destructor's name.
        "f(local x, local y) { local s = x + y; local t = s * (s + 1) / 2; return t + x; } r = f(p, 3); "
        "r += f(2.5, p); r += f(p, p);",
        "f(local x) { return 10 / x; } h(local x) { return 10.0 % x - x; } r = f(p); r += h(p); r += f(0); "
        "r += h(0);",
        "f(local x, local y, local z) { return x * y - z; } r = f(p, 2, 1.5); r += f(1, p, p);",
        "f(local x) { return x + 1; } r = f(p); r += 1; r += f(p); g = f(1); g += 1; r += f(1);",
        "r = ((local x, local y) { return x * y + 1; })(p, 2);",
        "f(local x) { return x * g + 1; } g = 2; r = f(p); g = 3.5; r += f(p);",
        "f(local a) { return a - 1; } r = f(p); r += f(2);",
        "f(local x, local y) { local x = y; return x + y; } r = f(p, 2);",
        "f(local x) { local y = x * 2; return y; } r = f(p); r += 1; r += f(p);",
        "f(local x) { return 2.5; } f(p) += 1; r = f(p);",
        "f(local destructor, local y) { return destructor + y; } r = f(p, 1);",
        // "f(x)" and "f(x op y)" taken as one step: a recursive call, a
        // native callee, the callee changed between rounds, arguments that
        // are no numbers, a parameter changed inside the call.
        "f(local x) { if (x < 1 || ++g > 20) return 0; return f(x - 1) + 1; } "
        "for (local k = 0; k < 3; k++) { r = f(p); r += f(k + 1); r += f(k); }",
        "for (local k = 0; k < 3; k++) { print(p * k); print(\",\"); print(k); }",
        "f(local x) { local y = x; y += 1; return y; } h(local x) { return x * 3; } "
        "for (local k = 0; k < 4; k++) { r += f(p); r += f(k * p); if (k == 1) f = h; }",
        "f(local x) { x += 1; return x; } for (local k = 0; k < 3; k++) { r = f(a); r += f(p); g += f(g); }",
    };
    {
        PSLVM machine;  // "pointer" and "new", for the programs that declare references
        defineGlobals(machine);
    }
    auto run = [](const char* source, const Sample& a, const Sample& p) {
        setMember(globalObject(), "a", a.make());
        setMember(globalObject(), "p", p.make());
        setMember(globalObject(), "g", variable(0));
        setMember(globalObject(), "r", variable());
        for (const char* name : {"f", "h"}) globalObject().value()->eraseMember(variable::string(name));
        PSLVM machine;
        EXPECT_EQ(machine.loadString(variable::string(source), variable::string("test")), 0) << source;
        machine.push(variable(0));
        machine.run();
        machine.pop();
        return describe(globalObject()["r"]) + " / a: " + describe(globalObject()["a"]) +
               " / g: " + describe(globalObject()["g"]);
    };
    for (const char* source : programs) {
        for (const Sample& a : arrays) {
            for (const Sample& p : operands) {
                std::string outcome[2];
                for (int way = 0; way < 2; ++way) {
                    Code::runGroups = way == 0;
                    ::testing::internal::CaptureStdout();
                    outcome[way] = run(source, a, p);
                    outcome[way] += " / printed: " + ::testing::internal::GetCapturedStdout();
                }
                Code::runGroups = true;
                EXPECT_EQ(outcome[0], outcome[1]) << source << " a=" << a.name << " p=" << p.name;
            }
        }
    }
    for (const char* name : {"a", "p", "g", "r", "T", "D", "f", "h"}) {
        globalObject().value()->eraseMember(variable::string(name));
    }
}

}  // namespace
}  // namespace PSL::testing
