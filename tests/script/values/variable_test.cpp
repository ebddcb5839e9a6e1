// The value handle: constructors, sharing, assignment and access by name,
// position and slice.

#include <gtest/gtest.h>

#include "script/values/object.h"
#include "script/values/pointer.h"
#include "script/values/string_value.h"
#include "script/values/tuple.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::element;
using testing::text;
using testing::tuple;

// Checks the script's value handle from the outside. A handle refers to a reference-counted cell,
// and the cell holds the value. The tests compare cell() and refcount to tell sharing from
// copying, and text() and type() to see what a cell holds. The first ones cover construction,
// sharing and assignment. The later ones cover indexing, where the kind of the index decides
// between a position, a slice and a member name, and where reading can itself change the
// container. Each test builds its own values, so none depends on another having run.
TEST(Variable, ConstructorsMakeTheirKinds) {
    int native = 0;
    // The argument's C++ type alone picks the kind: a bool becomes an Int, and 255u a Hex printed
    // as FF. The casts on the null pointers matter for the same reason, since a null const char*
    // gives a String and a null void* a CPointer.
    struct {
        variable value;
        TypeCode type;
        const char* text;
    } const cases[] = {
        {variable(), TypeCode::Object, "[null]"},
        {variable(true), TypeCode::Int, "1"},
        {variable(false), TypeCode::Int, "0"},
        {variable(-3), TypeCode::Int, "-3"},
        {variable(255u), TypeCode::Hex, "FF"},
        {variable(0.5), TypeCode::Float, "0.500000"},
        {variable("text"), TypeCode::String, "text"},
        {variable(""), TypeCode::String, "<absent>"},
        {variable(static_cast<const char*>(nullptr)), TypeCode::String, "<absent>"},
        {variable(variable::string("shared")), TypeCode::String, "shared"},
        {variable(static_cast<void*>(&native)), TypeCode::CPointer, "[cpointer]"},
        {variable(static_cast<void*>(nullptr)), TypeCode::CPointer, "NULL"},
        {variable(variable(1), variable(2)), TypeCode::Tuple, "[tuple]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.type(), c.type) << c.text;
        EXPECT_EQ(text(c.value), c.text);
    }
}

// Codes 9, 12 and 99 have no default value of their own here and fall back to an empty Object.
// typeName() is separate from that: it still has a name for 9, and gives null for 16.
TEST(Variable, TypeCodeConstructorGivesDefaults) {
    struct {
        int code;
        TypeCode type;
        const char* text;
    } const cases[] = {
        {0, TypeCode::Nil, "<absent>"},
        {1, TypeCode::Int, "0"},
        {2, TypeCode::Hex, "0"},
        {3, TypeCode::Float, "0.000000"},
        {4, TypeCode::String, "<absent>"},
        {5, TypeCode::Pointer, "[nullptr]"},
        {6, TypeCode::Tuple, "[tuple]"},
        {7, TypeCode::Object, "[null]"},
        {9, TypeCode::Object, "[null]"},
        {12, TypeCode::Object, "[null]"},
        {15, TypeCode::Thread, "[Thread]"},
        {99, TypeCode::Object, "[null]"},
    };
    for (const auto& c : cases) {
        variable value{TypeCode(c.code)};
        EXPECT_EQ(value.type(), c.type) << c.code;
        EXPECT_EQ(text(value), c.text) << c.code;
    }
    variable tupleValue(TypeCode::Tuple);
    // A default tuple has room for two elements before it holds any.
    EXPECT_EQ(static_cast<variable::Variable::vRArray*>(tupleValue.value())->elements.capacity, 2u);
    EXPECT_STREQ(typeName(15), "thread");
    EXPECT_STREQ(typeName(9), "bind function");
    EXPECT_EQ(typeName(16), nullptr);
}

TEST(Variable, TwoHandleTupleSharesItsElements) {
    variable a(1), b(2);
    variable pair(a, b);
    EXPECT_EQ(pair.value()->length(), 2);
    // Equal cells, not just equal values: the tuple refers to the very cells a and b use.
    EXPECT_EQ(pair.value()->element(0), a.cell());
    EXPECT_EQ(pair.value()->element(1), b.cell());
}

TEST(Variable, HandlesShareTheirCell) {
    variable x(1.5);
    variable y = x;
    EXPECT_EQ(x.cell(), y.cell());
    EXPECT_EQ(x.cell()->refcount, 2u);
    // Substituting an int into a float keeps the float; both handles see it.
    y = 4;
    EXPECT_EQ(x.type(), TypeCode::Float);
    EXPECT_EQ(text(x), "4.000000");

    // The target's kind decides the conversion: the text is read as a number because the cell
    // holds a float. Below, the String cell turns the int 12 into text instead.
    y = "9";
    EXPECT_EQ(text(x), "9.000000");

    variable word("a");
    word = 12;
    EXPECT_EQ(word.type(), TypeCode::String);
    EXPECT_EQ(text(word), "12");
}

TEST(Variable, AssigningAHandleItsOwnCellIsSafe) {
    variable x("keep");
    // With a single reference, an assignment that released the old cell before taking the new one
    // would destroy the value it is about to store.
    ASSERT_EQ(x.cell()->refcount, 1u);
    variable& same = x;  // through a reference: the compiler would flag a plain x = x
    x = same;
    EXPECT_EQ(text(x), "keep");
    EXPECT_EQ(x.cell()->refcount, 1u);

    // A cell kept alive only by the old value: the element of a tuple.
    variable holder = tuple({variable("inner"), variable(2)});
    variable inner = element(holder, 0);
    holder = inner;  // releases the tuple, which held the other reference
    EXPECT_EQ(text(holder), "inner");
    // Assigning a handle re-points it instead of writing into its old cell, so holder and inner
    // now share one cell. The tuple's reference is gone.
    EXPECT_EQ(holder.cell()->refcount, 2u);
}

TEST(Variable, CloneIsDeepPointerIsShared) {
    variable object;
    // The name does not exist yet: indexing inserts the member, and the assignment then gives it
    // its value.
    object["member"] = 3;
    variable copy = object.clone();
    copy["member"] = 4;
    EXPECT_EQ(text(object["member"]), "3");
    EXPECT_EQ(text(copy["member"]), "4");

    variable x(5);
    variable p = x.pointer();
    EXPECT_EQ(p.type(), TypeCode::Pointer);
    EXPECT_EQ(p.value()->target(), x.cell());
    // The second reference is the pointer's own, so a pointer keeps its target alive.
    EXPECT_EQ(x.cell()->refcount, 2u);
}

TEST(Index, PositionsCountFromTheEnd) {
    variable t = tuple({variable("a"), variable("b"), variable("c")});
    EXPECT_EQ(text(t[variable(-1)]), "c");
    // A negative position has the length added, and what is still below zero becomes 0: with three
    // elements -1 gives 2, while -5 gives -2 and so "a".
    EXPECT_EQ(text(t[variable(-5)]), "a");
    EXPECT_EQ(text(t[variable(1)]), "b");
    EXPECT_EQ(text(t[-1]), "c");
}

// The index tuple is (start, count). A negative count walks backwards from start, which is
// included: (2, -2) takes c, then b. The start follows the rule for positions, so with four
// elements -1 is 3 and -9 becomes 0.
TEST(Index, TupleIndexSelectsASlice) {
    variable t = tuple({variable("a"), variable("b"), variable("c"), variable("d")});
    struct {
        int start, count;
        const char* expected;
    } const cases[] = {
        {1, 2, "bc"}, {2, -2, "cb"}, {0, 0, ""}, {-1, 1, "d"}, {-9, 2, "ab"}, {3, -4, "dcba"},
    };
    for (const auto& c : cases) {
        variable slice = t[tuple({variable(c.start), variable(c.count)})];
        ASSERT_EQ(slice.type(), TypeCode::Tuple);
        std::string joined;
        auto* elements = &static_cast<variable::Variable::vRArray*>(slice.value())->elements;
        for (unsigned i = 0; i < elements->length; ++i) joined += text((*elements)[i]);
        EXPECT_EQ(joined, c.expected) << c.start << "," << c.count;
    }
    // Elements are shared, not copied.
    variable bc = t[tuple({variable(1), variable(2)})];
    EXPECT_EQ(bc.value()->element(0), t.value()->element(1));
}

TEST(Index, StringsAndFloatsNameMembers) {
    variable object;
    object["1.000000"] = 7;
    // A float index is not a position: 1.0 is turned into its text, "1.000000", and looked up as a
    // member name.
    EXPECT_EQ(text(object[variable(1.0)]), "7");
    EXPECT_EQ(text(object[variable("1.000000")]), "7");

    // A missing member is inserted holding an empty object.
    variable missing = object[variable("fresh")];
    EXPECT_EQ(missing.type(), TypeCode::Object);
    EXPECT_TRUE(object.value()->hasMember(variable::string("fresh")));

    // Values without members answer with their own cell.
    variable number(3);
    EXPECT_EQ(number[variable("x")].cell(), number.cell());
    EXPECT_EQ(number["x"].cell(), number.cell());
    EXPECT_EQ(number[variable(0)].cell(), number.cell());
}

TEST(Index, PointersAreFollowed) {
    variable t = tuple({variable("a"), variable("b")});
    variable position(1);
    variable p = position.pointer();
    variable pp = p.pointer();
    // Both levels are followed, from pp to p to position, and the int 1 found there is the index.
    EXPECT_EQ(text(t[pp]), "b");

    // A null pointer ends the chase; it counts as position 0.
    variable nowhere(TypeCode::Pointer);
    EXPECT_EQ(text(t[nowhere]), "a");

    // A pointer is never made to refer to its own cell (the retarget is
    // refused with a warning): it stays null, position 0.
    variable loop(TypeCode::Pointer);
    ::testing::internal::CaptureStdout();
    // The temporary pointer refers to loop's cell, so accepting it would make loop its own target.
    substituteInto(loop.cell(), loop.pointer().cell());
    ::testing::internal::GetCapturedStdout();
    // Stops the test here on failure, because following a pointer to itself in the next line might
    // never end.
    ASSERT_EQ(loop.value()->target(), nullptr);
    EXPECT_EQ(text(t[loop]), "a");
}

TEST(Index, HugePositionsAreRefused) {
    variable object;
    // The temporary handle is gone after this statement, so the object's own reference is what
    // keeps the cell alive.
    object.value()->push(variable(1).cell());
    variable huge = object[variable(2000000000)];
    // A refused position answers with the object's own cell and adds nothing, unlike the small
    // overrun in the next test, which extends the object.
    EXPECT_EQ(huge.cell(), object.cell());
    EXPECT_EQ(object.value()->length(), 1);

    variable t = tuple({variable(1), variable(2)});
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    // Adding the length 2 leaves it negative, so it becomes position 0.
    EXPECT_EQ(t[variable(-2147483647 - 1)].cell(), t.value()->element(0));
    // A count this large gives an empty slice, not the two elements that exist.
    variable slice = t[tuple({variable(0), variable(2000000000)})];
    EXPECT_EQ(slice.value()->length(), 0);
    // This count has no positive counterpart in an int, so code that walks backwards must not
    // simply negate it.
    variable backwards = t[tuple({variable(0), variable(-2147483647 - 1)})];
    EXPECT_EQ(backwards.value()->length(), 0);
}

TEST(Index, ReadingPastTheEndExtendsContainers) {
    variable object;
    object.value()->push(variable(1).cell());
    object.value()->push(variable(2).cell());
    variable sixth = object[variable(5)];
    // Reading position 5 of two elements fills positions 2 to 5, so the length becomes 6. A read
    // is therefore not free of side effects.
    EXPECT_EQ(object.value()->length(), 6);
    EXPECT_EQ(sixth.type(), TypeCode::Object);

    variable empty(TypeCode::Tuple);
    // The same growth happens when element() is called on the value directly, without the handle's
    // index operator. It returns a bare cell, which shared() wraps in a handle.
    variable fourth = variable::shared(empty.value()->element(3));
    EXPECT_EQ(empty.value()->length(), 4);
    EXPECT_EQ(fourth.type(), TypeCode::Object);
}

}  // namespace
}  // namespace PSL
