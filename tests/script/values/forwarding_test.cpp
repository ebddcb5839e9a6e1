// What references and tuples do with the operations they pass on. A
// reference passes them to the value it refers to, a tuple of one element to
// that element; a null reference, an empty tuple and a tuple of two answer
// as a value that has none of them would. Each row runs one operation on a
// fresh value, first on the value itself and then through each holder, and
// reads what came of it: the answer, or the change to the value.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "script/assembler.h"
#include "script/bind.h"
#include "script/code.h"
#include "script/ops/opcode.h"
#include "script/values/object.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL::forwarding {
namespace {

using testing::listing;
using testing::text;
using testing::tuple;

// The ways a value is reached, in the order of the table's columns.
enum Holder { Itself, Reference, NullReference, Single, Pair, EmptyTuple, holderCount };
const char* const holderNames[holderCount] = {
    "the value itself",    "a reference to it",        "a null reference",
    "a tuple of it alone", "a tuple of it and an int", "an empty tuple",
};

// A tuple of two holds the value first, so that an operation it wrongly
// passes to its first element shows.
variable holding(Holder holder, const variable& value) {
    switch (holder) {
    case Itself:
        return value;
    case Reference:
        return value.pointer();
    case NullReference:
        return variable(TypeCode::Pointer);
    case Single:
        return tuple({value});
    case Pair:
        return tuple({value, variable(0)});
    default:
        return variable(TypeCode::Tuple);
    }
}

// A result as the table reads it: the value's own cell, an object by its
// element count and its member v, anything else by its type and text.
std::string describe(const variable& result, const variable& value) {
    if (result.cell() == value.cell()) return "the value's own cell";
    if (result.type() == TypeCode::Object) {
        std::string out = "object of " + std::to_string(result.value()->length());
        if (Cell* v = result.value()->findMember(variable::string("v"))) out += " v=" + text(variable::shared(v));
        return out;
    }
    return std::string(typeName(int(result.type()))) + " " + text(result);
}

int marker = 0;  // the native pointer the pointer rows look for

std::string pointerSeen(const variable& holder, const variable&) {
    void* seen = holder.value()->toPointer();
    return seen == &marker ? "the marker" : seen ? "another pointer" : "null";
}

// An instruction that lists as POP and counts the times it is dropped.
class Traced final : public ops::Plain {
public:
    ~Traced() override { ++dropped; }
    ExecResult Exec(PSLVM&) override { return ExecResult::Next; }
    OpCode* Clone() override { return new Traced; }
    OpKind Kind() override { return OpKind::Other; }
    int Byte() const override { return variable::Variable::POP::opcodeByte; }
    static inline int dropped = 0;
};

variable plusOneNative(variable& argument) { return variable(argument.value()->toInt() + 1); }
variable echoNative(variable&, variable& argument) { return argument; }

// ---------------------------------------------------------------- values

variable five() { return variable(5); }
variable nativePointer() { return variable(static_cast<void*>(&marker)); }
variable markerAt(int position) {
    variable object;
    for (int i = 0; i < 2; ++i)
        object.value()->push(i == position ? variable(static_cast<void*>(&marker)).cell() : variable(1).cell());
    return object;
}
variable emptyObject() { return variable(); }
variable record() {
    variable object;
    object["m"] = 1;
    object["n"] = 2;
    return object;
}
variable prototype() {
    variable object;
    object["v"] = 7;
    return object;
}
variable addsOne() { return testing::assemble("PUSH_INT 1; ADD"); }
variable twoPushes() { return testing::assemble("PUSH_INT 1; PUSH_INT 2"); }
variable nativeFunction() {
    variable function;
    function = plusOneNative;
    return function;
}
variable nativeMethod() { return variable(echoNative); }
variable nativeBinding() { return variable::adopted(newCell(new BindNativeValue(nullptr, variable()))); }

// ---------------------------------------------------------------- operations

std::string truth(const variable& holder, const variable&) { return holder.value()->toBool() ? "true" : "false"; }
std::string length(const variable& holder, const variable&) { return std::to_string(holder.value()->length()); }
std::string invokedWithFour(const variable& holder, const variable& value) {
    PSLVM machine;
    variable out;
    holder.value()->invoke(out, machine, variable(4), holder.cell());
    return describe(out, value);
}

struct Row {
    const char* operation;
    variable (*value)();
    std::string (*act)(const variable& holder, const variable& value);
    std::array<const char*, holderCount> expected;  // one per holder, in column order
};

// Columns: itself, reference, null reference, tuple of one, tuple of two, empty tuple.
const Row rows[] = {
    {"negate an int",
     five,
     [](const variable& holder, const variable& value) {
         holder.value()->negate();
         return text(value);
     },
     // A tuple negates nothing, even one of a single element.
     {"-5", "-5", "5", "5", "5", "5"}},

    {"toPointer of a native pointer",
     nativePointer,
     pointerSeen,
     {"the marker", "the marker", "null", "the marker", "null", "null"}},
    {"toPointer of an object holding the pointer first",
     [] { return markerAt(0); },
     pointerSeen,
     {"the marker", "the marker", "null", "the marker", "null", "null"}},
    {"toPointer of an object holding the pointer second",
     [] { return markerAt(1); },
     pointerSeen,
     {"null", "null", "null", "null", "null", "null"}},
    {"toPointer of an empty object", emptyObject, pointerSeen, {"null", "null", "null", "null", "null", "null"}},

    {"hasMember of a member it has",
     record,
     [](const variable& holder, const variable&) -> std::string {
         return holder.value()->hasMember(variable::string("m")) ? "true" : "false";
     },
     {"true", "true", "false", "true", "false", "false"}},
    {"setMember",
     emptyObject,
     [](const variable& holder, const variable& value) {
         bool added = holder.value()->setMember(variable::string("m"), variable(9).cell());
         Cell* stored = value.value()->findMember(variable::string("m"));
         return std::string(added ? "added" : "refused") + ", " +
                (stored ? "m=" + text(variable::shared(stored)) : std::string("value unchanged"));
     },
     {"added, m=9", "added, m=9", "refused, value unchanged", "added, m=9", "refused, value unchanged",
      "refused, value unchanged"}},
    {"eraseMember",
     record,
     [](const variable& holder, const variable& value) {
         holder.value()->eraseMember(variable::string("m"));
         return std::string(value.value()->hasMember(variable::string("m")) ? "m kept" : "m erased") + ", " +
                std::to_string(value.value()->memberCount()) + " left";
     },
     {"m erased, 1 left", "m erased, 1 left", "m kept, 2 left", "m erased, 1 left", "m kept, 2 left",
      "m kept, 2 left"}},

    {"instantiate",
     prototype,
     [](const variable& holder, const variable& value) {
         PSLVM machine;
         holder.value()->instantiate(machine, holder.cell());
         return machine.stack.length == 0 ? std::string("nothing pushed") : describe(machine.pop(), value);
     },
     // A null reference pushes a copy of itself.
     {"object of 0 v=7", "object of 0 v=7", "pointer [nullptr]", "object of 0 v=7", "nothing pushed",
      "nothing pushed"}},
    {"invoke a function with 4",
     addsOne,
     invokedWithFour,
     {"int 5", "int 5", "nil <absent>", "int 5", "nil <absent>", "nil <absent>"}},
    {"invoke a native function with 4",
     nativeFunction,
     invokedWithFour,
     {"int 5", "int 5", "nil <absent>", "int 5", "nil <absent>", "nil <absent>"}},
    {"invokeNoArg",
     prototype,
     [](const variable& holder, const variable& value) {
         PSLVM machine;
         variable out;
         holder.value()->invokeNoArg(out, machine, holder.cell());
         return describe(out, value);
     },
     // Without a value to make an instance of, the holder's own copy: a null
     // reference, or the object a longer tuple becomes.
     {"object of 0 v=7", "object of 0 v=7", "pointer [nullptr]", "object of 0 v=7", "object of 2", "object of 0"}},

    {"codeLength",
     twoPushes,
     [](const variable& holder, const variable&) { return std::to_string(holder.value()->codeLength()); },
     {"2", "2", "0", "2", "0", "0"}},
    {"addOpCode",
     twoPushes,
     [](const variable& holder, const variable& value) {
         Traced::dropped = 0;
         holder.value()->addOpCode(new Traced);
         return listing(value) + (Traced::dropped == 1 ? " (dropped)" : "");
     },
     {"PUSH_INT 1; PUSH_INT 2; POP", "PUSH_INT 1; PUSH_INT 2; POP", "PUSH_INT 1; PUSH_INT 2 (dropped)",
      "PUSH_INT 1; PUSH_INT 2; POP", "PUSH_INT 1; PUSH_INT 2 (dropped)", "PUSH_INT 1; PUSH_INT 2 (dropped)"}},
    {"addLabel",
     twoPushes,
     [](const variable& holder, const variable& value) {
         holder.value()->addLabel(variable::string("here"));
         return listing(value);
     },
     {"PUSH_INT 1; PUSH_INT 2; here:", "PUSH_INT 1; PUSH_INT 2; here:", "PUSH_INT 1; PUSH_INT 2",
      "PUSH_INT 1; PUSH_INT 2; here:", "PUSH_INT 1; PUSH_INT 2", "PUSH_INT 1; PUSH_INT 2"}},
    {"writeCode",
     twoPushes,
     [](const variable& holder, const variable& value) {
         CodeBuffer own;
         CodeBuffer written;
         value.value()->writeCode(variable::string("f"), own);
         holder.value()->writeCode(variable::string("f"), written);
         if (written.length == 0) return std::string("nothing written");
         bool same = written.length == own.length && std::equal(own.data, own.data + own.length, written.data);
         return std::string(same ? "the value's form" : "another form");
     },
     {"the value's form", "the value's form", "nothing written", "the value's form", "nothing written",
      "nothing written"}},

    // A reference is true when it refers to anything, a longer tuple when it
    // has elements, and the length of a longer tuple is its element count.
    {"toBool of a native function", nativeFunction, truth, {"true", "true", "false", "true", "true", "false"}},
    {"length of a native function", nativeFunction, length, {"1", "1", "0", "1", "2", "0"}},
    {"toBool of a native method", nativeMethod, truth, {"true", "true", "false", "true", "true", "false"}},
    {"length of a native method", nativeMethod, length, {"1", "1", "0", "1", "2", "0"}},
    {"toBool of a native binding", nativeBinding, truth, {"true", "true", "false", "true", "true", "false"}},
    {"length of a native binding", nativeBinding, length, {"1", "1", "0", "1", "2", "0"}},
};

TEST(Forwarding, ReferencesAndTuplesPassOperationsOnOrAnswerAsNoValue) {
    for (const Row& row : rows) {
        for (int h = 0; h < holderCount; ++h) {
            variable value = row.value();
            variable holder = holding(Holder(h), value);
            EXPECT_EQ(row.act(holder, value), row.expected[h]) << row.operation << ", through " << holderNames[h];
        }
    }
}

}  // namespace
}  // namespace PSL::forwarding
