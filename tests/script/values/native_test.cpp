// Native functions and methods as script values, and an object's
// "destructor" method.

#include <gtest/gtest.h>

#include "script/values/native.h"
#include "script/values/object.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::text;

// The handle is allocated once and never deleted, so its cell stays the same for the whole run and
// can be compared by address.
variable& keptResult() {
    static variable* kept = new variable(0);
    return *kept;
}

variable addOne(variable& argument) { return variable(argument.value()->toInt() + 1); }
// Hands out a handle to an existing cell, unlike `addOne`, which makes a new value. Only this way
// can a test tell a copy from the original.
variable returnKept(variable&) { return keptResult(); }

// A bare address that holds no reference. After a destructor run it may name a cell that is gone,
// so compare it but don't read through it.
Cell* lastSelf = nullptr;
int destructorRuns = 0;
variable rememberSelf(variable& self, variable& argument) {
    lastSelf = self.cell();
    // Returns the argument's own handle, which lets the test below check that no copy is made on
    // the way to the stack.
    return argument;
}
variable countDestructor(variable& self, variable&) {
    // The count is shared by several tests, so each of them sets it to 0 first.
    ++destructorRuns;
    lastSelf = self.cell();
    return variable();
}

TEST(NativeFunction, InstalledByAssignment) {
    variable library;
    library["addOne"] = addOne;
    variable function = library["addOne"];
    EXPECT_EQ(function.type(), TypeCode::CFunction);
    EXPECT_EQ(text(function), "[CFunction]");
    EXPECT_EQ(function.value()->toInt(), 1);

    // Only another function replaces it.
    function = 5;
    EXPECT_EQ(function.type(), TypeCode::CFunction);

    variable empty;
    // The cast makes the null a CFunction, so the assignment for functions is chosen. A null
    // function gives the number 0, not something callable.
    empty = static_cast<CFunction>(nullptr);
    EXPECT_EQ(empty.type(), TypeCode::Int);
    EXPECT_EQ(text(empty), "0");
}

TEST(NativeFunction, CallPushesACopyInvokeReturnsTheHandle) {
    variable function;
    function = returnKept;
    PSLVM machine;
    machine.push(variable(1));
    function.value()->call(machine, function.cell());
    variable pushed = machine.pop();
    // `call` leaves a copy on the stack, so a script changing the result cannot change the value
    // the function kept.
    EXPECT_NE(pushed.cell(), keptResult().cell());

    variable out;
    function.value()->invoke(out, machine, variable(1), function.cell());
    EXPECT_EQ(out.cell(), keptResult().cell());

    variable adder;
    adder = addOne;
    adder.value()->invoke(out, machine, variable(4), adder.cell());
    EXPECT_EQ(text(out), "5");
}

TEST(NativeMethod, GetsTheObjectItIsBoundTo) {
    variable object;
    variable method(rememberSelf);
    EXPECT_EQ(method.type(), TypeCode::CMethod);
    EXPECT_EQ(method.value()->toInt(), 0);
    // The object stores this very cell, so the binding made through the object is visible in
    // `method`: its number goes from 0 to 1.
    object.value()->setMember(variable::string("m"), method.cell());
    object.value()->setOwner(object.cell());
    EXPECT_EQ(method.value()->toInt(), 1);
    EXPECT_EQ(method.value()->element(1), object.cell());
    EXPECT_EQ(method.value()->element(0), nullptr);

    PSLVM machine;
    variable argument("arg");
    machine.push(argument);
    method.value()->call(machine, method.cell());
    EXPECT_EQ(lastSelf, object.cell());
    EXPECT_EQ(machine.pop().cell(), argument.cell());  // pushed as it is, no copy

    // A copied object re-binds its methods to the copy.
    variable copy = object.clone();
    variable copiedMethod = copy["m"];
    EXPECT_EQ(copiedMethod.value()->element(1), copy.cell());
}

variable* rescued = nullptr;
variable rescueSelf(variable& self, variable&) {
    // The new handle takes a reference to an object that is already going; the test owns the
    // handle and deletes it.
    rescued = new variable(self);
    return variable();
}

// A destructor that stores its own object keeps it alive: the stored handle
// must not dangle.
TEST(ObjectDestructor, AnObjectStoredByItsDestructorSurvives) {
    {
        variable object;
        object["data"] = 7;
        object.value()->setMember(destructorName(), variable(rescueSelf).cell());
        object.value()->setOwner(object.cell());
    }
    ASSERT_NE(rescued, nullptr);
    EXPECT_EQ(rescued->type(), TypeCode::Object);
    EXPECT_EQ(text((*rescued)["data"]), "7");
    // The destructor member is gone after its run, so deleting `rescued` below cannot start it a
    // second time.
    EXPECT_FALSE(rescued->value()->hasMember(destructorName()));
    // Only the stored handle is left; the references taken for the run itself have been given
    // back.
    EXPECT_EQ(rescued->cell()->refcount, 1u);
    delete rescued;
}

TEST(ObjectDestructor, RunsOnceWhenTheLastReferenceGoes) {
    destructorRuns = 0;
    Cell* objectCell;
    {
        variable object;
        object["data"] = 1;
        object.value()->setMember(destructorName(), variable(countDestructor).cell());
        object.value()->setOwner(object.cell());
        objectCell = object.cell();
        // Two handles share the object, so the end of the first one must not run the destructor.
        variable second = object;
    }
    EXPECT_EQ(destructorRuns, 1);
    EXPECT_EQ(lastSelf, objectCell);

    // Replacing the object by := runs it as well.
    destructorRuns = 0;
    variable replaced;
    replaced["data"] = 1;
    replaced.value()->setMember(destructorName(), variable(countDestructor).cell());
    replaced.value()->setOwner(replaced.cell());
    // The cell stays and only its value changes, yet the old object ends here and its destructor
    // has to run.
    assignInto(replaced.cell(), variable(3).cell());
    EXPECT_EQ(destructorRuns, 1);
    EXPECT_EQ(replaced.type(), TypeCode::Int);
}

TEST(ObjectDestructor, OtherKindsOfDestructorMemberAreIgnored) {
    destructorRuns = 0;
    {
        variable object;
        // The name alone is not enough: a number under it cannot be called, and the object goes
        // without a run.
        object["destructor"] = 5;
    }
    EXPECT_EQ(destructorRuns, 0);
}

}  // namespace
}  // namespace PSL
