// The handle array behind tuples, objects and the machine's stack: what the
// slots beyond the length hold, and that growth keeps every count right.

#include <gtest/gtest.h>

#include "script/values/base.h"
#include "script/values/variable_array.h"

namespace PSL {
namespace {

TEST(VariableArray, GrowthKeepsTheElementsAndMakesFreshOnesOnlyWhenReached) {
    variable first(1), second(2);
    {
        VariableArray array;
        array.append(first.cell());
        array.append(second.cell());
        EXPECT_EQ(first.cell()->refcount, 2u);
        array.reserve(40);
        EXPECT_GE(array.capacity, 40u);
        EXPECT_EQ(array[0].cell(), first.cell());
        EXPECT_EQ(array[1].cell(), second.cell());
        EXPECT_EQ(first.cell()->refcount, 2u);  // moved, not shared again
        EXPECT_EQ(array[2].cell(), nullptr);

        array.extend(5);
        ASSERT_EQ(array.length, 5u);
        for (unsigned i = 2; i < 5; ++i) {
            ASSERT_NE(array[i].cell(), nullptr);
            EXPECT_EQ(array[i].type(), TypeCode::Object);
            EXPECT_EQ(array[i].cell()->refcount, 1u);
        }
        EXPECT_NE(array[2].cell(), array[3].cell());  // each its own empty object
        EXPECT_EQ(array[5].cell(), nullptr);
    }
    EXPECT_EQ(first.cell()->refcount, 1u);
    EXPECT_EQ(second.cell()->refcount, 1u);
}

// A value left in a slot beyond the length (the machine parks values there)
// is released once, whether the array grows past it, appends over it, or dies.
TEST(VariableArray, ValuesParkedBeyondTheLengthAreReleasedOnce) {
    variable parked(7);
    {
        VariableArray array(2);
        retain(parked.cell());
        array[1].exchange(parked.cell());
        array.reserve(10);
        EXPECT_EQ(parked.cell()->refcount, 1u);

        retain(parked.cell());
        array[0].exchange(parked.cell());
        array.length = 0;  // as a pop would leave it
        variable other(8);
        array.append(other.cell());
        EXPECT_EQ(parked.cell()->refcount, 1u);
        EXPECT_EQ(array[0].cell(), other.cell());

        retain(parked.cell());
        array[6].exchange(parked.cell());
    }
    EXPECT_EQ(parked.cell()->refcount, 1u);
}

}  // namespace
}  // namespace PSL
