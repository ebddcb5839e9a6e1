/*
 * Checks the script compiler by compiling small source texts and comparing the listing of the
 * resulting code, the error count and the printed messages with exact expected text. Listing tests
 * run through a table: each source goes to compileText, the argument prologue is cut from the
 * listing, and the rest must match word for word. Definitions are looked up as members of the
 * compiled function and listed on their own. Other tests pin down error recovery and the limits on
 * nesting and macro expansion. The last test executes compiled code, so that jump operands which
 * look right in a listing are also shown to work.
 */
#include "script/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/values/base.h"
#include "tests/script/assembler.h"
#include "tests/script/parser_testing.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

// Binds the caller's argument to a local named arg. ARGUMENT leaves the argument as the current
// value, which is why an empty source called with 4 gives 4 in CompiledCodeRuns.
const std::string prologue = "PUSH_NULL; LOCAL arg; ARGUMENT";

// The listing after the prologue that binds `arg`.
std::string body(const variable& function) {
    // A listing that does not start with the prologue comes back with a marker in front, so the
    // comparison fails and the failure message still shows the whole listing.
    std::string text = listing(function);
    if (text.compare(0, prologue.size(), prologue) != 0) return "<no prologue> " + text;
    // The 2 skips the "; " between the prologue and the first instruction. A function that is
    // nothing but the prologue has no such separator, so it takes the empty branch; substr from
    // past the end would throw.
    return text.size() > prologue.size() ? text.substr(prologue.size() + 2) : "";
}

// Lists a definition stored as a member of the compiled function. Nothing is stripped here,
// because a definition has no arg prologue: its own parameter binding, if it has one, is part of
// what the caller compares.
std::string memberListing(const variable& function, const char* name) {
    Cell* member = function.value()->findMember(variable::string(name));
    // The lookup gives null for an unknown name. The marker turns that into an ordinary mismatch
    // instead of a null dereference.
    return member ? listing(variable::shared(member)) : "<missing>";
}

// The listing field holds what follows the prologue, not the full listing, since expectListings
// compares it with the result of body.
struct ListingCase {
    const char* source;
    const char* listing;
};

// Takes a half-open range, so end itself is never read. Both checks are EXPECTs: a bad case is
// reported with its source and the remaining cases still run.
void expectListings(const ListingCase* begin, const ListingCase* end) {
    for (const ListingCase* c = begin; c != end; ++c) {
        Compiled compiled = compileText(c->source);
        EXPECT_EQ(compiled.errors, 0) << c->source << "\n" << compiled.output;
        EXPECT_EQ(body(compiled.function), c->listing) << c->source;
    }
}

TEST(ParserTest, EmptyTextIsTheArgumentPrologueOnly) {
    Compiled compiled = compileText("  // nothing\n");
    // Compares the full listing rather than body, so that the prologue itself is checked here
    // once.
    EXPECT_EQ(listing(compiled.function), prologue);
    EXPECT_EQ(compiled.output, "");
}

TEST(ParserTest, ExpressionsAndPrecedence) {
    // A statement's leading POP drops the value left by the one before, so the last value remains
    // as the result. JRF, JRT and JR count from the instruction after them: in "a && b", JRF 2
    // steps over VARIABLE b and JR 1 to reach PUSH_NULL, and JR 1 steps over PUSH_NULL. Operators
    // on constants are computed while compiling, so 1 + 2 * 3 lists as PUSH_INT 7. In "x++; y--;"
    // the increment followed by a POP lists as PINC, while the final decrement stays DEC.
    const ListingCase cases[] = {
        {"x = 1;", "POP; VARIABLE x; PUSH_INT 1; SUBSTITUTION"},
        {"f(1, 2);", "POP; VARIABLE f; PUSH_INT 1; PUSH_INT 2; LIST; CALL"},
        {"f();", "POP; VARIABLE f; PUSH_NULL; CALL"},
        // Bitwise binds tighter than comparison, comparison tighter than equality.
        {"a & b == c;", "POP; VARIABLE a; VARIABLE b; AND; VARIABLE c; EQ"},
        {"a < b == c < d;", "POP; VARIABLE a; VARIABLE b; LT; VARIABLE c; VARIABLE d; LT; EQ"},
        {"a | b ^ c & d << e + f * g;",
         "POP; VARIABLE a; VARIABLE b; VARIABLE c; VARIABLE d; VARIABLE e; VARIABLE f; VARIABLE g; MUL; ADD; SHL; "
         "AND; XOR; OR"},
        {"a - b - c;", "POP; VARIABLE a; VARIABLE b; SUB; VARIABLE c; SUB"},
        // The comma binds tighter than assignment.
        {"a, b = b, a;", "POP; VARIABLE a; VARIABLE b; LIST; VARIABLE b; VARIABLE a; LIST; SUBSTITUTION"},
        {"x = 1, 2;", "POP; VARIABLE x; PUSH_INT 1; PUSH_INT 2; LIST; SUBSTITUTION"},
        {"a = b = 3;", "POP; VARIABLE a; VARIABLE b; PUSH_INT 3; SUBSTITUTION; SUBSTITUTION"},
        {"a := b += c;", "POP; VARIABLE a; VARIABLE b; VARIABLE c; SADD; ASSIGNMENT"},
        {"a -= 1; a *= 1; a /= 1; a %= 1; a &= 1; a |= 1; a ^= 1; a <<= 1; a >>= 1;",
         "POP; VARIABLE a; PUSH_INT 1; SSUB; POP; VARIABLE a; PUSH_INT 1; SMUL; POP; VARIABLE a; PUSH_INT 1; SDIV; "
         "POP; VARIABLE a; PUSH_INT 1; SMOD; POP; VARIABLE a; PUSH_INT 1; SAND; POP; VARIABLE a; PUSH_INT 1; SOR; "
         "POP; VARIABLE a; PUSH_INT 1; SXOR; POP; VARIABLE a; PUSH_INT 1; SSHL; POP; VARIABLE a; PUSH_INT 1; SSHR"},
        {"f(a, b,);", "POP; VARIABLE f; VARIABLE a; VARIABLE b; LIST; CALL"},
        {"a && b;", "POP; VARIABLE a; JRF 2; VARIABLE b; JR 1; PUSH_NULL"},
        {"a || b || c;", "POP; VARIABLE a; JRT 1; VARIABLE b; JRT 1; VARIABLE c"},
        {"c ? 1 : 2;", "POP; VARIABLE c; JRF 2; PUSH_INT 1; JR 1; PUSH_INT 2"},
        {"-5; 1 + 2 * 3; !0; ~1; +x;",
         "POP; PUSH_INT -5; POP; PUSH_INT 7; POP; PUSH_INT 1; POP; PUSH_INT -2; POP; VARIABLE x"},
        {"-x; !x; ~x; ++x; --x; $f; &x; *p;",
         "POP; VARIABLE x; MINUS; POP; VARIABLE x; NOT; POP; VARIABLE x; COMPL; POP; VARIABLE x; PINC; POP; VARIABLE "
         "x; "
         "PDEC; POP; VARIABLE f; CLOSURE; POP; VARIABLE x; REF; POP; VARIABLE p; DEREF"},
        {"x++; y--;", "POP; VARIABLE x; PINC; POP; VARIABLE y; DEC"},
        {"a.b[c](d);", "POP; VARIABLE a; MEMBER b; VARIABLE c; INDEX; VARIABLE d; CALL"},
        {"f`1, 2;", "POP; VARIABLE f; PUSH_INT 1; PUSH_INT 2; LIST; CALL"},
        {"(a), b;", "POP; VARIABLE a; PARENTHESES; VARIABLE b; LIST"},
        {"(a + b) * c;", "POP; VARIABLE a; VARIABLE b; ADD; VARIABLE c; MUL"},
        {"@2; @;", "POP; LOCALINDEX 2; POP; LOCALINDEX 0"},
        {"0x1F; 1.5; 'text';", "POP; PUSH_HEX 1F; POP; PUSH_FLOAT 1.500000; POP; PUSH_STRING \"text\""},
        {"yield;", "POP; PUSH_NULL; YIELD"},
        {"x = yield 5;", "POP; VARIABLE x; PUSH_INT 5; YIELD; SUBSTITUTION"},
        {"[a: 1, 2, 3: 4,];",
         "POP; PUSH_NULL; PUSH_INT 1; SET_MEMBER a; PUSH_INT 2; ARRAY_PUSH; PUSH_INT 4; SET_INDEX 3"},
        {"['s': x, y.z + 1, 2 * 3, (q)];",
         "POP; PUSH_NULL; VARIABLE x; SET_MEMBER s; VARIABLE y; MEMBER z; PUSH_INT 1; ADD; ARRAY_PUSH; PUSH_INT 6; "
         "ARRAY_PUSH; VARIABLE q; ARRAY_PUSH"},
        {"(x) { return x * 2; }(21);",
         "POP; PUSH_CODE { VARIABLE x; ARGUMENT; POP; VARIABLE x; PUSH_INT 2; MUL; RETURN }; PUSH_INT 21; CALL"},
    };
    expectListings(std::begin(cases), std::end(cases));
}

TEST(ParserTest, Declarations) {
    // What precedes the name decides the start value: no type gives PUSH_NULL, a type expression
    // is evaluated and followed by INSTANCE. The keyword picks the last instruction, LOCAL, GLOBAL
    // or STATIC, and a type with no keyword gives DECLARATION. An initializer is then an ordinary
    // assignment to the variable just declared.
    const ListingCase cases[] = {
        {"local p;", "POP; PUSH_NULL; LOCAL p"},
        {"local Point p;", "POP; VARIABLE Point; INSTANCE; LOCAL p"},
        {"Point p;", "POP; VARIABLE Point; INSTANCE; DECLARATION p"},
        {"local x = 5;", "POP; PUSH_NULL; LOCAL x; PUSH_INT 5; SUBSTITUTION"},
        {"global g; static s = 1;", "POP; PUSH_NULL; GLOBAL g; POP; PUSH_NULL; STATIC s; PUSH_INT 1; SUBSTITUTION"},
        {"local a.b c;", "POP; VARIABLE a; MEMBER b; INSTANCE; LOCAL c"},
        {"local [] c;", "POP; PUSH_NULL; INSTANCE; LOCAL c"},
        {"f(x).y p;", "POP; VARIABLE f; VARIABLE x; CALL; MEMBER y; INSTANCE; DECLARATION p"},
        {"x = T p;", "POP; VARIABLE x; VARIABLE T; INSTANCE; DECLARATION p; SUBSTITUTION"},
    };
    expectListings(std::begin(cases), std::end(cases));
}

TEST(ParserTest, StatementsAndJumps) {
    // An if uses relative jumps: JRF 3 steps over POP, VARIABLE x and JR 2 to land on the else
    // part. Inside LOOP, JF and JMP take positions counted from the loop's first instruction. In
    // the "for" case JMP 4 returns to the condition, JF 14 goes one past the last instruction, and
    // the 10 after LOOP is where the i++ step begins, the place a continue has to reach. In the
    // nested if, JRF 7 steps over the inner if together with its else, which shows that the else
    // belongs to the inner one.
    const ListingCase cases[] = {
        {"if (c) x; else y;", "VARIABLE c; JRF 3; POP; VARIABLE x; JR 2; POP; VARIABLE y"},
        {"if (c) { x; y; }", "VARIABLE c; JRF 4; POP; VARIABLE x; POP; VARIABLE y"},
        {"if (a) if (b) x; else y;", "VARIABLE a; JRF 7; VARIABLE b; JRF 3; POP; VARIABLE x; JR 2; POP; VARIABLE y"},
        {"{ }", ""},
        {"{ x; }", "SCOPE { POP; VARIABLE x }"},
        {"{ x }", "SCOPE { POP; VARIABLE x }"},
        {";;", ""},
        {"while (c) { } else { z; }", "LOOP 0 { VARIABLE c; JF 3; JMP 0; POP; VARIABLE z }"},
        {"while (1) { continue; break; }", "LOOP 0 { PUSH_INT 1; JF 5; CONTINUE; BREAK; JMP 0 }"},
        {"for (i = 0; i < 3; i++) x;",
         "LOOP 10 { POP; VARIABLE i; PUSH_INT 0; SUBSTITUTION; VARIABLE i; PUSH_INT 3; LT; JF 14; POP; VARIABLE x; "
         "POP; VARIABLE i; INC; JMP 4 }"},
        {"for (;;) { break; }", "LOOP 1 { BREAK; JMP 0 }"},
        {"return;", "RETURN"},
        {"return x;", "POP; VARIABLE x; RETURN"},
        {"top: goto top;", "top:; GOTO top"},
    };
    expectListings(std::begin(cases), std::end(cases));
}

TEST(ParserTest, DefinitionsBecomeMembersAtCompileTime) {
    Compiled compiled = compileText("f(a) return a;\nObj { x; }\nh(p, q) { p; }\nf(1);");
    EXPECT_EQ(compiled.errors, 0) << compiled.output;
    // The three definitions leave no instructions in the enclosing code; the call is all that
    // remains.
    EXPECT_EQ(body(compiled.function), "POP; VARIABLE f; PUSH_INT 1; CALL");
    EXPECT_EQ(memberListing(compiled.function, "f"), "VARIABLE a; ARGUMENT; POP; VARIABLE a; RETURN");
    EXPECT_EQ(memberListing(compiled.function, "Obj"), "POP; VARIABLE x");
    // Two parameters are joined by LIST before ARGUMENT binds them, matching how a call joins its
    // arguments. One parameter needs no LIST, and an empty parameter list binds PUSH_NULL.
    EXPECT_EQ(memberListing(compiled.function, "h"), "VARIABLE p; VARIABLE q; LIST; ARGUMENT; POP; VARIABLE p");

    // A call without its ';' followed by a statement that starts with a name
    // defines the function with that statement as its body.
    compiled = compileText("f(a)\nx = 1;");
    EXPECT_EQ(body(compiled.function), "");
    EXPECT_EQ(memberListing(compiled.function, "f"), "VARIABLE a; ARGUMENT; POP; VARIABLE x; PUSH_INT 1; SUBSTITUTION");

    // Nested definitions go to the enclosing definition, also from inside blocks.
    compiled = compileText("outer() { { inner() { } } }");
    Cell* outer = compiled.function.value()->findMember(variable::string("outer"));
    // The next line dereferences outer, so a missing definition has to end the test here.
    ASSERT_NE(outer, nullptr);
    EXPECT_NE(outer->value->findMember(variable::string("inner")), nullptr);
}

TEST(ParserTest, RedefinitionWarnsAndKeepsGoing) {
    Compiled compiled = compileText("g() { 1; }\ng() { 2; }\nObj { x; }\n\nObj { y; }");
    // A redefinition is a warning and leaves the error count at zero.
    EXPECT_EQ(compiled.errors, 0);
    EXPECT_EQ(compiled.output,
              "warning test 2,6: 'g' is already exsit\n"
              "warning test 5,6: 'Obj' is already exsit\n");
    // The two kinds of definition differ: a second function body replaces the first, so PUSH_INT 1
    // is gone, whereas a second object body is appended, so Obj runs x and then y.
    EXPECT_EQ(memberListing(compiled.function, "g"), "PUSH_NULL; ARGUMENT; POP; PUSH_INT 2");
    EXPECT_EQ(memberListing(compiled.function, "Obj"), "POP; VARIABLE x; POP; VARIABLE y");
}

// One mistake may count as several errors, because parsing resumes at the token where it stopped:
// "while () {}" reports the missing term, the missing parenthesis and the missing condition. The
// summary line repeats the count and comes last. The unclosed block at the end of the table is a
// warning, so it has a count of 0 and no summary line.
TEST(ParserTest, ErrorsAreCountedAndTheParseGoesOn) {
    struct Case {
        const char* source;
        int errors;
        const char* output;
    } cases[] = {
        {"x = 1\n5;", 1, "error test 1,2: There is no ; at expression end\n1 error in compile test\n"},
        {"if x; y;", 2,
         "error test 1,4: There is no ( after if\nerror test 1,4: There is no if-statement condition\n"
         "2 error in compile test\n"},
        // Each error leaves the token it found for the next routine.
        {"while () {}", 3,
         "error test 1,8: not term : )\nerror test 1,10: There is no ) at expression end\n"
         "error test 1,10: There is no while-statement condition\n3 error in compile test\n"},
        {"goto;", 1, "error test 1,5: There is no label after goto\n1 error in compile test\n"},
        {"break }", 3,
         "error test 1,7: There is no ; after break\nerror test 1,7: not term : }\n"
         "error test 1,7: There is no ; at expression end\n3 error in compile test\n"},
        {"a.;", 1, "error test 1,3: There is no identifier after member access (.)\n1 error in compile test\n"},
        {"local 5;", 1, "error test 1,8: There is no identifier after local\n1 error in compile test\n"},
        {"c ? 1;", 3,
         "error test 1,6: There is no : on ternary operation\nerror test 1,6: not term : ;\n"
         "error test 1,6: There is no ; at expression end\n3 error in compile test\n"},
        {"[1 2];", 4,
         "error test 1,4: There is no , after object member\nerror test 1,4: There is no ; at expression end\n"
         "error test 1,5: There is no ; at expression end\nerror test 1,5: not term : ]\n4 error in compile test\n"},
        {"{ x;\n", 0, "warning test 2,1: block not closed from 1\n"},
    };
    for (const Case& c : cases) {
        Compiled compiled = compileText(c.source);
        EXPECT_EQ(compiled.errors, c.errors) << c.source;
        EXPECT_EQ(compiled.output, c.output) << c.source;
    }
}

TEST(ParserTest, DeepNestingIsACompileErrorNotACrash) {
    // Each source drives a different kind of nesting to far beyond the limit of 256: parentheses,
    // blocks, prefix operators, object literals, assignments and conditionals. Since -- is an
    // operator of its own, 10000 dashes may amount to 5000 prefix operators, which is still
    // plenty.
    const std::string deep = std::string(10000, '(') + "x" + std::string(10000, ')') + ";";
    const std::string sources[] = {
        deep,
        std::string(10000, '{') + std::string(10000, '}'),
        std::string(10000, '-') + "x;",
        std::string(10000, '[') + std::string(10000, ']') + ";",
        [] {
            // Assignment groups to the right, so each further "= x" sits one level deeper than the
            // one before.
            std::string chain = "x";
            for (int i = 0; i < 10000; ++i) chain += " = x";
            return chain + ";";
        }(),
        // Conditionals nested in their middle and in their last operands.
        [] {
            std::string chain = "x = ";
            for (int i = 0; i < 10000; ++i) chain += "1 ? ";
            chain += "1";
            for (int i = 0; i < 10000; ++i) chain += " : 0";
            return chain + ";";
        }(),
        [] {
            std::string chain = "y = ";
            for (int i = 0; i < 10000; ++i) chain += "x == " + std::to_string(i) + " ? " + std::to_string(i) + " : ";
            return chain + "0;";
        }(),
    };
    for (const std::string& source : sources) {
        Compiled compiled = compileText(source);
        // Exactly one error means that giving up on the nesting does not set off follow-up
        // messages about all the brackets left open.
        EXPECT_EQ(compiled.errors, 1) << source.substr(0, 8);
        // The messages print only a short piece of the source and output, as these texts run to
        // tens of thousands of characters.
        EXPECT_NE(compiled.output.find("nested more than 256 deep"), std::string::npos)
            << compiled.output.substr(0, 200);
    }
    // Well inside the limit nothing is reported.
    Compiled fine = compileText(std::string(100, '(') + "1" + std::string(100, ')') + ";");
    EXPECT_EQ(fine.errors, 0) << fine.output;
    // The parentheses leave no trace in the code when they enclose a lone constant.
    EXPECT_EQ(body(fine.function), "POP; PUSH_INT 1");
    // Guards against counting a long else-if style chain too harshly: 200 conditionals fit under
    // 256 only if each costs a single level, as two levels each would make 400.
    std::string cases = "y = ";
    for (int i = 0; i < 200; ++i) cases += "x == " + std::to_string(i) + " ? " + std::to_string(i) + " : ";
    Compiled chained = compileText(cases + "0;");
    EXPECT_EQ(chained.errors, 0) << chained.output.substr(0, 200);
}

// Macro expansion past its budget fails the compile with one line of its
// own, however much the source would expand.
TEST(ParserTest, MacroExpansionTooLargeIsACompileError) {
    // A expands to two of itself, so repeated expansion gives 1, 2, 4, 8 copies and so on without
    // end; the budget is what stops it.
    Compiled compiled = compileText("#define A A A\nA;\nprint(1);");
    // The count is a lower bound, so other errors may accompany the macro one; the message itself
    // is what must appear once.
    EXPECT_GE(compiled.errors, 1);
    size_t first = compiled.output.find("macro expansion too large");
    // This has to stop the test: npos + 1 wraps to 0, and the search below would then find nothing
    // and pass although the message never appeared.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(compiled.output.find("macro expansion too large", first + 1), std::string::npos);
}

// Compiled code run from native code: the jump operands and the frame
// convention hold up when executed.
TEST(ParserTest, CompiledCodeRuns) {
    // The numbers are chosen to expose wrong jumps. With arg 4, the while loop skips 2 through
    // continue and sums 1 + 3 + 4 = 8. In [x: arg, 2, 3] the named member takes no position, so
    // a[1] is 3 and the result is 5 + 3 = 8. The 'big' and 'small' cases have no return and yield
    // the value of their last statement.
    struct Case {
        const char* source;
        int argument;
        const char* result;
    } cases[] = {
        {"", 4, "4"},
        {"return arg + 1;", 4, "5"},
        {"if (arg > 2) 'big'; else 'small';", 3, "big"},
        {"if (arg > 2) 'big'; else 'small';", 1, "small"},
        {"local s = 0; for (local i = 1; i <= arg; i++) s += i; return s;", 4, "10"},
        {"local s = 0; local i = 0; while (i < arg) { i++; if (i == 2) continue; s += i; } return s;", 4, "8"},
        {"local i = 0; while (1) { if (++i >= arg) break; } return i;", 5, "5"},
        {"local r = 0; while (arg < 0) { r = 1; } else { r = 2; } return r;", 1, "2"},
        {"return (x) { return x * 2; }(arg);", 21, "42"},
        {"return arg && 7;", 1, "7"},
        {"return arg || 7;", 3, "3"},
        {"return arg ? 'yes' : 'no';", 0, "no"},
        {"twice(x) { return x * 2; } return twice(arg) + 1;", 5, "11"},
        {"local a = [x: arg, 2, 3]; return a.x + a[1];", 5, "8"},
    };
    for (const Case& c : cases) {
        Compiled compiled = compileText(c.source);
        // Code from a failed compile must not be run, so the first source that does not compile
        // ends the whole test.
        ASSERT_EQ(compiled.errors, 0) << c.source << "\n" << compiled.output;
        variable result = callFunction(compiled.function, variable(c.argument));
        EXPECT_EQ(text(result), c.result) << c.source;
    }
}

}  // namespace
}  // namespace PSL::testing
