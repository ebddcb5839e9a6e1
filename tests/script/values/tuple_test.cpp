// Tuples: destructuring, forwarding of one-element tuples, and the copy a
// tuple becomes when it is stored.

#include <gtest/gtest.h>

#include "script/values/object.h"
#include "script/values/tuple.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::element;
using testing::text;
using testing::tuple;

// The tuples hold the cells of a and b themselves, so both sides name the same two variables.
// Without a copy of the right side, storing 2 into a would make the second store read that 2 back,
// and both would end as 2.
TEST(Tuple, DestructuringCopiesTheRightSideFirst) {
    variable a(1), b(2);
    variable left = tuple({a, b});
    substituteInto(left.cell(), tuple({b, a}).cell());  // (a, b) = (b, a)
    EXPECT_EQ(text(a), "2");
    EXPECT_EQ(text(b), "1");
}

TEST(Tuple, DestructuringStopsAtTheShorterSide) {
    variable a(0), b(0), c(9);
    substituteInto(tuple({a, b, c}).cell(), tuple({variable(1), variable(2)}).cell());
    EXPECT_EQ(text(a), "1");
    EXPECT_EQ(text(b), "2");
    // The right side has no third element, so c is not touched.
    EXPECT_EQ(text(c), "9");

    // A single value is its own element 0.
    substituteInto(tuple({a, b}).cell(), variable(5).cell());
    EXPECT_EQ(text(a), "5");
    // The int offers no element 1, so b keeps the 2 from the step before.
    EXPECT_EQ(text(b), "2");

    // An object gives its first elements.
    variable object;
    object.value()->push(variable(7).cell());
    object.value()->push(variable(8).cell());
    // This third element has no place on the left and is ignored.
    object.value()->push(variable(9).cell());
    substituteInto(tuple({a, b}).cell(), object.cell());
    EXPECT_EQ(text(a), "7");
    EXPECT_EQ(text(b), "8");
}

TEST(Tuple, DestructuringWithAssignReplacesKinds) {
    variable a(0);
    variable b(0);
    // Through substituteInto an int keeps its kind and converts what it is given; assignInto
    // replaces each element's value, so the kinds follow the right side.
    assignInto(tuple({a, b}).cell(), tuple({variable("x"), variable(1.5)}).cell());
    EXPECT_EQ(a.type(), TypeCode::String);
    EXPECT_EQ(b.type(), TypeCode::Float);
}

TEST(Tuple, PointerElementsReferToTheRightSide) {
    variable p(TypeCode::Pointer);
    variable x(3);
    variable other(0);
    substituteInto(tuple({p, other}).cell(), tuple({x, variable(4)}).cell());
    // The null pointer must end up at x's own cell, not at a temporary copy of it, even though the
    // right side is copied before the stores.
    EXPECT_EQ(p.value()->target(), x.cell());
    EXPECT_EQ(text(other), "4");
}

TEST(Tuple, OneElementStandsForThatElement) {
    variable five(5);
    variable single = tuple({five});
    EXPECT_EQ(text(single), "5");
    EXPECT_EQ(single.value()->toInt(), 5);
    EXPECT_TRUE(single.value()->equal(variable(5).cell()));
    // The tuple shares five's cell, so adding through the tuple changes the variable: 5 + 1 = 6.
    single.value()->addAssign(variable(1).cell());
    EXPECT_EQ(text(five), "6");

    // Storing a one-element tuple stores the element: x = (7) is the int 7.
    variable x;
    substituteInto(x.cell(), tuple({variable(7)}).cell());
    EXPECT_EQ(x.type(), TypeCode::Int);
}

TEST(Tuple, LongerTuplesAreLists) {
    variable pair = tuple({variable(1), variable(2)});
    EXPECT_EQ(text(pair), "[tuple]");
    EXPECT_EQ(pair.value()->toInt(), 2);
    EXPECT_TRUE(pair.value()->toBool());
    EXPECT_FALSE(variable(TypeCode::Tuple).value()->toBool());
    // The tuple's integer value is 2, yet it is not less than 9: ordering does not fall back on
    // that value.
    EXPECT_FALSE(pair.value()->less(variable(9).cell()));
    EXPECT_EQ(pair.value()->member(variable::string("x")), nullptr);

    // The elements are different cells with equal values, so equality compares values; the lines
    // below show that the lengths must match as well.
    EXPECT_TRUE(pair.value()->equal(tuple({variable(1), variable(2)}).cell()));
    EXPECT_FALSE(pair.value()->equal(tuple({variable(1), variable(3)}).cell()));
    EXPECT_FALSE(pair.value()->equal(tuple({variable(1)}).cell()));
    EXPECT_TRUE(pair.value()->notEqual(tuple({variable(1), variable(2), variable(3)}).cell()));

    // Storing it into an empty object makes an object of copies.
    variable x;
    substituteInto(x.cell(), pair.cell());
    EXPECT_EQ(x.type(), TypeCode::Object);
    EXPECT_EQ(x.value()->length(), 2);
    // element gives the cell, so unequal pointers show that x holds its own copies and later
    // changes to the pair do not reach it.
    EXPECT_NE(x.value()->element(0), pair.value()->element(0));
    EXPECT_EQ(text(element(x, 1)), "2");
}

TEST(Tuple, CallingALongerTupleLeavesTheArgument) {
    variable pair = tuple({variable(1), variable(2)});
    PSLVM machine;
    variable argument("arg");
    machine.push(argument);
    pair.value()->call(machine, pair.cell());
    // A failed ASSERT ends the test here, so the pop below runs only when exactly one value is on
    // the stack.
    ASSERT_EQ(machine.stack.length, 1u);
    EXPECT_EQ(machine.pop().cell(), argument.cell());
}

TEST(Tuple, PushSharesAndGrows) {
    variable t(TypeCode::Tuple);
    variable value(1);
    for (int i = 0; i < 6; ++i) t.value()->push(value.cell());
    // The downcast relies on t having been created as a tuple and not having changed kind since.
    auto& elements = static_cast<variable::Variable::vRArray*>(t.value())->elements;
    EXPECT_EQ(elements.length, 6u);
    // Each growth takes twice the old capacity plus one: the third element does not fit in 2, nor
    // the sixth in 5.
    EXPECT_EQ(elements.capacity, 11u);  // 2 -> 5 -> 11
    // The count is six elements plus the variable itself, so push shares the cell and does not
    // copy it.
    EXPECT_EQ(value.cell()->refcount, 7u);
}

}  // namespace
}  // namespace PSL
