// The data side of objects: text forms, elements, members, copies, merging
// and comparison.

#include <gtest/gtest.h>

#include <vector>

#include "script/values/object.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::element;
using testing::text;
using testing::tuple;

variable list(std::initializer_list<int> numbers) {
    variable object;
    for (int n : numbers) object.value()->push(variable(n).cell());
    return object;
}

TEST(Object, TextForms) {
    variable empty;
    EXPECT_EQ(text(empty), "[null]");
    EXPECT_FALSE(empty.value()->toBool());
    variable record;
    record["name"] = "x";
    EXPECT_EQ(text(record), "[Object]");
    EXPECT_TRUE(record.value()->toBool());
    EXPECT_EQ(record.value()->memberCount(), 1);
    EXPECT_EQ(list({1, 2, 3}).value()->toInt(), 3);
}

// Empty objects that go may be kept for the next new ones; whatever state
// an object gathered before it was emptied, a new empty object never shows
// any of it.
TEST(Object, NewEmptyObjectsAreAlwaysAsNew) {
    using vObject = variable::Variable::vObject;
    auto used = [](int kind) {
        variable object;
        auto* value = static_cast<vObject*>(object.value());
        switch (kind) {
        case 0:  // a member added and erased: the table kept its slot block
            object["gone"] = 1;
            value->eraseMember(variable::string("gone"));
            break;
        case 1:  // elements once pushed and taken away again: capacity kept
            value->elements.reserve(4);
            break;
        case 2:  // something held a weak binding to it
            value->bindingLife();
            break;
        default:  // never used
            break;
        }
        return object;
    };
    for (int round = 0; round < 3; ++round) {
        for (int kind = 0; kind < 4; ++kind) used(kind);  // each goes here
        std::vector<variable> made;                       // all held at once: every kept one is handed out
        for (int i = 0; i < 8; ++i) {
            made.push_back(variable::adopted(newEmptyObjectCell()));
            const variable& fresh = made.back();
            auto* value = static_cast<vObject*>(fresh.value());
            EXPECT_EQ(value->members.entries(), 0u);
            EXPECT_TRUE(value->members.blockless());
            EXPECT_EQ(value->elements.capacity, 0u);
            EXPECT_EQ(value->code, nullptr);
            EXPECT_EQ(value->life, nullptr);
            EXPECT_EQ(text(fresh), "[null]");
        }
    }
}

TEST(Object, PushAppendsACopy) {
    variable object;
    variable value(1);
    object.value()->push(value.cell());
    value = 2;
    EXPECT_EQ(text(element(object, 0)), "1");
}

TEST(Object, KeysFollowTheTableOrder) {
    variable object;
    for (const char* name : {"ac", "bc", "dc", "ec"}) object[name] = 1;
    variable names = variable::adopted(object.value()->keys());
    std::string joined;
    for (int i = 0; i < names.value()->length(); ++i) joined += text(element(names, unsigned(i))) + " ";
    EXPECT_EQ(joined, "ac dc ec bc ");
}

TEST(Object, AssignmentMergesData) {
    // x = 5 on an array stores into element 0.
    variable numbers = list({1, 2});
    substituteInto(numbers.cell(), variable(5).cell());
    EXPECT_EQ(numbers.type(), TypeCode::Object);
    EXPECT_EQ(text(element(numbers, 0)), "5");
    EXPECT_EQ(text(element(numbers, 1)), "2");

    // Two data objects: elements and members overwritten in place, members the
    // right lacks kept; element kinds stay (= converts).
    variable left = list({1, 2});
    left["keep"] = 1;
    left["both"] = 1;
    variable right = list({7, 8, 9});
    right["both"] = 2;
    right["new"] = 3;
    variable sharer = variable::shared(left.value()->element(0));
    substituteInto(left.cell(), right.cell());
    EXPECT_EQ(left.value()->length(), 3);
    EXPECT_EQ(text(sharer), "7");
    EXPECT_EQ(text(left["keep"]), "1");
    EXPECT_EQ(text(left["both"]), "2");
    EXPECT_EQ(text(left["new"]), "3");
    EXPECT_NE(left["new"].cell(), right["new"].cell());

    // The empty object is replaced by a copy.
    variable empty;
    substituteInto(empty.cell(), variable(2.5).cell());
    EXPECT_EQ(empty.type(), TypeCode::Float);
}

TEST(Object, DeepAssignReplacesUnlessBothAreContainers) {
    variable numbers = list({1, 2});
    assignInto(numbers.cell(), variable("x").cell());
    EXPECT_EQ(numbers.type(), TypeCode::String);

    variable target = list({1, 2});
    assignInto(target.cell(), tuple({variable("a"), variable(2.5)}).cell());
    EXPECT_EQ(target.type(), TypeCode::Object);
    EXPECT_EQ(element(target, 0).type(), TypeCode::String);
    EXPECT_EQ(element(target, 1).type(), TypeCode::Float);
}

TEST(Object, ConcatenationAppendsCopiesAndMergesMembers) {
    variable first = list({1, 2});
    first["a"] = 1;
    variable second = list({3});
    second["b"] = 2;
    variable joined = first + second;
    EXPECT_EQ(joined.value()->length(), 3);
    EXPECT_EQ(text(element(joined, 2)), "3");
    EXPECT_NE(joined.value()->element(2), second.value()->element(0));
    EXPECT_TRUE(joined.value()->hasMember(variable::string("a")));
    EXPECT_TRUE(joined.value()->hasMember(variable::string("b")));
    EXPECT_EQ(first.value()->length(), 2);
    EXPECT_FALSE(first.value()->hasMember(variable::string("b")));

    variable withNumber = first + variable(9);
    EXPECT_EQ(text(element(withNumber, 2)), "9");
}

TEST(Object, EqualityComparesElementsAndMembers) {
    variable a = list({1, 2});
    a["m"] = "x";
    variable b = list({1, 2});
    b["m"] = "x";
    EXPECT_TRUE(a.value()->equal(b.cell()));
    EXPECT_FALSE(a.value()->notEqual(b.cell()));
    EXPECT_FALSE(a.value()->less(b.cell()));

    b["m"] = "y";
    EXPECT_FALSE(a.value()->equal(b.cell()));

    variable c = list({1, 2});
    c["other"] = "x";
    EXPECT_FALSE(a.value()->equal(c.cell()));
    EXPECT_FALSE(a.value()->hasMember(variable::string("other")));  // the comparison adds nothing

    EXPECT_FALSE(list({1, 2}).value()->equal(list({1, 2, 3}).cell()));
    EXPECT_TRUE(variable().value()->equal(variable().cell()));
}

TEST(Object, MembersByName) {
    variable object;
    variable value(4);
    EXPECT_TRUE(object.value()->setMember(variable::string("v"), value.cell()));
    EXPECT_EQ(object.value()->findMember(variable::string("v")), value.cell());
    EXPECT_FALSE(object.value()->setMember(variable::string("v"), variable(5).cell()));
    EXPECT_EQ(object.value()->findMember(variable::string("missing")), nullptr);
    EXPECT_FALSE(object.value()->hasMember(variable::string("missing")));
    object.value()->eraseMember(variable::string("v"));
    EXPECT_EQ(object.value()->memberCount(), 0);
    EXPECT_EQ(value.cell()->refcount, 1u);
}

// A structure that holds itself is a cycle the counts cannot free; it must
// at least be safe to build and to break.
TEST(Object, SelfReferenceCanBeBroken) {
    variable object;
    object.value()->setMember(variable::string("self"), object.cell());
    EXPECT_EQ(object.cell()->refcount, 2u);
    object.value()->eraseMember(variable::string("self"));
    EXPECT_EQ(object.cell()->refcount, 1u);
}

}  // namespace
}  // namespace PSL
