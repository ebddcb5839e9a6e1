// The compiled form read back: round trips of real scripts, the byte-level
// rules, and damaged input.

#include "script/bytecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script/code.h"
#include "script/library/globals.h"
#include "script/ops/opcode.h"
#include "script/vm.h"
#include "tests/script/assembler.h"
#include "tests/script/parser_testing.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Every construct the compiler turns into its own opcodes or operands:
// function and class definitions with nested definitions, an instance with
// methods, a function literal, loops with continue, a block, a label with
// goto, object literals, texts, floats, hex, && and ||.
const char* const sampleScript = R"(
Counter {
  int total;
  add(local n) { total += n; return total; }
}
fact(local n) { local r = 1; while (n > 1) { r *= n; n--; } return r; }
outer(local x) {
  inner(local y) { return y * 3; }
  return inner(x) + 1;
}
local text = "start";
local f = 1.25;
local h = 0x8000001F;
local a = [name: "box", 4, 5, 6];
local s = 0;
for (local i = 0; i < 5; i++) { if (i == 3) continue; s += i; }
local w = 0;
while (w < 4) { w++; { local inner = w * 2; s += inner; } }
local n = 0;
again:
n++;
if (n < 3) goto again;
Counter c;
c.add(5); c.add(7);
local twice = (local v) { return v * 2; };
print("n=" + n + "\n");
return text + " " + fact(5) + " " + outer(4) + " " + (f * 2) + " " + h + " " + a.name + a[1] + " " + s + " " + n +
       " " + c.add(0) + " " + twice(21) + " " + (s > 3 && n == 3) + " " + (0 || "or") + " " + -f;
)";

Bytes bytesOf(const CodeBuffer& buffer) { return Bytes(buffer.data, buffer.data + buffer.length); }

// The compiled form of a whole unit: F1 00, its members, its code.
Bytes writeUnit(const variable& unit) {
    CodeBuffer buffer;
    unit.value()->writeCode(variable::string(), buffer);
    return bytesOf(buffer);
}

variable compiled(const char* source) {
    Compiled result = compileText(source);
    EXPECT_EQ(result.errors, 0) << result.output;
    return result.function;
}

// Reads the elements after the leading F1 00 into a new object, from a heap
// block of exactly the input's size so that a read past its end is caught.
variable readUnit(const Bytes& bytes, size_t* consumed = nullptr) {
    variable unit;
    if (bytes.size() < 2) return unit;
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    const unsigned char* cursor = copy.get() + 2;
    readByteCode(cursor, copy.get() + bytes.size(), unit);
    if (consumed) *consumed = size_t(cursor - copy.get());
    return unit;
}

// Reads raw elements (no leading F1 00) into a new object.
variable readCode(const Bytes& bytes) {
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    const unsigned char* cursor = copy.get();
    variable target;
    readByteCode(cursor, copy.get() + bytes.size(), target);
    return target;
}

std::string memberListing(const variable& function, const char* name) {
    Cell* member = function.value()->findMember(variable::string(name));
    return member ? listing(variable::shared(member)) : "<missing>";
}

TEST(ByteCode, CompiledScriptWritesReadsAndWritesTheSameBytes) {
    variable unit = compiled(sampleScript);
    Bytes first = writeUnit(unit);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], 0xF1);
    EXPECT_EQ(first[1], 0x00);

    size_t consumed = 0;
    variable back = readUnit(first, &consumed);
    EXPECT_EQ(consumed, first.size());
    EXPECT_EQ(writeUnit(back), first);

    EXPECT_EQ(listing(back), listing(unit));
    for (const char* name : {"Counter", "fact", "outer"}) {
        EXPECT_EQ(memberListing(back, name), memberListing(unit, name)) << name;
    }
    Cell* outer = back.value()->findMember(variable::string("outer"));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(memberListing(variable::shared(outer), "inner"), memberListing(definedIn(unit, "outer"), "inner"));
    EXPECT_EQ(back.value()->getCode()->labelPosition(variable::string("again")),
              unit.value()->getCode()->labelPosition(variable::string("again")));
}

TEST(ByteCode, ReadBackScriptRunsWithTheSameResult) {
    variable unit = compiled(sampleScript);
    variable back = readUnit(writeUnit(unit));
    PSLVM machine;
    defineGlobals(machine);
    defineLibraries(machine);

    auto run = [](const variable& function, std::string& printed) {
        CaptureStdout();
        std::string result = text(callFunction(function, variable(0)));
        printed = GetCapturedStdout();
        return result;
    };
    std::string printedOriginal;
    std::string printedBack;
    std::string original = run(unit, printedOriginal);
    EXPECT_EQ(original, "start 120 13 2.500000 8000001F box5 27 3 12 42 1 or -1.250000");
    EXPECT_EQ(printedOriginal, "n=3\n");
    EXPECT_EQ(run(back, printedBack), original);
    EXPECT_EQ(printedBack, printedOriginal);
}

// A script nested as deep as the compiler allows reads back whole.
TEST(ByteCode, DeepestCompiledNestingReadsBack) {
    std::string source;
    for (int i = 0; i < 250; ++i) source += "{ x = 1; ";
    source += std::string(250, '}');
    variable unit = compiled(source.c_str());
    Bytes first = writeUnit(unit);
    EXPECT_EQ(writeUnit(readUnit(first)), first);
}

// Byte-level rules of reading, each a small input read into a new object.
TEST(ByteCode, ElementsReadFromBytes) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* listing;
    } cases[] = {
        {"no labels: one FF", {6, 9, 0xFF}, "PUSH_NULL; POP"},
        {"label block, then the code's own FF",
         {6, 0xF0, 1, 0, 0, 0, 'h', 'e', 'r', 'e', 0, 0, 0, 0, 0, 't', 'o', 'p', 0, 0xFF, 0xFF},
         "top:; PUSH_NULL; here:"},
        {"function literal 07 F1 00 ... FF", {7, 0xF1, 0, 9, 0xFF, 0xFF}, "PUSH_CODE { POP }"},
        {"GOTO is byte 26", {26, 'a', 'b', 0, 0xFF}, "GOTO ab"},
        {"0x2D between opcodes is skipped", {6, 0x2D, 9, 0xFF}, "PUSH_NULL; POP"},
        {"bytes naming nothing are skipped", {0, 1, 33, 45, 82, 0xAB, 0xEF, 0xF2, 0xFE, 22, 0xFF}, "RETURN"},
        {"28 is SCOPE too", {28, 23, 0xFF, 27, 0xFF, 0xFF}, "SCOPE { BREAK }; SCOPE {  }"},
        {"LOOP: restart, then nested code", {29, 2, 0, 0, 0, 23, 0xFF, 0xFF}, "LOOP 2 { BREAK }"},
        {"SET_INDEX -1 and ARRAY_PUSH", {19, 0xFF, 0xFF, 0xFF, 0xFF, 20, 0xFF}, "SET_INDEX -1; ARRAY_PUSH"},
        {"constants",
         {2, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 5, 'x', 0, 5, 0, 0xFF},
         "PUSH_INT -2; PUSH_HEX FFFFFFFF; PUSH_FLOAT 1.500000; PUSH_STRING \"x\"; PUSH_STRING \"\""},
        {"jumps",
         {74, 3, 0, 0, 0, 75, 1, 0, 0, 0, 76, 2, 0, 0, 0, 77, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "JMP 3; JT 1; JF 2; JR -1"},
        {"labels of a code without opcodes are dropped", {0xF0, 0, 0, 0, 0, 'a', 0, 0xFF, 0xFF}, ""},
    };
    for (const Case& c : cases) {
        variable target = readCode(c.bytes);
        EXPECT_EQ(listing(target), c.listing) << c.what;
        if (*c.listing == '\0') {
            EXPECT_EQ(target.value()->getCode(), nullptr) << c.what;
        }
    }
}

// A repetition that the code never runs is not made while the code is read:
// the three instructions stay as they were written, and write back the same.
TEST(ByteCode, UnusedLongRepetitionIsReadWithoutBuildingIt) {
    Bytes bytes = {0xF1, 0, 0xF1, 'f', 0, 5, 'a', 0, 2, 0x00, 0x94, 0x35, 0x77, 48, 9, 0xFF, 6, 0xFF};
    variable unit = readUnit(bytes);
    EXPECT_EQ(memberListing(unit, "f"), "PUSH_STRING \"a\"; PUSH_INT 2000000000; MUL; POP");
    EXPECT_EQ(writeUnit(unit), bytes);

    variable source = compiled("f(){ local s = \"a\" * 2000000000; }");
    EXPECT_NE(memberListing(source, "f").find("PUSH_STRING \"a\"; PUSH_INT 2000000000; MUL"), std::string::npos)
        << memberListing(source, "f");
}

// A function literal whose nested object holds no code still writes a nested
// object, so the instructions after it read back as written.
TEST(ByteCode, CodelessFunctionLiteralWritesAnEmptyObject) {
    variable unit = readUnit({0xF1, 0, 7, 0xF1, 0, 0xFF, 12, 'x', 0, 0xFF});
    Bytes first = writeUnit(unit);
    EXPECT_EQ(first, (Bytes{0xF1, 0, 7, 0xF1, 0, 0xFF, 12, 'x', 0, 0xFF}));
    EXPECT_EQ(writeUnit(readUnit(first)), first);
}

// Jumps are read as written; one that leads before the first opcode ends
// the code when it runs instead of reaching outside it.
TEST(ByteCode, JumpBeforeTheCodeEndsItWhenRun) {
    const Bytes jumps[] = {
        {6, 74, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF},  // PUSH_NULL; JMP -5
        {6, 77, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF},  // PUSH_NULL; JR -16
    };
    for (const Bytes& bytes : jumps) {
        variable function = readCode(bytes);
        ASSERT_NE(function.value()->getCode(), nullptr);
        callFunction(function, variable(3));  // returns instead of running off the code
    }
}

TEST(ByteCode, OpcodesWrittenByHandReadBackUnchanged) {
    variable function = assembleRaw(
        "start:; PUSH_INT -2; SET_INDEX -1; ARRAY_PUSH; GOTO start; PUSH_HEX 0xFFFFFFFF; PUSH_FLOAT -0.5; "
        "LOOP 3 { JF 2; SCOPE { BREAK } }; PUSH_CODE { POP; inner:; RETURN }; LOCALINDEX 4; JRT -3; end:");
    CodeBuffer buffer;
    function.value()->writeCode(variable::string("f"), buffer);
    Bytes bytes = bytesOf(buffer);
    variable back;
    const unsigned char* cursor = bytes.data();
    EXPECT_FALSE(readByteCodeNode(cursor, bytes.data() + bytes.size(), back));
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    EXPECT_EQ(listing(variable::shared(back.value()->findMember(variable::string("f")))), listing(function));
}

// Operators the sample script does not use, each compiled to an instruction
// of its own (the listing shows them all), read back from the bytes and run
// with the same results: | ^ <<, the compound assignments -= /= %= &= |= ^=
// <<= >>=, decrements whose value is dropped, and a parenthesised value
// heading a list.
TEST(ByteCode, OperatorInstructionsReadBackAndRunTheSame) {
    const char* source = R"(
local a = 12; local b = 10;
local r = "" + (a | b) + " " + (a ^ b) + " " + (a << 3) + " ";
local c = 100; c -= 1; r += c; r += " ";
c /= 9; r += c; r += " ";
c %= 4; r += c; r += " ";
local d = 0xF0; d &= 0x3C; r += d; r += " ";
d |= 1; r += d; r += " ";
d ^= 0xFF; r += d; r += " ";
d <<= 2; r += d; r += " ";
d >>= 3; r += d; r += " ";
local e = 5; e--; --e; r += e; r += " ";
local t = [(a), b];
r += t[0]; r += t[1];
return r;
)";
    variable unit = compiled(source);
    const std::string code = listing(unit);
    for (const char* name :
         {"OR", "XOR", "SHL", "SSUB", "SDIV", "SMOD", "SAND", "SOR", "SXOR", "SSHL", "SSHR", "PDEC", "PARENTHESES"}) {
        EXPECT_NE(("; " + code + ";").find("; " + std::string(name) + ";"), std::string::npos) << name;
    }
    Bytes first = writeUnit(unit);
    variable back = readUnit(first);
    EXPECT_EQ(writeUnit(back), first);
    EXPECT_EQ(listing(back), code);
    const std::string result = text(callFunction(unit, variable(0)));
    EXPECT_EQ(result, "14 6 96 99 11 3 30 31 CE 338 67 3 1210");
    EXPECT_EQ(text(callFunction(back, variable(0))), result);
}

// The truth-value operators the compiler does not emit read back from bytes
// written by hand and give what they gave before, on the function's argument
// (constants alone would be folded as the code is read).
TEST(ByteCode, TruthValueInstructionsReadBackAndRunTheSame) {
    struct TruthCase {
        const char* code;
        int argument;
        const char* result;
    };
    const TruthCase cases[] = {
        {"PUSH_INT 2; BAND", 3, "1"},
        {"PUSH_INT 0; BAND", 3, "0"},
        {"PUSH_INT 0; BOR", 0, "0"},
        {"PUSH_INT 5; BOR", 0, "1"},
    };
    for (const TruthCase& c : cases) {
        variable function = assembleRaw(c.code);
        CodeBuffer buffer;
        function.value()->writeCode(variable::string("f"), buffer);
        Bytes bytes = bytesOf(buffer);
        variable back;
        const unsigned char* cursor = bytes.data();
        EXPECT_FALSE(readByteCodeNode(cursor, bytes.data() + bytes.size(), back)) << c.code;
        variable read = variable::shared(back.value()->findMember(variable::string("f")));
        EXPECT_EQ(listing(read), listing(function)) << c.code;
        EXPECT_EQ(text(callFunction(function, variable(c.argument))), c.result) << c.code;
        EXPECT_EQ(text(callFunction(read, variable(c.argument))), c.result) << c.code;
    }
}

// Whatever a constant cell holds when it is written, the bytes stay in step
// with the grammar, so the instructions after it read back as they are.
TEST(ByteCode, WrittenConstantsStayInStep) {
    // A NUL inside a text would end it early; what follows must not be read
    // as instructions.
    variable::string withNul;
    withNul.reserve(3);
    std::memcpy(withNul.writable(), "a\0\x06", 3);
    withNul.setLength(3);
    variable texts;
    texts.value()->addOpCode(new variable::Variable::PUSH_STRING(variable(withNul)));
    texts.value()->addOpCode(new variable::Variable::POP);
    CodeBuffer buffer;
    texts.value()->getCode()->write(buffer);
    EXPECT_EQ(bytesOf(buffer), (Bytes{5, 'a', 0, 9, 0xFF}));
    EXPECT_EQ(listing(readCode(bytesOf(buffer))), "PUSH_STRING \"a\"; POP");

    // := puts a text into the cell of an int literal; it is still written as
    // an int.
    variable unit = compiled("local s = \"text\"; 5 := s; return 7;");
    EXPECT_EQ(text(callFunction(unit, variable(0))), "7");
    Bytes bytes = writeUnit(unit);
    variable back = readUnit(bytes);
    EXPECT_EQ(listing(back),
              "PUSH_NULL; LOCAL arg; ARGUMENT; POP; PUSH_NULL; LOCAL s; PUSH_STRING \"text\"; SUBSTITUTION; POP; "
              "PUSH_INT 0; VARIABLE s; ASSIGNMENT; POP; PUSH_INT 7; RETURN");
    EXPECT_EQ(writeUnit(back), bytes);
}

// F1 reads a member object under its name into the target (get-or-insert),
// members and labels included; the node reader reports only the ending FF.
TEST(ByteCode, MemberObjectsAndTheEndingByte) {
    variable outer = assemble("POP");
    setMember(outer, "f", assemble("RETURN; there:"));
    setMember(outer, "data", variable(5));  // data writes nothing
    CodeBuffer buffer;
    outer.value()->writeCode(variable::string("g"), buffer);
    Bytes bytes = bytesOf(buffer);
    EXPECT_EQ(bytes, (Bytes{0xF1, 'g', 0,   0xF1, 'f', 0,   22, 0xF0, 1,    0, 0,
                            0,    't', 'h', 'e',  'r', 'e', 0,  0xFF, 0xFF, 9, 0xFF}));

    variable back;
    const unsigned char* cursor = bytes.data() + 3;  // inside g, after its name
    const unsigned char* end = bytes.data() + bytes.size();
    EXPECT_FALSE(readByteCodeNode(cursor, end, back));  // the member f
    EXPECT_EQ(cursor, bytes.data() + 20);
    EXPECT_FALSE(readByteCodeNode(cursor, end, back));  // POP
    EXPECT_TRUE(readByteCodeNode(cursor, end, back));   // FF
    EXPECT_EQ(cursor, end);
    EXPECT_EQ(listing(back), "POP");
    EXPECT_EQ(memberListing(back, "f"), "RETURN; there:");
    EXPECT_EQ(back.value()->findMember(variable::string("data")), nullptr);

    // The member already there receives the opcodes; reading stops at the FF
    // and leaves what follows.
    Bytes more{0xF1, 'f', 0, 9, 0xFF, 0xFF, 6, 6};
    const unsigned char* at = more.data();
    readByteCode(at, more.data() + more.size(), back);
    EXPECT_EQ(memberListing(back, "f"), "RETURN; there:; POP");
    EXPECT_EQ(at, more.data() + 6);
}

// Input cut at any point: nothing is read past the end, the cut element is
// dropped and one line says so. Each cut is a heap block of exactly that
// many bytes.
TEST(ByteCode, CutInputIsNeverReadPastItsEnd) {
    Bytes whole = writeUnit(compiled(sampleScript));
    for (size_t length = 2; length < whole.size(); ++length) {
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        CaptureStdout();
        size_t consumed = 0;
        variable back = readUnit(cut, &consumed);
        std::string printed = GetCapturedStdout();
        ASSERT_EQ(consumed, length);
        ASSERT_EQ(printed, "byte code : input ends inside an element at byte " + std::to_string(length - 2) + "\n")
            << length;
    }

    // A cut nested code drops its opcode; what came before stays.
    CaptureStdout();
    variable partial = readCode(Bytes{6, 29, 2, 0, 0, 0, 9});
    EXPECT_EQ(GetCapturedStdout(), "byte code : input ends inside an element at byte 7\n");
    EXPECT_EQ(listing(partial), "PUSH_NULL");

    CaptureStdout();
    variable empty = readCode(Bytes{});
    EXPECT_EQ(GetCapturedStdout(), "byte code : input ends inside an element at byte 0\n");
    EXPECT_EQ(empty.value()->getCode(), nullptr);
}

// Nesting far beyond anything the compiler writes stops the reading instead
// of exhausting the stack.
TEST(ByteCode, AbsurdNestingStops) {
    for (uint8_t open : {uint8_t(27), uint8_t(0xF1)}) {
        Bytes bytes;
        for (int i = 0; i < 100000; ++i) {
            bytes.push_back(open);
            if (open == 0xF1) bytes.push_back('m');
            if (open == 0xF1) bytes.push_back(0);
        }
        CaptureStdout();
        variable back = readCode(bytes);
        std::string printed = GetCapturedStdout();
        EXPECT_EQ(printed.rfind("byte code : nested more than 1024 deep at byte ", 0), 0u) << printed;
        EXPECT_EQ(back.value()->getCode(), nullptr);
    }
}

}  // namespace
}  // namespace PSL::testing
