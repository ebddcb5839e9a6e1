// Binding values: merging a call with the defaults, conversions, results and
// the registration of natives into an object.
#include "bindings/native_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/values/pointer.h"
#include "tests/bindings/script_fixture.h"

namespace bindingstest {
namespace {

using PSL::makeTuple;
using PSL::variable;

std::string textOf(const variable& value) { return PSL::toString(value); }

// What the test natives were called with.
std::vector<std::string> calls;

void twoInts(int a, int b) { calls.push_back(std::to_string(a) + "," + std::to_string(b)); }
// Returns ten times its argument so that a result can be told apart from the argument passed in.
int oneInt(int a) {
    calls.push_back(std::to_string(a));
    return a * 10;
}
void oneString(Zorel::String text) { calls.push_back(text); }
void threeInts(int a, int b, int c) {
    calls.push_back(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
}
// The target is taken by value, yet the assignment reaches the caller, because the parameter
// shares the caller's cell.
void assignSeven(int, variable target) { target = 7; }
// Lives outside the fixture so that keptValue can return it; TearDown resets it so no value
// carries over to the next test.
variable kept;
variable keptValue() { return kept; }
float half(float x) { return x / 2; }
bool positive(int x) { return x > 0; }
// Both pointers are read together, so a single shared conversion buffer would show up here as the
// same text twice.
int twoCStrings(const char* a, const char* b) {
    calls.push_back(std::string(a) + "|" + std::string(b));
    return 0;
}
float stringAndFloat(Zorel::String name, float x) {
    calls.push_back(name + ":" + std::to_string(int(x)));
    return x;
}

class NativeBindingTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        calls.clear();
        const variable& g = PSL::globalObject();
        // The defaults may hold more values than the function has parameters: three here for two,
        // and the third is not passed on.
        PSL::defineNative(g, "TwoInts", twoInts, makeTuple(0, 0, 0));
        // A native with one parameter takes a plain default and not a tuple.
        PSL::defineNative(g, "OneInt", oneInt, variable(0));
        PSL::defineNative(g, "OneString", oneString, variable(""));
        PSL::defineNative(g, "ThreeInts", threeInts, makeTuple(0, 0, 0));
        PSL::defineNative(g, "AssignSeven", assignSeven, makeTuple(0, 0));
        PSL::defineNative(g, "KeptValue", keptValue, variable());
        PSL::defineNative(g, "Half", half, variable(0.0));
        PSL::defineNative(g, "Positive", positive, variable(0));
        PSL::defineNative(g, "TwoCStrings", twoCStrings, makeTuple("", ""));
        PSL::defineNative(g, "StringAndFloat", stringAndFloat, makeTuple("none", 1.5));
    }
    void TearDown() override {
        // Besides the natives, the list holds the globals the scripts create: r, v and copy. A
        // test that defines another global must add its name here.
        for (const char* name : {"TwoInts", "OneInt", "OneString", "ThreeInts", "AssignSeven", "KeptValue", "Half",
                                 "Positive", "TwoCStrings", "StringAndFloat", "r", "v", "copy"}) {
            eraseGlobal(name);
        }
        kept = variable();
        ScriptTest::TearDown();
    }
};

TEST_F(NativeBindingTest, CallsTakeMissingParametersFromTheDefaultsAndIgnoreSurplusOnes) {
    run("TwoInts(4); TwoInts(); TwoInts(1, 2, 3, 4); TwoInts((5, 6)); TwoInts(9 * 1); ThreeInts(\"8\");"
        "StringAndFloat(); StringAndFloat(\"a\");");
    // A list in double parentheses is spread like ordinary arguments, giving "5,6". The string "8"
    // converts to the number 8, and the default 1.5 is logged as 1 because stringAndFloat casts it
    // to int.
    EXPECT_EQ(calls, (std::vector<std::string>{"4,0", "0,0", "1,2", "5,6", "9,0", "8,0,0", "none:1", "a:1"}));
}

TEST_F(NativeBindingTest, OneParameterConvertsTheWholeList) {
    run("OneInt(1, 2); OneInt(5); OneString(\"a\", \"b\"); OneString(\"c\"); OneString();");
    // With a single parameter the argument list is converted as one value and not cut to its first
    // item: OneInt(1, 2) receives 2, and OneString("a", "b") receives the text "[tuple]".
    EXPECT_EQ(calls, (std::vector<std::string>{"2", "5", "[tuple]", "c", ""}));
}

TEST_F(NativeBindingTest, ResultsBecomeScriptValues) {
    run("global r = [ThreeInts(1, 2, 3), OneInt(4), Half(3), Positive(5), Positive(-5)];");
    variable r = global("r");
    // ThreeInts returns nothing, so its result is the merged argument list, here of length 3.
    variable merged = r[0];
    ASSERT_EQ(merged.type(), PSL::TypeCode::Pointer);
    EXPECT_EQ(merged.value()->length(), 3);
    EXPECT_EQ(textOf(merged[0]) + textOf(merged[1]) + textOf(merged[2]), "123");
    EXPECT_EQ(r[1].type(), PSL::TypeCode::Int);
    EXPECT_EQ(r[1].value()->toInt(), 40);
    EXPECT_EQ(r[2].type(), PSL::TypeCode::Float);
    EXPECT_DOUBLE_EQ(r[2].value()->toDouble(), 1.5);
    // A bool comes back as an Int, 1 for true and 0 for false.
    EXPECT_EQ(r[3].type(), PSL::TypeCode::Int);
    EXPECT_EQ(r[3].value()->toInt(), 1);
    EXPECT_EQ(r[4].value()->toInt(), 0);
}

TEST_F(NativeBindingTest, VariableParameterSharesTheCallersCellAndResultIsACopy) {
    run("global v = 1; AssignSeven(0, v);");
    EXPECT_EQ(global("v").value()->toInt(), 7);

    kept = variable(5);
    // Assigning to the script's variable must not reach kept, which would read 6 if the result
    // shared its cell.
    run("global copy = KeptValue(); copy = 6;");
    EXPECT_EQ(global("copy").value()->toInt(), 6);
    EXPECT_EQ(kept.value()->toInt(), 5);
}

TEST_F(NativeBindingTest, EachCStringParameterHasItsOwnText) {
    run("TwoCStrings(\"first\", 12);");
    EXPECT_EQ(calls, (std::vector<std::string>{"first|12"}));
}

TEST_F(NativeBindingTest, ACloneSharesTheNativeAndTheDefaults) {
    variable binding = global("TwoInts");
    variable copy = binding.clone();
    EXPECT_EQ(copy.type(), PSL::TypeCode::BindFunction);
    // Called from C++ with one value; the second parameter still comes from the defaults, giving
    // "3,0".
    copy(variable(3));
    EXPECT_EQ(calls, (std::vector<std::string>{"3,0"}));
}

TEST(NativeBindingValueTest, TextConversions) {
    // The caller supplies the storage for converted text, since a number such as 12 has no text of
    // its own to point at.
    variable::string storage;
    EXPECT_STREQ(PSL::toCString(variable(12), storage), "12");
    EXPECT_STREQ(PSL::toCString(variable(PSL::TypeCode::Nil), storage), "");
    // The length 5 is passed so that the value includes the zero byte and what follows it; the
    // conversion then stops at that byte.
    EXPECT_EQ(PSL::toString(variable(PSL::variable::string("ab\0cd", 5))), "ab");
    EXPECT_EQ(PSL::toString(makeTuple(1, 2, 3)), "[tuple]");
    EXPECT_EQ(PSL::toString(variable("")), "");
}

}  // namespace
}  // namespace bindingstest
