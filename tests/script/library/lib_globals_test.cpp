// The built-in globals and the time and math libraries, called as natives.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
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

// Calls the built-in functions and the time and math libraries as natives, without compiling a
// script. SetUp installs them into the one global object, which all machines share, so a value
// left there by one test can be met by the next. Arguments go in as a single value, or as a tuple
// when there are several. Results are compared as text, mostly through items, which lists a
// container's elements by index.
class Builtins : public ::testing::Test {
protected:
    void SetUp() override {
        defineGlobals(machine);
        defineLibraries(machine);
    }
    static variable global(const char* name) { return globalObject()[name]; }
    static variable call(const char* name, const variable& argument) { return callValue(global(name), argument); }
    static std::vector<std::string> items(const variable& container) {
        std::vector<std::string> out;
        for (int i = 0; i < container.value()->length(); ++i)
            out.push_back(text(testing::element(container, unsigned(i))));
        return out;
    }
    PSLVM machine;
};

TEST_F(Builtins, ConstantsAreResetByEveryInstallationButObjectKeepsItsValue) {
    EXPECT_EQ(text(global("version")), "10200");
    EXPECT_EQ(text(global("true") + global("true")), "2");
    // The variable returned by global shares the cell of the global, so this assignment overwrites
    // the real version until the next installation restores it.
    global("version") = 1;
    globalObject()["object"]["kept"] = 5;
    // A second machine installs into the same global object: version is written again, while the
    // existing object global, and with it the member kept, is left in place.
    PSLVM second;
    defineGlobals(second);
    EXPECT_EQ(text(global("version")), "10200");
    EXPECT_EQ(text(global("object")["kept"]), "5");
}

TEST_F(Builtins, TypeNamesTheValuesKind) {
    EXPECT_EQ(text(call("type", variable(1.5))), "float");
    EXPECT_EQ(text(call("type", global("nil"))), "nil");
    // null is an object as far as type is concerned; only nil has a kind of its own.
    EXPECT_EQ(text(call("type", global("null"))), "object");
    EXPECT_EQ(text(call("type", global("print"))), "Cfunction");
    EXPECT_EQ(text(call("type", tuple({variable(1), variable(2)}))), "tuple");
    EXPECT_EQ(text(call("type", global("hex"))), "hex");
    EXPECT_EQ(text(call("type", global("thread"))), "thread");  // the empty thread
}

TEST_F(Builtins, PrintWritesEachKindWithoutALineBreak) {
    struct Case {
        variable value;
        const char* shown;
    };
    // Cloned so that the addition does not change the global hex. Adding 255 to it keeps the hex
    // kind, which is why it prints as "FF".
    variable hex = global("hex").clone();
    hex.value()->addAssign(variable(255).cell());
    const Case cases[] = {
        {variable(255), "255"},      {hex, "FF"},
        {variable(1.5), "1.500000"}, {variable("text"), "text"},
        {global("nil"), "nil"},      {tuple({variable(1), variable(2)}), "[tuple:2]"},
        {variable(""), ""},  // an empty text has no bytes at all to write
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        variable back = call("print", c.value);
        // Pushes out what stdio still buffers, so that the capture holds all the printed text.
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.shown);
        EXPECT_NE(back.cell(), c.value.cell());  // a copy comes back
    }
}

TEST_F(Builtins, RangeForms) {
    struct Case {
        variable argument;
        std::vector<std::string> expected;
    };
    // One number counts from 0; two give a start and an end that is left out, and an end below the
    // start gives nothing. The third is the step, and a step of 0 with the end below the start
    // counts down by one: 5, 0, 0 gives 5 to 1.
    const Case cases[] = {
        {variable(3), {"0", "1", "2"}},
        {variable(0), {}},
        {tuple({variable(2), variable(5)}), {"2", "3", "4"}},
        {tuple({variable(5), variable(2)}), {}},
        {tuple({variable(0), variable(10), variable(3)}), {"0", "3", "6", "9"}},
        {tuple({variable(5), variable(0), variable(0)}), {"5", "4", "3", "2", "1"}},
        // A step past the int range stops instead of wrapping round.
        {tuple({variable(INT_MAX - 5), variable(INT_MAX), variable(INT_MAX)}), {std::to_string(INT_MAX - 5)}},
        {tuple({variable(INT_MIN + 5), variable(INT_MIN), variable(INT_MIN)}), {std::to_string(INT_MIN + 5)}},
    };
    for (const Case& c : cases) EXPECT_EQ(items(call("range", c.argument)), c.expected);
}

// A sequence longer than an object may hold ends at the containers' limit
// with their one warning line, instead of asking for gigabytes.
TEST_F(Builtins, RangeStopsAtTheElementLimit) {
    const int limit = int(VariableArray::maxLength);
    ::testing::internal::CaptureStdout();
    variable all = call("range", tuple({variable(INT_MIN), variable(INT_MAX)}));
    std::fflush(stdout);
    // Valid indices run from 0 to limit - 1, so the first one refused, and named in the warning,
    // is limit itself.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "runtime warning : element index " + std::to_string(limit) + " is out of range\n");
    ASSERT_EQ(all.value()->length(), limit);
    // The last element kept is start + (limit - 1), which shows that the sequence was cut at its
    // end and has no gaps before it.
    EXPECT_EQ(testing::element(all, unsigned(limit - 1)).value()->toInt(), INT_MIN + limit - 1);
}

std::vector<std::string> seen;
variable remember(variable& argument) {
    // An argument of length 2 is taken for a (key, value) pair and recorded by its key. A
    // container of two items passed as a plain element would be mistaken for one, so the tests
    // walk only numbers.
    seen.push_back(text(argument.value()->length() == 2 ? testing::element(argument, 0) : argument));
    return variable(0);
}
variable doubled(variable& x) { return variable(x.value()->toInt() * 2); }
variable odd(variable& x) { return variable(x.value()->toInt() % 2); }
// reduce hands its callback one tuple with two items, not two arguments.
variable add(variable& pair) {
    return variable(testing::element(pair, 0).value()->toInt() + testing::element(pair, 1).value()->toInt());
}

TEST_F(Builtins, ForeachWalksElementsOrElseKeys) {
    variable f;
    f = CFunction(remember);
    seen.clear();
    variable count = call("foreach", tuple({call("range", variable(3)), f}));
    // A walk over elements returns how many there were, while the walk over named members below
    // returns the list of keys.
    EXPECT_EQ(text(count), "3");
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2"}));

    variable members;
    members["a"] = 1;
    members["b"] = 2;
    seen.clear();
    variable keys = call("foreach", tuple({members, f}));
    // In the order of the object's own key list.
    EXPECT_EQ(seen, items(keys));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Builtins, MapFilterReduce) {
    variable twice, isOdd, sum;
    twice = CFunction(doubled);
    isOdd = CFunction(odd);
    sum = CFunction(add);
    EXPECT_EQ(items(call("map", tuple({call("range", variable(3)), twice}))),
              (std::vector<std::string>{"0", "2", "4"}));

    variable numbers = call("range", variable(5));
    // The callback's result decides: odd returns 1 for 1 and 3, which stay, and 0 for 0, 2 and 4,
    // which go.
    variable odds = call("filter", tuple({numbers, isOdd}));
    EXPECT_EQ(items(odds), (std::vector<std::string>{"1", "3"}));
    // Index 1 held the value 1 that became the first item of odds; if filter shared cells, odds
    // would now begin with 10.
    testing::element(numbers, 1) = 10;
    EXPECT_EQ(items(odds), (std::vector<std::string>{"1", "3"}));  // copies, not shared

    variable four = call("range", variable(4));
    // Folds 0, 1, 2, 3 as 0 + 1 = 1, 1 + 2 = 3, 3 + 3 = 6. The running sum must not be kept in the
    // first element, which the next check reads.
    EXPECT_EQ(text(call("reduce", tuple({four, sum}))), "6");
    EXPECT_EQ(text(testing::element(four, 0)), "0");  // the container is left alone
    EXPECT_EQ(call("reduce", tuple({variable(TypeCode::Object), sum})).value()->length(), 2);
}

TEST_F(Builtins, TimeLibrary) {
    variable time = global("time");
    EXPECT_EQ(text(time["CLOCKS_PER_SEC"]), "1000");
    EXPECT_GE(callValue(time["clock"], variable()).value()->toInt(), 0);
    // Depends on the clock of the machine running the test being set correctly.
    EXPECT_GT(callValue(time["time"], variable()).value()->toInt(), 1700000000);
}

TEST_F(Builtins, MathLibrary) {
    variable math = global("math");
    struct Case {
        const char* name;
        variable argument;
        double expected;
    };
    // abs works on ints, so -2.7 is cut to -2 and gives 2. pow with a single value uses it as base
    // and exponent: 3 to the 3rd is 27. Text is converted first, and text that is no number counts
    // as 0. A tuple counts as its number of items, so sin of (1, 5) is sin(2).
    const Case cases[] = {
        {"abs", variable(-5), 5},
        {"abs", variable(-2.7), 2},
        {"fabs", variable(-2.5), 2.5},
        {"pow", tuple({variable(2), variable(10)}), 1024},
        {"pow", variable(3), 27},
        {"atan2", tuple({variable(1), variable(0)}), M_PI / 2},
        {"atan2", tuple({variable(0), variable(-1)}), M_PI},
        {"log", variable(1), 0},
        {"sqrt", variable(2), std::sqrt(2.0)},
        {"sqrt", variable("16"), 4},
        {"sqrt", variable("none"), 0},
        {"sin", tuple({variable(1), variable(5)}), std::sin(2.0)},
    };
    for (const Case& c : cases) {
        variable result = callValue(math[c.name], c.argument);
        EXPECT_NEAR(result.value()->toDouble(), c.expected, 1e-9) << c.name;
        EXPECT_EQ(result.type(), std::string(c.name) == "abs" ? TypeCode::Int : TypeCode::Float) << c.name;
    }
    // The positive counterpart of INT_MIN does not fit in an int, so the value comes back
    // unchanged.
    EXPECT_EQ(text(callValue(math["abs"], variable(INT_MIN))), std::to_string(INT_MIN));
    // Outside -1 to 1 asin has no real result and gives NaN. It stands apart from the table
    // because NaN is not near any number, itself included.
    EXPECT_TRUE(std::isnan(callValue(math["asin"], variable(2)).value()->toDouble()));
}

TEST_F(Builtins, GarbageCollectionReturnsAnEmptyObject) {
    variable result = call("GarbageCollection", variable());
    EXPECT_EQ(result.type(), TypeCode::Object);
    EXPECT_EQ(result.value()->length(), 0);
}

}  // namespace
}  // namespace PSL
