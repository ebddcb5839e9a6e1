// Calls into scripts from native code, and the host's globals and threads.

#include <gtest/gtest.h>

#include "script/host.h"
#include "script/values/thread.h"
#include "tests/script/parser_testing.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

// Compiles short scripts and calls their functions from native code, then checks how the host
// reaches globals and threads. The helper compiles a source and returns one function defined in
// it; a compile error is reported but does not stop the test, since a function that returns a
// value cannot use the ASSERT forms. Tests that add to the global object erase their entry at the
// end, because that object outlives them.
variable function(const char* source, const char* name) {
    Compiled compiled = compileText(source);
    EXPECT_EQ(compiled.errors, 0) << compiled.output;
    return definedIn(compiled.function, name);
}

TEST(NativeCallTest, ArgumentsReachTheFunction) {
    variable plusOne = function("f(x) { return x + 1; }", "f");
    EXPECT_EQ(text(plusOne(variable(4))), "5");
    EXPECT_EQ(plusOne(variable(4)).type(), TypeCode::Int);

    variable digits = function("f(a, b, c) { return a * 100 + b * 10 + c; } g(x) { return x[0] - x[1]; }", "f");
    // With three parameters each argument fills its own: 1 * 100 + 2 * 10 + 3 = 123. A function
    // with a single parameter, as below, gets several arguments as one indexable value.
    EXPECT_EQ(text(digits(variable(1), variable(2), variable(3))), "123");
    variable minus = function("g(x) { return x[0] - x[1]; }", "g");
    EXPECT_EQ(text(minus(variable(9), variable(2))), "7");
}

TEST(NativeCallTest, WithoutArgumentAFunctionObjectMakesAnInstance) {
    Compiled compiled = compileText("count { } count = 5;");
    variable instance = compiled.function();
    EXPECT_EQ(instance.type(), TypeCode::Object);
    EXPECT_EQ(text(instance["count"]), "5");
    EXPECT_NE(text(definedIn(compiled.function, "count")), "5");  // the prototype keeps its own

    EXPECT_EQ(text(variable(7)()), "7");  // a value without a call of its own gives a copy
    EXPECT_EQ(variable(7)(variable(1)).type(), TypeCode::Nil);
}

TEST(NativeCallTest, AFunctionThatYieldsStartsAgainOnEveryCall) {
    variable twice = function("f(x) { yield x + 1; yield 100; }", "f");
    EXPECT_EQ(text(twice(variable(1))), "2");
    // Had the first call left the function waiting at its yield, this one would return 100.
    EXPECT_EQ(text(twice(variable(1))), "2");
}

TEST(NativeCallTest, HostGetDefinesMissingNames) {
    Zorel::psl host;
    variable missing = host.get("zorelNeverDefined");
    EXPECT_EQ(missing.type(), TypeCode::Object);
    EXPECT_NE(globalObject().value()->findMember(variable::string("zorelNeverDefined")), nullptr);
    missing = 3;  // shares the global's cell
    EXPECT_EQ(text(host.get("zorelNeverDefined")), "3");
    globalObject().value()->eraseMember(variable::string("zorelNeverDefined"));
}

TEST(NativeCallTest, NewThreadIsEmptyUntilAFunctionIsSubstituted) {
    // No libraries are installed here, so the empty thread that newThread starts from has to be
    // put in place by hand.
    globalObject().value()->setMember(variable::string("thread"),
                                      variable::adopted(newCell(new variable::Variable::vThread)).cell());
    Zorel::psl host;
    variable thread = host.newThread();
    ASSERT_EQ(thread.type(), TypeCode::Thread);
    // Calling a thread that has no function yet is allowed and gives nil.
    EXPECT_EQ(thread(variable(1), variable(2), variable(3)).type(), TypeCode::Nil);

    variable motion = function("move(x) { while (1) x = yield x[0] + x[1] + x[2]; }", "move");
    substituteInto(thread.cell(), motion.cell());
    EXPECT_EQ(text(thread(variable(1), variable(2), variable(3))), "6");
    // The thread resumes inside its loop: the yield returns the new arguments, which become x, and
    // 10 + 20 + 30 is yielded next. This is the opposite of a plain function, which starts again
    // on each call.
    EXPECT_EQ(text(thread(variable(10), variable(20), variable(30))), "60");
    EXPECT_EQ(host.newThread().value()->toBool(), false);  // the global stays empty
    globalObject().value()->eraseMember(variable::string("thread"));
}

}  // namespace
}  // namespace PSL::testing
