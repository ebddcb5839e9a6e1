// The code builder: what adding an instruction does to a code, merging, and
// the compiled form.

#include "script/code.h"

#include <gtest/gtest.h>

#include "script/ops/opcode.h"
#include "script/vm.h"
#include "tests/script/assembler.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

// The run loop reads each instruction's byte from runBytes: every change to
// the list must keep it in step.
void expectRunBytesInStep(const Code& code) {
    // A size mismatch ends this helper at once, because the loop below indexes runBytes by
    // instruction number and could read past its end. The caller still carries on with its next
    // case.
    ASSERT_EQ(code.runBytes.size(), code.items.size());
    for (int i = 0; i < code.count(); ++i) EXPECT_EQ(code.runBytes[i], code.at(i)->Byte()) << i;
}

TEST(CodeAdd, CleansUpAsInstructionsArrive) {
    // Folding works on whatever constant stands last, so results feed later operators: 2 * 3
    // becomes PUSH_INT 6, and 4 with ADD then makes it 10. In the case with 1, 2 and 3, MUL leaves
    // 1 and 6, and ADD leaves 7.
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"PLUS", ""},  // dropped even from an empty code
        {"VARIABLE x; PLUS", "VARIABLE x"},
        {"VARIABLE x; INC; POP", "VARIABLE x; PINC; POP"},  // x++;
        {"VARIABLE x; DEC; POP", "VARIABLE x; PDEC; POP"},  // x--;
        {"VARIABLE x; INC", "VARIABLE x; INC"},             // value still used
        {"PUSH_INT 2; PUSH_INT 3; MUL; PUSH_INT 4; ADD", "PUSH_INT 10"},
        {"PUSH_INT 5; MINUS", "PUSH_INT -5"},
        {"PUSH_INT 0; NOT", "PUSH_INT 1"},
        {"PUSH_INT 1; COMPL", "PUSH_INT -2"},
        {"PUSH_INT 1; PUSH_INT 2; PUSH_INT 3; MUL; ADD", "PUSH_INT 7"},
        {"PUSH_STRING \"ab\"; PUSH_INT 3; MUL", "PUSH_STRING \"ababab\""},
        // The value after a relative jump can be reached from elsewhere.
        {"JR 1; PUSH_NULL; NOT", "JR 1; PUSH_NULL; NOT"},
        {"JR 1; PUSH_INT 1; PUSH_INT 2; ADD", "JR 1; PUSH_INT 1; PUSH_INT 2; ADD"},
        {"JR 1; PUSH_INT 1; MINUS", "JR 1; PUSH_INT 1; MINUS"},
        // An operator on the empty expression runs when the code does.
        {"PUSH_NULL; NOT", "PUSH_NULL; NOT"},
        {"PUSH_NULL; PUSH_INT 1; ADD", "PUSH_NULL; PUSH_INT 1; ADD"},
        {"VARIABLE x; PUSH_INT 1; ADD", "VARIABLE x; PUSH_INT 1; ADD"},
    };
    for (const Case& c : cases) {
        variable function = assemble(c.source);
        EXPECT_EQ(listing(function), c.expected) << c.source;
        // Dropped, rewritten and folded instructions all change the list after a byte was recorded
        // for them, so the bytes are checked after each case.
        expectRunBytesInStep(*function.value()->getCode());
    }
}

// A folded operator must give exactly what the same instructions give when
// they run: the result's own class, never converted into the left constant's.
TEST(CodeAdd, FoldingGivesWhatRunningGives) {
    const char* operands[] = {"PUSH_INT 7",       "PUSH_INT -3",       "PUSH_HEX 0xF0",      "PUSH_FLOAT 1.5",
                              "PUSH_FLOAT -2.25", "PUSH_STRING \"a\"", "PUSH_STRING \"12\"", "PUSH_INT 0"};
    const char* unary[] = {"MINUS", "NOT", "COMPL", "INC", "DEC", "PINC", "PDEC"};
    const char* binary[] = {"ADD", "SUB",  "MUL",  "DIV",  "MOD",          "AND",       "OR",   "XOR",
                            "SHL", "SHR",  "SADD", "SSUB", "SMUL",         "SDIV",      "SMOD", "SAND",
                            "SOR", "SXOR", "SSHL", "SSHR", "EQ",           "NEQ",       "LE",   "GE",
                            "LT",  "GT",   "BAND", "BOR",  "SUBSTITUTION", "ASSIGNMENT"};
    // Both sides start from the same source and differ only in the assembler call, so a mismatch
    // points at folding.
    auto same = [](const std::string& source) {
        variable folded = callFunction(assemble("POP; " + source));
        variable unfolded = callFunction(assembleRaw("POP; " + source));
        // The type is compared as well as the text, because the int 7 and the string "7" read the
        // same as text.
        EXPECT_EQ(folded.type(), unfolded.type()) << source;
        EXPECT_EQ(text(folded), text(unfolded)) << source;
    };
    // Each operand meets each operator, also as its own partner: 8 * 7 unary and 8 * 8 * 30 binary
    // sources. PUSH_INT 0 on the right brings in division and modulo by zero, where both ways must
    // still agree.
    for (const char* a : operands) {
        for (const char* op : unary) same(std::string(a) + "; " + op);
        for (const char* b : operands) {
            for (const char* op : binary) same(std::string(a) + "; " + b + "; " + op);
        }
    }
}

// Folding never builds a text longer than 64 KB while the code is loaded: the
// operator stays, to run when (and if) the code runs, with the same result.
TEST(CodeAdd, LongTextsAreLeftToTheRun) {
    // A count of 3 means both pushes and the operator are still there. "ab" times 32769 is 65538
    // bytes, two over the limit, and the joined texts would hold 80000.
    const std::string kept[] = {
        "PUSH_STRING \"a\"; PUSH_INT 2000000000; MUL",
        "PUSH_STRING \"a\"; PUSH_INT 2000000000; SMUL",
        "PUSH_STRING \"ab\"; PUSH_INT 32769; MUL",
        "PUSH_STRING \"" + std::string(40000, 'x') + "\"; PUSH_STRING \"" + std::string(40000, 'y') + "\"; ADD",
        "PUSH_STRING \"" + std::string(40000, 'x') + "\"; PUSH_STRING \"" + std::string(40000, 'y') + "\"; SADD",
    };
    for (const std::string& source : kept)
        EXPECT_EQ(assemble(source).value()->getCode()->count(), 3) << source.substr(0, 60);
    // A count of 1 means the operator was folded away. The limit itself is allowed: "ab" times
    // 32768 is 65536 bytes.
    const std::string folded[] = {
        "PUSH_STRING \"ab\"; PUSH_INT 32768; MUL",  // exactly 64 KB
        "PUSH_STRING \"a\"; PUSH_INT -5; MUL",
        "PUSH_STRING \"" + std::string(40000, 'x') + "\"; PUSH_INT 3; SUB",
    };
    for (const std::string& source : folded)
        EXPECT_EQ(assemble(source).value()->getCode()->count(), 1) << source.substr(0, 60);

    // These counts sit on either side of the limit, so the first source is folded and the second
    // multiplies at run time. Neither may differ from the unfolded run.
    for (const char* count : {"32768", "32769"}) {
        std::string source = std::string("POP; PUSH_STRING \"ab\"; PUSH_INT ") + count + "; MUL";
        EXPECT_EQ(text(callFunction(assemble(source))), text(callFunction(assembleRaw(source)))) << count;
    }
}

TEST(CodeAdd, FoldedComparisonsAreInts) {
    variable equalFloats = assemble("PUSH_FLOAT 1.5; PUSH_FLOAT 1.5; EQ");
    EXPECT_EQ(listing(equalFloats), "PUSH_INT 1");
    variable unequalTexts = assemble("PUSH_STRING \"a\"; PUSH_STRING \"b\"; EQ");
    EXPECT_EQ(listing(unequalTexts), "PUSH_INT 0");
}

TEST(CodeMerge, DropsTheReturnBetweenAndShiftsLabels) {
    // Without its RETURN the first code has one instruction, so the second code's labels move up
    // by one: middle goes from 1 to 2 and end from 2 to 3. The label start keeps position 1, now
    // in front of PUSH_INT 2.
    variable first = assemble("PUSH_INT 1; start:; RETURN");
    variable second = assemble("PUSH_INT 2; middle:; POP; end:");
    Code* code = first.value()->getCode();
    code->merge(*second.value()->getCode());
    EXPECT_EQ(listing(first), "PUSH_INT 1; start:; PUSH_INT 2; middle:; POP; end:");
    expectRunBytesInStep(*code);
    // The other code is untouched.
    EXPECT_EQ(listing(second), "PUSH_INT 2; middle:; POP; end:");
}

std::vector<uint8_t> bytesOf(const variable& function) {
    CodeBuffer buffer;
    function.value()->getCode()->write(buffer);
    // The bytes are copied into the vector because the buffer is local to this function.
    return {buffer.data, buffer.data + buffer.length};
}

TEST(CodeWrite, InstructionsOperandsAndLabels) {
    // Each instruction begins with its own byte, here 6 for PUSH_NULL and 9 for POP, and 0xFF
    // closes the code.
    EXPECT_EQ(bytesOf(assemble("PUSH_NULL; POP; PUSH_NULL")), (std::vector<uint8_t>{6, 9, 6, 0xFF}));
    // Int operands take four bytes, lowest first, in two's complement, so -2 is FE FF FF FF. Text
    // operands end with a zero byte.
    EXPECT_EQ(bytesOf(assembleRaw("PUSH_INT -2; GOTO ab; SET_INDEX -1; PUSH_STRING \"x\"")),
              (std::vector<uint8_t>{2, 0xFE, 0xFF, 0xFF, 0xFF, 26, 'a', 'b', 0, 19, 0xFF, 0xFF, 0xFF, 0xFF, 5, 'x', 0,
                                    0xFF}));
    // A float is written as an eight-byte double, lowest byte first: 1.0 is 0x3FF0000000000000.
    EXPECT_EQ(bytesOf(assemble("PUSH_FLOAT 1.0")), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xFF}));
    // Labels follow the last instruction, introduced by 0xF0, and bring a further 0xFF besides the
    // one that closes the code.
    EXPECT_EQ(bytesOf(assemble("ARRAY_PUSH; here:")),
              (std::vector<uint8_t>{20, 0xF0, 1, 0, 0, 0, 'h', 'e', 'r', 'e', 0, 0xFF, 0xFF}));
    // A nested body is written in place and closed by its own 0xFF, so the empty SCOPE is just 27,
    // 0xFF before the outer end.
    EXPECT_EQ(bytesOf(assemble("LOOP 2 { BREAK }; SCOPE { }")),
              (std::vector<uint8_t>{29, 2, 0, 0, 0, 23, 0xFF, 27, 0xFF, 0xFF}));

    CodeBuffer empty;
    Code* code = new Code;
    code->write(empty);
    code->release();
    EXPECT_EQ(empty.length, 1);
    EXPECT_EQ(empty.data[0], 0xFF);
}

// A folded constant writes itself as what it now holds.
TEST(CodeWrite, FoldedConstantKeepsItsClass) {
    // 2.0 < 2.0 is false, so the constant is written as the int 0, with the PUSH_INT byte 2 and
    // four operand bytes instead of a float's eight.
    EXPECT_EQ(bytesOf(assemble("PUSH_FLOAT 2.0; PUSH_FLOAT 2.0; LT")), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0xFF}));
}

TEST(CodeWrite, FunctionWithNestedFunctionMember) {
    variable outer = assemble("POP");
    variable inner = assemble("RETURN");
    outer.value()->setMember(variable::string("f"), inner.cell());
    CodeBuffer buffer;
    outer.value()->writeCode(variable::string("g"), buffer);
    std::vector<uint8_t> bytes(buffer.data, buffer.data + buffer.length);
    // A function is 0xF1, its name and a zero byte. Member functions come before its own
    // instructions, so all of f stands between the name g and the POP byte 9.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xF1, 'g', 0, 0xF1, 'f', 0, 22, 0xFF, 9, 0xFF}));

    CodeBuffer literal;
    variable holder = assemble("PUSH_CODE { POP }");
    holder.value()->getCode()->write(literal);
    // A function literal has the same form with an empty name, right after the PUSH_CODE byte 7.
    // The first 0xFF closes the literal, the second the code holding it.
    EXPECT_EQ(std::vector<uint8_t>(literal.data, literal.data + literal.length),
              (std::vector<uint8_t>{7, 0xF1, 0, 9, 0xFF, 0xFF}));
}

TEST(CodeBuffer, GrowsAsBytesArrive) {
    CodeBuffer buffer;
    for (int i = 0; i < 100; ++i) buffer.put(uint8_t(i));
    buffer.putInt(0x01020304);
    // 100 single bytes and one four-byte int. Bytes put in earlier must survive the growth, and
    // the int's lowest byte, 4, comes first.
    ASSERT_EQ(buffer.length, 104);
    EXPECT_EQ(buffer.data[99], 99);
    EXPECT_EQ(buffer.data[100], 4);
    EXPECT_EQ(buffer.data[103], 1);
}

TEST(CodeCopy, ClonesInstructionsAndSharesLabelValues) {
    variable function = assemble("PUSH_INT 4; top:; SCOPE { POP }");
    Code* copy = new Code(*function.value()->getCode());
    // The label is not an instruction and does not count: top names position 1, where SCOPE
    // stands.
    ASSERT_EQ(copy->count(), 2);
    EXPECT_NE(copy->at(0), function.value()->getCode()->at(0));
    EXPECT_EQ(copy->labelPosition(variable::string("top")), 1);
    expectRunBytesInStep(*copy);
    // No variable holds the copy, so the test has to release it itself.
    copy->release();
}

}  // namespace
}  // namespace PSL::testing
