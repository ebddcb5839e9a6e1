// Pointer values refer to another variable's cell; native pointers are
// opaque.

#include <gtest/gtest.h>

#include <string>

#include "script/values/pointer.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::text;

TEST(Pointer, AssignmentGoesThroughToTheTarget) {
    variable x(1);
    variable p(TypeCode::Pointer);
    substituteInto(p.cell(), x.pointer().cell());  // p = &x
    EXPECT_EQ(p.value()->target(), x.cell());
    EXPECT_TRUE(p.value()->equal(x.pointer().cell()));  // p == &x
    EXPECT_FALSE(p.value()->notEqual(x.pointer().cell()));

    substituteInto(p.cell(), variable(3).cell());  // p = 3 stores into x
    EXPECT_EQ(p.type(), TypeCode::Pointer);
    EXPECT_EQ(text(x), "3");
    EXPECT_EQ(text(p), "3");
    EXPECT_EQ(p.value()->toInt(), 3);

    // Through the pointer, x keeps its int kind.
    substituteInto(p.cell(), variable(4.5).cell());
    EXPECT_EQ(text(x), "4");

    assignInto(p.cell(), variable(3).cell());  // p := 3 replaces the pointer
    EXPECT_EQ(p.type(), TypeCode::Int);
    EXPECT_EQ(x.cell()->refcount, 1u);
}

TEST(Pointer, NullPointerTakesTheCellItIsGiven) {
    variable x("target");
    variable p(TypeCode::Pointer);
    EXPECT_EQ(text(p), "[nullptr]");
    EXPECT_EQ(p.value()->toInt(), 0);
    EXPECT_FALSE(p.value()->toBool());
    EXPECT_EQ(p.value()->element(0), nullptr);

    variable other(TypeCode::Pointer);
    EXPECT_TRUE(p.value()->equal(other.cell()));
    EXPECT_FALSE(p.value()->notEqual(other.cell()));
    EXPECT_FALSE(p.value()->equal(variable(0).cell()));

    substituteInto(p.cell(), x.cell());
    EXPECT_EQ(p.value()->target(), x.cell());
    EXPECT_EQ(text(p), "target");
}

TEST(Pointer, InPlaceOperatorsAndComparisonsUseTheTarget) {
    variable x(10);
    variable p = x.pointer();
    p.value()->addAssign(variable(5).cell());
    EXPECT_EQ(text(x), "15");
    EXPECT_TRUE(p.value()->greater(variable(14).cell()));
    EXPECT_FALSE(variable(TypeCode::Pointer).value()->less(variable(1).cell()));

    variable object;
    variable q = object.pointer();
    variable member = variable::shared(q.value()->member(variable::string("m")));
    EXPECT_TRUE(object.value()->hasMember(variable::string("m")));
    // A target without elements answers with its own cell.
    EXPECT_EQ(p.value()->element(0), x.cell());
}

// A reference is never retargeted onto itself, directly or through other
// references: such a retarget leaves it as it was, with a warning, and what
// is done through it afterwards ends.
TEST(Pointer, ARetargetThatWouldReferToItselfLeavesTheReference) {
    variable x(7);
    variable p(TypeCode::Pointer);
    variable q(TypeCode::Pointer);
    variable r(TypeCode::Pointer);
    substituteInto(q.cell(), p.pointer().cell());  // q = &p
    substituteInto(r.cell(), q.pointer().cell());  // r = &q
    ::testing::internal::CaptureStdout();
    substituteInto(p.cell(), p.pointer().cell());  // p = &p
    EXPECT_EQ(p.value()->target(), nullptr);
    substituteInto(p.cell(), r.pointer().cell());  // p = &r: p -> r -> q -> p
    EXPECT_EQ(p.value()->target(), nullptr);
    substituteInto(p.cell(), x.pointer().cell());  // p = &x
    substituteInto(p.cell(), q.pointer().cell());  // p = &q, while q refers to p
    EXPECT_EQ(p.value()->target(), x.cell());
    const std::string warning = "runtime warning : a reference cannot refer to itself\n";
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), warning + warning + warning);
    // Through the chain, everything reaches x.
    EXPECT_EQ(text(r), "7");
    EXPECT_EQ(r.value()->member(variable::string("m")), x.cell());
    // A retarget that closes no loop is taken.
    substituteInto(q.cell(), x.pointer().cell());
    EXPECT_EQ(q.value()->target(), x.cell());
}

// The same holds for a cell that is no reference yet: a nil or an empty
// object given a reference that leads back to it would become one that
// refers to itself (r = &r; r = t while t refers to r), and so would a
// reference given one by := (p := &p), which replaces rather than retargets.
// Every such store is x = x: the cell keeps its value, with the warning.
TEST(Pointer, AStoreThatWouldMakeACellReferToItselfLeavesTheCell) {
    struct Case {
        const char* name;
        TypeCode kind;
        bool assign;
    };
    const Case cases[] = {
        {"nil = &itself", TypeCode::Nil, false}, {"empty object = &itself", TypeCode::Object, false},
        {"nil := &itself", TypeCode::Nil, true}, {"reference := &itself", TypeCode::Pointer, true},
        {"int = &itself", TypeCode::Int, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variable r(c.kind);
        variable t(TypeCode::Pointer);
        substituteInto(t.cell(), r.pointer().cell());  // t = &r
        ::testing::internal::CaptureStdout();
        auto store = c.assign ? assignInto : substituteInto;
        store(r.cell(), r.pointer().cell());  // r = &r
        store(r.cell(), t.cell());            // r = t, while t refers to r
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "runtime warning : a reference cannot refer to itself\n"
                  "runtime warning : a reference cannot refer to itself\n");
        EXPECT_EQ(r.type(), c.kind);
        EXPECT_EQ(r.value()->target(), nullptr);
        // What goes through t reaches r and ends.
        EXPECT_EQ(t.value()->target(), r.cell());
        t.value()->member(variable::string("e"));
        EXPECT_EQ(t.value()->toInt(), 0);
    }
}

// Calling a null pointer makes a reference to the argument.
TEST(Pointer, CallingANullPointerMakesAReference) {
    variable ref(TypeCode::Pointer);
    variable x(8);
    PSLVM machine;
    machine.push(x);
    ref.value()->call(machine, ref.cell());
    variable made = machine.pop();
    EXPECT_EQ(made.type(), TypeCode::Pointer);
    EXPECT_EQ(made.value()->target(), x.cell());

    // Calling a pointer to a number casts, as calling the number does.
    machine.push(variable("12"));
    made.value()->call(machine, made.cell());
    variable cast = machine.pop();
    EXPECT_EQ(cast.type(), TypeCode::Int);
    EXPECT_EQ(text(cast), "12");
}

TEST(NativePointer, ComparesAddresses) {
    int values[2] = {};
    variable low(static_cast<void*>(&values[0]));
    variable high(static_cast<void*>(&values[1]));
    EXPECT_TRUE(low.value()->less(high.cell()));
    EXPECT_TRUE(low.value()->equal(variable(static_cast<void*>(&values[0])).cell()));
    EXPECT_EQ(low.value()->toInt(), 1);
    EXPECT_EQ(low.value()->length(), 1);
    EXPECT_EQ(variable(static_cast<void*>(nullptr)).value()->toInt(), 0);

    variable holder(static_cast<void*>(nullptr));
    substituteInto(holder.cell(), high.cell());
    EXPECT_EQ(holder.value()->toPointer(), &values[1]);
    EXPECT_EQ(holder.type(), TypeCode::CPointer);
}

// Every comparison goes by the address alone, whichever side is greater; the
// truth value is whether there is an address at all.
TEST(NativePointer, EveryComparisonGoesByAddress) {
    int values[2] = {};
    const variable low(static_cast<void*>(&values[0]));
    const variable high(static_cast<void*>(&values[1]));
    const variable lowAgain(static_cast<void*>(&values[0]));
    // ==, !=, <=, >=, <, > as one digit each.
    auto compare = [](const variable& left, const variable& right) {
        variable::Variable::vBase* value = left.value();
        Cell* cell = right.cell();
        const bool results[] = {value->equal(cell),        value->notEqual(cell), value->lessEqual(cell),
                                value->greaterEqual(cell), value->less(cell),     value->greater(cell)};
        std::string digits;
        for (bool result : results) digits += result ? '1' : '0';
        return digits;
    };
    EXPECT_EQ(compare(low, high), "011010");
    EXPECT_EQ(compare(high, low), "010101");
    EXPECT_EQ(compare(low, lowAgain), "101100");
    EXPECT_TRUE(low.value()->toBool());
    EXPECT_FALSE(variable(static_cast<void*>(nullptr)).value()->toBool());
}

}  // namespace
}  // namespace PSL
