// The array and table libraries in their function and method forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/library/globals.h"
#include "script/values/base.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::text;
using testing::tuple;

// Drives the array and table libraries through the global object, where SetUp installs them before
// each test. In the function form a library function gets its container as the argument, or as the
// first item of a tuple. In the method form an instance made from the library object is itself the
// container, so the call passes only what is left. Callbacks leave their trace in the shared list
// seen, which a test clears before it starts a walk.
class ArrayTable : public ::testing::Test {
protected:
    void SetUp() override {
        defineGlobals(machine);
        defineLibraries(machine);
    }
    static variable library(const char* name) { return globalObject()[name]; }
    // An object made from a library object: its methods are bound to it.
    variable instance(const char* name) {
        variable made;
        library(name).value()->invokeNoArg(made, machine, library(name).cell());
        return made;
    }
    PSLVM machine;
};

// The native callback has no place for context, so its record lives at namespace level and
// outlasts a test. Clear it before each foreach, or entries from an earlier walk make the
// comparison fail.
std::vector<std::string> seen;
// A pair (key, value) is recorded as "key=value".
variable remember(variable& argument) {
    if (argument.type() == TypeCode::Tuple)
        seen.push_back(text(testing::element(argument, 0)) + "=" + text(testing::element(argument, 1)));
    else
        seen.push_back(text(argument));
    return variable(0);
}

TEST_F(ArrayTable, ArrayFunctionForm) {
    variable array = library("array");
    variable list(TypeCode::Object);
    // push returns the new length, and the list inside the tuple is the caller's own object: the
    // second push sees the first item and returns 2.
    EXPECT_EQ(text(callValue(array["push"], tuple({list, variable(5)}))), "1");
    EXPECT_EQ(text(callValue(array["push"], tuple({list, variable(6)}))), "2");
    EXPECT_EQ(text(callValue(array["length"], list)), "2");
    // A value that is not a container counts as one item, so the four letters of "text" do not
    // matter here.
    EXPECT_EQ(text(callValue(array["length"], variable("text"))), "1");
    EXPECT_EQ(text(callValue(array["join"], tuple({list, variable(", ")}))), "5, 6");
    // The number 0 as separator means none at all; were it used as text, the result would be
    // "506".
    EXPECT_EQ(text(callValue(array["join"], tuple({list, variable(0)}))), "56");
    EXPECT_EQ(text(callValue(array["join"], tuple({variable(TypeCode::Object), variable(",")}))), "");
    variable f;
    f = CFunction(remember);
    seen.clear();
    EXPECT_EQ(text(callValue(array["foreach"], tuple({list, f}))), "2");
    // The array walk passes each element alone, not as a pair, so the entries carry no "key="
    // part.
    EXPECT_EQ(seen, (std::vector<std::string>{"5", "6"}));
}

TEST_F(ArrayTable, ArrayMethodForm) {
    variable list = instance("array");
    EXPECT_EQ(text(callValue(list["push"], variable(7))), "1");
    EXPECT_EQ(text(callValue(list["push"], variable(8))), "2");
    EXPECT_EQ(text(callValue(list["length"], variable())), "2");
    EXPECT_EQ(text(callValue(list["join"], variable("-"))), "7-8");
}

TEST_F(ArrayTable, TableBothForms) {
    variable table = library("table");
    variable members(TypeCode::Object);
    members["a"] = 1;
    EXPECT_EQ(text(callValue(table["length"], members)), "1");
    EXPECT_EQ(text(callValue(table["exist"], tuple({members, variable("a")}))), "1");
    EXPECT_EQ(text(callValue(table["exist"], tuple({members, variable("b")}))), "0");
    callValue(table["delete"], tuple({members, variable("a")}));
    EXPECT_EQ(text(callValue(table["exist"], tuple({members, variable("a")}))), "0");
    callValue(table["delete"], tuple({members, variable("a")}));  // again: no change
    EXPECT_EQ(text(callValue(table["length"], members)), "0");
    // A number names the member its text spells; the empty text names none.
    members["12"] = 1;
    EXPECT_EQ(text(callValue(table["exist"], tuple({members, variable(12)}))), "1");
    EXPECT_EQ(text(callValue(table["exist"], tuple({members, variable("")}))), "0");
    callValue(table["delete"], tuple({members, variable(12)}));
    EXPECT_EQ(text(callValue(table["length"], members)), "0");

    variable own = instance("table");
    own["x"] = 3;
    // The instance carries the five library functions used in this test as members, and x makes
    // six. A function added to the table library changes this count and the two below.
    EXPECT_EQ(text(callValue(own["length"], variable())), "6");
    EXPECT_EQ(callValue(own["keys"], variable()).value()->length(), 6);
    variable f;
    f = CFunction(remember);
    seen.clear();
    variable names = callValue(own["foreach"], f);
    // foreach returns the full list of names, six long, although the callback ran for x alone.
    EXPECT_EQ(names.value()->length(), 6);
    ASSERT_EQ(seen.size(), 1u);  // the library's own methods are skipped
    EXPECT_EQ(seen[0], "x=3");
}

}  // namespace
}  // namespace PSL
