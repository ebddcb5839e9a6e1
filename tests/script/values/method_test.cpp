// Objects as functions and classes: calls, instances with bound methods,
// destructors, concatenated code, and methods that outlive their object.

#include <gtest/gtest.h>

#include "script/values/method.h"
#include "script/values/object.h"
#include "script/vm.h"
#include "tests/script/assembler.h"
#include "tests/script/value_testing.h"

namespace PSL::testing {
namespace {

// A class with a data member `hp`, a method `hit` that lowers this
// instance's hp, and a destructor that counts its runs in a global.
variable makeClass() {
    // The class's own code acts as its constructor. Running it declares `made` as 1 on the
    // instance, which is how the tests see that it ran.
    variable prototype = assemble("POP; PUSH_INT 1; DECLARATION made");
    setMember(prototype, "hp", variable(10));
    // The call's argument goes into `n`, then `hp` is looked up by name and lowered in place: with
    // hp 10 and argument 3 it becomes 7.
    setMember(prototype, "hit", assemble("PUSH_NULL; LOCAL n; ARGUMENT; POP; VARIABLE hp; VARIABLE n; SSUB"));
    // `destroyed` is found among the globals, so a test has to set it to 0 before an instance
    // goes.
    setMember(prototype, "destructor", assemble("POP; VARIABLE destroyed; PINC"));
    return prototype;
}

variable instanceOf(const variable& prototype) {
    // The machine lives only for this call; the instance is handed out through `instance` and
    // outlasts it.
    PSLVM machine;
    variable instance;
    prototype.value()->invokeNoArg(instance, machine, prototype.cell());
    return instance;
}

TEST(Instances, OwnDataAndMethodsBoundToThem) {
    setMember(globalObject(), "destroyed", variable(0));
    variable prototype = makeClass();
    {
        variable first = instanceOf(prototype);
        variable second = instanceOf(prototype);
        EXPECT_EQ(text(first["made"]), "1");
        EXPECT_EQ(first["hit"].type(), TypeCode::Method);
        EXPECT_EQ(text(first["hit"]), "[Method]");
        callFunction(first["hit"], variable(3));
        EXPECT_EQ(text(first["hp"]), "7");
        EXPECT_EQ(text(second["hp"]), "10");
        // The hit on `first` reached neither the other instance nor the class, so each instance
        // has its own copy of `hp`.
        EXPECT_EQ(text(prototype["hp"]), "10");
        // Element 1 of a method is the cell of the object it is bound to.
        EXPECT_EQ(second["hit"].value()->element(1), second.cell());
    }
    // Both instances went at the end of the block, one run each. The prototype is still held here
    // and is not counted.
    EXPECT_EQ(text(globalObject()["destroyed"]), "2");
    // The global object outlives the test, so the counter is taken out again.
    globalObject().value()->eraseMember(variable::string("destroyed"));
}

TEST(Instances, InstanceInstructionRunsTheConstructor) {
    variable prototype = makeClass();
    setMember(globalObject(), "destroyed", variable(0));
    setMember(globalObject(), "Unit", prototype);
    // The instance is held only by the local `u`, so it goes with the call, while the value of
    // `made` survives as the result.
    variable made = callFunction(assemble("POP; VARIABLE Unit; INSTANCE; DECLARATION u; POP; VARIABLE u; MEMBER made"));
    EXPECT_EQ(text(made), "1");
    EXPECT_EQ(text(globalObject()["destroyed"]), "1");
    globalObject().value()->eraseMember(variable::string("Unit"));
    globalObject().value()->eraseMember(variable::string("destroyed"));
}

TEST(Instances, MethodCopiedOutOfItsObjectRunsUnboundOnceItIsGone) {
    setMember(globalObject(), "destroyed", variable(0));
    variable method;
    {
        variable instance = instanceOf(makeClass());
        // The clone keeps the binding to the instance but does not keep the instance alive.
        method = instance["hit"].clone();
        EXPECT_EQ(method.value()->element(1), instance.cell());
    }
    // The binding reads as null once the object is gone, instead of pointing at a dead cell.
    EXPECT_EQ(method.value()->element(1), nullptr);
    ::testing::internal::CaptureStdout();
    callFunction(method, variable(1));
    // Without a bound object `hp` is found nowhere, so the run prints a warning.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), " : runtime warning : undeclared identidier hp\n");
    globalObject().value()->eraseMember(variable::string("destroyed"));
}

TEST(Functions, TextForms) {
    EXPECT_EQ(text(variable()), "[null]");
    EXPECT_EQ(text(assemble("POP")), "[function]");
    variable data = assemble("POP");
    setMember(data, "x", variable(1));
    // One data member is enough to change the text form, although the code is still there.
    EXPECT_EQ(text(data), "[Object]");
    EXPECT_EQ(assemble("POP; POP").value()->codeLength(), 2);
}

TEST(Functions, ConcatenationRunsBothCodesAndLeavesTheLeftAlone) {
    variable first = assemble("PUSH_NULL; LOCAL n; ARGUMENT; POP; VARIABLE n; PUSH_INT 10; MUL; RETURN");
    variable second = assemble("PUSH_INT 1; ADD");  // adds to what the first leaves
    setMember(first, "a", variable(1));
    setMember(second, "b", variable(2));
    variable both = first + second;
    // 4 * 10 leaves 40 and the second code adds 1, so the RETURN closing the first code must not
    // end the joined one.
    EXPECT_EQ(text(callFunction(both, variable(4))), "41");
    EXPECT_EQ(text(both["a"]), "1");
    EXPECT_EQ(text(both["b"]), "2");
    EXPECT_EQ(text(callFunction(first, variable(4))), "40");
    EXPECT_FALSE(first.value()->hasMember(variable::string("b")));
}

TEST(Functions, AssignmentMergesOrReplacesCode) {
    variable empty;
    variable function = assemble("POP; PUSH_INT 3");
    empty = function.clone();
    // The target already holds this code; assigning it again must replace it, not append a second
    // copy.
    substituteInto(empty.cell(), function.cell());
    EXPECT_EQ(empty.value()->getCode(), function.value()->getCode());

    // A data object keeps its members and takes the function's code.
    variable data;
    setMember(data, "kept", variable(1));
    substituteInto(data.cell(), function.cell());
    EXPECT_EQ(text(data["kept"]), "1");
    EXPECT_EQ(text(callFunction(data)), "3");
}

TEST(Functions, CallingWithoutCodeCastsAndMethodsWithoutCodeKeepTheArgument) {
    PSLVM machine;
    variable method = variable::adopted(newCell(new variable::Variable::vMethod(variable().cell(), nullptr)));
    machine.push(variable(5));
    method.value()->call(machine, method.cell());
    // With no code to run, the pushed argument stays on the stack as the result.
    EXPECT_EQ(text(machine.pop()), "5");
}

}  // namespace
}  // namespace PSL::testing
